#pragma once
#include <atomic>
#include <cstdint>

// A busy flag a window sets before it queues a request and then polls
// (`flag = 1; send...; while (!flag.settled()) waitMs(10);`).
//
// Every set starts a new wait with its own token. The remote device notes
// the token of each request it queues, and the reply handler clears the flag
// only with that token, so a late reply to an earlier request cannot end the
// wait of a later one. A request that ends without that clear (its last
// attempt failed, or it was never sent) marks its own wait failed the same
// way; the flag stays set then, and the window resets it as after a clear.
// Clearing and failing are releases and reading an acquire: a window that
// sees the wait settled sees everything the handler stored before.
class WaitFlag {
public:
    WaitFlag() = default;
    WaitFlag(const WaitFlag&) = delete;
    WaitFlag& operator=(const WaitFlag&) = delete;

    WaitFlag& operator=(uint8_t v)
    {
        if (v)
            set();
        else
            clear();
        return *this;
    }
    operator uint8_t() const { return isSet() ? 1 : 0; }

    void set()
    {
        uint32_t t = m_next.fetch_add(1, std::memory_order_relaxed) + 1;
        if (t == 0)   // 0 means "no wait"; skip it when the counter wraps
            t = m_next.fetch_add(1, std::memory_order_relaxed) + 1;
        m_state.store(uint64_t(t) << 1, std::memory_order_release);
    }
    void clear() { m_state.store(0, std::memory_order_release); }
    bool isSet() const { return m_state.load(std::memory_order_acquire) != 0; }
    // The current wait's request failed after its last attempt.
    bool failed() const { return (m_state.load(std::memory_order_acquire) & failedBit) != 0; }
    // Nothing more is to come for the current wait: cleared, or failed.
    bool settled() const
    {
        const uint64_t s = m_state.load(std::memory_order_acquire);
        return s == 0 || (s & failedBit) != 0;
    }

    // Token of the wait in progress, 0 when none.
    uint32_t token() const { return uint32_t(m_state.load(std::memory_order_acquire) >> 1); }

    // Ends the wait only when it is still the one `t` names.
    bool clearFor(uint32_t t)
    {
        if (t == 0)
            return false;
        uint64_t s = m_state.load(std::memory_order_acquire);
        while ((s >> 1) == t) {
            if (m_state.compare_exchange_weak(s, 0, std::memory_order_acq_rel, std::memory_order_acquire))
                return true;
        }
        return false;
    }

    // Marks the wait failed only when it is still the one `t` names and
    // nothing cleared it.
    bool failFor(uint32_t t)
    {
        if (t == 0)
            return false;
        uint64_t s = m_state.load(std::memory_order_acquire);
        while ((s >> 1) == t && (s & failedBit) == 0) {
            if (m_state.compare_exchange_weak(s, s | failedBit, std::memory_order_acq_rel,
                                              std::memory_order_acquire))
                return true;
        }
        return false;
    }

private:
    static constexpr uint64_t failedBit = 1;
    // token of the current wait shifted left by one, 0 = clear; the low bit
    // marks its request failed
    std::atomic<uint64_t> m_state{0};
    std::atomic<uint32_t> m_next{0};    // last token handed out
};
