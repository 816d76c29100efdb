/*
 * Checks how the bytes of an amplifier's program blocks become settings. Codes 0x10 to 0x13 pick
 * amplifier k = 0 to 3; setProgBlockByte() only stores a byte, and applyProgBlock() then decodes
 * the block into the values the getters return. Blocks 1 and 2 hold equalizer bands for channel k
 * and channel 4 + k, block 3 the other settings, blocks 4 to 7 a curve in pieces. Tests start from
 * a fresh CLocalDevice, so a value they did not store is its initial one, such as a channel gain
 * of 30.
 */
#include "CLocalDevice.h"
#include "RecordingDisplay.h"
#include "RefreshCode.h"
#include <QtTest>
#include <functional>

namespace {
// Writes the bytes one after another starting at index `from`. The cast keeps values from 0x80 up
// intact where char is signed.
void store(CLocalDevice& d, int code, int block, const QByteArray& bytes, int from = 0)
{
    for (int i = 0; i < bytes.size(); ++i)
        d.setProgBlockByte(code, block, from + i, uint8_t(bytes[i]));
}

// Notes what the store holds at the moment the output mode is announced.
class PeekingDisplay : public IDISPWIDGET {
public:
    explicit PeekingDisplay(CLocalDevice& d) : dev(d) {}
    void refresh(int code, int, int) override
    {
        // Reads index 1 and channel 5, the two places code 0x11 fills, so this display fits a test
        // of that amplifier.
        if (code == cmd_output_mode) {
            outputMode = dev.getOutputMode(1);
            limiter = dev.getLimiter(5);
        }
    }
    void timeOut() override {}
    CLocalDevice& dev;
    // Starting at -1 tells "not announced" apart from a stored 0.
    int outputMode = -1;
    int limiter = -1;
};
}

class TestProgBlock : public QObject {
    Q_OBJECT
private slots:
    void eqBands_data();
    void eqBands();
    void crossoverBytes_data();
    void crossoverBytes();
    void delayBytes_data();
    void delayBytes();
    void block3Fields();
    void outputModeNotifiedInOrder();
    void reportSwitchesFromFirstChannel();
    void curveBlocks_data();
    void curveBlocks();
    void storedBytesReadBack();
    void otherBlocksAndIndexesIgnored();
};

// A band takes seven bytes: bit 7 of the first is the enable flag and its low six bits the type,
// then frequency and gain, low byte first, then Q. 85 EE00 1E00 20 gives enabled, type 5, 238, 30
// and 32. The seventh byte varies (00, FF, AA) without touching any of these values.
void TestProgBlock::eqBands_data()
{
    QTest::addColumn<int>("code");
    QTest::addColumn<int>("block");
    QTest::addColumn<int>("band");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<int>("ch");
    QTest::addColumn<int>("type");
    QTest::addColumn<int>("enabled");
    QTest::addColumn<int>("freq");
    QTest::addColumn<int>("gain");
    QTest::addColumn<int>("q");
    QTest::newRow("block1 0x12 band0") << 0x12 << 1 << 0 << QByteArray::fromHex("85EE001E002000") << 2 << 5 << 1 << 238 << 30 << 32;
    // 0x49 has bit 6 set and bit 7 clear: type 9, disabled. 0101 is 257 and 8A02... read low byte
    // first is 0x028A = 650, so both bytes of each number count.
    QTest::newRow("bit 6 not read") << 0x10 << 1 << 5 << QByteArray::fromHex("4901018A0227FF") << 0 << 9 << 0 << 257 << 650 << 39;
    QTest::newRow("block2 0x11 band7") << 0x11 << 2 << 7 << QByteArray::fromHex("808A01000023AA") << 5 << 0 << 1 << 394 << 0 << 35;
    QTest::newRow("block2 0x13 band3") << 0x13 << 2 << 3 << QByteArray::fromHex("03230040000500") << 7 << 3 << 0 << 35 << 64 << 5;
}

void TestProgBlock::eqBands()
{
    QFETCH(int, code);
    QFETCH(int, block);
    QFETCH(int, band);
    QFETCH(QByteArray, bytes);
    QFETCH(int, ch);
    CLocalDevice d;
    // Bands lie back to back, so band 7 starts at byte 49 and ends at 55.
    store(d, code, block, bytes, band * 7);
    d.applyProgBlock(code, block);
    QTEST(int(d.getBandType(ch, band)), "type");
    QTEST(int(d.getBandEnable(ch, band)), "enabled");
    QTEST(int(d.getBandFreq(ch, band)), "freq");
    QTEST(int(d.getBandGain(ch, band)), "gain");
    QTEST(int(d.getBandQ(ch, band)), "q");
}

// Bit 7 is the enable flag, and the type is the low six bits minus one: 0x89 gives 9 - 1 = 8. Zero
// wraps in the byte to 255, and 0xC1 loses bit 6 and gives 1 - 1 = 0.
void TestProgBlock::crossoverBytes_data()
{
    QTest::addColumn<int>("byte");
    QTest::addColumn<int>("enabled");
    QTest::addColumn<int>("type");
    QTest::newRow("0x89") << 0x89 << 1 << 8;
    QTest::newRow("0x00") << 0x00 << 0 << 255;
    QTest::newRow("0x10") << 0x10 << 0 << 15;
    QTest::newRow("0xC1 bit 6 dropped") << 0xC1 << 1 << 0;
}

void TestProgBlock::crossoverBytes()
{
    QFETCH(int, byte);
    CLocalDevice d;
    // Byte 21 is the high-pass and byte 24 the low-pass. Both get the same value because they
    // share one coding; code 0x11 puts them at channel 5.
    d.setProgBlockByte(0x11, 3, 21, uint8_t(byte));
    d.setProgBlockByte(0x11, 3, 24, uint8_t(byte));
    d.applyProgBlock(0x11, 3);
    QTEST(int(d.getHpEnable(5)), "enabled");
    QTEST(int(d.getHpType(5)), "type");
    QTEST(int(d.getLpEnable(5)), "enabled");
    QTEST(int(d.getLpType(5)), "type");
}

// The delay is 22 bits, low byte first: two full bytes and the low six bits of the third, whose
// bit 7 is the enable flag. 80 BB 80 is 0xBB80 = 48000, enabled; FF FF 3F is the largest value,
// 0x3FFFFF, disabled.
void TestProgBlock::delayBytes_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<int>("samples");
    QTest::addColumn<int>("enabled");
    QTest::newRow("48000 on") << QByteArray::fromHex("80BB80") << 48000 << 1;
    QTest::newRow("48000 off, bit 6 dropped") << QByteArray::fromHex("80BB40") << 48000 << 0;
    QTest::newRow("22 bits") << QByteArray::fromHex("FFFF3F") << 0x3FFFFF << 0;
    QTest::newRow("zero") << QByteArray::fromHex("000000") << 0 << 0;
}

void TestProgBlock::delayBytes()
{
    QFETCH(QByteArray, bytes);
    CLocalDevice d;
    // The three delay bytes start at 31 in block 3, and code 0x13 leads to channel 7.
    store(d, 0x13, 3, bytes, 31);
    d.applyProgBlock(0x13, 3);
    QTEST(int(d.getDelay(7)), "samples");
    QTEST(int(d.getDelayEnable(7)), "enabled");
}

void TestProgBlock::block3Fields()
{
    // amplifier index 2: own values at channel 6, the index-k values at 2
    struct Field {
        int offset;
        int value;
        // Widens every getter's result to int, so that one loop can compare them all.
        std::function<int(CLocalDevice&)> get;
        // Printed when the comparison fails; without it a failing row of the loop could not be
        // told from the others.
        const char* name;
    };
    // The channel in the getter is part of the check: 6 is 4 + k, 2 is k itself. Mixing them up
    // would read another amplifier's value.
    const QList<Field> fields = {
        {0, 3, [](CLocalDevice& d) { return d.getInputMode(6); }, "inputMode"},
        {1, 180, [](CLocalDevice& d) { return d.getInputGain(2); }, "input gain"},
        {3, 150, [](CLocalDevice& d) { return d.getPinkNoiseGain(6); }, "pinkGain"},
        {4, 1, [](CLocalDevice& d) { return d.getPinkNoiseEnable(6); }, "pinkEnable"},
        {5, 140, [](CLocalDevice& d) { return d.getWhiteNoiseGain(6); }, "whiteGain"},
        {6, 1, [](CLocalDevice& d) { return d.getWhiteNoiseEnable(6); }, "whiteEnable"},
        {7, 190, [](CLocalDevice& d) { return d.getSineGain(6); }, "sineGain"},
        {8, 1, [](CLocalDevice& d) { return d.getSineEnable(6); }, "sineEnable"},
        {15, 2, [](CLocalDevice& d) { return d.getInputSource(6); }, "inputSource"},
        {16, 1, [](CLocalDevice& d) { return d.getAnalogSens(6); }, "analogSens"},
        {27, 44, [](CLocalDevice& d) { return d.getBandPassGain(6); }, "channel gain"},
        {28, 1, [](CLocalDevice& d) { return d.getMute(6); }, "mute"},
        {30, 1, [](CLocalDevice& d) { return d.getPolarity(6); }, "polarity"},
        {34, 1, [](CLocalDevice& d) { return d.getOutputMode(2); }, "outputMode"},
        {36, 4, [](CLocalDevice& d) { return d.getLimiter(6); }, "limiter"},
        {42, 1, [](CLocalDevice& d) { return d.getCrossEnable(6); }, "crossEnable"},
        {43, 1, [](CLocalDevice& d) { return d.getEqBypass(2); }, "eqBypass"},
        {50, 1, [](CLocalDevice& d) { return d.getThermalEnable(2); }, "thermalEnable"},
        {51, 85, [](CLocalDevice& d) { return d.getThermalErrorLevel(2); }, "thermalErrorLevel"},
        {55, 2, [](CLocalDevice& d) { return d.getLoadTestEnable(2); }, "loadTestMode"},
        {56, 16, [](CLocalDevice& d) { return d.getLoadHighLimit(2); }, "loadHighLimit"},
        {57, 2, [](CLocalDevice& d) { return d.getLoadLowLimit(2); }, "loadLowLimit"},
        {58, 8, [](CLocalDevice& d) { return d.getLoadNominal(2); }, "loadNominal"},
    };
    // All fields go in before a single apply, so a field that wrote over its neighbour would be
    // noticed.
    CLocalDevice d;
    for (const Field& f : fields)
        d.setProgBlockByte(0x12, 3, f.offset, uint8_t(f.value));
    store(d, 0x12, 3, QByteArray::fromHex("0700"), 9);    // sineSpeed 7
    store(d, 0x12, 3, QByteArray::fromHex("EE00"), 22);   // hpFreq 238
    store(d, 0x12, 3, QByteArray::fromHex("8A01"), 25);   // lpFreq 394
    // Two-byte values come low byte first: 23 01 is 0x0123 = 291.
    store(d, 0x12, 3, QByteArray::fromHex("2301"), 40);   // crossFreq 291
    // 0x81 has bits 7 and 0 set, one for each of the two flag getters checked below.
    store(d, 0x12, 3, QByteArray::fromHex("81"), 44);     // both flags
    // Two limits in one run, the high one first: 09 01 is 0x0109 = 265, DC 00 is 220.
    store(d, 0x12, 3, QByteArray::fromHex("0901DC00"), 45);   // 265 V, 220 V
    d.applyProgBlock(0x12, 3);
    for (const Field& f : fields)
        QVERIFY2(f.get(d) == f.value, f.name);
    QCOMPARE(d.getSineSpeed(6), uint16_t(7));
    QCOMPARE(d.getHpFreq(6), uint16_t(238));
    QCOMPARE(d.getLpFreq(6), uint16_t(394));
    QCOMPARE(d.getCrossFreq(6), uint16_t(291));
    QCOMPARE(d.getAmpFlag7(2), uint8_t(1));
    QCOMPARE(d.getAmpFlag0(2), uint8_t(1));
    QCOMPARE(d.getVoltHighLimit(2), uint16_t(265));
    QCOMPARE(d.getVoltLowLimit(2), uint16_t(220));
    // nothing of it landed on the other channels' own blocks
    QCOMPARE(d.getMute(4), uint8_t(0));
    // 30 is the gain of a fresh device, so channel 4 was left alone; channel 6 got 44.
    QCOMPARE(d.getBandPassGain(4), uint16_t(30));
}

// applyProgBlock() works through the block in byte order and calls the displays in the middle of
// it. A display that reads the device from refresh() therefore sees byte 34 already applied and
// byte 36 not yet: output mode 1, limiter still 0. The limiter is 3 once the call has returned.
void TestProgBlock::outputModeNotifiedInOrder()
{
    CLocalDevice d;
    PeekingDisplay peek(d);
    RecordingDisplay rec;
    d.attachWidget(&peek);
    d.attachWidget(&rec);
    d.setProgBlockByte(0x11, 3, 34, 1);
    d.setProgBlockByte(0x11, 3, 36, 3);
    d.applyProgBlock(0x11, 3);
    // Exactly one notification: the limiter changes too but is not announced by this call.
    QCOMPARE(rec.codes(), QList<int>{cmd_output_mode});
    QCOMPARE(peek.outputMode, 1);   // stored before the notification
    QCOMPARE(peek.limiter, 0);      // byte 36 comes after it
    QCOMPARE(d.getLimiter(5), uint8_t(3));
}

// Bytes 60 and 61 count from the first amplifier's block, whichever block is applied. Code 0x10
// holds 1, 0 and code 0x12 holds 0, 1; applying 0x12 must give 1, 0, although the block of 0x10
// itself is not applied here.
void TestProgBlock::reportSwitchesFromFirstChannel()
{
    CLocalDevice d;
    store(d, 0x10, 3, QByteArray::fromHex("0100"), 60);
    store(d, 0x12, 3, QByteArray::fromHex("0001"), 60);
    d.applyProgBlock(0x12, 3);
    QCOMPARE(d.getReportEnable1(), uint8_t(1));
    QCOMPARE(d.getReportEnable2(), uint8_t(0));
}

// Each curve block carries 100 points, so the point is (block - 4) * 100 + index: block 6, index
// 50 is point 250. The last row, index 64 of block 7, is point 364.
void TestProgBlock::curveBlocks_data()
{
    QTest::addColumn<int>("block");
    QTest::addColumn<int>("index");
    QTest::addColumn<int>("point");
    QTest::newRow("block4 first") << 4 << 0 << 0;
    QTest::newRow("block5 last") << 5 << 99 << 199;
    QTest::newRow("block6 middle") << 6 << 50 << 250;
    QTest::newRow("block7 last") << 7 << 64 << 364;
}

void TestProgBlock::curveBlocks()
{
    QFETCH(int, block);
    QFETCH(int, index);
    QFETCH(int, point);
    CLocalDevice d;
    d.setProgBlockByte(0x13, block, index, 100);
    d.applyProgBlock(0x13, block);
    // The stored byte is doubled on the way into the curve, 100 to 200. Curve 3 belongs to code
    // 0x13; curve 0 has to stay at 0.
    QCOMPARE(d.getWaveValue(3, point), uint16_t(200));
    QCOMPARE(d.getWaveValue(0, point), uint16_t(0));
    // curve blocks are not readable as bytes
    QCOMPARE(d.getProgBlockByte(7, block, index), uint8_t(0));
}

// Writing goes by code but reading by channel: what 0x11 stored is found under channel 5 and not
// under 4. Index 55 is the last byte of the eight bands in block 2.
void TestProgBlock::storedBytesReadBack()
{
    CLocalDevice d;
    d.setProgBlockByte(0x11, 3, 62, 0x5A);
    d.setProgBlockByte(0x11, 2, 55, 0xA5);
    QCOMPARE(d.getProgBlockByte(5, 3, 62), uint8_t(0x5A));
    QCOMPARE(d.getProgBlockByte(5, 2, 55), uint8_t(0xA5));
    QCOMPARE(d.getProgBlockByte(4, 3, 62), uint8_t(0));
    // storing does not apply
    QCOMPARE(d.getBandPassGain(5), uint16_t(30));
}

// Blocks 0 and 8 lie just outside 1 to 7, and indexes 128 and -1 outside a block. Such writes are
// dropped, reads of them give 0, and applying such a block neither notifies a display nor changes
// the gain from 30.
void TestProgBlock::otherBlocksAndIndexesIgnored()
{
    CLocalDevice d;
    d.setProgBlockByte(0x10, 8, 0, 1);
    d.setProgBlockByte(0x10, 0, 0, 1);
    d.setProgBlockByte(0x10, 3, 128, 1);
    d.setProgBlockByte(0x10, 3, -1, 1);
    QCOMPARE(d.getProgBlockByte(4, 3, 128), uint8_t(0));
    QCOMPARE(d.getProgBlockByte(4, 8, 0), uint8_t(0));
    RecordingDisplay rec;
    d.attachWidget(&rec);
    d.applyProgBlock(0x10, 8);
    d.applyProgBlock(0x10, 0);
    QVERIFY(rec.codes().isEmpty());
    QCOMPARE(d.getBandPassGain(4), uint16_t(30));
}

// The displays are plain objects, so an application object without a GUI is enough.
QTEST_GUILESS_MAIN(TestProgBlock)
#include "tst_progblock.moc"
