/*
 * Checks CPEQCalculator's curves against the transfer function of each band type, worked out here
 * with complex arithmetic. A calculator is given its type and enable state, then updateResponse
 * computes the main curve and updateBandShape the curve of one numbered band, which response and
 * bandResponse read back in dB. The remaining tests cover what enable and bypass do to those two
 * curves, types that must be flat at 0 dB, and extreme inputs, where only finite results are
 * demanded.
 */
#include "CPEQCalculator.h"
#include "CurveTables.h"
#include "ValueCodes.h"

#include <QtTest>

#include <cmath>
#include <complex>

namespace {

using cplx = std::complex<double>;
constexpr double kPi = 3.14159265358979323846;

// Rounds to float precision and widens again. expectedDb passes its inputs through this, so the
// reference starts from single-precision values while its own arithmetic stays in double.
double single(double v)
{
    return static_cast<double>(static_cast<float>(v));
}

// The rate sets how strongly the bilinear transform warps a curve near the top. Even the lowest,
// 48000, keeps the last grid frequency of 20200 Hz below half the rate, so the tangents in
// prototype stay finite and positive.
double sampleRate(int type)
{
    if (type == 9)
        return 192000.0;
    if (type >= 1 && type <= 8)
        return 48000.0;
    return 96000.0;
}

// The analogue prototype of each band type, evaluated at the frequency the
// bilinear transform (warped at f0) maps f to. This is how the sections are
// defined, independent of any coefficient formula.
cplx prototype(int type, double f0, double gainDb, double q, double f)
{
    const double fs = sampleRate(type);
    // The ratio is 1 at f = f0, which puts every corner or centre at s = j. A peaking band there
    // reduces to (A / q) / (1 / (A * q)) = A * A = V0, exactly the requested gain.
    const double omega = std::tan(kPi * f / fs) / std::tan(kPi * f0 / fs);
    const cplx s(0.0, omega);
    const double A = std::pow(10.0, gainDb / 40.0);
    const double V0 = std::pow(10.0, gainDb / 20.0);
    const double H0 = V0 - 1.0;
    const double rootA = std::sqrt(A);
    const double shelfQ = 1.0 / std::sqrt(2.0);
    switch (type) {
    case 1: {
        // The cut side moves the corner down by V0.
        const cplx p = gainDb > 0 ? s : s * V0;
        return 1.0 + H0 / (1.0 + p);
    }
    // As in type 1, the changed p makes a cut the exact inverse of the boost of the same size:
    // with V0 below 1 the expression becomes (1 + s) / (1 + s / V0). At 0 dB V0 is 1 and both
    // branches agree.
    case 2: {
        const cplx p = gainDb > 0 ? s : s / V0;
        return 1.0 + H0 * p / (1.0 + p);
    }
    case 3: return V0 / (1.0 + s);
    case 4: return V0 * s / (1.0 + s);
    // At s = 0 this gives A * A = V0 and for large s it tends to 1, a low shelf; type 6 swaps the
    // two ends.
    case 5: return A * (s * s + rootA / shelfQ * s + A) / (A * s * s + rootA / shelfQ * s + 1.0);
    case 6: return A * (A * s * s + rootA / shelfQ * s + 1.0) / (s * s + rootA / shelfQ * s + A);
    case 7: return V0 / (s * s + std::sqrt(2.0) * s + 1.0);
    case 8: return V0 * s * s / (s * s + std::sqrt(2.0) * s + 1.0);
    // Neither gain nor q enters type 9, and q matters only in the default branch.
    case 9: return 1.0 / (s * s + single(std::sqrt(2.0)) * s + 1.0);
    default: return (s * s + s * (A / q) + 1.0) / (s * s + s / (A * q) + 1.0);
    }
}

double expectedDb(int type, double f0, double gainDb, double q, double f)
{
    return 20.0 * std::log10(std::abs(prototype(type, single(f0), single(gainDb), single(q), single(f))));
}

} // namespace

// The slots share no calculator: each builds its own, so they can run alone or in any order.
class TestPeqCalculator : public QObject {
    Q_OBJECT

private slots:
    void matchesThePrototype_data();
    void matchesThePrototype();
    void peakingPeaksAtF0();
    void responseFollowsEnableAndBypass();
    void bypassKeepsTheOldTable();
    void flatCases_data();
    void flatCases();
    void badInputsStayFinite_data();
    void badInputsStayFinite();
};

void TestPeqCalculator::matchesThePrototype_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<int>("freqIndex");
    QTest::addColumn<int>("gainCode");
    QTest::addColumn<int>("qIndex");
    const int freqs[] = {0, 35, 238, 393, 394};
    // Code 30 is 0 dB, and 29 and 31 lie half a dB either side, where the first-order shelves
    // change from their cut to their boost form.
    const int gains[] = {0, 29, 30, 31, 60};
    const int qs[] = {0, 32, 39};
    for (int type = 0; type <= 9; ++type)
        for (int f : freqs)
            for (int g : gains)
                for (int q : qs)
                    QTest::addRow("type %d f%d g%d q%d", type, f, g, q) << type << f << g << q;
}

void TestPeqCalculator::matchesThePrototype()
{
    QFETCH(int, type);
    QFETCH(int, freqIndex);
    QFETCH(int, gainCode);
    QFETCH(int, qIndex);
    const double f0 = ValueCodes::indexToFreq(freqIndex);
    const double gain = ValueCodes::gainCodeToDb(gainCode);
    const double q = qForQIndex(qIndex);
    CPEQCalculator calc;
    calc.setType(type);
    calc.setEnabled(1);
    calc.updateResponse(f0, gain, q);
    calc.updateBandShape(f0, gain, q, 3);
    for (int i = 0; i < kFreqCount; ++i) {
        const double f = ValueCodes::indexToFreq(i);
        const double want = expectedDb(type, f0, gain, q, f);
        const double got = calc.response(f);
        // The tolerance is in dB, and the first index beyond it ends the row.
        if (std::abs(got - want) > 1e-3)
            QFAIL(qPrintable(QString("at index %1 (%2 Hz): %3 dB, expected %4 dB").arg(i).arg(f).arg(got, 0, 'f', 6).arg(want, 0, 'f', 6)));
        QCOMPARE(calc.bandResponse(f, 3), got);
    }
}

void TestPeqCalculator::peakingPeaksAtF0()
{
    CPEQCalculator calc;
    calc.setEnabled(1);
    calc.updateResponse(1000.0, 12.0, 1.2021);
    QVERIFY(std::abs(calc.response(1000.0) - 12.0) < 1e-4);
    QVERIFY(calc.response(10.0) < 0.01);
    QVERIFY(calc.response(20200.0) < 0.1);
    // Types outside 1..9 are peaking bands.
    CPEQCalculator odd;
    odd.setEnabled(1);
    odd.setType(200);
    odd.updateResponse(1000.0, 12.0, 1.2021);
    for (int i = 0; i < kFreqCount; ++i)
        QCOMPARE(odd.response(ValueCodes::indexToFreq(i)), calc.response(ValueCodes::indexToFreq(i)));
}

void TestPeqCalculator::responseFollowsEnableAndBypass()
{
    CPEQCalculator calc;
    calc.updateResponse(1000.0, 6.0, 1.2021);
    calc.updateBandShape(1000.0, 6.0, 1.2021, 5);
    // The curve was computed although the band is disabled: enabling it below shows the peak
    // without another update. bandResponse ignores both switches.
    QCOMPARE(calc.response(1000.0), 0.0); // disabled by default
    QVERIFY(calc.bandResponse(1000.0, 5) > 5.9);
    QCOMPARE(calc.bandResponse(1000.0, 4), 0.0); // never filled
    calc.setEnabled(1);
    QVERIFY(calc.response(1000.0) > 5.9);
    calc.setBypass(1);
    QCOMPARE(calc.response(1000.0), 0.0);
    QVERIFY(calc.bandResponse(1000.0, 5) > 5.9);
    // Band indexes outside 0..14 neither write nor read out of bounds.
    calc.updateBandShape(1000.0, 6.0, 1.2021, 15);
    calc.updateBandShape(1000.0, 6.0, 1.2021, -1);
    QCOMPARE(calc.bandResponse(1000.0, 15), 0.0);
    QCOMPARE(calc.bandResponse(1000.0, -1), 0.0);
    QCOMPARE(calc.bandResponse(1000.0, 200), 0.0);
}

// An update during bypass stores the new frequency and gain but leaves the table alone, so
// clearing bypass brings back the old curve until updateResponse is called again.
void TestPeqCalculator::bypassKeepsTheOldTable()
{
    CPEQCalculator calc;
    calc.setEnabled(1);
    calc.updateResponse(1000.0, 6.0, 1.2021);
    calc.setBypass(1);
    calc.updateResponse(100.0, -12.0, 1.2021);
    QCOMPARE(calc.f0(), 100.0);
    QCOMPARE(calc.gain(), -12.0);
    calc.setBypass(0);
    QVERIFY(calc.response(1000.0) > 5.9); // still the old table
    calc.updateResponse(100.0, -12.0, 1.2021);
    QVERIFY(calc.response(101.0) < -11.0);
    QVERIFY(std::abs(calc.response(1000.0)) < 0.5);
}

// Types 3, 4 and 7 to 9 are absent because they roll off even at 0 dB; type 3 is already 3 dB down
// at f0.
void TestPeqCalculator::flatCases_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<double>("gain");
    QTest::newRow("peaking at 0 dB") << 0 << 0.0;
    QTest::newRow("first-order low shelf at 0 dB") << 1 << 0.0;
    QTest::newRow("first-order high shelf at 0 dB") << 2 << 0.0;
    QTest::newRow("second-order low shelf at 0 dB") << 5 << 0.0;
    QTest::newRow("second-order high shelf at 0 dB") << 6 << 0.0;
}

void TestPeqCalculator::flatCases()
{
    QFETCH(int, type);
    QFETCH(double, gain);
    CPEQCalculator calc;
    calc.setEnabled(1);
    calc.setType(type);
    calc.updateResponse(1000.0, gain, 0.3136);
    for (int i = 0; i < kFreqCount; ++i)
        QVERIFY(std::abs(calc.response(ValueCodes::indexToFreq(i))) < 1e-9);
}

void TestPeqCalculator::badInputsStayFinite_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<double>("gain");
    QTest::addColumn<double>("q");
    for (int type = 0; type <= 9; ++type) {
        QTest::addRow("type %d, gain code 65535", type) << type << ValueCodes::gainCodeToDb(65535) << 1.2021;
        // As a plain ratio, 10 to the power -50000 underflows to zero, whose logarithm is minus
        // infinity.
        QTest::addRow("type %d, huge cut", type) << type << -1e6 << 1.2021;
        QTest::addRow("type %d, NaN gain", type) << type << std::nan("") << 1.2021;
        QTest::addRow("type %d, Q zero", type) << type << 6.0 << 0.0;
    }
}

void TestPeqCalculator::badInputsStayFinite()
{
    QFETCH(int, type);
    QFETCH(double, gain);
    QFETCH(double, q);
    CPEQCalculator calc;
    calc.setEnabled(1);
    calc.setType(type);
    calc.updateResponse(1000.0, gain, q);
    calc.updateBandShape(1000.0, gain, q, 0);
    for (int i = 0; i < kFreqCount; ++i) {
        const double f = ValueCodes::indexToFreq(i);
        QVERIFY(std::isfinite(calc.response(f)));
        QVERIFY(std::isfinite(calc.bandResponse(f, 0)));
        // A finite level is not enough for drawing: its pixel row must also stay within the limit.
        QVERIFY(std::abs(calc.dbToY(calc.response(f))) < ValueCodes::kPixelLimit);
    }
}

// No widget is created, so the test runs without a display.
QTEST_GUILESS_MAIN(TestPeqCalculator)
#include "tst_peqcalculator.moc"
