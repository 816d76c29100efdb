#pragma once
#include <cstdint>

// Where a network request goes and whom its reply must come from: the
// amplifier's IPv4 address (host order) and port, and the device address
// its frames carry.
struct NetPeer {
    uint32_t address = 0;
    uint16_t port = 0;
    uint8_t deviceAddress = 1;

    bool operator==(const NetPeer& o) const
    {
        return address == o.address && port == o.port && deviceAddress == o.deviceAddress;
    }
    bool operator!=(const NetPeer& o) const { return !(*this == o); }
};
