#pragma once
#include <cstdint>
#include <string>
#include <vector>

// One network interface as the system lists it: its IPv4 address and mask
// (the last IPv4 entry of the interface, as the sweep expects) and its
// hardware address. Addresses are kept as they appear on the wire.
class CNetInterface {
public:
    std::string name;
    uint32_t ip = 0;
    uint32_t mask = 0;
    uint8_t mac[6] = {};
    bool hasIpv4 = false;
    bool hasMac = false;
    bool loopback = false;
    bool up = false;         // administratively up, and its link too
    bool ethernet = false;   // an Ethernet link: wired or wireless

    // Up, no loopback, Ethernet, and an IPv4 address whose mask leaves
    // another host on its subnet: an adapter a sweep can ask its subnet
    // through.
    bool lanAdapter() const;

    // Fills `out` for the interface called exactly `name`; false when the
    // system has no such interface.
    static bool lookup(const std::string& name, CNetInterface& out);
    // Every interface, in the order the system lists them.
    static std::vector<CNetInterface> all();
    // Name of the first interface that holds `ip`; empty when none does.
    static std::string nameOfAddress(uint32_t ip);

    // Dotted text of a wire-order address, at most 15 characters.
    static std::string toDotted(uint32_t ip);
    // Wire-order address of dotted text; 0 for text that is no address.
    static uint32_t fromDotted(const char* text);
};
