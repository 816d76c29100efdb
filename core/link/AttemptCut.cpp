/*
 * Pairs the cut flag with a condition variable, so a cut ends a sleep early.
 */
#include "AttemptCut.h"
#include <chrono>
#include <thread>

void AttemptCut::arm()
{
    std::lock_guard<std::mutex> hold(lock);
    cutFlag.store(false, std::memory_order_release);
}

void AttemptCut::cut()
{
    {
        // Without the lock, a cut could fall between a sleeper's check and its wait, and the
        // wake-up would be lost.
        std::lock_guard<std::mutex> hold(lock);
        cutFlag.store(true, std::memory_order_release);
    }
    woken.notify_all();
}

bool AttemptCut::sleep(int ms) const
{
    std::unique_lock<std::mutex> hold(lock);
    // An earlier cut returns false at once; a negative ms counts as 0.
    return !woken.wait_for(hold, std::chrono::milliseconds(ms > 0 ? ms : 0), [this] { return isCut(); });
}
