#pragma once
#include <array>
#include <cstdint>

// The constant tables that the device model, the program files, the editors
// and the graphs share. A frequency travels as an index into FreqTable, an EQ
// band's width as a Q index into the parallel BwTable and QTable.

constexpr int kFreqCount = 395;
constexpr int kQCount = 40;
constexpr int kChannelCount = 8;
constexpr int kFreqFirstWholeHz = 119;   // entries below are tenths of a hertz
constexpr int kDefaultFreqIndex = 238;   // 1000 Hz
constexpr int kLowestEditFreqIndex = 35; // 19.7 Hz
constexpr int kDefaultQIndex = 32;       // 1.168 octaves

extern const std::array<uint32_t, kFreqCount> FreqTable;
extern const std::array<double, kQCount> BwTable;
extern const std::array<double, kQCount> QTable;

// How many EQ bands the graphs and pages use per channel.
extern const std::array<uint8_t, kChannelCount> BandCounts;

struct CurveColor {
    uint8_t r;
    uint8_t g;
    uint8_t b;
};
// Pen and fill of each channel's curve, opaque.
extern const std::array<CurveColor, kChannelCount> CurveColors;

// Indexes come from the amplifier and from files; every table look-up goes
// through these so a stray byte cannot read past a table.
int boundFreqIndex(int index);
int boundChannel(int channel);
int boundQIndex(int index);
double bwForQIndex(int index);
double qForQIndex(int index);
