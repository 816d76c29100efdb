/*
 * Builds and reads ARP frames at fixed offsets: a 14-byte Ethernet header, then 28 bytes of ARP
 * with the sender's addresses at 22 and 28.
 */
#include "CArpFrame.h"
#include <cstring>

namespace {
constexpr uint8_t arpHeader[8] = {0x00, 0x01, 0x08, 0x00, 0x06, 0x04, 0x00, 0x01};
}

CArpFrame::Frame CArpFrame::request(const uint8_t ownMac[6], uint32_t ownIp, uint32_t target)
{
    // Zeroing leaves bytes 32 to 37, the hardware address being asked for, blank.
    Frame f{};
    std::memset(f.data(), 0xFF, 6);
    std::memcpy(f.data() + 6, ownMac, 6);
    f[12] = 0x08;
    f[13] = 0x06;
    std::memcpy(f.data() + 14, arpHeader, sizeof arpHeader);
    std::memcpy(f.data() + 22, ownMac, 6);
    std::memcpy(f.data() + 28, &ownIp, 4);
    std::memcpy(f.data() + 38, &target, 4);
    return f;
}

uint32_t CArpFrame::target(uint32_t ownIp, uint32_t ownMask, int i)
{
    uint32_t t = ownIp & ownMask;
    auto* last = reinterpret_cast<uint8_t*>(&t) + 3;
    *last = uint8_t(*last | uint8_t(i));
    return t;
}

bool CArpFrame::parseReply(const uint8_t* data, size_t len, net_info_t& host)
{
    if (!data || len < frameSize)
        return false;
    if (data[12] != 0x08 || data[13] != 0x06 || data[20] != 0x00 || data[21] != 0x02)
        return false;
    std::memcpy(host.mac, data + 22, 6);
    std::memcpy(&host.ip, data + 28, 4);
    return true;
}
