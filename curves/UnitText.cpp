/*
 * Turns frequency indexes, Q indexes and delay sample counts into display text, and typed text
 * back into those codes. Output goes through fixedText. Frequency and delay input goes through
 * firstCapture and then a table search or a division, while bandwidth input is parsed whole.
 * Delays are cut in both directions, so a text need not map back to the count it came from.
 */
#include "UnitText.h"

#include "CurveTables.h"
#include "ValueCodes.h"

#include <QRegularExpression>

#include <charconv>
#include <cmath>

namespace UnitText {

const char* const kFreqPattern = "(([0-9]+(\\.))?[0-9]*)(\\s*)(Hz)?";
const char* const kBandwidthPattern = "([0-9]+\\.)?[0-9]?[0-9]?[0-9]*";
const char* const kDelayMsPattern = "((\\-)?[0-9]+)(\\s*)((ms)?)";
const char* const kDelayFeetPattern = "((\\-)?[0-9]+)(\\s*)((ft)?)";
const char* const kDelayMetrePattern = "((\\-)?[0-9]+)(\\s*)((m)?)";

namespace {

// 1/48 as a double: one sample at 48 kHz in milliseconds.
constexpr double kMsPerSample = 0.020833333333333332;
constexpr double kSpeedOfSound = 343.6624; // m/s
constexpr double kMetresPerFoot = 0.3048;
// Hz; far below the table's finest step (0.2 Hz), far above double rounding.
constexpr double kTieTolerance = 1e-9;

double firstCapture(const QString& text, const char* pattern)
{
    const QRegularExpression re(QString::fromLatin1(pattern));
    const QRegularExpressionMatch m = re.match(text);
    const QString number = m.hasMatch() ? m.captured(1) : QStringLiteral("0.0");
    return number.toDouble();
}

double truncatedThousandths(double value)
{
    return std::trunc(value * 1000.0) / 1000.0;
}

} // namespace

QString fixedText(double value, int decimals)
{
    char buf[64];
    const auto res = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed, decimals);
    // to_chars reports an error when the text does not fit the 64 characters of buf.
    if (res.ec != std::errc())
        return QStringLiteral("0");
    return QString::fromLatin1(buf, int(res.ptr - buf));
}

QString freqText(int index)
{
    const int i = boundFreqIndex(index);
    return fixedText(ValueCodes::indexToFreq(i), i < kFreqFirstWholeHz ? 1 : 0);
}

int nearestFreqIndex(double hz)
{
    // Written as a negation so that NaN also gives index 0.
    if (!(hz > 10.0))
        return 0;
    for (int i = 1; i < kFreqCount; ++i) {
        const double upper = ValueCodes::indexToFreq(i);
        if (upper >= hz) {
            // A typed midpoint such as 10.3 (between 10.2 and 10.4) is a tie
            // even though binary doubles put it a hair nearer one side.
            const double lower = ValueCodes::indexToFreq(i - 1);
            return (hz - lower <= upper - hz + kTieTolerance) ? i - 1 : i;
        }
    }
    return kFreqCount - 1;
}

int freqIndexFromText(const QString& text)
{
    return nearestFreqIndex(firstCapture(text, kFreqPattern));
}

QString bandwidthText(int qIndex)
{
    return fixedText(bwForQIndex(qIndex), 3);
}

int qIndexAtOrAbove(double octaves)
{
    for (int i = 0; i < kQCount; ++i) {
        if (BwTable[i] >= octaves)
            return i;
    }
    // One past the last table index, so a caller must bound it before reading BwTable with it.
    return kQCount;
}

int qIndexFromText(const QString& text)
{
    bool ok = false;
    const double octaves = text.toDouble(&ok);
    return qIndexAtOrAbove(ok ? octaves : 0.0);
}

QString delayMsText(int samples)
{
    // The shown value is cut, not rounded, to whole microseconds first, in
    // single precision: 7 samples (0.1458 ms) show 0.14.
    const float ms = static_cast<float>(samples * kMsPerSample);
    // Uncut, 0.1458 would print as 0.15; cut to 0.145, which as a float lies just below the tie,
    // it prints as 0.14.
    const float cut = static_cast<float>(std::trunc(ms * 1000.0f) / 1000.0);
    return fixedText(cut, 2);
}

QString delayFeetText(int samples)
{
    // Milliseconds times m/s gives millimetres, hence the division by 1000: 48 samples are 1 ms,
    // or 1.1275 ft, shown as 1.127.
    return fixedText(truncatedThousandths(samples * kMsPerSample * kSpeedOfSound / kMetresPerFoot / 1000.0), 3);
}

QString delayMetreText(int samples)
{
    return fixedText(truncatedThousandths(samples * kMsPerSample * kSpeedOfSound / 1000.0), 3);
}

int samplesFromMsText(const QString& text)
{
    // kMsPerSample lies a hair below 1/48, so whole milliseconds never divide to just under their
    // sample count and truncation loses none: 7 ms gives 336.
    return ValueCodes::truncToInt(firstCapture(text, kDelayMsPattern) / kMsPerSample);
}

int samplesFromFeetText(const QString& text)
{
    const double feet = firstCapture(text, kDelayFeetPattern);
    return ValueCodes::truncToInt(feet * kMetresPerFoot / kSpeedOfSound * 1000.0 / kMsPerSample);
}

int samplesFromMetreText(const QString& text)
{
    const double metres = firstCapture(text, kDelayMetrePattern);
    return ValueCodes::truncToInt(metres / kSpeedOfSound * 1000.0 / kMsPerSample);
}

} // namespace UnitText
