#pragma once
#include "ExchangeLease.h"

class net_if;

// A window's own use of a transport's socket (the identity search, the
// rename). Once the transport has been handed to the protocol object such
// use must not fall inside an exchange of the protocol thread, nor let one
// fall inside it: hold() then borrows the transports from the protocol
// thread, waiting for the attempt in progress to end while the window's
// events go on. No attempt runs until the lease is released.
class DirectSocket {
public:
    static ExchangeLease hold(net_if* net);
};
