/*
 * Checks each request against the rules and either answers it silently or forwards it to the
 * wrapped behaviour.
 */
#include "MissedRequests.h"

void MissedRequests::miss(uint8_t cmd, const QByteArray& prefix, int times)
{
    std::lock_guard<std::mutex> h(lock);
    rules.append({cmd, prefix, times});
}

void MissedRequests::lift()
{
    std::lock_guard<std::mutex> h(lock);
    rules.clear();
}

int MissedRequests::missed() const
{
    std::lock_guard<std::mutex> h(lock);
    return count;
}

AmpBehaviour::Answer MissedRequests::answer(uint8_t cmd, const QByteArray& payload)
{
    {
        std::lock_guard<std::mutex> h(lock);
        for (auto it = rules.begin(); it != rules.end(); ++it) {
            if (it->cmd != cmd || !payload.startsWith(it->prefix))
                continue;
            // A rule with 2 left goes after its second match; -1 never counts down. Only the first
            // matching rule is charged.
            if (it->left > 0 && --it->left == 0)
                rules.erase(it);
            ++count;
            Answer none;
            none.silent = true;
            return none;
        }
    }
    // Forwarded after the lock is released, so a slow answer doesn't block miss() or lift().
    return amp.answer(cmd, payload);
}
