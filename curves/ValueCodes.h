#pragma once

// Conversions between the codes the amplifier speaks and units or pixels.
// Pure functions: the graph size is passed in by the caller.
namespace ValueCodes {

// The hub's graph size before any graph page has set its own.
constexpr unsigned kStartGraphWidth = 878;
constexpr unsigned kStartGraphHeight = 202;

// Levels outside this range are drawn as if they were on it, so a gain code
// far outside 0..60 still gives a finite pixel.
constexpr double kDrawDbLimit = 1000.0;
// Pixels are kept within this distance of the origin.
constexpr int kPixelLimit = 100000;

// Frequency in Hz of a FreqTable index; indexes outside the table are bounded.
double indexToFreq(int index);
// First index whose frequency is at or above hz; 394 when none is.
int freqToIndex(double hz);
// EQ band and band-pass gain code to dB: (code - 30) / 2.
double gainCodeToDb(int code);
// dB to a gain code, the half-dB steps counted from 0 dB and truncated:
// 30 - trunc(-2 dB).
int dbToGainCode(double dB);

// Log-frequency axis: 10 Hz at x 0. 0 Hz (and anything not above it) is the
// left edge, x 0.
int freqToX(double hz, unsigned width);
// Level axis: ymax at y 0, ymin at y height.
int dbToY(double dB, unsigned height, double ymin, double ymax);
int indexToX(int index, unsigned width);

// Truncates toward zero, saturating at the int range; NaN gives 0.
int truncToInt(double value);
// Truncates toward zero into the drawable range; NaN gives 0.
int toPixel(double value);

} // namespace ValueCodes

// Where the graph pages put their frequency axis labels: a slightly wider
// scale than the grid's, so labels sit just right of their grid lines.
int freqToLabelX(double hz, unsigned width);
