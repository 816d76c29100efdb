#pragma once
#include <mutex>

class net_if;

// A window's own use of a transport's socket (the identity search, the
// rename). Once the transport has been handed to the protocol object such
// use must not fall inside an exchange of the protocol thread; hold() then
// takes the protocol's exchange lock. Release it before anything that takes
// the lock itself (reopen, setNet).
class DirectSocket {
public:
    static std::unique_lock<std::mutex> hold(net_if* net);
};
