/*
 * Checks the settings store CLocalDevice by writing through its setters and reading back through
 * its getters, with no link to an amplifier. Every test builds a CLocalDevice of its own, so it
 * starts from the defaults and nothing carries over. Where a change must reach the displays, a
 * RecordingDisplay is attached and its taken() list is compared with the expected refresh calls.
 * taken() also empties that list, so a second call shows only what came since the first.
 */
#include "CLocalDevice.h"
#include "Edition.h"
#include "RecordingDisplay.h"
#include "RefreshCode.h"
#include <QtTest>
#include <cstring>

class TestLocalDevice : public QObject {
    Q_OBJECT
private slots:
    void defaults_data();
    void defaults();
    void defaultBandFrequencies();
    void resetEqRestoresAndNotifies();
    void resetKeepsLanguageAndDisplays();
    void displayList();
    void language();
    void bandGainClamp_data();
    void bandGainClamp();
    void bandRecord();
    void bandSelectNotifies();
    void deviceFlags_data();
    void deviceFlags();
    void scaledValues();
    void inputGainSharesChannelGain();
    void programNames();
    void outOfRangeArguments();
};

// The rows carry a getter as an int, so one table covers getters with different arguments and
// return types; defaults() casts it back.
enum Getter { DevAddr, MachineType, Online, BandPassGain, HpFreq, HpType, LpFreq, LpType, BandQ, BandFreq, BandGain };

void TestLocalDevice::defaults_data()
{
    QTest::addColumn<int>("what");
    QTest::addColumn<int>("ch");
    QTest::addColumn<int>("band");
    QTest::addColumn<int>("expected");
    QTest::newRow("device address") << int(DevAddr) << 0 << 0 << 1;
    QTest::newRow("machine type") << int(MachineType) << 0 << 0 << int(Edition::deviceType);
    QTest::newRow("offline") << int(Online) << 0 << 0 << 0;
    QTest::newRow("gain word ch4") << int(BandPassGain) << 4 << 0 << 30;
    QTest::newRow("hp freq ch5") << int(HpFreq) << 5 << 0 << 35;
    QTest::newRow("hp type ch5") << int(HpType) << 5 << 0 << 8;
    QTest::newRow("lp freq ch5") << int(LpFreq) << 5 << 0 << 394;
    QTest::newRow("lp type ch5") << int(LpType) << 5 << 0 << 7;
    QTest::newRow("q ch6 band14") << int(BandQ) << 6 << 14 << 32;
    QTest::newRow("freq ch0 band0") << int(BandFreq) << 0 << 0 << 35;
    QTest::newRow("freq ch4 band7") << int(BandFreq) << 4 << 7 << 128;
    QTest::newRow("freq ch5 band7") << int(BandFreq) << 5 << 7 << 299;
    // Channel 0 has default frequencies for bands 0 to 5 only, so band 6 is the first to read the
    // filler 238.
    QTest::newRow("freq beyond band count") << int(BandFreq) << 0 << 6 << 238;
    QTest::newRow("band gain") << int(BandGain) << 7 << 14 << 30;
}

void TestLocalDevice::defaults()
{
    QFETCH(int, what);
    QFETCH(int, ch);
    QFETCH(int, band);
    QFETCH(int, expected);
    CLocalDevice d;
    // No row expects -1, so a getter without a case below fails instead of passing by accident.
    int v = -1;
    switch (Getter(what)) {
    case DevAddr: v = d.getDevAddr(); break;
    case MachineType: v = d.getMachineType(); break;
    case Online: v = d.isOnline(); break;
    case BandPassGain: v = d.getBandPassGain(ch); break;
    case HpFreq: v = d.getHpFreq(ch); break;
    case HpType: v = d.getHpType(ch); break;
    case LpFreq: v = d.getLpFreq(ch); break;
    case LpType: v = d.getLpType(ch); break;
    case BandQ: v = d.getBandQ(ch, band); break;
    case BandFreq: v = d.getBandFreq(ch, band); break;
    case BandGain: v = d.getBandGain(ch, band); break;
    }
    QCOMPARE(v, expected);
}

void TestLocalDevice::defaultBandFrequencies()
{
    const QList<int> in = {35, 47, 83, 105, 119, 140};
    const QList<int> ch4 = {41, 47, 83, 105, 119, 140, 155, 128};
    const QList<int> out = {47, 83, 119, 155, 191, 227, 263, 299};
    CLocalDevice d;
    for (int ch = 0; ch < 8; ++ch) {
        // Channels 0 to 3 share the first list, channel 4 has its own and channels 5 to 7 share
        // the last. Bands past the end of a list must read 238: for channel 4 these are bands 8 to
        // 14.
        const QList<int>& want = ch < 4 ? in : ch == 4 ? ch4 : out;
        for (int b = 0; b < 15; ++b) {
            const int expected = b < want.size() ? want[b] : 238;
            QVERIFY2(d.getBandFreq(ch, b) == expected, qPrintable(QString("ch %1 band %2").arg(ch).arg(b)));
        }
    }
}

void TestLocalDevice::resetEqRestoresAndNotifies()
{
    CLocalDevice d;
    // Gain, Q, type and frequency all leave their defaults, so a field that resetEq skipped would
    // show. The enable flag must survive the reset, so it alternates 0 and 1: one constant value
    // could be mistaken for a restored default.
    for (int b = 0; b < 8; ++b) {
        d.setBand(5, b, 300, 50, 3);
        d.setBandType(5, b, 4);
        d.setBandEnable(5, b, b % 2);
    }
    d.setEqBypass(5, 1);
    RecordingDisplay disp;
    // Attached after the preparation, so the list holds only what resetEq itself sends.
    d.attachWidget(&disp);
    d.resetEq(5);
    const QList<int> freqs = {47, 83, 119, 155, 191, 227, 263, 299};
    for (int b = 0; b < 8; ++b) {
        QCOMPARE(d.getBandGain(5, b), uint16_t(30));
        QCOMPARE(d.getBandQ(5, b), uint8_t(32));
        QCOMPARE(d.getBandType(5, b), uint8_t(0));
        QCOMPARE(int(d.getBandFreq(5, b)), freqs[b]);
        QCOMPARE(d.getBandEnable(5, b), uint8_t(b % 2));
    }
    QCOMPARE(d.getEqBypass(5), uint8_t(1));
    QCOMPARE(disp.taken(), QList<RecordingDisplay::Call>{RecordingDisplay::Call(cmd_reload, 5, 0)});
}

void TestLocalDevice::resetKeepsLanguageAndDisplays()
{
    CLocalDevice d;
    RecordingDisplay disp;
    d.attachWidget(&disp);
    d.setLanguage(1);
    // The online flag and a channel gain are moved off their defaults, 0 and 30, to prove that
    // reset restores them while the language stays.
    d.setOnline(1);
    d.setBandPassGain(4, 55);
    d.reset();
    QVERIFY(d.isChinese());
    QCOMPARE(d.isOnline(), uint8_t(0));
    QCOMPARE(d.getBandPassGain(4), uint16_t(30));
    // one cmd_reload per channel from the resets
    QCOMPARE(disp.codes(), QList<int>(8, cmd_reload));
}

void TestLocalDevice::displayList()
{
    CLocalDevice d;
    d.broadcastRefresh(cmd_reload, 0, 0);   // nobody attached: nothing happens
    RecordingDisplay a, b;
    d.attachWidget(nullptr);
    d.attachWidget(&a);
    d.attachWidget(&b);
    // A display attached twice has two entries and is called once for each: two refreshes and two
    // ticks for a, against one refresh for b.
    d.attachWidget(&a);
    d.broadcastRefresh(cmd_read_level, 1, 2);
    d.broadcastTimeOut();
    QCOMPARE(a.taken().size(), 2);
    QCOMPARE(b.taken(), QList<RecordingDisplay::Call>{RecordingDisplay::Call(cmd_read_level, 1, 2)});
    QCOMPARE(a.tickCount(), 2);
    // One detach removes one entry, so a still gets the next broadcast once. Only the second
    // detach silences it.
    d.detachWidget(&a);
    d.broadcastRefresh(cmd_reload, 0, 0);
    QCOMPARE(a.taken().size(), 1);
    d.detachWidget(&a);
    d.detachWidget(&a);   // not attached any more: no effect
    d.broadcastRefresh(cmd_reload, 0, 0);
    QCOMPARE(a.taken().size(), 0);
    QCOMPARE(b.taken().size(), 2);
}

void TestLocalDevice::language()
{
    CLocalDevice d;
    QVERIFY(!d.isChinese());
    // The value 2 selects neither language and leaves the current choice alone, so it is tried
    // once from each side.
    d.setLanguage(2);
    QVERIFY(!d.isChinese());
    d.setLanguage(1);
    QVERIFY(d.isChinese());
    d.setLanguage(2);
    QVERIFY(d.isChinese());
    d.setLanguage(0);
    QVERIFY(!d.isChinese());
}

void TestLocalDevice::bandGainClamp_data()
{
    QTest::addColumn<int>("gain");
    QTest::addColumn<int>("stored");
    QTest::newRow("in range") << 42 << 42;
    QTest::newRow("top") << 60 << 60;
    QTest::newRow("above") << 75 << 60;
    QTest::newRow("far above") << 100000 << 60;
    // The clamp has to work on the signed value: narrowed to 16 bits first, -5 would become 65531
    // and end at 60 instead of 0.
    QTest::newRow("negative") << -5 << 0;
}

void TestLocalDevice::bandGainClamp()
{
    QFETCH(int, gain);
    QFETCH(int, stored);
    CLocalDevice d;
    d.setBandGain(4, 2, gain, 0);
    QCOMPARE(int(d.getBandGain(4, 2)), stored);
}

void TestLocalDevice::bandRecord()
{
    CLocalDevice d;
    d.setBand(6, 3, 238, 30, 32);
    d.setBandType(6, 3, 5);
    d.setBandEnable(6, 3, 1);
    BandRecord r = d.getBandRecord(6, 3);
    QCOMPARE(r.frequency, uint16_t(238));
    QCOMPARE(r.gain, uint16_t(30));
    QCOMPARE(r.q, uint8_t(32));
    // The enable flag is bit 7 and the type sits below it: 0x80 | 5 = 0x85. Disabling the band
    // clears that bit alone and leaves 0x05.
    QCOMPARE(r.typeFlags, uint8_t(0x85));
    d.setBandEnable(6, 3, 0);
    QCOMPARE(d.getBandRecord(6, 3).typeFlags, uint8_t(0x05));
}

void TestLocalDevice::bandSelectNotifies()
{
    CLocalDevice d;
    RecordingDisplay disp;
    d.attachWidget(&disp);
    d.setCurBand(3);
    d.setBandQ(4, 1, 10);
    QCOMPARE(d.getCurBand(), uint8_t(3));
    QCOMPARE(d.getBandQ(4, 1), uint8_t(10));
    // Two setter calls give two notices, and both carry zeros rather than band 3 or channel 4, so
    // a display must read the store to learn what changed.
    QCOMPARE(disp.taken(), (QList<RecordingDisplay::Call>{RecordingDisplay::Call(cmd_band_select, 0, 0),
                                                          RecordingDisplay::Call(cmd_band_select, 0, 0)}));
}

void TestLocalDevice::deviceFlags_data()
{
    QTest::addColumn<int>("n");
    QTest::addColumn<int>("set");
    QTest::addColumn<int>("read");
    QTest::newRow("9 on") << 9 << 1 << 1;
    QTest::newRow("9 any non-zero") << 9 << 0x80 << 1;
    QTest::newRow("0 on") << 0 << 1 << 1;
    QTest::newRow("31 on") << 31 << 1 << 1;
    // Flags run from 0 to 31. Outside that range the getter answers -1, which a caller can tell
    // from a clear flag.
    QTest::newRow("32 outside") << 32 << 1 << -1;
    QTest::newRow("-1 outside") << -1 << 1 << -1;
}

void TestLocalDevice::deviceFlags()
{
    QFETCH(int, n);
    QFETCH(int, set);
    QFETCH(int, read);
    CLocalDevice d;
    d.setDeviceFlag(n, uint8_t(set));
    QCOMPARE(d.getDeviceFlag(n), read);
    // Valid rows also clear the flag again. n ^ 1 flips the lowest bit, so 9 looks at 8, 0 at 1
    // and 31 at 30.
    if (read >= 0) {
        d.setDeviceFlag(n, 0);
        QCOMPARE(d.getDeviceFlag(n), 0);
        QCOMPARE(d.getDeviceFlag(n ^ 1), 0);   // the neighbour bit stays clear
    }
}

void TestLocalDevice::scaledValues()
{
    CLocalDevice d;
    // Both expected values fit 2 * (10 * a + b) for the last two arguments a and b: 2 * 85 = 170
    // here and 2 * 123 = 246 for the impedance.
    d.setLoadAverage(4, 8, 5);
    QCOMPARE(d.getLoadAverage(4), uint16_t(170));
    d.setImpedance(12, 3);
    QCOMPARE(d.getImpedance(), uint32_t(246));
}

void TestLocalDevice::inputGainSharesChannelGain()
{
    CLocalDevice d;
    // Both pairs of accessors reach one stored value. The 200 also shows that the limit of 60 on
    // band gains does not apply to it.
    d.setInputGain(2, 200);
    QCOMPARE(d.getBandPassGain(2), uint16_t(200));
    d.setBandPassGain(2, 7);
    QCOMPARE(d.getInputGain(2), uint16_t(7));
}

void TestLocalDevice::programNames()
{
    CLocalDevice d;
    // a short C string: the store must not read past its end
    const char* shortName = "Hall";
    d.setProgName(3, shortName);
    QCOMPARE(QByteArray(d.getProgName(3), 20), QByteArray("Hall").leftJustified(20, '\0'));
    // a full 20-byte name without terminator is kept whole
    const QByteArray full("ABCDEFGHIJKLMNOPQRST");
    // Copied into a bare array because a QByteArray keeps a terminator behind its data, which
    // would hide a read past byte 20.
    char buf[20];
    std::memcpy(buf, full.constData(), 20);
    d.setProgName(30, buf);
    QCOMPARE(QByteArray(d.getProgName(30), 20), full);
    // Program 30 is the last one stored. Number 31 is ignored on writing and gives a null pointer
    // on reading, which callers must expect.
    d.setProgName(31, "x");
    QVERIFY(d.getProgName(31) == nullptr);
    d.setProgName(0, nullptr);
    QCOMPARE(QByteArray(d.getProgName(0), 20), QByteArray(20, '\0'));
    d.setProgUsed(30, 1);
    QCOMPARE(d.getProgUsed(30), uint8_t(1));
    QCOMPARE(d.getProgUsed(31), uint8_t(0));
}

void TestLocalDevice::outOfRangeArguments()
{
    CLocalDevice d;
    d.setMute(8, 1);
    d.setMute(-1, 1);
    d.setBandFreq(4, 15, 7);
    d.setWaveValue(4, 0, 9);
    d.setWaveValue(0, 365, 9);
    d.setTemperature(4, 9);
    d.setNetAddr(1, 3);
    QCOMPARE(d.getMute(8), uint8_t(0));
    QCOMPARE(d.getMute(-1), uint8_t(0));
    // The 0 marks a refused index here: a valid band without a default of its own would read 238.
    QCOMPARE(d.getBandFreq(4, 15), uint16_t(0));
    QCOMPARE(d.getWaveValue(4, 0), uint16_t(0));
    QCOMPARE(d.getWaveValue(0, 365), uint16_t(0));
    QCOMPARE(d.getTemperature(4), uint32_t(0));
    QCOMPARE(d.getNetAddr(3), uint32_t(0));
    // The writes to channels 8 and -1 must not have landed in a real channel either.
    for (int ch = 0; ch < 8; ++ch)
        QCOMPARE(d.getMute(ch), uint8_t(0));
}

QTEST_GUILESS_MAIN(TestLocalDevice)
#include "tst_localdevice.moc"
