#include "ExchangeGate.h"
#include <utility>

// A borrower refused while the last attempt ran has its turn before this
// one, unless this one waited for a lend already.
void ExchangeGate::beginAttempt(const void* transport)
{
    std::unique_lock<std::mutex> hold(lock);
    starting = true;
    while (lent > 0 || (!attemptOwed && askWaits())) {
        if (lent > 0)
            changed.wait(hold);
        else
            changed.wait_until(hold, askedAt + std::chrono::milliseconds(askLiveMs));
    }
    starting = false;
    attemptOwed = false;
    running = true;
    runningOn = transport;
    attemptCut.arm();
}

// A cut is for the attempt it was made in: cleared here, it cannot touch a
// borrower's own use of the transports.
bool ExchangeGate::endAttempt()
{
    bool wasCut = false;
    {
        std::lock_guard<std::mutex> hold(lock);
        if (afterAttempt)
            std::exchange(afterAttempt, nullptr)();
        running = false;
        runningOn = nullptr;
        wasCut = attemptCut.isCut();
        attemptCut.arm();
    }
    changed.notify_all();
    return wasCut;
}

// Jobs are short (a socket closed and bound again): the lock held across
// one keeps the next attempt from beginning under it.
void ExchangeGate::whenFree(const void* transport, std::function<void()> job)
{
    std::lock_guard<std::mutex> hold(lock);
    if (running && transport && transport == runningOn)
        afterAttempt = std::move(job);
    else if (job)
        job();
}

void ExchangeGate::cutRunning()
{
    std::lock_guard<std::mutex> hold(lock);
    if (running)
        attemptCut.cut();
}

void ExchangeGate::lend()
{
    std::lock_guard<std::mutex> hold(lock);
    ++lent;
    if (running)
        attemptCut.cut();
}

bool ExchangeGate::askWaits()
{
    if (asked && Clock::now() >= askedAt + std::chrono::milliseconds(askLiveMs))
        asked = false;
    return asked;
}

// While the protocol thread waits to begin with nothing lent and nothing
// owed to it, it waits for this asker.
bool ExchangeGate::tryLend()
{
    std::lock_guard<std::mutex> hold(lock);
    if (running || (starting && (lent > 0 || attemptOwed))) {
        asked = true;
        askedAt = Clock::now();
        return false;
    }
    asked = false;
    ++lent;
    return true;
}

bool ExchangeGate::idle() const
{
    std::lock_guard<std::mutex> hold(lock);
    return !running;
}

void ExchangeGate::waitIdle()
{
    std::unique_lock<std::mutex> hold(lock);
    changed.wait(hold, [this] { return !running; });
}

void ExchangeGate::giveBack()
{
    {
        std::lock_guard<std::mutex> hold(lock);
        if (lent > 0 && --lent == 0 && starting)
            attemptOwed = true;
    }
    changed.notify_all();
}
