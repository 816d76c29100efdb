#pragma once
#include <atomic>
#include <cstdint>

// A busy flag a window sets before it queues a request and then polls
// (`flag = 1; send...; while (flag) waitMs(10);`).
//
// Every set starts a new wait with its own token. The remote device notes
// the token of each request it queues, and the reply handler clears the flag
// only with that token, so a late reply to an earlier request cannot end the
// wait of a later one. Clearing is a release and reading an acquire: a window
// that sees the flag cleared sees everything the handler stored before.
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
        m_state.store(t, std::memory_order_release);
    }
    void clear() { m_state.store(0, std::memory_order_release); }
    bool isSet() const { return m_state.load(std::memory_order_acquire) != 0; }

    // Token of the wait in progress, 0 when none.
    uint32_t token() const { return m_state.load(std::memory_order_acquire); }

    // Ends the wait only when it is still the one `t` names.
    bool clearFor(uint32_t t)
    {
        if (t == 0)
            return false;
        return m_state.compare_exchange_strong(t, 0, std::memory_order_acq_rel,
                                               std::memory_order_acquire);
    }

private:
    std::atomic<uint32_t> m_state{0};   // token of the current wait, 0 = clear
    std::atomic<uint32_t> m_next{0};    // last token handed out
};
