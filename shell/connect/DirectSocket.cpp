#include "DirectSocket.h"

#include "CProtocol.h"
#include "CTOPRZM7.h"

std::unique_lock<std::mutex> DirectSocket::hold(net_if* net)
{
    auto* protocol = g_top ? dynamic_cast<CProtocol*>(g_top->protocol) : nullptr;
    if (protocol && protocol->getNet() == net)
        return protocol->lockExchange();
    return std::unique_lock<std::mutex>();
}
