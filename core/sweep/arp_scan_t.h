#pragma once
#include <atomic>
#include <cstdint>
#include <thread>

struct pcap;
struct pcap_if;

// The sweep's state inside a transport. The text buffers start zeroed, so
// an adapter whose address was never learnt reads as the empty string.
struct arp_scan_t {
    std::atomic<uint8_t> running{0};   // 1 while the sender runs; the capture thread stops at 0
    std::thread senderThread;          // sender of the last sweep
    std::thread receiverThread;        // capture thread of the last sweep
    char ownIp[16] = {};               // adapter's IPv4 address, dotted
    char ownMask[16] = {};             // adapter's subnet mask, dotted
    uint8_t ownMac[6] = {};            // adapter's hardware address, zero until learnt
    pcap_if* devices = nullptr;        // all capture devices, as listed at opening
    pcap_if* adapter = nullptr;        // the chosen device, or none
    pcap* capture = nullptr;           // the opened adapter, or none
    int deviceCount = 0;               // number of capture devices found
};
