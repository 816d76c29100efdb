/*
 * Runs device commands through the real protocol code to an emulated amplifier on the loopback
 * interface and compares both ends. A call on dev becomes a request frame, the emulator answers it
 * from AmpState, and the reply updates the values that the getters of dev return. Tests that wait
 * for a reply set hub->waitReply before sending and poll until it is cleared; others watch the
 * amplifier's counters, a decoded value or the display calls. Each test gets a fresh set of
 * objects from init.
 */
#include "AmpEmulator.h"
#include "AmpState.h"
#include "AmpUdpLink.h"
#include "CProtocol.h"
#include "CTOPRZM7.h"
#include "CommandCases.h"
#include "Edition.h"
#include "FullRead.h"
#include "IDEVICE.h"
#include "RecordingDisplay.h"
#include "RefreshCode.h"
#include "net_if.h"
#include <QtTest>

// The whole chain over UDP in the test's own namespace: hub, remote device,
// protocol thread and the emulated amplifier.
class TestFullRead : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void fullReadMatchesAmplifier();
    void framesAtAmplifier_data() { CommandCases::addRows(); }
    void framesAtAmplifier();
    void editsReadBack();
    void presetsStoreAndName();
    void measurementsReachStore();
    void panelLockChecksCode();

private:
    bool connectAmp();
    int fullRead();
    bool waitReply(int polls = 200);
    QByteArray framePayload(int i) const { return emu->received().at(i).request.payload; }

    // init creates these anew for each test and cleanup deletes them, except dev, which is taken
    // from the hub and not deleted here.
    AmpEmulator* emu = nullptr;
    AmpState* amp = nullptr;
    AmpUdpLink* udp = nullptr;
    CTOPRZM7* hub = nullptr;
    IDEVICE* dev = nullptr;
};

void TestFullRead::init()
{
    emu = new AmpEmulator;
    amp = new AmpState;
    emu->setBehaviour(amp);
    // The link holds on to the emulator, so the emulator has to exist first.
    udp = new AmpUdpLink(*emu, net_if::defaultRemotePort);
    QVERIFY(udp->isListening());
    hub = new CTOPRZM7;
    g_top = hub;
    dev = hub->device;
    // Address and mode are set before any test sends: mode 0 selects the network, and loopback is
    // where the emulator listens.
    static_cast<CProtocol*>(hub->protocol)->getNet()->setAddress(QHostAddress::LocalHost);
    hub->protocol->setMode(0);
}

void TestFullRead::cleanup()
{
    // Teardown goes from user to used: the global pointer is cleared before its hub goes, then the
    // link goes before the emulator it serves, and the emulator before its behaviour.
    g_top = nullptr;
    delete hub;
    delete udp;
    delete emu;
    delete amp;
}

// Returns true once the flag is cleared, or false after about two seconds at the default 200
// polls. waitMs handles events while it sleeps. The flag must be set before the request is sent,
// since a flag that is already clear counts as success at once.
bool TestFullRead::waitReply(int polls)
{
    for (int n = 0; hub->waitReply && n < polls; ++n)
        waitMs(10);
    return !hub->waitReply;
}

bool TestFullRead::connectAmp()
{
    hub->waitReply = 1;
    dev->sendConnect();
    return waitReply() && dev->isOnline();
}

// The full read as the windows run it.
int TestFullRead::fullRead()
{
    return FullRead::run(*dev, *hub);
}

void TestFullRead::fullReadMatchesAmplifier()
{
    amp->fillPattern(20261216);
    RecordingDisplay disp;
    dev->attachWidget(&disp);
    QVERIFY(connectAmp());
    // Drops the connection request, so that index 0 below is the first block request.
    emu->clearReceived();
    QCOMPARE(fullRead(), 28);

    // the requests, in order, at the amplifier
    QCOMPARE(emu->receivedCount(), 28);
    for (int i = 0; i < 28; ++i) {
        const auto r = emu->received().at(i).request;
        // The read goes block by block, and within a block through the four outputs. Request 9 is
        // therefore command 0xE3 with payload 00 11.
        QCOMPARE(int(r.cmd), 0xE1 + i / 4);
        QCOMPARE(r.payload, QByteArray(1, '\0') + char(0x10 + i % 4));
    }
    // the stored bytes and the decoded values against the amplifier's state
    for (int k = 0; k < 4; ++k) {
        for (int b = 1; b <= 3; ++b) {
            // The amplifier counts its outputs from 0, while most getters of dev use channels 4 to
            // 7 for them.
            const QByteArray want = amp->block(0, k, b);
            for (int i = 0; i < want.size(); ++i)
                QCOMPARE(dev->getProgBlockByte(4 + k, b, i), uint8_t(want[i]));
        }
        for (int b = 4; b <= 7; ++b) {
            const QByteArray want = amp->block(0, k, b);
            // Blocks 4 to 7 join into one curve, each starting 100 places after the one before,
            // with every byte doubled. Byte 5 of block 6 is found at index 205.
            for (int i = 0; i < want.size(); ++i)
                QCOMPARE(int(dev->getWaveValue(k, (b - 4) * 100 + i)), 2 * uint8_t(want[i]));
        }
        const QByteArray out = amp->block(0, k, 2);
        for (int band = 0; band < 8; ++band) {
            // A band takes seven bytes: the enable flag in the top bit of byte 0, the frequency
            // low byte first in bytes 1 and 2, and Q in byte 5. Band 3 starts at 21, so its Q is
            // at 26.
            const int at = band * 7;
            QCOMPARE(int(dev->getBandFreq(4 + k, band)), uint8_t(out[at + 1]) | uint8_t(out[at + 2]) << 8);
            QCOMPARE(int(dev->getBandQ(4 + k, band)), int(uint8_t(out[at + 5])));
            QCOMPARE(int(dev->getBandEnable(4 + k, band)), uint8_t(out[at]) >> 7);
        }
        const QByteArray s = amp->block(0, k, 3);
        QCOMPARE(int(dev->getMute(4 + k)), int(uint8_t(s[28])));
        QCOMPARE(int(dev->getBandPassGain(4 + k)), int(uint8_t(s[27])));
        // Output mode and nominal load are asked for by output index 0 to 3, not by channel.
        QCOMPARE(int(dev->getOutputMode(k)), int(uint8_t(s[34])));
        QCOMPARE(int(dev->getLoadNominal(k)), int(uint8_t(s[58])));
    }
    QCOMPARE(int(hub->readingAll), 0);
    // each of the 28 replies announced its block and the reload
    const QList<int> codes = disp.codes();
    QCOMPARE(int(codes.count(cmd_reload)), 28 + 4);   // block 4 shares the reload code
    QCOMPARE(int(codes.count(cmd_read_block3)), 4);
    QCOMPARE(int(codes.count(cmd_output_mode)), 4);
}

void TestFullRead::framesAtAmplifier()
{
    QFETCH(Op, op);
    QFETCH(QByteArray, payload);
    QVERIFY(connectAmp());
    dev->setDevAddr(5);   // not on the network frame: that carries the link's address
    emu->clearReceived();
    op(*dev);
    // The frame arrives some time after op returns, so the count is retried instead of being read
    // once.
    QTRY_COMPARE(emu->receivedCount(), 1);
    const AmpEmulator::ReceivedFrame f = emu->received().first();
    QVERIFY(f.request.valid);
    QTEST(int(f.request.cmd), "cmd");
    QCOMPARE(f.request.payload.toHex(), payload.toHex());
    QCOMPARE(int(f.request.type), int(Edition::deviceType));
}

void TestFullRead::editsReadBack()
{
    QVERIFY(connectAmp());
    // Only the growth of the counters matters. All four edits must be answered before the full
    // read starts, or it could fetch the old values.
    const int before = amp->answered(0x20) + amp->answered(0x51) + amp->answered(0x50) + amp->answered(0x23);
    // The last field packs two values: 0x83 is the enable bit 0x80 plus type 3, which are read
    // back separately below.
    dev->sendEqBand(5, 3, BandRecord{300, 41, 12, 0x83});
    dev->sendDelay(6, 48000, 1);
    dev->sendGainMute(7, 1, 50);
    dev->sendCrossover(4, 1, 6, 300, 1);
    QTRY_COMPARE(amp->answered(0x20) + amp->answered(0x51) + amp->answered(0x50) + amp->answered(0x23), before + 4);
    QCOMPARE(fullRead(), 28);
    QCOMPARE(dev->getBandFreq(5, 3), uint16_t(300));
    QCOMPARE(dev->getBandGain(5, 3), uint16_t(41));
    QCOMPARE(dev->getBandQ(5, 3), uint8_t(12));
    QCOMPARE(dev->getBandType(5, 3), uint8_t(3));
    QCOMPARE(dev->getBandEnable(5, 3), uint8_t(1));
    QCOMPARE(dev->getDelay(6), uint32_t(48000));
    QCOMPARE(dev->getDelayEnable(6), uint8_t(1));
    QCOMPARE(dev->getMute(7), uint8_t(1));
    QCOMPARE(dev->getBandPassGain(7), uint16_t(50));
    QCOMPARE(dev->getLpType(4), uint8_t(6));
    QCOMPARE(dev->getLpEnable(4), uint8_t(1));
    QCOMPARE(dev->getLpFreq(4), uint16_t(300));
}

void TestFullRead::presetsStoreAndName()
{
    QVERIFY(connectAmp());
    hub->waitReply = 1;
    dev->storeProg(4, "Hall");
    // Waits on the amplifier's own count, so the preset is known to be stored before used is
    // asked.
    QTRY_COMPARE(amp->answered(0x63), 1);
    QVERIFY(amp->used(4));
    hub->waitReply = 1;
    dev->readProgInfo(4);
    QVERIFY(waitReply());
    QCOMPARE(dev->getProgUsed(4), uint8_t(1));
    // The name field is 20 bytes wide and filled up with zeros, so the whole width is compared,
    // not just the four letters.
    QCOMPARE(QByteArray(dev->getProgName(4), 20), QByteArray("Hall").leftJustified(20, '\0'));
    hub->waitReply = 1;
    dev->deleteProg(4);
    QVERIFY(waitReply());
    QVERIFY(!amp->used(4));
}

void TestFullRead::measurementsReachStore()
{
    amp->setLevels(QByteArray::fromHex("0102030405060708"));
    // Four 16-bit values, low byte first, come before four single bytes. Channel 5 reads the
    // second pair, DD 00, as 221, and channel 7 the last byte, 32.
    amp->setAmpStatus(QByteArray::fromHex("DC00DD00DE00DF00141E2832"));
    amp->setLoadStatus(QByteArray::fromHex("01000200080510000400FF09"));
    amp->setImpedance(17, 12, 3);
    amp->setNetConfig(QByteArray::fromHex("C0A80AB4FFFFFF000107C0A80A01"));
    QVERIFY(connectAmp());
    dev->readLevels();
    dev->readAmpStatus();
    // The status was requested last, so its final byte serves as the sign that both replies are
    // in; the levels check that follows counts on that order.
    QTRY_COMPARE(dev->getThermalActual(7), uint8_t(0x32));
    QCOMPARE(dev->getLevels().output(3), uint8_t(8));
    QCOMPARE(dev->getLineVoltage(5), uint16_t(221));
    hub->waitReply = 1;
    dev->readLoadStatus();
    QVERIFY(waitReply());
    QCOMPARE(dev->getLoadStatus(6), uint8_t(2));
    // The average comes from the pair 08 05 as 2 * (8 * 10 + 5) = 170. The impedance below follows
    // the same rule: 12 and 3 give 246.
    QCOMPARE(dev->getLoadAverage(4), uint16_t(170));
    hub->waitReply = 1;
    dev->readImpedance(17);
    QVERIFY(waitReply());
    QCOMPARE(dev->getImpedance(), uint32_t(246));
    hub->waitReply = 1;
    dev->readNetConfig();
    QVERIFY(waitReply());
    // The address is read most significant byte first, and the id is the tenth byte of the
    // configuration.
    QCOMPARE(dev->getNetAddr(0), uint32_t(0xC0A80AB4));
    QCOMPARE(dev->getNetId(0), uint32_t(7));
}

void TestFullRead::panelLockChecksCode()
{
    RecordingDisplay disp;
    dev->attachWidget(&disp);
    QVERIFY(connectAmp());
    // Discards the calls made while connecting, so that the first one lockAnswer sees belongs to
    // the lock command.
    disp.taken();
    // The first and last bytes hold the wanted state, 1 for locked. Between them stands the code,
    // filled up with exclamation marks to eight characters.
    const uint8_t lock[10] = {1, '4', '2', '!', '!', '!', '!', '!', '!', 1};
    const uint8_t wrong[10] = {0, '4', '3', '!', '!', '!', '!', '!', '!', 0};
    const uint8_t right[10] = {0, '4', '2', '!', '!', '!', '!', '!', '!', 0};
    // Sends one record and collects the display calls it causes. Without an answer the list stays
    // empty after 200 polls, and the comparison fails.
    auto lockAnswer = [&disp](const uint8_t* rec, IDEVICE* d) {
        d->sendPanelLock(rec);
        QList<RecordingDisplay::Call> got;
        for (int n = 0; got.isEmpty() && n < 200; ++n) {
            waitMs(10);
            got = disp.taken();
        }
        return got;
    };
    using C = RecordingDisplay::Call;
    QCOMPARE(lockAnswer(lock, dev), QList<C>{C(cmd_panel_lock, 1, 1)});
    QCOMPARE(amp->lockState(), uint8_t(1));
    // The first number tells whether the code was accepted and the second repeats the wanted
    // state. A refusal thus shows 0, 0 while the amplifier stays locked.
    QCOMPARE(lockAnswer(wrong, dev), QList<C>{C(cmd_panel_lock, 0, 0)});
    QCOMPARE(amp->lockState(), uint8_t(1));
    QCOMPARE(lockAnswer(right, dev), QList<C>{C(cmd_panel_lock, 1, 0)});
    QCOMPARE(amp->lockState(), uint8_t(0));
}

QTEST_GUILESS_MAIN(TestFullRead)
#include "tst_fullread.moc"
