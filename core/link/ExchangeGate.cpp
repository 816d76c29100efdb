#include "ExchangeGate.h"
#include <algorithm>
#include <utility>

bool ExchangeGate::lentFor(const void* transport) const
{
    return std::any_of(lends.begin(), lends.end(), [transport](const void* l) { return covers(l, transport); });
}

// A borrower refused while the last attempt on this transport ran has its
// turn before this one, unless this one waited for a lend already.
void ExchangeGate::beginAttempt(const void* transport)
{
    std::unique_lock<std::mutex> hold(lock);
    starting = true;
    startingOn = transport;
    while (lentFor(transport) || (!attemptOwed && askWaits(transport))) {
        if (lentFor(transport))
            changed.wait(hold);
        else
            changed.wait_until(hold, askedAt + std::chrono::milliseconds(askLiveMs));
    }
    starting = false;
    startingOn = nullptr;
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

void ExchangeGate::lend(const void* transport)
{
    std::lock_guard<std::mutex> hold(lock);
    lends.push_back(transport);
    if (runningFor(transport))
        attemptCut.cut();
}

bool ExchangeGate::askWaits(const void* transport)
{
    if (asked && Clock::now() >= askedAt + std::chrono::milliseconds(askLiveMs))
        asked = false;
    return asked && covers(askedFor, transport);
}

// While the protocol thread waits to begin on this transport with nothing
// lent and nothing owed to it, it waits for this asker.
bool ExchangeGate::tryLend(const void* transport)
{
    std::lock_guard<std::mutex> hold(lock);
    const bool startingOnIt = starting && covers(transport, startingOn);
    if (runningFor(transport) || (startingOnIt && (lentFor(startingOn) || attemptOwed))) {
        asked = true;
        askedAt = Clock::now();
        askedFor = transport;
        return false;
    }
    if (askedFor == transport)
        asked = false;
    lends.push_back(transport);
    return true;
}

bool ExchangeGate::idle(const void* transport) const
{
    std::lock_guard<std::mutex> hold(lock);
    return !runningFor(transport);
}

void ExchangeGate::waitIdle(const void* transport)
{
    std::unique_lock<std::mutex> hold(lock);
    changed.wait(hold, [this, transport] { return !runningFor(transport); });
}

// The attempt waiting to begin is owed its turn once nothing it needs is
// lent any more.
void ExchangeGate::giveBack(const void* transport)
{
    {
        std::lock_guard<std::mutex> hold(lock);
        const auto it = std::find(lends.begin(), lends.end(), transport);
        if (it != lends.end()) {
            lends.erase(it);
            if (starting && covers(transport, startingOn) && !lentFor(startingOn))
                attemptOwed = true;
        }
    }
    changed.notify_all();
}
