#include "LoadSweep.h"

#include "CTOPRZM7.h"
#include "IDEVICE.h"
#include "LoadLog.h"
#include "chcode.h"
#include "packet_t.h"

#include <QTimer>
#include <algorithm>

namespace {
constexpr uint8_t kChannelParam = 0x43;
constexpr uint8_t kTestModeParam = 6;   // the load page's test mode
constexpr uint8_t kLoadStatus = 0xA2;
constexpr uint8_t kImpedance = 0xA3;
}

LoadSweep::LoadSweep(QObject* parent)
    : QObject(parent), pauseTimer(new QTimer(this)), pollTimer(new QTimer(this))
{
    pauseTimer->setSingleShot(true);
    pauseTimer->setTimerType(Qt::PreciseTimer);
    connect(pauseTimer, &QTimer::timeout, this, &LoadSweep::paused);
    // The reply handler answers the request's wait on the protocol thread
    // and raises no refresh for these requests, so the answer is polled for.
    pollTimer->setInterval(1);
    pollTimer->setTimerType(Qt::PreciseTimer);
    connect(pollTimer, &QTimer::timeout, this, &LoadSweep::poll);
}

LoadSweep::~LoadSweep()
{
    if (running() && g_top && g_top->device) {
        takeBackRequests();
        g_top->device->setSweepRunning(0);
    }
}

void LoadSweep::setPacing(Pacing p)
{
    pacing = std::move(p);
}

int LoadSweep::storedPoints(int ampIndex) const
{
    return (ampIndex >= 0 && ampIndex < 4) ? stored[ampIndex] : 0;
}

bool LoadSweep::start(int ampIndex, bool record)
{
    if (running() || ampIndex < 0 || ampIndex > 3)
        return false;
    result = Outcome();
    result.ampIndex = ampIndex;
    result.record = record;
    step = firstStep;
    // The curve is swept anew: nothing of an earlier sweep stays behind the
    // points this one answers.
    std::fill(std::begin(g_top->waveCurve[ampIndex]), std::end(g_top->waveCurve[ampIndex]), 0u);
    stored[ampIndex] = 0;
    g_top->device->setSweepRunning(1);
    pause(leadMs, &LoadSweep::request);
    return true;
}

void LoadSweep::pause(int nominalMs, void (LoadSweep::*then)())
{
    phase = Phase::Pausing;
    afterPause = then;
    pauseTimer->start(std::max(0, pacing ? pacing(nominalMs) : nominalMs));
}

void LoadSweep::paused()
{
    if (afterPause)
        (this->*afterPause)();
}

void LoadSweep::await(Phase waitingFor)
{
    phase = waitingFor;
    waited.start();
    pollTimer->start();
}

void LoadSweep::request()
{
    reply.emplace(g_top->waitReply);
    g_top->device->readImpedance(uint16_t(step));
    await(Phase::Step);
}

void LoadSweep::requestStatus()
{
    reply.emplace(g_top->waitReply);
    g_top->device->readLoadStatus();
    await(Phase::Status);
}

void LoadSweep::poll()
{
    const bool answered = reply && reply->answered();
    if (!answered && waited.elapsed() < answerLimitMs)
        return;
    pollTimer->stop();
    if (phase == Phase::Step)
        stepDone(answered);
    else
        finish(answered);
}

void LoadSweep::stepDone(bool answered)
{
    const int point = step - firstStep;
    const int a = result.ampIndex;
    if (answered) {
        const uint32_t value = g_top->device->getImpedance();
        g_top->waveCurve[a][point] = value;
        result.answered = point + 1;
        stored[a] = point + 1;
        emit pointAnswered(point, value);
        qCDebug(lcLoad) << "sweep step" << step << "point" << point << "value" << value << "after"
                        << waited.elapsed() << "ms";
    } else {
        qCWarning(lcLoad) << "sweep step" << step << "unanswered; the sweep ends there";
        takeBackRequests();
    }
    const int gap = step <= lastSlowStep ? slowPauseMs : fastPauseMs;
    if (answered && step < lastStep) {
        ++step;
        pause(gap, &LoadSweep::request);
        return;
    }
    if (result.record && result.complete())
        commitReference();
    pause(gap, &LoadSweep::closing);
}

void LoadSweep::closing()
{
    pause(closingMs, &LoadSweep::requestStatus);
}

void LoadSweep::commitReference()
{
    const int a = result.ampIndex;
    for (int i = 0; i < points; ++i)
        g_top->device->setWaveValue(a, i, uint16_t(std::min<uint32_t>(g_top->waveCurve[a][i], 0xFFFF)));
}

void LoadSweep::finish(bool answered)
{
    if (!answered)
        qCWarning(lcLoad) << "load status after the sweep unanswered";
    if (!answered || !result.complete())
        takeBackRequests();
    result.statusAnswered = answered;
    reply.reset();
    phase = Phase::Idle;
    afterPause = nullptr;
    g_top->device->setSweepRunning(0);
    emit finished(result);
}

// A test given up on must not start or go on on the amplifier later, when
// a slow link gets round to what it still holds of it: its start (the test
// mode of its channel), its steps and its status read are taken back, on
// the wire too. The user's edits and the polls stay.
void LoadSweep::takeBackRequests()
{
    const uint8_t code = chcode(4 + result.ampIndex);
    g_top->withdrawRequests([code](const packet_t& p) {
        return p.cmd == kImpedance || p.cmd == kLoadStatus
            || (p.cmd == kChannelParam && p.len >= 2 && p.data[0] == code && p.data[1] == kTestModeParam);
    });
}
