#pragma once
#include "WaitFlag.h"

#include <QElapsedTimer>
#include <QObject>
#include <cstdint>
#include <functional>
#include <optional>

class QTimer;

// The load sweep of one amplifier channel: 362 impedance requests (steps 35
// to 396), one at a time, each sent after the answer to the last, then one
// load-status request. It runs on the GUI thread as a small state machine
// moved on by its own timers, so the event loop, the tick and the repaints
// keep running between the steps:
//
//   1000 ms lead, then per step: request, await the answer (1500 ms at
//   most), pause 150 ms (the first 101 steps) or 50 ms (the others); after
//   the last step 200 ms, then the load status, awaited the same way.
//
// Each answered point goes into the hub's waveCurve; a record sweep becomes
// the model's reference curve only once every point was answered. A step
// left unanswered ends the sweep there and stores no point. A sweep that
// ends failed (or is destroyed running) takes back what of its test the
// link still holds.
class LoadSweep : public QObject {
    Q_OBJECT
    Q_DISABLE_COPY(LoadSweep)
public:
    static constexpr int firstStep = 35;
    static constexpr int lastStep = 396;
    static constexpr int points = lastStep - firstStep + 1;
    static constexpr int leadMs = 1000;
    static constexpr int slowPauseMs = 150;
    static constexpr int fastPauseMs = 50;
    static constexpr int lastSlowStep = 135;
    static constexpr int closingMs = 200;
    static constexpr int answerLimitMs = 1500;

    // How long a pause of the pacing really lasts, given its nominal length;
    // tests and trials shorten it. Answers are always awaited in real time.
    using Pacing = std::function<int(int nominalMs)>;

    struct Outcome {
        int ampIndex = 0;
        bool record = false;
        int answered = 0;            // points answered, from point 0 on
        bool statusAnswered = false; // the final load-status request
        bool complete() const { return answered == points; }
    };

    explicit LoadSweep(QObject* parent = nullptr);
    ~LoadSweep() override;

    void setPacing(Pacing pacing);
    // False, and nothing changes, while a sweep runs or for an amplifier
    // index outside 0-3.
    bool start(int ampIndex, bool record);
    bool running() const { return phase != Phase::Idle; }
    const Outcome& outcome() const { return result; }
    // Points of the last sweep of that amplifier index held in waveCurve:
    // all of them until a sweep of that index ran.
    int storedPoints(int ampIndex) const;

signals:
    void pointAnswered(int point, uint32_t value);
    void finished(const LoadSweep::Outcome& outcome);

private:
    enum class Phase : uint8_t { Idle, Pausing, Step, Status };

    void pause(int nominalMs, void (LoadSweep::*then)());
    void paused();
    void await(Phase waitingFor);
    void request();
    void poll();
    void stepDone(bool answered);
    void closing();
    void requestStatus();
    void finish(bool answered);
    void commitReference();
    void takeBackRequests();

    QTimer* pauseTimer;
    QTimer* pollTimer;
    QElapsedTimer waited;
    std::optional<WaitFlag::Wait> reply;   // of the request last sent
    Pacing pacing;
    Phase phase = Phase::Idle;
    void (LoadSweep::*afterPause)() = nullptr;
    int step = firstStep;
    Outcome result;
    int stored[4] = {points, points, points, points};
};
