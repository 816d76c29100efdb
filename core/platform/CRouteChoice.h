#pragma once
#include <cstdint>
#include <string>

// The kernel's route choice, asked of the routing table over rtnetlink:
// nothing goes out on any network.
class CRouteChoice {
public:
    // Name of the interface the kernel would send a packet to `dst` (wire
    // order) through; empty when there is no such route.
    static std::string interfaceFor(uint32_t dst);
};
