#pragma once
#include "net_info_t.h"
#include <array>
#include <cstddef>
#include <cstdint>

// The sweep's address-resolution frames, bytes only. Addresses are in wire
// order (as they stand in the frame).
class CArpFrame {
public:
    static constexpr size_t frameSize = 42;
    using Frame = std::array<uint8_t, frameSize>;

    // Broadcast request from ownMac/ownIp asking for `target`.
    static Frame request(const uint8_t ownMac[6], uint32_t ownIp, uint32_t target);
    // Address i of the sweep: (ownIp AND ownMask) with i OR-ed into the
    // last byte.
    static uint32_t target(uint32_t ownIp, uint32_t ownMask, int i);
    // An answer: sender protocol and hardware address of an ARP reply.
    // False for anything else, including a frame shorter than a reply.
    static bool parseReply(const uint8_t* data, size_t len, net_info_t& host);
};
