#pragma once
#include "BandRecord.h"
#include <cstdint>

// Layout of the seven program blocks each amplifier channel holds per
// program: 1 input EQ of input channel k, 2 output EQ, 3 channel settings,
// 4-7 the reference impedance curve (365 points). Write payloads and read
// replies carry the program number and channel code ahead of the data.
class ProgBlock {
public:
    static constexpr int firstBlock = 1;
    static constexpr int lastBlock = 7;
    static constexpr int headerBytes = 2;     // program number, channel code
    static constexpr int storeBytes = 128;    // room kept per stored block
    static constexpr int bandBytes = 7;
    static constexpr int curvePoints = 365;
    static constexpr int curveBlockPoints = 100;

    static bool isValid(int block) { return block >= firstBlock && block <= lastBlock; }
    // data bytes of a block (42, 56, 63, 100, 100, 100, 65), 0 for others
    static int dataBytes(int block);
    // data bytes plus the two header bytes
    static int payloadBytes(int block) { return isValid(block) ? dataBytes(block) + headerBytes : 0; }
    static bool isCurve(int block) { return block >= 4 && block <= 7; }
    // first curve point a curve block carries
    static int curveBase(int block) { return (block - 4) * curveBlockPoints; }
    // bands in block 1 (input EQ) or 2 (output EQ)
    static int bandCount(int block) { return block == 1 ? 6 : block == 2 ? 8 : 0; }

    // The seven bytes of a band in blocks 1 and 2 and in the EQ band command.
    static void encodeBand(const BandRecord& band, uint8_t* out);
    struct Band {
        uint8_t type;      // bits 0-5 of byte 0
        uint8_t enabled;   // bit 7 of byte 0, as 0/1
        uint16_t frequency;
        uint16_t gain;
        uint8_t q;
    };
    static Band decodeBand(const uint8_t* in);

    static uint16_t word(const uint8_t* block, int offset)
    {
        return uint16_t(block[offset] | (block[offset + 1] << 8));
    }
    // A crossover byte of block 3: type + 1 in bits 0-5, enable in bit 7.
    // A zero type field decodes to 255.
    static uint8_t xoverType(uint8_t b) { return uint8_t((b & 0x3F) - 1); }
    static uint8_t bit7(uint8_t b) { return (b & 0x80) ? 1 : 0; }
    static uint32_t delaySamples(const uint8_t* block3)
    {
        return (uint32_t(block3[33] & 0x3F) << 16) | (uint32_t(block3[32]) << 8) | block3[31];
    }

    // Block 3 byte offsets that the decoder reads.
    enum Block3 : int {
        b3InputMode = 0, b3InputGain = 1, b3PinkGain = 3, b3PinkEnable = 4,
        b3WhiteGain = 5, b3WhiteEnable = 6, b3SineGain = 7, b3SineEnable = 8,
        b3SineSpeed = 9, b3InputSource = 15, b3AnalogSens = 16, b3HighPass = 21,
        b3HpFreq = 22, b3LowPass = 24, b3LpFreq = 25, b3Gain = 27, b3Mute = 28,
        b3Polarity = 30, b3Delay = 31, b3DelayTop = 33, b3OutputMode = 34,
        b3Limiter = 36, b3CrossFreq = 40, b3CrossEnable = 42, b3EqBypass = 43,
        b3AmpFlags = 44, b3VoltHigh = 45, b3VoltLow = 47, b3ThermalEnable = 50,
        b3ThermalLevel = 51, b3LoadTestMode = 55, b3LoadHigh = 56, b3LoadLow = 57,
        b3LoadNominal = 58, b3Report1 = 60, b3Report2 = 61,
    };
};
