#pragma once
#include "ExchangeLease.h"

class net_if;

// A window's own use of a transport's socket (the identity search, the
// rename). Once the transport has been handed to the protocol object such
// use must not fall inside an exchange of the protocol thread, nor let one
// fall inside it: the socket's turn is then a lease of that transport, which
// holds no attempt on another (USB). It is granted between attempts on the
// socket, in turn with them, and never waited for (SocketTurn asks again
// from a timer), so no event loop ever runs while a window waits for it.
class DirectSocket {
public:
    // True when the socket is the caller's now: `turn` then holds the lease,
    // or nothing while the transport is not the protocol object's.
    static bool tryTurn(net_if* net, ExchangeLease& turn);
    // Drops what waits in the socket and binds it again. Only this
    // transport: an exchange on another link is never touched, and one of
    // the protocol thread's on this socket keeps its reply (the rebind
    // follows it).
    static void rebind(net_if* net);
};
