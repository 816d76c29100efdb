#pragma once
#include <QMetaType>
#include <cstdint>
#include <list>

// One host that answered the sweep.
struct net_info_t {
    uint32_t ip;      // IPv4 address, bytes in wire order
    uint8_t mac[6];   // hardware address
};

// The hosts of one sweep in the order their answers arrived. Whoever
// receives it with the sweep's result owns it and frees it with
// CNetSweep::freeHostList.
using host_list_t = std::list<net_info_t*>;

Q_DECLARE_METATYPE(host_list_t*)
