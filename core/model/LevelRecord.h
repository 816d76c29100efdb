#pragma once
#include <cstdint>

// The eight level-meter bytes as the amplifier reports them: inputs 1-4,
// then outputs 1-4.
struct LevelRecord {
    uint8_t value[8] = {};

    uint8_t input(int i) const { return (i >= 0 && i < 4) ? value[i] : 0; }
    uint8_t output(int i) const { return (i >= 0 && i < 4) ? value[4 + i] : 0; }
};
