#pragma once
#include "NetPeer.h"
#include <cstdint>

class net_if;

// The link a record was queued for, fixed when it is queued: every attempt
// goes out and is answered there, whatever the link mode, the current
// transport or that transport's destination are by then. A switch of link
// thus never carries a request meant for one amplifier to another.
struct PacketLink {
    uint8_t mode = 1;         // 1 USB, 0 network, anything else: no link
    net_if* net = nullptr;    // network: the transport whose socket carries it
    NetPeer peer;             // network: the destination as it was then
};
