#pragma once
#include <QString>

// Texts of the unit spin boxes and the codes typed texts map back to. The
// texts always use a dot as decimal separator, whatever the system locale,
// so a box accepts its own text everywhere.
namespace UnitText {

// Patterns the boxes validate typed text with; capture 1 is the number.
extern const char* const kFreqPattern;
extern const char* const kBandwidthPattern;
extern const char* const kDelayMsPattern;
extern const char* const kDelayFeetPattern;
extern const char* const kDelayMetrePattern;

// Fixed-point text with a dot, rounded as printf's "%.Nf" rounds.
QString fixedText(double value, int decimals);

QString freqText(int index);
int freqIndexFromText(const QString& text);
// The index whose frequency is nearest to hz; on a tie the lower one.
int nearestFreqIndex(double hz);

QString bandwidthText(int qIndex);
int qIndexFromText(const QString& text);
// First Q index whose bandwidth is at or above octaves; 40 above the table.
int qIndexAtOrAbove(double octaves);

// Delays are counts of samples at 48 kHz.
QString delayMsText(int samples);
QString delayFeetText(int samples);
QString delayMetreText(int samples);
int samplesFromMsText(const QString& text);
int samplesFromFeetText(const QString& text);
int samplesFromMetreText(const QString& text);

} // namespace UnitText
