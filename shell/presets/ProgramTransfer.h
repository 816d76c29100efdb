#pragma once
#include "WaitFlag.h"

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QTimer>

#include <cstdint>
#include <functional>
#include <optional>

// Moves one preset between the amplifier and a 665-byte image, one request
// at a time, driven by a timer so the windows stay live: each step begins a
// wait of its own on its busy flag, sends, and looks at the wait again every
// poll until the reply handler answered it. The first request that goes
// unanswered (it failed after its last attempt or was taken back, or the
// link went offline) ends the transfer as failed.
class ProgramTransfer : public QObject {
    Q_OBJECT
    Q_DISABLE_COPY(ProgramTransfer)
public:
    using ReadDone = std::function<void(bool ok, const QByteArray& image)>;
    using WriteDone = std::function<void(bool ok)>;

    explicit ProgramTransfer(QObject* parent = nullptr);

    // The preset's information, then blocks 1 to 3 of channels 4 to 7, in
    // batch mode (their replies stored, not applied or shown); each request
    // polled every 400 ms until its own outcome.
    void read(uint8_t program, ReadDone done);
    // The program header (used flag and name), then the twelve blocks, each
    // write polled on progWriting every 10 ms until its own outcome; then
    // the preset's information is asked, which shows what it now holds in
    // the presets dialog.
    void write(uint8_t program, const QByteArray& image, WriteDone done);


private:
    struct Step {
        WaitFlag* flag;
        std::function<void()> send;
        std::function<void()> answered;   // may be empty
    };
    // Each step waits for its own outcome, looked at every `pollMs`.
    void start(QList<Step> list, int pollMs, std::function<void(bool)> end);
    void beginStep();
    void poll();
    void finish(bool ok);

    QTimer timer;
    QList<Step> steps;
    std::optional<WaitFlag::Wait> wait;   // the current step's
    int current = 0;
    int polls = 0;
    int pollMs = 0;
    std::function<void(bool)> ended;
};
