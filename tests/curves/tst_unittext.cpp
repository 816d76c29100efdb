/*
 * Checks the conversions between stored codes and the texts a user sees or types: frequency index,
 * bandwidth index and delay in samples, each in both directions. Besides the rows of expected
 * values, two loops run through the whole frequency and bandwidth tables to see that a text leads
 * back to its own index. A third loop types the midpoints between neighbouring frequencies, where
 * a tie must go to the lower entry.
 */
#include "CurveTables.h"
#include "UnitText.h"
#include "ValueCodes.h"

#include <QLocale>
#include <QtTest>

using namespace UnitText;

class TestUnitText : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void freqTexts_data();
    void freqTexts();
    void typedFrequencies_data();
    void typedFrequencies();
    void everyFreqTextReadsBack();
    void typedMidpointsGoDown();
    void bandwidthTexts_data();
    void bandwidthTexts();
    void everyBandwidthTextReadsBack();
    void delayTexts_data();
    void delayTexts();
    void typedDelays_data();
    void typedDelays();
};

void TestUnitText::initTestCase()
{
    // Every text below must come out with a dot all the same.
    QLocale::setDefault(QLocale(QLocale::German));
}

void TestUnitText::freqTexts_data()
{
    QTest::addColumn<int>("index");
    QTest::addColumn<QString>("text");
    QTest::newRow("0") << 0 << "10.0";
    QTest::newRow("35") << 35 << "19.7";
    QTest::newRow("118") << 118 << "99.0";
    QTest::newRow("119") << 119 << "101";
    QTest::newRow("238") << 238 << "1000";
    QTest::newRow("394") << 394 << "20200";
    // An index outside the table is held at the nearer end, so a wild code still gets a text.
    QTest::newRow("beyond the table") << 1000 << "20200";
    QTest::newRow("negative") << -3 << "10.0";
}

void TestUnitText::freqTexts()
{
    QFETCH(int, index);
    QFETCH(QString, text);
    QCOMPARE(freqText(index), text);
}

void TestUnitText::typedFrequencies_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("index");
    // The distances are 0.1 to entry 36 (20.1) and 0.3 to entry 35 (19.7).
    QTest::newRow("20 is nearer 20.1") << "20" << 36;
    QTest::newRow("1000") << "1000" << 238;
    QTest::newRow("tie goes down") << "100" << 118;
    QTest::newRow("5") << "5" << 0;
    QTest::newRow("10") << "10" << 0;
    QTest::newRow("30000") << "30000" << 394;
    QTest::newRow("unit") << "1000Hz" << 238;
    QTest::newRow("unit after a space") << "1000 Hz" << 238;
    QTest::newRow("decimals") << "19.7" << 35;
    QTest::newRow("near the upper") << "19.95" << 36;
    QTest::newRow("near the lower") << "19.85" << 35;
    QTest::newRow("tie of tenths goes down") << "10.3" << 1;
    QTest::newRow("tie of hundredths goes down") << "68.15" << 99;
    QTest::newRow("just past a tie") << "10.31" << 2;
    QTest::newRow("empty") << "" << 0;
    // Too large for a 64-bit integer, yet it ends on the last entry instead of wrapping round.
    QTest::newRow("huge") << "99999999999999999999999" << 394;
}

void TestUnitText::typedFrequencies()
{
    QFETCH(QString, text);
    QFETCH(int, index);
    QCOMPARE(freqIndexFromText(text), index);
}

void TestUnitText::everyFreqTextReadsBack()
{
    for (int i = 0; i < kFreqCount; ++i)
        QCOMPARE(freqIndexFromText(freqText(i)), i);
}

void TestUnitText::typedMidpointsGoDown()
{
    // Built from the entries in hundredths of a hertz, so each text is the
    // exact decimal midpoint a user would type.
    for (int i = 1; i < kFreqCount; ++i) {
        // Entries below kFreqFirstWholeHz are stored in tenths of a hertz, the later ones in whole
        // hertz; the factors 10 and 100 bring both to hundredths.
        const auto hundredths = [](int k) { return FreqTable[k] * (k < kFreqFirstWholeHz ? 10 : 100); };
        // Both terms are multiples of 10, so halving their sum loses nothing. Entries 35 and 36
        // give (1970 + 2010) / 2 = 1990, typed as "19.90", and must yield 35.
        const uint32_t mid = (hundredths(i - 1) + hundredths(i)) / 2;
        // The padding keeps a remainder of 5 as ".05"; without it the text would say ".5".
        const QString text = QString("%1.%2").arg(mid / 100).arg(mid % 100, 2, 10, QChar('0'));
        QVERIFY2(freqIndexFromText(text) == i - 1, qPrintable(text));
    }
}

void TestUnitText::bandwidthTexts_data()
{
    QTest::addColumn<int>("qIndex");
    QTest::addColumn<QString>("text");
    QTest::newRow("0") << 0 << "0.011";
    QTest::newRow("22") << 22 << "0.370";
    QTest::newRow("32") << 32 << "1.168";
    QTest::newRow("39") << 39 << "3.595";
    QTest::newRow("Q byte of 200") << 200 << "3.595";
}

void TestUnitText::bandwidthTexts()
{
    QFETCH(int, qIndex);
    QFETCH(QString, text);
    QCOMPARE(bandwidthText(qIndex), text);
}

void TestUnitText::everyBandwidthTextReadsBack()
{
    for (int i = 0; i < kQCount; ++i)
        QCOMPARE(qIndexFromText(bandwidthText(i)), i);
    QCOMPARE(qIndexFromText("1.168"), 32);
    QCOMPARE(qIndexFromText("1.2"), 33);
    QCOMPARE(qIndexFromText("0"), 0);
    // Past the last row the answer is 40, one more than the last index, so a caller has to bound
    // it. freqIndexFromText stops at its last entry by itself.
    QCOMPARE(qIndexFromText("5"), 40);
    QCOMPARE(qIndexFromText("1,168"), 0); // not a number with a dot
    QCOMPARE(qIndexFromText(""), 0);
}

void TestUnitText::delayTexts_data()
{
    QTest::addColumn<int>("samples");
    QTest::addColumn<QString>("ms");
    QTest::addColumn<QString>("feet");
    QTest::addColumn<QString>("metres");
    QTest::newRow("0") << 0 << "0.00" << "0.000" << "0.000";
    QTest::newRow("1") << 1 << "0.02" << "0.023" << "0.007";
    // 6 samples are exactly 0.125 ms: printf rounds the tie to even.
    QTest::newRow("6") << 6 << "0.12" << "0.140" << "0.042";
    // 7 / 48 is 0.1458, which would round to 0.15. Cut to 0.145 first, it comes out as 0.14, since
    // the binary value lies just under the tie.
    QTest::newRow("7 is cut to 0.145 first") << 7 << "0.14" << "0.164" << "0.050";
    QTest::newRow("24000") << 24000 << "500.00" << "563.750" << "171.831";
    QTest::newRow("48000") << 48000 << "1000.00" << "1127.501" << "343.662";
}

void TestUnitText::delayTexts()
{
    QFETCH(int, samples);
    QFETCH(QString, ms);
    QFETCH(QString, feet);
    QFETCH(QString, metres);
    QCOMPARE(delayMsText(samples), ms);
    QCOMPARE(delayFeetText(samples), feet);
    QCOMPARE(delayMetreText(samples), metres);
}

void TestUnitText::typedDelays_data()
{
    QTest::addColumn<QString>("ms");
    QTest::addColumn<QString>("feet");
    QTest::addColumn<QString>("metres");
    QTest::addColumn<int>("fromMs");
    QTest::addColumn<int>("fromFeet");
    QTest::addColumn<int>("fromMetres");
    // Fractions are dropped: 1127 / 1127.501 * 48000 is 47978.67 and gives 47978, 343 / 343.662 *
    // 48000 is 47907.54 and gives 47907.
    QTest::newRow("whole values") << "1000" << "1127" << "343" << 48000 << 47978 << 47907;
    QTest::newRow("with units") << "1000 ms" << "1127ft" << "343 m" << 48000 << 47978 << 47907;
    QTest::newRow("zero") << "0" << "0" << "0" << 0 << 0 << 0;
    // Dropping goes toward zero: one foot is 42.57 samples, so -1 gives -42 and not -43. Negative
    // counts pass through here; the delay boxes bound them by their range.
    QTest::newRow("negative") << "-1" << "-1" << "-1" << -48 << -42 << -139;
    QTest::newRow("no number") << "ms" << "ft" << "m" << 0 << 0 << 0;
    // The product is beyond int and is held at its maximum instead of overflowing.
    QTest::newRow("too many digits") << "99999999999999" << "99999999999999" << "99999999999999"
                                     << std::numeric_limits<int>::max() << std::numeric_limits<int>::max()
                                     << std::numeric_limits<int>::max();
}

void TestUnitText::typedDelays()
{
    QFETCH(QString, ms);
    QFETCH(QString, feet);
    QFETCH(QString, metres);
    QFETCH(int, fromMs);
    QFETCH(int, fromFeet);
    QFETCH(int, fromMetres);
    QCOMPARE(samplesFromMsText(ms), fromMs);
    QCOMPARE(samplesFromFeetText(feet), fromFeet);
    QCOMPARE(samplesFromMetreText(metres), fromMetres);
}

QTEST_GUILESS_MAIN(TestUnitText)
#include "tst_unittext.moc"
