#include "DirectSocket.h"

#include "CProtocol.h"
#include "CTOPRZM7.h"

namespace {
constexpr unsigned kTurnPollMs = 2;
}

ExchangeLease DirectSocket::hold(net_if* net)
{
    auto* protocol = g_top ? dynamic_cast<CProtocol*>(g_top->protocol) : nullptr;
    if (!protocol || protocol->getNet() != net)
        return ExchangeLease();
    ExchangeLease turn(protocol->exchange(), ExchangeLease::WaitTurn);
    while (!turn.ready())
        waitMs(kTurnPollMs);
    return turn;
}
