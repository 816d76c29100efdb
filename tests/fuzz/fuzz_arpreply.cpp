/*
 * Holds the ARP answer parser and the sweep's host filter against a plain byte-offset reading of
 * the same frame. The input goes first to CArpFrame::parseReply, then to CNetSweep::hostFromFrame
 * with a scan that carries fixed own addresses. isReply and isOwn supply the expected verdicts.
 */
#include "CArpFrame.h"
#include "CNetSweep.h"
#include "FuzzCheck.h"
#include "arp_scan_t.h"
#include <arpa/inet.h>
#include <cstring>
#include <memory>

// The sweep's answer parser: true exactly for an ARP reply (ethertype
// 08 06, operation 00 02) of full length, with the sender's addresses; the
// adapter's own answer is no host. Input: the captured frame.
namespace {
const uint8_t ownMac[6] = {0x02, 0x00, 0x5E, 0x10, 0x20, 0x30};
const char ownIp[] = "10.1.2.3";

bool isReply(const uint8_t* d, size_t n)
{
    // 42 bytes are a 14-byte Ethernet header and a 28-byte ARP body; the length is tested first so
    // that a shorter frame is not indexed.
    return n >= 42 && d[12] == 0x08 && d[13] == 0x06 && d[20] == 0x00 && d[21] == 0x02;
}

bool isOwn(const uint8_t* d)
{
    char dotted[INET_ADDRSTRLEN] = {};
    inet_ntop(AF_INET, d + 28, dotted, sizeof dotted);
    return std::strcmp(dotted, ownIp) == 0 || std::memcmp(d + 22, ownMac, 6) == 0;
}
}

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzzQuiet();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    net_info_t host;
    // A patterned fill makes even a write of zeros show.
    std::memset(&host, 0xA5, sizeof host);
    const net_info_t untouched = host;
    const bool reply = isReply(data, size);
    fuzzCheck(CArpFrame::parseReply(data, size, host) == reply, "answer taken or refused wrongly");
    if (reply) {
        fuzzCheck(std::memcmp(host.mac, data + 22, 6) == 0, "sender hardware address differs");
        fuzzCheck(std::memcmp(&host.ip, data + 28, 4) == 0, "sender address differs");
    } else {
        fuzzCheck(std::memcmp(&host, &untouched, sizeof host) == 0, "a refused frame wrote the host");
    }

    arp_scan_t scan;
    std::strcpy(scan.ownIp, ownIp);
    std::memcpy(scan.ownMac, ownMac, 6);
    std::unique_ptr<net_info_t> found(CNetSweep::hostFromFrame(scan, data, size));
    // isOwn reads up to byte 31 unchecked, so reply has to be tested before it.
    fuzzCheck(bool(found) == (reply && !isOwn(data)), "host found or dropped wrongly");
    if (found)
        fuzzCheck(std::memcmp(found->mac, data + 22, 6) == 0 && std::memcmp(&found->ip, data + 28, 4) == 0,
                  "found host differs from the answer");
    return 0;
}
