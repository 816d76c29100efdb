// The curves read every calculator by FreqTable index; the index form must
// give the very bits the frequency form gives, for a whole channel's sum
// and for each band's shape, and stay in the table for any index.
#include "CChannelCalculator.h"
#include "CPEQCalculator.h"
#include "CXoverCalculator.h"
#include "CurveTables.h"
#include "ValueCodes.h"

#include <QtTest>

#include <cstring>
#include <memory>
#include <vector>

namespace {

// Compares representation, not value: 0.0 and -0.0 differ here though == calls them equal, and a
// NaN matches a NaN of the same bits.
bool sameBits(double a, double b)
{
    return std::memcmp(&a, &b, sizeof a) == 0;
}

// One row of settings for a CPEQCalculator; f0 is in Hz, and the row's position in the table is
// also its band number.
struct Band {
    int type;
    double f0;
    double gain;
    double q;
    int enabled;
    uint8_t bypass;
};

// Every band type, enabled and not, one bypassed: the busiest channel.
const Band kBands[] = {
    {0, 63.0, 9.5, 4.615, 1, 0},    {1, 120.0, -6.0, 1.2021, 1, 0}, {2, 8000.0, 4.5, 0.7613, 1, 0},
    {5, 250.0, -12.0, 2.1471, 1, 0}, {6, 3300.0, 15.0, 1.4276, 0, 0}, {7, 16000.0, 0.0, 0.3136, 1, 0},
    {8, 35.0, 3.0, 131.1538, 1, 1},  {9, 10000.0, -15.0, 9.487, 1, 0},
};

} // namespace

class TestChannelSum : public QObject {
    Q_OBJECT
private slots:
    void eqSumByIndexIsBitIdentical();
    void crossoverSumByIndexIsBitIdentical();
    void indexesOutsideTheTableAreBounded_data();
    void indexesOutsideTheTableAreBounded();
};

// Both lookups run at each table frequency, for the sum of all eight bands and for each band's own
// shape.
void TestChannelSum::eqSumByIndexIsBitIdentical()
{
    CChannelCalculator channel;
    std::vector<std::unique_ptr<CPEQCalculator>> bands;
    for (int b = 0; b < int(std::size(kBands)); ++b) {
        const Band& s = kBands[b];
        auto p = std::make_unique<CPEQCalculator>();
        p->setType(s.type);
        p->setEnabled(s.enabled);
        p->updateResponse(s.f0, s.gain, s.q);
        p->setBypass(s.bypass);
        p->updateBandShape(s.f0, s.gain, s.q, b);
        // The channel gets a plain pointer while `bands` owns the calculator. Growth of the vector
        // moves only the unique_ptrs, so the address given here stays valid.
        channel.addCalculator(p.get());
        bands.push_back(std::move(p));
    }
    for (int i = 0; i < kFreqCount; ++i) {
        const double hz = ValueCodes::indexToFreq(i);
        QVERIFY2(sameBits(channel.responseAt(i), channel.response(hz)), qPrintable(QString::number(i)));
        for (int b = 0; b < int(std::size(kBands)); ++b)
            QVERIFY(sameBits(channel.bandResponseAt(i, b), channel.bandResponse(hz, b)));
    }
    // Two sums that were both zero throughout would also match, so one point near the 63 Hz band
    // must be nonzero.
    QVERIFY(channel.responseAt(ValueCodes::freqToIndex(63.0)) != 0.0);
}

// A high-pass at 80 Hz and a low-pass at 2500 Hz share one channel, each with its own level, so
// the sum has two different parts.
void TestChannelSum::crossoverSumByIndexIsBitIdentical()
{
    CChannelCalculator channel;
    CXoverCalculator hp;
    CXoverCalculator lp;
    channel.addCalculator(&hp);
    channel.addCalculator(&lp);
    hp.setHighPassOn(1);
    lp.setLowPassOn(1);
    hp.setLevel(-4.5);
    lp.setLevel(-4.5);
    hp.setHighPass(80.0, 6);
    lp.setLowPass(2500.0, 15);
    for (int i = 0; i < kFreqCount; ++i) {
        const double hz = ValueCodes::indexToFreq(i);
        QVERIFY(sameBits(channel.responseAt(i), channel.response(hz)));
        // Crossovers add to the channel's sum but have no band shape, so band 0 reads as exactly
        // 0.0.
        QCOMPARE(channel.bandResponseAt(i, 0), 0.0);
    }
}

// "same" is the valid index whose value must come back: -1 reads like 0, and 65535 like the last
// entry, kFreqCount - 1.
void TestChannelSum::indexesOutsideTheTableAreBounded_data()
{
    QTest::addColumn<int>("index");
    QTest::addColumn<int>("same");
    QTest::newRow("below") << -1 << 0;
    QTest::newRow("far below") << -100000 << 0;
    QTest::newRow("one past") << kFreqCount << kFreqCount - 1;
    QTest::newRow("far past") << 65535 << kFreqCount - 1;
}

// Covers the three index lookups of the calculators: equaliser response, band shape and crossover
// response. Each must clamp to the nearest end of the table rather than read beyond it.
void TestChannelSum::indexesOutsideTheTableAreBounded()
{
    QFETCH(int, index);
    QFETCH(int, same);
    CPEQCalculator band;
    band.setEnabled(1);
    band.setType(7);
    band.updateResponse(1000.0, 6.0, 1.0);
    band.updateBandShape(1000.0, 6.0, 1.0, 3);
    CXoverCalculator hp;
    hp.setHighPassOn(1);
    hp.setHighPass(1000.0, 1);
    QVERIFY(sameBits(band.responseAt(index), band.responseAt(same)));
    QVERIFY(sameBits(band.bandResponseAt(index, 3), band.bandResponseAt(same, 3)));
    QVERIFY(sameBits(hp.responseAt(index), hp.responseAt(same)));
}

// Plain arithmetic with no events or widgets, so no application object is created.
QTEST_APPLESS_MAIN(TestChannelSum)
#include "tst_channelsum.moc"
