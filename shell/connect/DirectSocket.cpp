#include "DirectSocket.h"

#include "CProtocol.h"
#include "CTOPRZM7.h"
#include "net_if.h"

namespace {
CProtocol* mainProtocol()
{
    return g_top ? dynamic_cast<CProtocol*>(g_top->protocol) : nullptr;
}

// The protocol object whose current transport `net` is, or none.
CProtocol* sharing(net_if* net)
{
    CProtocol* protocol = mainProtocol();
    return protocol && protocol->getNet() == net ? protocol : nullptr;
}
}

bool DirectSocket::tryTurn(net_if* net, ExchangeLease& turn)
{
    CProtocol* protocol = sharing(net);
    turn = protocol ? ExchangeLease(protocol->exchange(), ExchangeLease::IfFree, net) : ExchangeLease();
    return !protocol || turn.holds();
}

// Through the protocol object even when the transport is not its current
// one: records queued while it was may still be on their way.
void DirectSocket::rebind(net_if* net)
{
    if (CProtocol* protocol = mainProtocol())
        protocol->rebind(net);
    else
        net->reopen();
}
