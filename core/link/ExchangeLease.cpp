#include "ExchangeLease.h"
#include "ExchangeGate.h"
#include <utility>

// A cut attempt ends within one slice of its waits, so the wait for it is
// short.
ExchangeLease::ExchangeLease(ExchangeGate& g, Kind kind)
{
    if (kind == IfFree) {
        if (g.tryLend())
            gate = &g;
        return;
    }
    gate = &g;
    gate->lend();
    gate->waitIdle();
}

ExchangeLease::ExchangeLease(ExchangeLease&& other) noexcept : gate(std::exchange(other.gate, nullptr)) {}

ExchangeLease& ExchangeLease::operator=(ExchangeLease&& other) noexcept
{
    if (this != &other) {
        release();
        gate = std::exchange(other.gate, nullptr);
    }
    return *this;
}

ExchangeLease::~ExchangeLease()
{
    release();
}

bool ExchangeLease::ready() const
{
    return gate && gate->idle();
}

void ExchangeLease::release()
{
    if (gate)
        std::exchange(gate, nullptr)->giveBack();
}
