#pragma once
#include <atomic>
#include <condition_variable>
#include <mutex>

// Ends the exchange attempt in progress early, from another thread. The
// attempt's waits (the pause before a USB read, the reads themselves, the
// recovery pause) look at it at least every sliceMs, or sleep on it, and
// end once it is cut; the attempt then counts as failed.
class AttemptCut {
public:
    static constexpr int sliceMs = 10;

    AttemptCut() = default;
    AttemptCut(const AttemptCut&) = delete;
    AttemptCut& operator=(const AttemptCut&) = delete;

    // A new attempt begins uncut.
    void arm();
    void cut();
    bool isCut() const { return cutFlag.load(std::memory_order_acquire); }
    // Sleeps `ms`, less once cut; false when cut.
    bool sleep(int ms) const;
    // The length of the next slice of a wait that has `msLeft` to go.
    static int slice(int msLeft) { return msLeft < sliceMs ? msLeft : sliceMs; }

private:
    std::atomic<bool> cutFlag{false};
    // guards the sleepers' wake-up
    mutable std::mutex lock;
    mutable std::condition_variable woken;
};

// The cut of `cut`, or never cut when there is none.
inline bool isCut(const AttemptCut* cut) { return cut && cut->isCut(); }
