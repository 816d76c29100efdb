#include "DirectSocket.h"

#include "CProtocol.h"
#include "CTOPRZM7.h"

namespace {
// The protocol object whose current transport `net` is, or none.
CProtocol* sharing(net_if* net)
{
    auto* protocol = g_top ? dynamic_cast<CProtocol*>(g_top->protocol) : nullptr;
    return protocol && protocol->getNet() == net ? protocol : nullptr;
}
}

bool DirectSocket::tryTurn(net_if* net, ExchangeLease& turn)
{
    CProtocol* protocol = sharing(net);
    turn = protocol ? ExchangeLease(protocol->exchange(), ExchangeLease::IfFree) : ExchangeLease();
    return !protocol || turn.holds();
}
