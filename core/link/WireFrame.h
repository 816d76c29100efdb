#pragma once
#include <cstdint>

struct packet_t;

// The frame of both directions, as pure code: the request builder and the
// byte-at-a-time reply parser. No I/O, no state outside the record.
class WireFrame {
public:
    static constexpr int bufferSize = 128;     // request and reply frame buffers
    static constexpr int maxPayload = 117;     // bufferSize - 11 framing bytes
    static constexpr uint8_t stateComplete = 14;

    // Writes the request frame of `pkt` with address byte `addr` into `buf`
    // (bufferSize bytes) and returns its length len + 11, or -1 when the
    // payload does not fit the buffer (nothing is written then).
    static int build(packet_t& pkt, uint8_t addr, uint8_t* buf);

    // Advances the parser state of `pkt` by one reply byte. `mode` is the
    // link mode (1 USB, 0 network); `netAddr` the address a network reply
    // must carry. A frame completes (state 14) only when its head, type,
    // address, checksum and tail all stand where its length puts them; a
    // byte that breaks it sends the parser back to the search for a head.
    // The parser does not compare the command or length with the request:
    // the receive operations do.
    static void parse(packet_t& pkt, uint8_t b, uint8_t mode, uint8_t netAddr);

    // The checksum of address, command, length and payload bytes.
    static uint8_t checksum(uint8_t addr, uint8_t cmd, uint8_t len, const uint8_t* data);
};
