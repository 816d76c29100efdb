#pragma once
#include <atomic>
#include <cstdint>

// A busy flag on which the windows wait for the reply to a request they
// queue. Each routine that waits holds a wait of its own (a Wait, or the
// flag's single wait of `flag = 1`): the remote device notes on each request
// the wait that was begun for it, the first request queued after the begin
// that the flag's replies settle, and the reply handler ends only that wait:
// cleared when the reply was stored, failed when the request ended without
// one (its last attempt failed, or it never went out). A failure after the
// request went out leaves its outcome unknown: the amplifier may have
// carried it out and lost its answer. A routine that runs inside another's
// wait begins a wait of its own, so neither routine can end or settle the
// other's, nor can a late reply to an earlier request.
// Settling is a release and reading an acquire: a window that sees its wait
// settled sees everything the handler stored before.
class WaitFlag {
public:
    // One routine's wait, begun when made and ended when destroyed.
    class Wait {
    public:
        explicit Wait(WaitFlag& flag) : f(flag), t(flag.begin()) {}
        ~Wait() { f.end(t); }
        Wait(const Wait&) = delete;
        Wait& operator=(const Wait&) = delete;

        bool answered() const { return f.answered(t); }
        bool failed() const { return f.failed(t); }
        // Failed once its request had gone out: no answer came, but the
        // amplifier may have carried it out.
        bool unknown() const { return f.unknown(t); }
        // Nothing more is to come: answered, or failed.
        bool settled() const { return f.settled(t); }
        uint32_t token() const { return t; }
        const WaitFlag& flag() const { return f; }

    private:
        WaitFlag& f;
        const uint32_t t;
    };

    WaitFlag() = default;
    WaitFlag(const WaitFlag&) = delete;
    WaitFlag& operator=(const WaitFlag&) = delete;

    // The flag's single wait, for a caller that waits on one request at a
    // time: setting ends the one before and begins a new one.
    WaitFlag& operator=(uint8_t v)
    {
        if (v)
            set();
        else
            clear();
        return *this;
    }
    // Set while some wait on the flag is open and not answered.
    operator uint8_t() const { return isSet() ? 1 : 0; }
    void set()
    {
        const uint32_t t = begin();
        end(single.exchange(t, std::memory_order_relaxed));
    }
    void clear() { end(single.exchange(0, std::memory_order_relaxed)); }
    bool isSet() const
    {
        for (const std::atomic<uint64_t>& s : held) {
            const uint64_t v = s.load(std::memory_order_acquire);
            if (v != 0 && (v & answeredBit) == 0)
                return true;
        }
        const uint32_t t = single.load(std::memory_order_relaxed);
        return t != 0 && !answered(t);
    }
    // The single wait's request failed; it has settled (answered or failed),
    // or none was begun.
    bool failed() const
    {
        const uint32_t t = single.load(std::memory_order_relaxed);
        return t != 0 && failed(t);
    }
    bool settled() const
    {
        const uint32_t t = single.load(std::memory_order_relaxed);
        return t == 0 || settled(t);
    }
    // Token of the single wait while it is not answered, 0 otherwise.
    uint32_t token() const
    {
        const uint32_t t = single.load(std::memory_order_relaxed);
        return t != 0 && !answered(t) ? t : 0;
    }

    // Waits by token. A token no wait holds (ended, or begun when every
    // place was taken) reads as failed, so no one waits on it for ever.
    uint32_t begin()
    {
        uint32_t t = next.fetch_add(1, std::memory_order_relaxed) + 1;
        if (t == 0)   // 0 means "no wait"; skip it when the counter wraps
            t = next.fetch_add(1, std::memory_order_relaxed) + 1;
        for (std::atomic<uint64_t>& s : held) {
            uint64_t free = 0;
            if (s.compare_exchange_strong(free, uint64_t(t) << tokenShift, std::memory_order_acq_rel))
                break;
        }
        unclaimed.store(t, std::memory_order_relaxed);
        return t;
    }
    void end(uint32_t t)
    {
        if (t == 0)
            return;
        uint32_t mine = t;
        unclaimed.compare_exchange_strong(mine, 0, std::memory_order_relaxed);
        for (std::atomic<uint64_t>& s : held) {
            uint64_t v = s.load(std::memory_order_acquire);
            while ((v >> tokenShift) == t && !s.compare_exchange_weak(v, 0, std::memory_order_acq_rel)) {
            }
        }
    }
    bool answered(uint32_t t) const { return (state(t) & answeredBit) != 0; }
    bool failed(uint32_t t) const { return (state(t) & failedBit) != 0; }
    bool unknown(uint32_t t) const { return (state(t) & unknownBit) != 0; }
    bool settled(uint32_t t) const { return state(t) != 0; }
    bool pending(uint32_t t) const { return t != 0 && state(t) == 0; }
    // Some wait still waits for its request's outcome.
    bool anyPending() const
    {
        for (const std::atomic<uint64_t>& s : held) {
            const uint64_t v = s.load(std::memory_order_acquire);
            if (v != 0 && (v & (answeredBit | failedBit)) == 0)
                return true;
        }
        return false;
    }

    // For the remote device as it queues a request that the flag's replies
    // settle: the wait begun for it, once; 0 when none was begun since.
    uint32_t claim() { return unclaimed.exchange(0, std::memory_order_relaxed); }

    // Ends wait `t` answered: its request's reply was stored.
    bool clearFor(uint32_t t) { return mark(t, answeredBit, answeredBit); }
    // Marks wait `t` failed, unless it was answered; `wentOut`: its
    // request had gone out, so its outcome is unknown.
    bool failFor(uint32_t t, bool wentOut = false)
    {
        return mark(t, failedBit | (wentOut ? unknownBit : 0), answeredBit | failedBit);
    }

private:
    static constexpr uint64_t failedBit = 1;
    static constexpr uint64_t answeredBit = 2;
    static constexpr uint64_t unknownBit = 4;   // with failedBit only
    static constexpr uint64_t settledBits = failedBit | answeredBit | unknownBit;
    static constexpr int tokenShift = 3;
    static constexpr int capacity = 8;   // waits at once: a routine and the few inside its wait

    // The settled bits of wait `t`; failed when no place holds it.
    uint64_t state(uint32_t t) const
    {
        if (t != 0) {
            for (const std::atomic<uint64_t>& s : held) {
                const uint64_t v = s.load(std::memory_order_acquire);
                if ((v >> tokenShift) == t)
                    return v & settledBits;
            }
        }
        return failedBit;
    }

    // Sets `bits` (answered also takes back a failure and its unknown
    // outcome) on wait `t` unless one of `unless` is set already.
    bool mark(uint32_t t, uint64_t bits, uint64_t unless)
    {
        if (t == 0)
            return false;
        for (std::atomic<uint64_t>& s : held) {
            uint64_t v = s.load(std::memory_order_acquire);
            while ((v >> tokenShift) == t && (v & unless) == 0) {
                const uint64_t to =
                    bits == answeredBit ? ((v & ~(failedBit | unknownBit)) | answeredBit) : (v | bits);
                if (s.compare_exchange_weak(v, to, std::memory_order_acq_rel, std::memory_order_acquire))
                    return true;
            }
            if ((v >> tokenShift) == t)
                return false;
        }
        return false;
    }

    // each: the token of a wait shifted left by tokenShift, its settled
    // bits below; 0 = free
    std::atomic<uint64_t> held[capacity] = {};
    std::atomic<uint32_t> next{0};        // last token handed out
    std::atomic<uint32_t> unclaimed{0};   // begun, and no request noted it yet
    std::atomic<uint32_t> single{0};      // the wait of `flag = 1`
};
