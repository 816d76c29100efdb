/*
 * Borrows transports through the gate and returns them once: a non-null gate pointer marks the
 * debt, so moving or releasing a lease clears it, and a second release does nothing.
 */
#include "ExchangeLease.h"
#include "ExchangeGate.h"
#include <utility>

// A cut attempt ends within one slice of its waits, so the wait for it is
// short.
ExchangeLease::ExchangeLease(ExchangeGate& g, Kind kind, const void* t) : transport(t)
{
    if (kind == IfFree) {
        if (g.tryLend(transport))
            gate = &g;
        return;
    }
    gate = &g;
    gate->lend(transport);
    gate->waitIdle(transport);
}

ExchangeLease::ExchangeLease(ExchangeLease&& other) noexcept
    : gate(std::exchange(other.gate, nullptr)), transport(other.transport)
{
}

ExchangeLease& ExchangeLease::operator=(ExchangeLease&& other) noexcept
{
    if (this != &other) {
        // The lease already held goes back first; overwriting its gate pointer would leave that
        // transport lent for good.
        release();
        gate = std::exchange(other.gate, nullptr);
        transport = other.transport;
    }
    return *this;
}

ExchangeLease::~ExchangeLease()
{
    release();
}

bool ExchangeLease::ready() const
{
    return gate && gate->idle(transport);
}

void ExchangeLease::release()
{
    if (gate)
        std::exchange(gate, nullptr)->giveBack(transport);
}
