#pragma once
#include "AmpBehaviour.h"
#include "ShellHarness.h"

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QPair>
#include <QString>
#include <atomic>
#include <cstdint>

class FormProg;

// The amplifier it wraps, but silent to one command from its n+1-th
// request on.
class SilentTo : public AmpBehaviour {
public:
    SilentTo(AmpBehaviour& amp, uint8_t cmd, int answered = 0) : amp(amp), cmd(cmd), answered(answered) {}
    Answer answer(uint8_t c, const QByteArray& payload) override;

private:
    AmpBehaviour& amp;
    const uint8_t cmd;
    const int answered;
    std::atomic<int> seen{0};
};

// The amplifier it wraps, but deaf to the first `misses` requests of one
// command: a request that misses only its first attempt, or both. What is
// lost is the request (not carried out), only its answer (carried out), or
// only the answer's time (carried out, answered `lateMs` after it came).
class MissesFirst : public AmpBehaviour {
public:
    enum class Lost { Request, Answer, Time };
    MissesFirst(AmpBehaviour& amp, uint8_t cmd, int misses, Lost lost = Lost::Request, int lateMs = 0)
        : amp(amp), cmd(cmd), misses(misses), lost(lost), lateMs(lateMs)
    {
    }
    Answer answer(uint8_t c, const QByteArray& payload) override;

private:
    AmpBehaviour& amp;
    const uint8_t cmd;
    const int misses;
    const Lost lost;
    const int lateMs;
    std::atomic<int> seen{0};
};

// Answers the next modal file dialog by typing a name into it and pressing
// Enter; every modal message box that shows is answered Yes or Ok, and kept.
class ModalAnswers : public QObject {
    Q_OBJECT
public:
    explicit ModalAnswers(const QString& fileName = QString());
    int fileDialogs = 0;
    QStringList titles;
    QStringList texts;
    QList<qint64> shownAtMs;   // on the emulator's clock, when each box was seen

private:
    void poll();
    QString fileName;
};

// The shell harness with the presets dialog at hand: the model online over
// the network, the presets listed as the amplifier holds them.
class PresetsHarness : public ShellHarness {
public:
    PresetsHarness();
    // Online over the network with the amplifier's behaviour and the usual
    // time-outs back, presets 1 to 30 unused but those named here, `current`
    // the current preset, the rows listed and the frames forgotten.
    void startOnline(const QList<QPair<int, QByteArray>>& used, int current);
    FormProg* presets();
    // Opens the dialog with a mouse click on the main window's Recall
    // (mode 1) or Store (mode 2) button.
    FormProg* open(int mode);
    void clickRow(int row);
    void clickButton(const char* name);
    // Asks the information of presets 1 to 30 and waits for the rows.
    void listPresets();
    // Command byte and payload of each frame received, without the level poll.
    QList<QByteArray> frames();
    // The frames carrying commands from `first` to `last`.
    QList<QByteArray> frames(uint8_t first, uint8_t last);
    // Short link time-outs, so silent requests fail quickly.
    void quickTimeouts();
    void usualTimeouts();
    // The link is USB, through the stand-in, with this read time-out; the
    // model stays online.
    void overUsb(int readTimeoutMs);
    // The model's fields that differ from what the amplifier's running
    // setup (its program 0) decodes to: what the windows show against what
    // the amplifier runs. Values it measures are left out.
    QStringList differences();
};
