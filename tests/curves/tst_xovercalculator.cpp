/*
 * Checks CXoverCalculator's response curves against slope formulas recomputed here from a separate
 * table of shapes. highPassAt and lowPassAt count in grid steps from a reference index derived
 * from the corner frequency, and the data-driven test compares them with the calculator at each
 * grid index. The other tests pin single points of one slope, the half-level output with filters
 * off, and the effects of call order. A filter's on flag counts only when its frequency and type
 * are set, so tests that want a curve switch it on first.
 */
#include "CXoverCalculator.h"
#include "CurveTables.h"
#include "ValueCodes.h"

#include <QtTest>

#include <cmath>

namespace {

// A and B are the angles in degrees that the high-pass and low-pass formulas have at the reference
// index. Each row has A + B = 180, so both curves of a type pass through the same level there.
struct Shape {
    double D, A, B;
};

// The slope rows, written out again here so a wrong row in the product
// shows up.
const Shape kShapes[16] = {
    {9, 108.64944, 71.35056}, {12, 108.64944, 71.35056}, {6, 71.298, 108.702},
    {15, 119.54429, 60.45571}, {18, 119.54429, 60.45571}, {21, 127.27431, 52.72569},
    {24, 127.27431, 52.72569}, {18, 94.298, 85.702}, {27, 133.27017, 46.72983},
    {30, 133.27017, 46.72983}, {33, 138.16915, 41.83085}, {36, 138.16915, 41.83085},
    {30, 106.9079, 73.0921}, {42, 145.89917, 34.10083}, {48, 145.89917, 34.10083},
    {36, 120.5537, 59.4463},
};

// A type outside 0-15 gets all zeros, which leaves highPassAt with nothing but its straight line.
Shape shapeOf(int type)
{
    return (type >= 0 && type < 16) ? kShapes[type] : Shape{0, 0, 0};
}

// For 1000 Hz the index of 500 Hz is 202, so the reference is 237.
int referenceOf(double fc)
{
    return ValueCodes::freqToIndex(fc * 0.5) + 35;
}

// t runs from 0 at 144 steps below the reference to A at the reference. While it is between 0 and
// 180 degrees, u goes from -pi towards 0 and the result climbs from -D to 0. The straight line
// below joins on without a jump: D = 12 and g = -144 give 9 * -1 - 3 = -12.
double highPassAt(int type, double fc, int i)
{
    const Shape s = shapeOf(type);
    const int g = i - referenceOf(fc);
    const double t = (g + 144) * s.A / 144;
    if (t > 0 && t < 180) {
        const double u = t * 6.283185308 / 360 - 3.141592654;
        return s.D * (std::sin(u) / u - 1);
    }
    return t >= 180 ? 0.0 : (s.D - 3) * g / 144 - 3;
}

// Here the curve falls with rising index and ends after 36 steps, where u is 180 and both pieces
// give -D. The strict lower bound also keeps v from being zero in the division.
double lowPassAt(int type, double fc, int i)
{
    const Shape s = shapeOf(type);
    const int h = i - referenceOf(fc);
    const double u = s.B + h * (180 - s.B) / 36;
    if (u > 0 && u < 180) {
        const double v = u * 6.283185308 / 360;
        return s.D * (std::sin(v) / v - 1);
    }
    return u <= 0 ? 0.0 : (3 - s.D) * h / 36 - 3;
}

} // namespace

class TestXoverCalculator : public QObject {
    Q_OBJECT

private slots:
    void shapesFollowTheirFormulas_data();
    void shapesFollowTheirFormulas();
    void butterworth12AtOneKilohertz();
    void lowPassCornerAndTail();
    void offFiltersAnswerHalfTheLevel();
    void lastShapeWins();
    void onFlagTakesEffectAtNextSet();
    void unknownTypeIsAStraightLine_data();
    void unknownTypeIsAStraightLine();
};

// QtTest runs the test of the same name once per row added here: 16 types at 4 corners make 64
// rows.
void TestXoverCalculator::shapesFollowTheirFormulas_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<double>("fc");
    const double corners[] = {19.7, 100.0, 1000.0, 20200.0};
    for (int type = 0; type < 16; ++type)
        for (double fc : corners)
            QTest::addRow("type %d at %g Hz", type, fc) << type << fc;
}

void TestXoverCalculator::shapesFollowTheirFormulas()
{
    QFETCH(int, type);
    QFETCH(double, fc);
    // Two calculators are needed because a second shape would replace the first.
    CXoverCalculator hp;
    CXoverCalculator lp;
    hp.setHighPassOn(1);
    lp.setLowPassOn(1);
    hp.setLevel(-4.0);
    lp.setLevel(-4.0);
    hp.setHighPass(fc, type);
    lp.setLowPass(fc, type);
    for (int i = 0; i < kFreqCount; ++i) {
        const double f = ValueCodes::indexToFreq(i);
        QVERIFY2(std::abs(hp.response(f) - (-2.0 + highPassAt(type, fc, i))) < 1e-12, qPrintable(QString::number(i)));
        QVERIFY2(std::abs(lp.response(f) - (-2.0 + lowPassAt(type, fc, i))) < 1e-12, qPrintable(QString::number(i)));
        QCOMPARE(hp.bandResponse(f, 0), 0.0);
    }
}

void TestXoverCalculator::butterworth12AtOneKilohertz()
{
    CXoverCalculator hp;
    hp.setHighPassOn(1);
    hp.setHighPass(1000.0, 1);
    const int r = ValueCodes::freqToIndex(500.0) + 35;
    QCOMPARE(r, 237);
    const auto at = [&](int i) { return hp.response(ValueCodes::indexToFreq(i)); };
    QVERIFY(std::abs(at(r) - (-2.9)) < 0.05);
    QCOMPARE(at(r - 144), -12.0);
    // t is 238 * 108.64944 / 144 = 179.57 at r + 94 and 180.33 one step further, so the flat part
    // begins at r + 95.
    QVERIFY(at(r + 94) < 0.0);
    for (int i = r + 95; i < kFreqCount; ++i)
        QCOMPARE(at(i), 0.0);
    // Below the transition the tail goes on falling in a straight line.
    QCOMPARE(at(r - 144 - 48), (12.0 - 3) * (-192) / 144 - 3);
}

void TestXoverCalculator::lowPassCornerAndTail()
{
    CXoverCalculator lp;
    lp.setLowPassOn(1);
    lp.setLowPass(1000.0, 1);
    const int r = 237;
    const auto at = [&](int i) { return lp.response(ValueCodes::indexToFreq(i)); };
    QVERIFY(std::abs(at(r) - (-2.9)) < 0.05);
    // Rounding can leave u slightly off 180 at this joint, hence the absolute tolerance.
    QVERIFY(std::abs(at(r + 36) - (-12.0)) < 1e-9);
    QCOMPARE(at(r + 72), (3.0 - 12) * 72 / 36 - 3);
    // u reaches 0 at h = -36 B / (180 - B), about -23.6 steps.
    QCOMPARE(at(r - 24), 0.0);
    QVERIFY(at(r - 23) < 0.0);
    QCOMPARE(at(0), 0.0);
}

void TestXoverCalculator::offFiltersAnswerHalfTheLevel()
{
    CXoverCalculator calc;
    calc.setLevel(5.0);
    calc.setHighPass(1000.0, 6);
    for (int i = 0; i < kFreqCount; ++i)
        QCOMPARE(calc.response(ValueCodes::indexToFreq(i)), 2.5);
    calc.setLowPass(1000.0, 6);
    QCOMPARE(calc.response(20200.0), 2.5);
    QCOMPARE(calc.highPassFreq(), 1000.0);
    QCOMPARE(calc.lowPassType(), 6);
    // The defaults before any setting.
    CXoverCalculator fresh;
    QCOMPARE(fresh.highPassFreq(), 10.1);
    QCOMPARE(fresh.lowPassFreq(), 20200.0);
    QCOMPARE(fresh.response(1000.0), 0.0);
}

void TestXoverCalculator::lastShapeWins()
{
    CXoverCalculator calc;
    calc.setHighPassOn(1);
    calc.setLowPassOn(1);
    calc.setHighPass(1000.0, 1);
    calc.setLowPass(1000.0, 1);
    // The high-pass shape is gone: low frequencies are untouched again.
    QCOMPARE(calc.response(10.0), 0.0);
    QVERIFY(calc.response(20200.0) < -12.0);
    calc.setLevel(-6.0); // at once, without a new shape
    QCOMPARE(calc.response(10.0), -3.0);
}

void TestXoverCalculator::onFlagTakesEffectAtNextSet()
{
    CXoverCalculator calc;
    calc.setHighPass(1000.0, 1);
    calc.setHighPassOn(1);
    QCOMPARE(calc.response(10.0), 0.0);
    calc.setHighPass(1000.0, 1);
    QVERIFY(calc.response(10.0) < -12.0);
    calc.setHighPassOn(0);
    QVERIFY(calc.response(10.0) < -12.0);
    calc.setHighPass(1000.0, 1);
    QCOMPARE(calc.response(10.0), 0.0);
}

void TestXoverCalculator::unknownTypeIsAStraightLine_data()
{
    QTest::addColumn<int>("type");
    QTest::newRow("16") << 16;
    QTest::newRow("255") << 255;
    QTest::newRow("-1") << -1;
}

void TestXoverCalculator::unknownTypeIsAStraightLine()
{
    QFETCH(int, type);
    CXoverCalculator calc;
    calc.setHighPassOn(1);
    calc.setHighPass(1000.0, type);
    const int r = 237;
    for (int i = 0; i < kFreqCount; ++i)
        QCOMPARE(calc.response(ValueCodes::indexToFreq(i)), -3.0 * (i - r) / 144 - 3);
}

// The test needs no GUI application. The moc include has to follow because the Q_OBJECT class is
// defined in a .cpp file.
QTEST_GUILESS_MAIN(TestXoverCalculator)
#include "tst_xovercalculator.moc"
