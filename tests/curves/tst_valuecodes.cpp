/*
 * Checks the lookups and pixel mappings under the graph: table entries against written-out values,
 * the Q table against its formula, and codes far outside the tables, which must end on a table
 * edge and not read past it. Frequencies and gains are then turned into pixels for several area
 * sizes, with zero, infinite and NaN input included. The last tests go through
 * CCoordinateCalculator and CChannelCalculator, which add a live graph area, a dB range and a sum
 * over members.
 */
#include "CChannelCalculator.h"
#include "CFixedGraphArea.h"
#include "CurveTables.h"
#include "ValueCodes.h"

#include <QtTest>

#include <cmath>
#include <limits>

using namespace ValueCodes;

namespace {

// Answers a fixed level at every frequency, so sums can be checked.
class FlatCalculator : public CCoordinateCalculator {
public:
    FlatCalculator(double level, double bandLevel) : m_level(level), m_bandLevel(bandLevel) {}
    double response(double) const override { return m_level; }
    // Band 2 alone gets the level, so the channel test can tell that the band number is handed on
    // to the members.
    double bandResponse(double, int band) const override { return band == 2 ? m_bandLevel : 0.0; }

private:
    double m_level;
    double m_bandLevel;
};

} // namespace

class TestValueCodes : public QObject {
    Q_OBJECT

private slots:
    void freqTableEntries_data();
    void freqTableEntries();
    void freqTableRisesAndRoundTrips();
    void freqToIndexLookups_data();
    void freqToIndexLookups();
    void qTablesMatchTheirFormula();
    void boundedLookups_data();
    void boundedLookups();
    void perChannelTables();
    void gainCodes_data();
    void gainCodes();
    void pixelMappings_data();
    void pixelMappings();
    void pixelsStayFinite_data();
    void pixelsStayFinite();
    void calculatorReadsTheAreaAtEveryCall();
    void yRangeOnlyWhenOrdered_data();
    void yRangeOnlyWhenOrdered();
    void channelSumsItsMembers();
};

void TestValueCodes::freqTableEntries_data()
{
    QTest::addColumn<int>("index");
    QTest::addColumn<double>("hz");
    const struct { int i; double hz; } rows[] = {
        {0, 10.0}, {35, 19.7}, {36, 20.1}, {114, 90.1}, {115, 94.0}, {116, 95.0}, {117, 97.0},
        {118, 99.0}, {119, 101.0}, {238, 1000.0}, {326, 5440}, {327, 5500}, {328, 5660},
        {367, 12100}, {368, 12200}, {369, 12500}, {393, 19800}, {394, 20200}, {500, 20200},
    };
    for (const auto& r : rows)
        QTest::addRow("index %d", r.i) << r.i << r.hz;
}

void TestValueCodes::freqTableEntries()
{
    QFETCH(int, index);
    QFETCH(double, hz);
    QCOMPARE(indexToFreq(index), hz);
}

void TestValueCodes::freqTableRisesAndRoundTrips()
{
    QCOMPARE(int(FreqTable.size()), 395);
    for (int i = 0; i < kFreqCount; ++i) {
        // A strictly rising table is what the round trip rests on: two equal neighbours could not
        // both map back to themselves.
        if (i > 0)
            QVERIFY2(indexToFreq(i) > indexToFreq(i - 1), qPrintable(QString::number(i)));
        // The lookup goes upward, so a table value read back even slightly too large would land on
        // i + 1.
        QCOMPARE(freqToIndex(indexToFreq(i)), i);
        // A frequency between two entries maps to the upper one.
        if (i > 0)
            QCOMPARE(freqToIndex((indexToFreq(i - 1) + indexToFreq(i)) / 2), i);
    }
}

void TestValueCodes::freqToIndexLookups_data()
{
    QTest::addColumn<double>("hz");
    QTest::addColumn<int>("index");
    // The first entry not below the frequency is taken, even when the lower one is nearer: 19800.5
    // Hz gives 394 (20200 Hz). Typed text goes to the nearest entry instead, so 100 gives 119 here
    // but 118 in UnitText, and the two lookups can't be swapped.
    QTest::newRow("20 Hz goes up to 20.1") << 20.0 << 36;
    QTest::newRow("19.7 exact") << 19.7 << 35;
    QTest::newRow("below the table") << 5.0 << 0;
    QTest::newRow("0 Hz") << 0.0 << 0;
    QTest::newRow("negative") << -100.0 << 0;
    QTest::newRow("10 Hz") << 10.0 << 0;
    QTest::newRow("above the table") << 30000.0 << 394;
    QTest::newRow("1000 Hz") << 1000.0 << 238;
    QTest::newRow("just above 19800") << 19800.5 << 394;
    QTest::newRow("100 Hz between 99 and 101") << 100.0 << 119;
}

void TestValueCodes::freqToIndexLookups()
{
    QFETCH(double, hz);
    QFETCH(int, index);
    QCOMPARE(freqToIndex(hz), index);
}

void TestValueCodes::qTablesMatchTheirFormula()
{
    QCOMPARE(int(BwTable.size()), 40);
    QCOMPARE(int(QTable.size()), 40);
    for (int i = 0; i < kQCount; ++i) {
        // With the bandwidth in octaves, Q is sqrt(2^bw) / (2^bw - 1). Row 32: 2^1.168 = 2.247,
        // its root is 1.499, and 1.499 / 1.247 = 1.2021.
        const double p = std::pow(2.0, BwTable[i]);
        // The table holds four decimals, so the formula is rounded to the same before comparing;
        // 1e-9 then leaves room for binary error alone.
        const double q = std::round(std::sqrt(p) / (p - 1) * 10000.0) / 10000.0;
        QVERIFY2(std::abs(q - QTable[i]) < 1e-9, qPrintable(QString("row %1").arg(i)));
        if (i > 0) {
            QVERIFY(BwTable[i] > BwTable[i - 1]);
            QVERIFY(QTable[i] < QTable[i - 1]);
        }
    }
    QCOMPARE(BwTable[32], 1.168);
    QCOMPARE(QTable[32], 1.2021);
    QCOMPARE(BwTable[39], 3.595);
    QCOMPARE(QTable[39], 0.3136);
    QCOMPARE(BwTable[0], 0.011);
    QCOMPARE(QTable[0], 131.1538);
}

void TestValueCodes::boundedLookups_data()
{
    QTest::addColumn<int>("index");
    QTest::addColumn<int>("qRow");
    QTest::addColumn<int>("freqRow");
    QTest::newRow("in range") << 32 << 32 << 32;
    // 200 is past the 40 Q rows but inside the 395 frequencies, so the two lookups must bound the
    // index separately.
    QTest::newRow("Q byte of 200") << 200 << 39 << 200;
    QTest::newRow("byte 255") << 255 << 39 << 255;
    QTest::newRow("word 65535") << 65535 << 39 << 394;
    QTest::newRow("negative") << -1 << 0 << 0;
    QTest::newRow("int min") << std::numeric_limits<int>::min() << 0 << 0;
}

void TestValueCodes::boundedLookups()
{
    QFETCH(int, index);
    QFETCH(int, qRow);
    QFETCH(int, freqRow);
    QCOMPARE(bwForQIndex(index), BwTable[qRow]);
    QCOMPARE(qForQIndex(index), QTable[qRow]);
    QCOMPARE(indexToFreq(index), indexToFreq(freqRow));
}

void TestValueCodes::perChannelTables()
{
    const std::array<int, 8> counts = {6, 6, 6, 6, 8, 8, 8, 8};
    for (int ch = 0; ch < kChannelCount; ++ch)
        QCOMPARE(int(BandCounts[ch]), counts[ch]);
    const int rgb[4][3] = {{0, 0, 255}, {255, 0, 0}, {255, 0, 255}, {0, 255, 255}};
    for (int ch = 0; ch < kChannelCount; ++ch) {
        QCOMPARE(int(CurveColors[ch].r), rgb[ch % 4][0]);
        QCOMPARE(int(CurveColors[ch].g), rgb[ch % 4][1]);
        QCOMPARE(int(CurveColors[ch].b), rgb[ch % 4][2]);
    }
}

// A step is half a decibel and code 30 is 0 dB: dB = (code - 30) / 2, so 29 gives -0.5.
void TestValueCodes::gainCodes_data()
{
    QTest::addColumn<int>("code");
    QTest::addColumn<double>("dB");
    QTest::newRow("0") << 0 << -15.0;
    QTest::newRow("29") << 29 << -0.5;
    QTest::newRow("30") << 30 << 0.0;
    QTest::newRow("31") << 31 << 0.5;
    QTest::newRow("60") << 60 << 15.0;
}

void TestValueCodes::gainCodes()
{
    QFETCH(int, code);
    QFETCH(double, dB);
    QCOMPARE(gainCodeToDb(code), dB);
}

// The x axis is logarithmic from 10 Hz to 20200 Hz. 1000 Hz is 2 of its 3.305 decades, so its
// label falls at 800 * 2 / 3.305 = 484; the curve uses a slightly shorter scale and gives 478. For
// y, +15 dB in 210 pixels is (18 - 15) / 36 * 210 = 17.5, cut to 17.
void TestValueCodes::pixelMappings_data()
{
    QTest::addColumn<unsigned>("w");
    QTest::addColumn<unsigned>("h");
    QTest::addColumn<double>("hz");
    QTest::addColumn<int>("x");
    QTest::addColumn<int>("labelX");
    QTest::addColumn<double>("dB");
    QTest::addColumn<int>("y");
    QTest::newRow("page size, 10 Hz, 0 dB") << 800u << 210u << 10.0 << 0 << 0 << 0.0 << 105;
    QTest::newRow("page size, 20 Hz, +15") << 800u << 210u << 20.0 << 71 << 72 << 15.0 << 17;
    QTest::newRow("page size, 1 kHz, -15") << 800u << 210u << 1000.0 << 478 << 484 << -15.0 << 192;
    QTest::newRow("page size, 20 kHz, +18") << 800u << 210u << 20000.0 << 789 << 798 << 18.0 << 0;
    QTest::newRow("page size, 20.2 kHz, -18") << 800u << 210u << 20200.0 << 790 << 800 << -18.0 << 210;
    QTest::newRow("page size, 0 Hz is the left edge") << 800u << 210u << 0.0 << 0 << 0 << 0.0 << 105;
    QTest::newRow("start size, 1 kHz, 0 dB") << 878u << 202u << 1000.0 << 524 << 531 << 0.0 << 101;
    QTest::newRow("start size, 20.2 kHz, +15") << 878u << 202u << 20200.0 << 867 << 878 << 15.0 << 16;
    // Labels never use a scale narrower than the frequency axis itself.
    QTest::newRow("narrow area") << 100u << 50u << 1000.0 << 59 << 239 << 0.0 << 25;
}

void TestValueCodes::pixelMappings()
{
    QFETCH(unsigned, w);
    QFETCH(unsigned, h);
    QFETCH(double, hz);
    QFETCH(int, x);
    QFETCH(int, labelX);
    QFETCH(double, dB);
    QFETCH(int, y);
    QCOMPARE(freqToX(hz, w), x);
    QCOMPARE(freqToLabelX(hz, w), labelX);
    QCOMPARE(dbToY(dB, h, -18.0, 18.0), y);
}

void TestValueCodes::pixelsStayFinite_data()
{
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    QTest::addColumn<double>("hz");
    QTest::addColumn<int>("x");
    QTest::addColumn<double>("dB");
    QTest::addColumn<int>("y");
    // A gain code of 65535 from the amplifier is 32752.5 dB.
    const int yFar = dbToY(kDrawDbLimit, 210, -18, 18);
    // The expected far values come from dbToY at the limit itself, so the rows test that larger
    // gains stop there.
    const int yFarDown = dbToY(-kDrawDbLimit, 210, -18, 18);
    QTest::newRow("0 Hz, absurd gain") << 0.0 << 0 << gainCodeToDb(65535) << yFar;
    QTest::newRow("negative Hz, absurd cut") << -5.0 << 0 << -40000.0 << yFarDown;
    // NaN has no place on an axis: it goes to the left edge and to the 0 dB line, 105 of 210.
    QTest::newRow("NaN") << nan << 0 << nan << 105;
    QTest::newRow("infinite") << inf << kPixelLimit << inf << yFar;
    QTest::newRow("minus infinite") << -inf << 0 << -inf << yFarDown;
    // A tiny positive frequency is not pinned to 0. log10(1e-310 / 10) is -311, which at about 239
    // pixels a decade is far left of the area but still a finite int.
    QTest::newRow("denormal Hz") << 1e-310 << -74349 << 0.0 << 105;
}

void TestValueCodes::pixelsStayFinite()
{
    QFETCH(double, hz);
    QFETCH(int, x);
    QFETCH(double, dB);
    QFETCH(int, y);
    QCOMPARE(freqToX(hz, 800), x);
    QCOMPARE(dbToY(dB, 210, -18.0, 18.0), y);
    QVERIFY(std::abs(freqToLabelX(hz, 800)) <= kPixelLimit);
    QVERIFY(std::abs(y) < kPixelLimit);
    // Converting a double beyond int's range is undefined in C++, hence the saturation at both
    // ends; within the range the fraction is cut toward zero.
    QCOMPARE(truncToInt(1e300), std::numeric_limits<int>::max());
    QCOMPARE(truncToInt(-1e300), std::numeric_limits<int>::min());
    QCOMPARE(truncToInt(-2.9), -2);
}

void TestValueCodes::calculatorReadsTheAreaAtEveryCall()
{
    // Without an area the calculator falls back to 878 by 202, the start size in pixelMappings.
    CCoordinateCalculator unplugged;
    QCOMPARE(unplugged.graphArea().graphWidth(), 878u);
    QCOMPARE(unplugged.graphArea().graphHeight(), 202u);
    QCOMPARE(unplugged.freqToX(1000.0), 524);

    CFixedGraphArea area;
    // The calculator keeps the pointer and not a copy of the size, so the area has to outlive its
    // use. A scale cached here would still give 524 after setSize below.
    CCoordinateCalculator calc(&area);
    QCOMPARE(calc.indexToX(238), 524);
    QCOMPARE(calc.dbToY(0.0), 101);
    area.setSize(800, 210);
    QCOMPARE(calc.indexToX(238), 478);
    QCOMPARE(calc.indexToX(394), 790);
    QCOMPARE(calc.dbToY(15.0), 17);
    QCOMPARE(calc.response(1000.0), 0.0);
    QCOMPARE(calc.bandResponse(1000.0, 3), 0.0);
    QCOMPARE(calc.freqToIndex(calc.indexToFreq(35)), 35);
    QCOMPARE(calc.gainCodeToDb(60), 15.0);
    // Back to the built-in 878 by 202, not to the last area: 524 again and not 478.
    calc.setGraphArea(nullptr);
    QCOMPARE(calc.indexToX(238), 524);
}

void TestValueCodes::yRangeOnlyWhenOrdered_data()
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    QTest::addColumn<double>("min");
    QTest::addColumn<double>("max");
    QTest::addColumn<double>("ymin");
    QTest::addColumn<double>("ymax");
    QTest::newRow("ordered") << -24.0 << 12.0 << -24.0 << 12.0;
    // From here on the pair is refused: equal or reversed bounds give no usable span, and the
    // range stays at -18 to 18.
    QTest::newRow("equal") << 5.0 << 5.0 << -18.0 << 18.0;
    QTest::newRow("reversed") << 18.0 << -18.0 << -18.0 << 18.0;
    QTest::newRow("NaN") << nan << 1.0 << -18.0 << 18.0;
    QTest::newRow("infinite") << -inf << 1.0 << -18.0 << 18.0;
}

void TestValueCodes::yRangeOnlyWhenOrdered()
{
    QFETCH(double, min);
    QFETCH(double, max);
    QFETCH(double, ymin);
    QFETCH(double, ymax);
    CCoordinateCalculator calc;
    calc.setYRange(min, max);
    QCOMPARE(calc.yMin(), ymin);
    QCOMPARE(calc.yMax(), ymax);
}

void TestValueCodes::channelSumsItsMembers()
{
    CChannelCalculator channel;
    QCOMPARE(channel.response(1000.0), 0.0);
    QCOMPARE(channel.bandResponse(1000.0, 2), 0.0);
    // Both live on the stack: the channel refers to its members without owning them.
    FlatCalculator a(3.0, 1.5);
    FlatCalculator b(-1.0, 2.0);
    channel.addCalculator(&a);
    // A null member is skipped; the sums come from the other two, 3.0 - 1.0 = 2.0 and 1.5 + 2.0 =
    // 3.5.
    channel.addCalculator(nullptr);
    channel.addCalculator(&b);
    QCOMPARE(channel.response(50.0), 2.0);
    QCOMPARE(channel.bandResponse(50.0, 2), 3.5);
    QCOMPARE(channel.bandResponse(50.0, 1), 0.0);
}

QTEST_GUILESS_MAIN(TestValueCodes)
#include "tst_valuecodes.moc"
