#pragma once
#include <cstdint>

// One transaction with the amplifier: the request a command operation fills
// in and the reply the protocol thread parses into it. A new record is all
// zeros (value-initialise it: `new packet_t()`).
struct packet_t {
    uint8_t cmd;          // request command, frame byte 5
    uint8_t addr;         // address chosen by the command operation (not framed)
    uint8_t len;          // request payload length
    uint8_t data[256];    // request payload
    uint32_t sum;         // checksum accumulator of builder and parser
    uint8_t rcmd;         // command byte of the reply
    uint8_t retry;        // attempts the protocol thread makes
    uint8_t pos;          // write index / count of reply data bytes
    uint8_t rlen;         // expected, then received reply data length
    uint8_t rdata[256];   // reply data
    uint32_t state;       // parser state 0..14, 14 = complete reply frame
    uint32_t delay;       // ms the USB transport waits before reading
    uint8_t error;        // 1 when the last receive had no complete reply
    uint8_t flag;         // set by most command operations, read by nothing
    uint32_t skip;        // non-zero: dropped unsent by the protocol thread
    uint8_t sent;         // attempts whose request frame went out: once one
                          // has, the amplifier may have carried it out
};

// A reply counts only when the whole frame was parsed and the last receive
// did not fail.
inline bool packetAnswered(const packet_t& p) { return p.state == 14 && p.error == 0; }
