/*
 * Converts table indexes and gain codes to Hz and dB and back, and places frequencies and levels
 * on the graph. Both frequency axes share logAxis and differ in their log span. Computed pixels
 * end in toPixel, which truncates and then bounds them.
 */
#include "ValueCodes.h"

#include "CurveTables.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

// The axis divisors are single-precision numbers; the pixels depend on it.
const double kGridLogSpan = static_cast<double>(static_cast<float>(std::log(2220.0)));
const double kLabelLogSpan = static_cast<double>(static_cast<float>(std::log(2020.0)));

int logAxis(double hz, double width, double span)
{
    if (!(hz > 0.0))
        return 0;
    // The span sets the right edge: about 22200 Hz for the grid and 20200 Hz for the labels.
    // Frequencies below 10 Hz come out negative.
    return ValueCodes::toPixel(std::log(hz / 10.0) * width / span);
}

} // namespace

namespace ValueCodes {

double indexToFreq(int index)
{
    const int i = boundFreqIndex(index);
    const double entry = FreqTable[i];
    return i < kFreqFirstWholeHz ? entry / 10.0 : entry;
}

int freqToIndex(double hz)
{
    for (int i = 0; i < kFreqCount - 1; ++i) {
        if (indexToFreq(i) >= hz)
            return i;
    }
    return kFreqCount - 1;
}

double gainCodeToDb(int code)
{
    return (code - 30) * 0.5;
}

int dbToGainCode(double dB)
{
    // Truncation pulls towards 0 dB from both sides: 0.7 dB gives 31 and -0.7 dB gives 29.
    return 30 - truncToInt(-2.0 * dB);
}

int freqToX(double hz, unsigned width)
{
    return logAxis(hz, width, kGridLogSpan);
}

int dbToY(double dB, unsigned height, double ymin, double ymax)
{
    // NaN is replaced first because std::clamp would let it through.
    const double level = std::isnan(dB) ? 0.0 : std::clamp(dB, -kDrawDbLimit, kDrawDbLimit);
    const double h = height;
    return toPixel(h - h / (ymax - ymin) * (level - ymin));
}

int indexToX(int index, unsigned width)
{
    return freqToX(indexToFreq(index), width);
}

int truncToInt(double value)
{
    if (std::isnan(value))
        return 0;
    constexpr double lo = std::numeric_limits<int>::min();
    constexpr double hi = std::numeric_limits<int>::max();
    // Clamped before the cast, since converting an out-of-range double to int is undefined.
    return static_cast<int>(std::clamp(std::trunc(value), lo, hi));
}

int toPixel(double value)
{
    return std::clamp(truncToInt(value), -kPixelLimit, kPixelLimit);
}

} // namespace ValueCodes

int freqToLabelX(double hz, unsigned width)
{
    return logAxis(hz, std::max(width, 395u), kLabelLogSpan);
}
