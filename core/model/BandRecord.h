#pragma once
#include <cstdint>

// One EQ band as the pages pass it around. On the wire and in program
// blocks the bytes are reordered (see ProgBlock).
struct BandRecord {
    uint16_t frequency = 0;   // FreqTable index 0-394
    uint16_t gain = 0;        // GainCode 0-60
    uint8_t q = 0;            // Q index 0-39
    uint8_t typeFlags = 0;    // PeqFilterType in bits 0-6, bit 7 = enabled

    static constexpr uint8_t enabledBit = 0x80;
    bool enabled() const { return (typeFlags & enabledBit) != 0; }
    uint8_t type() const { return typeFlags & 0x7F; }
};
