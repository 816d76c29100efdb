/*
 * Plays hand-made replies into a CRemoteDevice and checks what they change: the stored values, the
 * online state, the window refreshes, the status texts and the wait flags. A test sets its flags,
 * calls a request method of the device, which leaves a record with FakeProtocol, and then finishes
 * that record with chosen data, state and error; the device is registered as a listener and
 * handles the outcome. The order matters, because a request is tied to the wait and the batch mode
 * in force when it is queued, not when it is answered. RecordingDisplay and RecordingSink collect
 * refreshes and texts, and reading them empties them, so a later check sees only what came since.
 * Some tests answer from a second thread to check in which order the handler publishes its
 * results.
 */
#include "CHubFlags.h"
#include "CRemoteDevice.h"
#include "Edition.h"
#include "FakeProtocol.h"
#include "FrameHex.h"
#include "RecordingDisplay.h"
#include "RecordingSink.h"
#include "RefreshCode.h"
#include "StoreSnapshot.h"
#include <QtTest>
#include <atomic>
#include <thread>

using Call = RecordingDisplay::Call;

namespace {
// Builds a program block reply: the program, the channel code, then the block's data bytes with
// one value throughout. The tests use code 0x10 for channel 4 and 0x11 for channel 5. The block
// must be 1 to 7, as it indexes the size table directly.
QByteArray blockReply(uint8_t program, uint8_t code, int block, uint8_t fill)
{
    // Data bytes only, without the two leading ones: block 2 has 56 here, so its whole reply is 58
    // bytes.
    const int sizes[] = {42, 56, 63, 100, 100, 100, 65};
    QByteArray r;
    r.append(char(program)).append(char(code));
    r.append(QByteArray(sizes[block - 1], char(fill)));
    return r;
}
// Builds a 22-byte information reply: program, used mark and a name filled up with zeros to 20
// bytes. leftJustified does not cut here, so a name longer than 20 bytes would make the reply
// longer.
QByteArray infoReply(uint8_t program, uint8_t used, const QByteArray& name)
{
    return QByteArray(1, char(program)) + char(used) + name.leftJustified(20, '\0');
}
}

// Qt Test calls init() before and cleanup() after every test function and every data row, so no
// row sees the flags or stored values of another. A slot whose name ends in _data is not a test;
// it fills the table from which the slot without that ending fetches its rows.
class TestReplies : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void deviceInfoMismatch();
    void deviceInfoMatch();
    void deviceInfoUnanswered_data();
    void deviceInfoUnanswered();
    void chineseTexts();
    void search_data();
    void search();
    void disconnectAlwaysShown();
    void panelLock_data();
    void panelLock();
    void waitOnlyReplies_data();
    void waitOnlyReplies();
    void netConfigRead();
    void levels();
    void levelErrorsSaturate();
    void ampStatus();
    void loadStatus();
    void impedance_data();
    void impedance();
    void programWrites_data();
    void programWrites();
    void programInfo_data();
    void programInfo();
    void programInfoFailures_data();
    void programInfoFailures();
    void programBlockRefreshes_data();
    void programBlockRefreshes();
    void programBlockBatch();
    void batchFollowsTheRequest_data();
    void batchFollowsTheRequest();
    void programBlockFailures_data();
    void programBlockFailures();
    void programBlockUnknownChannel();
    void otherCommandsChangeNothing();
    void shortOrForeignReplies_data();
    void shortOrForeignReplies();
    void shortestTakenReplies_data();
    void shortestTakenReplies();
    void lateReplyDoesNotEndLaterWait();
    void replyToUnwaitedRequestKeepsWait();
    void failedReplySettlesItsWait_data();
    void failedReplySettlesItsWait();
    void failureMarksOnlyItsOwnWait();
    void waitFlagFailureMark();
    void waitInsideAWait_data();
    void waitInsideAWait();
    void requestsWithoutAWaitOfTheirOwn();
    void waitsBeyondTheFlagsRoom();
    void unsentRequestSettlesItsWait_data();
    void unsentRequestSettlesItsWait();
    void refusedLockIsReportedFailed();
    void valuesVisibleWhenFlagClears();
    void valuesVisibleWhenWaitFails();
    void levelsNeverTorn();
    void programReplyForAnotherRequest_data();
    void programReplyForAnotherRequest();
    void goingOfflineTakesBackLinkRequests();
    void pollsOneOfEachAtATime();
    void levelErrorsCountOnlyWhileOnline();

private:
    // Sets up the store, the flags and the online state itself before it queues the request,
    // whereas issue() only sends and leaves the flags as the caller set them.
    void request(int cmd);
    void issue(int cmd);

    // The test owns these five; init() creates them and cleanup() deletes them. The device is only
    // handed pointers to the other four.
    CRemoteDevice* dev = nullptr;
    FakeProtocol* proto = nullptr;
    CHubFlags* flags = nullptr;
    RecordingDisplay* disp = nullptr;
    RecordingSink* sink = nullptr;
};

void TestReplies::init()
{
    dev = new CRemoteDevice;
    proto = new FakeProtocol;
    flags = new CHubFlags;
    disp = new RecordingDisplay;
    sink = new RecordingSink;
    dev->setProtocol(proto);
    dev->setHubFlags(flags);
    // setProtocol() gives the device a way to send; this registration is what brings the finished
    // records back to it. Without it an answer would change nothing.
    proto->addListener(dev);
    dev->attachWidget(disp);
    dev->setCommStatus(sink);
    // Most requests are not queued while the model is offline and fail their wait at once, so
    // tests start online. Those that check the connecting itself switch it off again first.
    dev->setOnline(1);
}

void TestReplies::cleanup()
{
    // The device goes first, while the protocol, flags, display and sink it points to still exist.
    delete dev;
    delete proto;
    delete flags;
    delete disp;
    delete sink;
}

// A complete reply from another device type ends the wait and refreshes the window, since the
// exchange itself worked, but it must leave the model offline.
void TestReplies::deviceInfoMismatch()
{
    // Picks a type that differs from the one this edition is built for, so the test holds for
    // either: 0xC2 for a 0xC4 edition, otherwise 0xC4.
    const uint8_t other = Edition::deviceType == 0xC4 ? 0xC2 : 0xC4;
    dev->setOnline(0);
    flags->waitReply = 1;
    dev->sendConnect();
    proto->answerLast(QByteArray(1, char(other)) + QByteArray(11, '\0'));
    QCOMPARE(sink->taken(), (QStringList{"Connected", "Machine type Unmatched"}));
    QCOMPARE(dev->isOnline(), uint8_t(0));
    QCOMPARE(disp->taken(), QList<Call>{Call(cmd_connect, 0, 0)});
    QCOMPARE(uint8_t(flags->waitReply), uint8_t(0));
}

// A matching reply brings the model online and stores the panel lock from byte 1, the current
// program from byte 5 and the device flags from byte 6 on.
void TestReplies::deviceInfoMatch()
{
    dev->setOnline(0);
    flags->waitReply = 1;
    dev->sendConnect();
    QByteArray r(12, '\0');
    r[0] = char(Edition::deviceType);
    r[1] = 1;
    r[5] = 7;
    r[6] = char(0x81);
    r[9] = char(0x80);
    proto->answerLast(r);
    QCOMPARE(sink->taken(), (QStringList{"Connected", "Read Prog Parameters"}));
    QCOMPARE(dev->getPanelLock(0), uint8_t(1));
    QCOMPARE(dev->getCurProgram(), uint8_t(7));
    QCOMPARE(dev->getDeviceFlag(0), 1);
    QCOMPARE(dev->getDeviceFlag(7), 1);
    for (int n = 1; n < 7; ++n)
        QCOMPARE(dev->getDeviceFlag(n), 0);
    // Flags are numbered through the bytes, lowest bit first: 0x80 in byte 9 is 3 * 8 + 7 = flag
    // 31. The 0x81 in byte 6 reads the same from both ends, so only this check pins the bit order.
    QCOMPARE(dev->getDeviceFlag(31), 1);
    QCOMPARE(dev->isOnline(), uint8_t(1));
    QCOMPARE(disp->codes(), QList<int>{cmd_connect});
    QCOMPARE(uint8_t(flags->waitReply), uint8_t(0));
}

// Three ways an exchange falls short: an error, a record that ends with state 0 though no error is
// marked, and one that stops at state 12. Only state 14 without an error counts as answered.
void TestReplies::deviceInfoUnanswered_data()
{
    QTest::addColumn<int>("state");
    QTest::addColumn<int>("error");
    QTest::newRow("receive failed") << 0 << 1;
    QTest::newRow("never sent") << 0 << 0;
    QTest::newRow("cut short") << 12 << 0;
}

// The data carries the right device type, so nothing but the state and the error can make the
// handler reject it.
void TestReplies::deviceInfoUnanswered()
{
    QFETCH(int, state);
    QFETCH(int, error);
    dev->setOnline(0);
    flags->waitReply = 1;
    dev->sendConnect();
    QByteArray r(12, '\0');
    r[0] = char(Edition::deviceType);
    proto->answerLast(r, uint32_t(state), uint8_t(error));
    QVERIFY(sink->taken().isEmpty());
    QVERIFY(disp->taken().isEmpty());
    QCOMPARE(dev->isOnline(), uint8_t(0));
    // The value stays 1 after a failure; that the wait is over is told by failed() and settled(),
    // not by the flag turning 0.
    QCOMPARE(uint8_t(flags->waitReply), uint8_t(1));
}

// Language 1 selects the Chinese texts. The connect reply gives two of them, the disconnect one,
// and the failed information read the last; the read still goes out after the disconnect because
// that reply leaves the model online.
void TestReplies::chineseTexts()
{
    dev->setLanguage(1);
    dev->sendConnect();
    proto->answerLast(QByteArray(1, char(Edition::deviceType)) + QByteArray(11, '\0'));
    dev->sendDisconnect();
    proto->answerLast(QByteArray());
    dev->readProgInfo(0);
    proto->answerLast(QByteArray(), 0, 1);
    QCOMPARE(sink->taken(), (QStringList{QString::fromUtf8("连机成功"), QString::fromUtf8("读取程式信息"),
                                         QString::fromUtf8("离线"), QString::fromUtf8("读信息错误")}));
}

void TestReplies::search_data()
{
    QTest::addColumn<int>("state");
    QTest::addColumn<int>("error");
    QTest::addColumn<bool>("notified");
    QTest::newRow("answered") << 14 << 0 << true;
    QTest::newRow("failed") << 0 << 1 << false;
    QTest::newRow("never sent") << 0 << 0 << false;
}

// Only a complete answer brings the refresh, so a search nobody answers leaves the display
// untouched.
void TestReplies::search()
{
    QFETCH(int, state);
    QFETCH(int, error);
    QFETCH(bool, notified);
    dev->sendSearch();
    proto->answerLast(QByteArray(21, '\0'), uint32_t(state), uint8_t(error));
    QCOMPARE(disp->codes(), notified ? QList<int>{cmd_search} : QList<int>{});
}

// The disconnect is announced even though its record failed. The online state is not changed by
// this reply; whoever disconnects has to set it.
void TestReplies::disconnectAlwaysShown()
{
    dev->sendDisconnect();
    proto->answerLast(QByteArray(), 0, 1);
    QCOMPARE(sink->taken(), QStringList{"Disconnect"});
    QCOMPARE(disp->codes(), QList<int>{cmd_disconnect});
    QCOMPARE(dev->isOnline(), uint8_t(1));
}

// Column a is the outcome passed with the refresh. It is 1 only when state, error and the data
// byte all agree: in the last row the data says accepted and the state is complete, yet the error
// makes it 0.
void TestReplies::panelLock_data()
{
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<int>("state");
    QTest::addColumn<int>("error");
    QTest::addColumn<int>("a");
    QTest::newRow("accepted") << QByteArray::fromHex("01") << 14 << 0 << 1;
    QTest::newRow("refused") << QByteArray::fromHex("00") << 14 << 0 << 0;
    QTest::newRow("failed") << QByteArray::fromHex("01") << 0 << 1 << 0;
    QTest::newRow("complete with error") << QByteArray::fromHex("01") << 14 << 1 << 0;
}

// Every outcome brings exactly one cmd_panel_lock refresh, the failed ones too, unlike the reads,
// which stay silent towards the display when they fail.
void TestReplies::panelLock()
{
    QFETCH(QByteArray, data);
    QFETCH(int, state);
    QFETCH(int, error);
    QFETCH(int, a);
    const uint8_t rec[10] = {1, '1', '!', '!', '!', '!', '!', '!', '!', 1};
    dev->sendPanelLock(rec);
    proto->answerLast(data, uint32_t(state), uint8_t(error));
    // b: the state this request asked for (bytes 0 and 9 of its record)
    QCOMPARE(disp->taken(), QList<Call>{Call(cmd_panel_lock, a, 1)});
    QCOMPARE(dev->getPanelLock(0), uint8_t(0));   // the main window stores it
}

// Recall, store, delete and network write have nothing to keep from their reply, so its one effect
// is to clear the wait. waitAfter is the flag's value, which stays 1 after a failure.
void TestReplies::waitOnlyReplies_data()
{
    QTest::addColumn<int>("cmd");
    QTest::addColumn<int>("state");
    QTest::addColumn<int>("error");
    QTest::addColumn<int>("waitAfter");
    for (int cmd : {0x62, 0x63, 0x66, 0x71}) {
        const QByteArray n = QByteArray::number(cmd, 16);
        QTest::newRow(n + " answered") << cmd << 14 << 0 << 0;
        QTest::newRow(n + " failed") << cmd << 0 << 1 << 1;
        QTest::newRow(n + " never sent") << cmd << 0 << 0 << 1;
    }
}

void TestReplies::waitOnlyReplies()
{
    QFETCH(int, cmd);
    QFETCH(int, state);
    QFETCH(int, error);
    const uint8_t net[20] = {};
    flags->waitReply = 1;
    if (cmd == 0x62)
        dev->recallProg(3);
    else if (cmd == 0x63)
        dev->storeProg(3, "Name");
    else if (cmd == 0x66)
        dev->deleteProg(3);
    else
        dev->writeNetConfig(net);
    proto->answerLast(QByteArray::fromHex("01"), uint32_t(state), uint8_t(error));
    QTEST(int(uint8_t(flags->waitReply)), "waitAfter");
    // No refresh comes with these replies, so the routine that waits learns the outcome from the
    // flag alone.
    QVERIFY(disp->taken().isEmpty());
}

// The first reply has valid data but failed, so nothing of it may be stored. The layout is two
// addresses in bytes 0 to 7, mode in byte 8, id in byte 9 and the third address in bytes 10 to 13,
// each address with its highest byte first.
void TestReplies::netConfigRead()
{
    flags->waitReply = 1;
    dev->readNetConfig();
    proto->answerLast(QByteArray::fromHex("C0A80AB4FFFFFF000107C0A80A0100000000000000"), 0, 1);
    QCOMPARE(dev->getNetAddr(0), uint32_t(0));
    QCOMPARE(uint8_t(flags->waitReply), uint8_t(1));
    flags->waitReply = 1;   // a wait is its own request's: the next one begins anew
    dev->readNetConfig();
    proto->answerLast(QByteArray::fromHex("C0A80AB4FFFFFF000107C0A80A01000000000000"));
    QCOMPARE(dev->getNetAddr(0), uint32_t(0xC0A80AB4));
    QCOMPARE(dev->getNetAddr(1), uint32_t(0xFFFFFF00));
    QCOMPARE(dev->getNetAddr(2), uint32_t(0xC0A80A01));
    QCOMPARE(dev->getNetMode(0), uint32_t(1));
    QCOMPARE(dev->getNetId(0), uint32_t(7));
    QCOMPARE(uint8_t(flags->waitReply), uint8_t(0));
}

// A failed level read zeroes the meters, adds to the error count and still refreshes the display,
// so the meters drop instead of freezing at their last value. A good read resets the count to 0 at
// once.
void TestReplies::levels()
{
    LevelRecord some;
    some.value[0] = 9;
    // A non-zero start value; without it the zeroing checked below could not be told from meters
    // never touched.
    dev->setLevels(some);
    for (int i = 0; i < 4; ++i) {
        // Each read is answered before the next, because a second level read is not queued while
        // one is still under way. Rounds 0 and 2 end with state 0, rounds 1 and 3 with state 14,
        // all with the error set.
        dev->readLevels();
        // complete but failed, then not complete at all
        proto->answerLast(QByteArray(8, '\x33'), i % 2 ? 14 : 0, 1);
    }
    QCOMPARE(int(flags->levelErrors), 4);
    QCOMPARE(dev->getLevels().value[0], uint8_t(0));
    QCOMPARE(disp->codes(), QList<int>(4, cmd_read_level));
    dev->readLevels();
    proto->answerLast(QByteArray::fromHex("0102030405060708"));
    QCOMPARE(int(flags->levelErrors), 0);
    const LevelRecord l = dev->getLevels();
    // The inputs come first in the record and the outputs after them, so the first of the eight
    // bytes is input 0 and the last is output 3.
    QCOMPARE(l.input(0), uint8_t(1));
    QCOMPARE(l.output(3), uint8_t(8));
    QCOMPARE(disp->codes(), QList<int>{cmd_read_level});
}

// Three failures from 254 must stop at 255. A count that wrapped would stand at 1 here and look
// like an almost healthy link.
void TestReplies::levelErrorsSaturate()
{
    flags->levelErrors = 254;
    for (int i = 0; i < 3; ++i) {
        dev->readLevels();
        proto->answerLast(QByteArray(), 0, 1);
    }
    QCOMPARE(int(flags->levelErrors), 255);
}

// Status replies hold four voltages of two bytes, low byte first, for channels 4 to 7, then one
// thermal byte per channel. The two failed replies, one with state 0 and one with state 14, must
// store nothing.
void TestReplies::ampStatus()
{
    dev->readAmpStatus();
    proto->answerLast(QByteArray::fromHex("DC00DD00DE00DF000A0B0C0D"), 0, 1);
    QCOMPARE(dev->getLineVoltage(4), uint16_t(0));
    dev->readAmpStatus();
    proto->answerLast(QByteArray::fromHex("DC00DD00DE00DF000A0B0C0D"), 14, 1);
    QCOMPARE(dev->getLineVoltage(4), uint16_t(0));
    dev->readAmpStatus();
    // DC 00 gives 220 for channel 4, which pins the byte order, and 01 01 gives 1 + 256 = 257 for
    // channel 7, which shows that the high byte is used.
    proto->answerLast(QByteArray::fromHex("DC00DD00DE0001010A0B0C0D"));
    QCOMPARE(dev->getLineVoltage(4), uint16_t(220));
    QCOMPARE(dev->getLineVoltage(6), uint16_t(222));
    QCOMPARE(dev->getLineVoltage(7), uint16_t(257));
    QCOMPARE(dev->getThermalActual(4), uint8_t(10));
    QCOMPARE(dev->getThermalActual(7), uint8_t(13));
    QCOMPARE(dev->getElectricCurrent(4), uint16_t(0));   // no thirteenth byte
    dev->readAmpStatus();
    // With a thirteenth byte the current is stored as well: 0x2A is 42. Twelve bytes are still a
    // valid reply and leave the current as it was.
    proto->answerLast(QByteArray::fromHex("DC00DD00DE0001010A0B0C0D2A"));
    QCOMPARE(dev->getElectricCurrent(4), uint16_t(42));
    // No refresh comes with a status read, whether it was answered or failed.
    QVERIFY(disp->taken().isEmpty());
}

// The first four bytes are the states of channels 4 to 7; then each channel has a pair, whole and
// tenth, stored as (whole * 10 + tenth) * 2. Channel 4 has 08 05, so (80 + 5) * 2 = 170.
void TestReplies::loadStatus()
{
    flags->waitReply = 1;
    dev->readLoadStatus();
    proto->answerLast(QByteArray::fromHex("00010203080510001000FF09"), 14, 1);
    QCOMPARE(dev->getLoadStatus(5), uint8_t(0));
    QCOMPARE(uint8_t(flags->waitReply), uint8_t(1));
    flags->waitReply = 1;
    dev->readLoadStatus();
    proto->answerLast(QByteArray::fromHex("00010203080510001000FF09"));
    QCOMPARE(dev->getLoadStatus(5), uint8_t(1));
    QCOMPARE(dev->getLoadStatus(7), uint8_t(3));
    QCOMPARE(dev->getLoadAverage(4), uint16_t(170));
    QCOMPARE(dev->getLoadAverage(5), uint16_t(320));
    // The largest whole byte gives 2559 * 2 = 5118, which shows that the sum is not cut to eight
    // bits on the way.
    QCOMPARE(dev->getLoadAverage(7), uint16_t((255 * 10 + 9) * 2));
    QCOMPARE(uint8_t(flags->waitReply), uint8_t(0));
    QVERIFY(disp->taken().isEmpty());
}

// The reply 0C 03 gives (12 * 10 + 3) * 2 = 246. A complete reply with an error stores 0, while
// one that is not complete leaves the earlier value of 20.
void TestReplies::impedance_data()
{
    QTest::addColumn<int>("state");
    QTest::addColumn<int>("error");
    QTest::addColumn<int>("stored");
    QTest::addColumn<int>("waitAfter");
    QTest::newRow("answered") << 14 << 0 << 246 << 0;
    QTest::newRow("complete with error") << 14 << 1 << 0 << 1;
    QTest::newRow("not complete") << 0 << 1 << 20 << 1;
}

void TestReplies::impedance()
{
    QFETCH(int, state);
    QFETCH(int, error);
    // Stores (1 * 10 + 0) * 2 = 20, so that an untouched value can be told from one set to 0.
    dev->setImpedance(1, 0);
    flags->waitReply = 1;
    dev->readImpedance(5);
    proto->answerLast(QByteArray::fromHex("0C03"), uint32_t(state), uint8_t(error));
    QTEST(int(dev->getImpedance()), "stored");
    QTEST(int(uint8_t(flags->waitReply)), "waitAfter");
}

// Block 0 stands for the header with the program's name, 1 to 7 for the data blocks.
void TestReplies::programWrites_data()
{
    QTest::addColumn<int>("block");
    QTest::addColumn<int>("state");
    QTest::addColumn<int>("error");
    QTest::addColumn<int>("writingAfter");
    QTest::newRow("header answered") << 0 << 14 << 0 << 0;
    QTest::newRow("header failed") << 0 << 0 << 1 << 1;
    QTest::newRow("block 3 answered") << 3 << 14 << 0 << 0;
    QTest::newRow("block 7 never sent") << 7 << 0 << 0 << 1;
}

void TestReplies::programWrites()
{
    QFETCH(int, block);
    QFETCH(int, state);
    QFETCH(int, error);
    // Longer than the largest block's 100 data bytes, so every block number can be written from
    // it.
    const QByteArray bytes(128, '\x11');
    flags->progWriting = 1;
    flags->waitReply = 1;
    if (block == 0)
        dev->writeProgName(2, 1, "Name");
    else
        dev->writeProgBlock(uint8_t(block), 2, 4, reinterpret_cast<const uint8_t*>(bytes.constData()));
    proto->answerLast(QByteArray::fromHex("01"), uint32_t(state), uint8_t(error));
    QTEST(int(uint8_t(flags->progWriting)), "writingAfter");
    // Program writes have a flag of their own, so even an answered write leaves the general wait
    // running.
    QCOMPARE(uint8_t(flags->waitReply), uint8_t(1));
}

// A preset is announced with its number, the current program, number 0, by a different code, and a
// batch read not at all. 30 is the highest program accepted; programInfoFailures() has 31
// rejected.
void TestReplies::programInfo_data()
{
    QTest::addColumn<int>("program");
    QTest::addColumn<bool>("batch");
    QTest::addColumn<QList<Call>>("calls");
    QTest::newRow("preset 12") << 12 << false << QList<Call>{Call(cmd_read_progname, 12, 0)};
    QTest::newRow("preset 30") << 30 << false << QList<Call>{Call(cmd_read_progname, 30, 0)};
    QTest::newRow("current") << 0 << false << QList<Call>{Call(cmd_read_proginfo, 0, 0)};
    QTest::newRow("batch") << 12 << true << QList<Call>{};
}

void TestReplies::programInfo()
{
    QFETCH(int, program);
    QFETCH(bool, batch);
    // Set before the request on purpose: the request takes the mode along when it is queued, and a
    // later change would not reach it.
    flags->batchMode = batch ? 1 : 0;
    flags->waitReply = 1;
    dev->readProgInfo(uint8_t(program));
    proto->answerLast(infoReply(uint8_t(program), 1, "Stage"));
    QCOMPARE(dev->getInfoProgram(), uint8_t(program));
    QCOMPARE(dev->getProgUsed(program), uint8_t(1));
    // Compares the full 20 bytes instead of a C string, because the padding zeros must be stored
    // too and a name that fills its field has no terminator.
    QCOMPARE(QByteArray(dev->getProgName(program), 20), QByteArray("Stage").leftJustified(20, '\0'));
    QTEST(disp->taken(), "calls");
    QCOMPARE(uint8_t(flags->waitReply), uint8_t(0));
    QCOMPARE(dev->isOnline(), uint8_t(1));
}

void TestReplies::programInfoFailures_data()
{
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<int>("state");
    QTest::addColumn<int>("error");
    QTest::newRow("not complete") << infoReply(3, 1, "X") << 0 << 1;
    QTest::newRow("complete with error") << infoReply(3, 1, "X") << 14 << 1;
    QTest::newRow("never sent") << infoReply(3, 1, "X") << 0 << 0;
    // The first three rows carry a reply that would be accepted had the exchange succeeded. From
    // here on the exchange is fine and the data is not: 10 of 22 bytes, or a program beyond 30,
    // which would index past the last preset.
    QTest::newRow("short") << infoReply(3, 1, "X").left(10) << 14 << 0;
    QTest::newRow("program 31") << infoReply(31, 1, "X") << 14 << 0;
    QTest::newRow("program 255") << infoReply(255, 1, "X") << 14 << 0;
}

// A failed information read is taken as a lost link: the model goes offline, the error text is
// shown, and neither the store nor the display is touched.
void TestReplies::programInfoFailures()
{
    QFETCH(QByteArray, data);
    QFETCH(int, state);
    QFETCH(int, error);
    flags->waitReply = 1;
    dev->readProgInfo(3);
    proto->answerLast(data, uint32_t(state), uint8_t(error));
    QCOMPARE(sink->taken(), QStringList{"Read Information Error"});
    QCOMPARE(dev->isOnline(), uint8_t(0));
    QCOMPARE(dev->getProgUsed(3), uint8_t(0));
    QCOMPARE(dev->getInfoProgram(), uint8_t(0));
    QVERIFY(disp->taken().isEmpty());
    QCOMPARE(uint8_t(flags->waitReply), uint8_t(1));
}

// Refreshes expected per block, in order: what the block itself needs, then cmd_reload for the
// whole. Block 4 has no code of its own and reloads twice.
void TestReplies::programBlockRefreshes_data()
{
    QTest::addColumn<int>("block");
    QTest::addColumn<QList<int>>("codes");
    QTest::newRow("1") << 1 << QList<int>{cmd_read_block1, cmd_reload};
    QTest::newRow("2") << 2 << QList<int>{cmd_read_block2, cmd_reload};
    // The test drops the first entry of this row, so what it really expects is cmd_output_mode,
    // cmd_read_block3, cmd_reload.
    QTest::newRow("3") << 3 << QList<int>{cmd_read_block3, cmd_output_mode, cmd_read_block3, cmd_reload};
    QTest::newRow("4") << 4 << QList<int>{cmd_reload, cmd_reload};
    QTest::newRow("5") << 5 << QList<int>{cmd_read_block5, cmd_reload};
    QTest::newRow("6") << 6 << QList<int>{cmd_band_select, cmd_reload};
    QTest::newRow("7") << 7 << QList<int>{cmd_hp_freq, cmd_reload};
}

void TestReplies::programBlockRefreshes()
{
    QFETCH(int, block);
    QFETCH(QList<int>, codes);
    if (block == 3)   // the output mode is announced while the block is applied
        codes.removeFirst();
    flags->waitReply = 1;
    dev->readProgBlock(uint8_t(block), 0, 5);
    // Code 0x11 echoes the requested channel 5; a reply with another channel would be rejected.
    // Every data byte is 5, so the band type checked below must read 5 wherever the block keeps
    // it.
    proto->answerLast(blockReply(0, 0x11, block, 0x05));
    QCOMPARE(disp->codes(), codes);
    QCOMPARE(uint8_t(flags->waitReply), uint8_t(0));
    if (block == 2)
        QCOMPARE(dev->getBandType(5, 7), uint8_t(5));
    if (block == 7)
        QCOMPARE(dev->getWaveValue(1, 364), uint16_t(10));
}

// In batch mode a block is kept as raw bytes only: the wait ends, but neither the running setup
// nor the display changes.
void TestReplies::programBlockBatch()
{
    flags->batchMode = 1;
    flags->waitReply = 1;
    dev->readProgBlock(3, 4, 4);
    QByteArray r = blockReply(4, 0x10, 3, 0);
    // Data starts after the program and channel bytes. The values 1 to 63 all differ, so a shift
    // by one would show, and none is 0, so a mute that still reads 0 proves the block was not
    // applied.
    for (int i = 0; i < 63; ++i)
        r[2 + i] = char(i + 1);
    proto->answerLast(r);
    for (int i = 0; i < 63; ++i)
        QCOMPARE(dev->getProgBlockByte(4, 3, i), uint8_t(i + 1));
    QCOMPARE(uint8_t(flags->waitReply), uint8_t(0));
    QVERIFY(disp->taken().isEmpty());
    QCOMPARE(dev->getMute(4), uint8_t(0));           // not applied
    QCOMPARE(dev->getBandPassGain(4), uint16_t(30));
}

// Batch mode belongs to the requests queued while it is set (a save's
// reads): a reply to one queued before it shows as always, also while a
// save runs, and one queued in it is kept from the running setup and the
// windows, also when it comes after the save.
void TestReplies::batchFollowsTheRequest_data()
{
    QTest::addColumn<bool>("block");
    QTest::addColumn<bool>("queuedInBatch");
    QTest::addColumn<bool>("answeredInBatch");
    for (const bool block : {false, true}) {
        const QByteArray what = block ? "block 2" : "information";
        QTest::newRow(what + ", queued before, answered during") << block << false << true;
        QTest::newRow(what + ", queued during, answered after") << block << true << false;
        QTest::newRow(what + ", queued and answered during") << block << true << true;
    }
}

void TestReplies::batchFollowsTheRequest()
{
    QFETCH(bool, block);
    QFETCH(bool, queuedInBatch);
    QFETCH(bool, answeredInBatch);
    const uint8_t typeBefore = dev->getBandType(4, 7);
    // The block is filled with 5; if the default type were 5 as well, an applied block could not
    // be told from one kept back.
    QVERIFY(typeBefore != 5);
    flags->batchMode = queuedInBatch ? 1 : 0;
    const WaitFlag::Wait reply(flags->waitReply);
    if (block)
        dev->readProgBlock(2, 0, 4);
    else
        dev->readProgInfo(12);
    // Switched between queueing and answering, so that the handler would give the wrong result if
    // it looked at the flag instead of at what the request took along.
    flags->batchMode = answeredInBatch ? 1 : 0;
    proto->answerLast(block ? blockReply(0, 0x10, 2, 0x05) : infoReply(12, 1, "Twelve"));
    flags->batchMode = 0;
    QVERIFY(reply.answered());
    // Only the mode at queueing time enters the expectation. The wait is answered and the data
    // stored in either case.
    const bool shown = !queuedInBatch;
    if (block) {
        QCOMPARE(dev->getProgBlockByte(4, 2, 0), uint8_t(0x05));   // stored either way
        QCOMPARE(dev->getBandType(4, 7), shown ? uint8_t(5) : typeBefore);
        QCOMPARE(disp->codes().contains(cmd_reload), shown);
    } else {
        QCOMPARE(dev->getProgUsed(12), uint8_t(1));
        QCOMPARE(disp->taken(), shown ? QList<Call>{Call(cmd_read_progname, 12, 0)} : QList<Call>{});
    }
}

void TestReplies::programBlockFailures_data()
{
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<int>("state");
    QTest::addColumn<int>("error");
    QTest::newRow("failed") << blockReply(0, 0x10, 2, 0) << 0 << 1;
    QTest::newRow("never sent") << blockReply(0, 0x10, 2, 0) << 0 << 0;
    QTest::newRow("complete with error") << blockReply(0, 0x10, 2, 0) << 14 << 1;
    // 40 of the 58 bytes of block 2. The exchange itself succeeded, so only the length check can
    // stop this reply.
    QTest::newRow("short") << blockReply(0, 0x10, 2, 0).left(40) << 14 << 0;
}

void TestReplies::programBlockFailures()
{
    QFETCH(QByteArray, data);
    QFETCH(int, state);
    QFETCH(int, error);
    // Values that the all-zero reply would overwrite: the enable 1, the default gain 30 and a raw
    // byte of 0xEE. The raw byte is set under the channel code 0x10 and read back below as channel
    // 4.
    dev->setBandEnable(4, 0, 1);
    dev->setProgBlockByte(0x10, 2, 1, 0xEE);
    flags->waitReply = 1;
    dev->readProgBlock(2, 0, 4);
    proto->answerLast(data, uint32_t(state), uint8_t(error));
    QCOMPARE(sink->taken(), QStringList{"Read Information Error"});
    QCOMPARE(dev->isOnline(), uint8_t(0));
    QVERIFY(disp->taken().isEmpty());
    QCOMPARE(uint8_t(flags->waitReply), uint8_t(1));
    // nothing stored, nothing applied
    QCOMPARE(dev->getProgBlockByte(4, 2, 1), uint8_t(0xEE));
    QCOMPARE(dev->getBandEnable(4, 0), uint8_t(1));
    QCOMPARE(dev->getBandGain(4, 0), uint16_t(30));
}

// A channel code of 0x05 instead of 0x10 names no channel that was asked for. The exchange is
// complete, yet nothing may be stored or shown, and the wait must not read as answered.
void TestReplies::programBlockUnknownChannel()
{
    flags->waitReply = 1;
    dev->readProgBlock(3, 0, 4);
    proto->answerLast(blockReply(0, 0x05, 3, 0x01));
    QCOMPARE(dev->getProgBlockByte(4, 3, 0), uint8_t(0));
    QCOMPARE(dev->getMute(4), uint8_t(0));
    QVERIFY(disp->taken().isEmpty());
    QCOMPARE(uint8_t(flags->waitReply), uint8_t(1));
}

void TestReplies::otherCommandsChangeNothing()
{
    // Both flags are set so that an edit reply that wrongly ended either wait would show. The
    // program-writing flag has to survive these as well.
    flags->waitReply = 1;
    flags->progWriting = 1;
    const uint8_t five[5] = {};
    dev->sendEqBand(4, 0, BandRecord{});
    dev->sendEqBypass(4, 1);
    dev->sendCrossover(4, 0, 1, 35, 1);
    dev->sendLimiter(4, five);
    dev->sendParam(4, 7, five, 1);
    dev->sendGainMute(4, 0, 30);
    dev->sendDelay(4, 0, 0);
    dev->sendPolarity(4, 0);
    dev->sendInputMode(4, 0);
    dev->sendOutputMode(0, 0);
    dev->sendCmd65();
    dev->sendRaw(0x11, 1, five);
    // Answering a record removes it, so index 0 is the next one each time and the loop ends with
    // the queue empty.
    while (proto->count())
        proto->answer(0, QByteArray::fromHex("01"));
    QVERIFY(disp->taken().isEmpty());
    QVERIFY(sink->taken().isEmpty());
    QCOMPARE(uint8_t(flags->waitReply), uint8_t(1));
    QCOMPARE(uint8_t(flags->progWriting), uint8_t(1));
    QCOMPARE(dev->isOnline(), uint8_t(1));
}

// Fills the store, sets a wait and two level errors and queues the request
// whose reply a row plays; the model is online, but for the device
// information, which brings it online.
void TestReplies::request(int cmd)
{
    // The store is filled before the online state is set, so the fill cannot decide whether the
    // request goes out. With a known non-zero value throughout, a zero wrongly stored from a reply
    // shows up as a change.
    StoreSnapshot::fill(*dev, 0x5A);
    dev->setOnline(cmd == 0x02 ? 0 : 1);
    // Starting at 2 tells the three outcomes apart: 0 after a good level read, 3 after a failed
    // one, and 2 when the reply has nothing to do with levels.
    flags->levelErrors = 2;
    flags->waitReply = 1;
    switch (cmd) {
    case 0x02: dev->sendConnect(); break;
    case 0x72: dev->readNetConfig(); break;
    case 0xA0: dev->readLevels(); break;
    case 0xA1: dev->readAmpStatus(); break;
    case 0xA2: dev->readLoadStatus(); break;
    case 0xA3: dev->readImpedance(5); break;
    default: QFAIL("no request for this command"); break;
    }
}

// A reply with fewer data bytes than its handler reads, or one to another
// command, takes the failed path: nothing is stored (a failed level read
// zeroes the meters and counts), no wait ends, nothing is shown.
void TestReplies::shortOrForeignReplies_data()
{
    QTest::addColumn<int>("cmd");
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<int>("rcmd");
    const QByteArray info = frameHex("TT0100000007810000008000");
    const QByteArray net = QByteArray::fromHex("C0A80AB4FFFFFF000107C0A80A01000000000000");
    // Twelve bytes are just enough for an amplifier or load status, and their first eight for the
    // levels, so the rows with 11 and 7 bytes are each one short.
    const QByteArray twelve = QByteArray::fromHex("DC00DD00DE00DF000A0B0C0D");
    QTest::newRow("device info of one byte") << 0x02 << frameHex("TT") << 0x02;
    QTest::newRow("device info of nine bytes") << 0x02 << info.left(9) << 0x02;
    QTest::newRow("device info answering 0x03") << 0x02 << info << 0x03;
    QTest::newRow("network configuration of no byte") << 0x72 << QByteArray() << 0x72;
    // The third address ends in byte 13, so with 13 bytes its last byte is missing.
    QTest::newRow("network configuration of 13 bytes") << 0x72 << net.left(13) << 0x72;
    QTest::newRow("network configuration answering 0x71") << 0x72 << net << 0x71;
    QTest::newRow("levels of no byte") << 0xA0 << QByteArray() << 0xA0;
    QTest::newRow("levels of seven bytes") << 0xA0 << twelve.left(7) << 0xA0;
    QTest::newRow("levels answering 0xA1") << 0xA0 << twelve.left(8) << 0xA1;
    QTest::newRow("amplifier status of 11 bytes") << 0xA1 << twelve.left(11) << 0xA1;
    QTest::newRow("amplifier status answering 0xA0") << 0xA1 << twelve << 0xA0;
    QTest::newRow("load status of 11 bytes") << 0xA2 << twelve.left(11) << 0xA2;
    QTest::newRow("load status answering 0xA3") << 0xA2 << twelve << 0xA3;
    QTest::newRow("impedance of one byte") << 0xA3 << QByteArray::fromHex("0C") << 0xA3;
    QTest::newRow("impedance answering 0xA2") << 0xA3 << QByteArray::fromHex("0C03") << 0xA2;
}

void TestReplies::shortOrForeignReplies()
{
    QFETCH(int, cmd);
    QFETCH(QByteArray, data);
    QFETCH(int, rcmd);
    request(cmd);
    // Taken after the fill and the request, so the difference shows only what the reply changed.
    const StoreSnapshot before(*dev);
    // State 14 and error 0: the exchange looks complete, and only the length or the command echoed
    // in the last argument speaks against it.
    proto->answerLast(data, 14, 0, rcmd);
    const bool levels = cmd == 0xA0;
    QCOMPARE(before.changed(StoreSnapshot(*dev)), levels ? QStringList{"levels"} : QStringList{});
    if (levels)
        QCOMPARE(dev->getLevels().value[0], uint8_t(0));
    QCOMPARE(int(flags->levelErrors), levels ? 3 : 2);
    QCOMPARE(uint8_t(flags->waitReply), uint8_t(1));
    // the request is over: a window waiting on it need not wait on; a
    // level or status read never ends a wait
    QCOMPARE(flags->waitReply.failed(), cmd != 0xA0 && cmd != 0xA1);
    QVERIFY(sink->taken().isEmpty());
    QCOMPARE(disp->codes(), levels ? QList<int>{cmd_read_level} : QList<int>{});
}

// A reply as long as what its handler reads is taken, though shorter than
// the amplifier's usual reply.
void TestReplies::shortestTakenReplies_data()
{
    QTest::addColumn<int>("cmd");
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<QStringList>("stored");
    QTest::newRow("device info of ten bytes") << 0x02 << frameHex("TT01000000078100000080")
                                              << QStringList{"curProgram", "deviceFlags", "online", "panelLock"};
    // This data stops right after the third address; the bytes that usually follow are not read.
    QTest::newRow("network configuration of 14 bytes") << 0x72 << QByteArray::fromHex("C0A80AB4FFFFFF000107C0A80A01")
                                                       << QStringList{"netAddr.0", "netAddr.1", "netAddr.2",
                                                                      "netId.0", "netMode.0"};
}

void TestReplies::shortestTakenReplies()
{
    QFETCH(int, cmd);
    QFETCH(QByteArray, data);
    QFETCH(QStringList, stored);
    request(cmd);
    const StoreSnapshot before(*dev);
    proto->answerLast(data);
    // The list must match exactly, so a handler that also changed some other field would fail.
    // Online is listed for the device information because request() leaves the model offline for
    // it.
    QCOMPARE(before.changed(StoreSnapshot(*dev)), stored);
    QCOMPARE(uint8_t(flags->waitReply), uint8_t(0));
}

// A request remembers the wait that was running when it was queued. Setting the flag again begins
// a new wait, so the first reply belongs to one that is over.
void TestReplies::lateReplyDoesNotEndLaterWait()
{
    flags->waitReply = 1;
    dev->readProgBlock(1, 0, 4);            // its wait times out ...
    flags->waitReply = 1;
    dev->readProgBlock(1, 0, 5);            // ... and the next request waits
    proto->answer(0, blockReply(0, 0x10, 1, 0));
    QCOMPARE(uint8_t(flags->waitReply), uint8_t(1));
    // The first record has left the queue, so index 0 is now the second request.
    proto->answer(0, blockReply(0, 0x11, 1, 0));
    QCOMPARE(uint8_t(flags->waitReply), uint8_t(0));
}

// A reply whose request was queued before any wait began stores its data but must not clear the
// wait another request began later.
void TestReplies::replyToUnwaitedRequestKeepsWait()
{
    dev->readProgInfo(0);                   // queued without a wait
    flags->waitReply = 1;
    dev->readProgBlock(1, 0, 4);
    proto->answer(0, infoReply(0, 1, "Cur"));
    QCOMPARE(uint8_t(flags->waitReply), uint8_t(1));
    QCOMPARE(dev->getProgUsed(0), uint8_t(1));   // still stored
    proto->answer(0, blockReply(0, 0x10, 1, 0));
    QCOMPARE(uint8_t(flags->waitReply), uint8_t(0));
}

// Sends one request of command `cmd` (a block number for 0xD0-0xD7 and
// 0xE1-0xE7 comes from the low nibble).
void TestReplies::issue(int cmd)
{
    // Zeros long enough for every payload sent here, the largest block's 100 bytes included.
    static const uint8_t bytes[128] = {};
    switch (cmd) {
    case 0x02: dev->sendConnect(); break;
    case 0x03: dev->sendDisconnect(); break;
    case 0x10: dev->sendPanelLock(bytes); break;
    case 0x20: dev->sendEqBand(4, 0, BandRecord{}); break;
    case 0x62: dev->recallProg(3); break;
    case 0x63: dev->storeProg(3, "Name"); break;
    case 0x65: dev->sendCmd65(); break;
    case 0x66: dev->deleteProg(3); break;
    case 0x71: dev->writeNetConfig(bytes); break;
    case 0x72: dev->readNetConfig(); break;
    case 0xA0: dev->readLevels(); break;
    case 0xA1: dev->readAmpStatus(); break;
    case 0xA2: dev->readLoadStatus(); break;
    case 0xA3: dev->readImpedance(5); break;
    case 0xD0: dev->writeProgName(3, 1, "Name"); break;
    case 0xE0: dev->readProgInfo(3); break;
    default:
        // The low nibble is the block: 0xD3 writes block 3, 0xE7 reads block 7. 0xD0 and 0xE0 are
        // the header and the information request and have their own cases above.
        if (cmd > 0xD0 && cmd <= 0xD7)
            dev->writeProgBlock(uint8_t(cmd - 0xD0), 3, 4, bytes);
        else if (cmd > 0xE0 && cmd <= 0xE7)
            dev->readProgBlock(uint8_t(cmd - 0xE0), 3, 4);
        else
            QFAIL("no request for this command");
        break;
    }
}

// After its last attempt failed, a request whose reply would have ended a
// wait marks that wait failed; it stays set for the window to reset. Every
// other request leaves both waits as they were.
void TestReplies::failedReplySettlesItsWait_data()
{
    QTest::addColumn<int>("cmd");
    QTest::addColumn<bool>("waitFails");
    QTest::addColumn<bool>("writingFails");
    // Reads, from 0xE0 up, settle the general wait; the program writes in the next loop settle the
    // writing flag. The first, a middle and the last command stand for each range.
    for (int cmd : {0x02, 0x62, 0x63, 0x66, 0x71, 0x72, 0xA2, 0xA3, 0xE0, 0xE1, 0xE4, 0xE7})
        QTest::newRow(qPrintable(QString::number(cmd, 16))) << cmd << true << false;
    for (int cmd : {0xD0, 0xD3, 0xD7})
        QTest::newRow(qPrintable(QString::number(cmd, 16))) << cmd << false << true;
    for (int cmd : {0x03, 0x10, 0x20, 0x65, 0xA0, 0xA1})
        QTest::newRow(qPrintable(QString::number(cmd, 16) + " (ends no wait)")) << cmd << false << false;
}

void TestReplies::failedReplySettlesItsWait()
{
    QFETCH(int, cmd);
    QFETCH(bool, waitFails);
    QFETCH(bool, writingFails);
    // Both flags are running, so a failure that marked the wrong one would be seen.
    flags->waitReply = 1;
    flags->progWriting = 1;
    issue(cmd);
    QCOMPARE(proto->count(), 1);
    QVERIFY(!flags->waitReply.settled() && !flags->progWriting.settled());
    proto->answerLast(QByteArray(), 0, 1);
    QCOMPARE(flags->waitReply.failed(), waitFails);
    QCOMPARE(flags->waitReply.settled(), waitFails);
    QCOMPARE(flags->progWriting.failed(), writingFails);
    // Failure is a mark beside the value, which stays 1. A loop that only tests the flag for 0
    // would not end here, so a waiting routine has to test settled().
    QCOMPARE(uint8_t(flags->waitReply), uint8_t(1));
    QCOMPARE(uint8_t(flags->progWriting), uint8_t(1));
    // the window's reset starts afresh
    flags->waitReply = 0;
    flags->waitReply = 1;
    QVERIFY(!flags->waitReply.failed());
}

// A request that failed after its wait was given up cannot fail the next
// wait; nor can it once that wait was answered.
void TestReplies::failureMarksOnlyItsOwnWait()
{
    flags->waitReply = 1;
    dev->readImpedance(35);                 // its wait is given up ...
    flags->waitReply = 1;
    dev->readImpedance(36);                 // ... and the next request waits
    proto->answer(0, QByteArray(), 0, 1);
    QVERIFY(!flags->waitReply.failed());
    QVERIFY(!flags->waitReply.settled());
    proto->answer(0, QByteArray(), 0, 1);
    QVERIFY(flags->waitReply.failed());

    // The second half must not depend on what the failed reads above did to the link.
    dev->setOnline(1);
    flags->waitReply = 1;
    dev->readNetConfig();
    dev->readNetConfig();                   // a second request under the same wait
    proto->answer(0, QByteArray::fromHex("C0A80AB4FFFFFF000107C0A80A01000000000000"));
    QCOMPARE(uint8_t(flags->waitReply), uint8_t(0));
    // The wait was cleared by the first reply, so this failure finds nothing to mark; settled() is
    // true because the flag is clear, not because it failed.
    proto->answer(0, QByteArray(), 0, 1);
    QCOMPARE(uint8_t(flags->waitReply), uint8_t(0));
    QVERIFY(!flags->waitReply.failed());
    QVERIFY(flags->waitReply.settled());
}

void TestReplies::waitFlagFailureMark()
{
    WaitFlag f;
    QVERIFY(f.settled() && !f.failed());
    // Token 0 stands for no wait at all, which is why set() must never hand it out.
    QVERIFY(!f.failFor(0));
    f.set();
    const uint32_t first = f.token();
    f.set();
    const uint32_t second = f.token();
    // Beginning a wait over a running one gives it a new token, and that is what makes marks and
    // clears with the older token come to nothing.
    QVERIFY(second != first && second != 0);
    QVERIFY(!f.failFor(first));
    QVERIFY(!f.failed());
    QVERIFY(f.failFor(second));
    QVERIFY(!f.failFor(second));            // once
    QVERIFY(f.failed() && f.settled() && f.isSet());
    QCOMPARE(f.token(), second);
    // An answer overrides an earlier failure of the same wait and removes the mark; the other way
    // round, a failure after the clear is refused.
    QVERIFY(f.clearFor(second));            // another request of that wait answered
    QVERIFY(!f.isSet() && !f.failed());
    QVERIFY(!f.failFor(second));            // a failure after the clear changes nothing
    QVERIFY(!f.isSet());
}

// A routine that waits inside another's wait, each on a request of its own
// on the same flag: whichever reply comes first and however each ends, a
// wait is settled by its own request only, also once the other routine has
// ended its wait.
void TestReplies::waitInsideAWait_data()
{
    QTest::addColumn<bool>("outerAnswered");
    QTest::addColumn<bool>("innerAnswered");
    QTest::addColumn<bool>("innerFirst");
    QTest::addColumn<bool>("innerEndsFirst");   // the inner routine ends its wait before the replies
    QTest::newRow("inner answered, then outer failed") << false << true << true << false;
    QTest::newRow("inner failed, then outer answered") << true << false << true << false;
    QTest::newRow("outer failed, then inner answered") << false << true << false << false;
    QTest::newRow("outer answered, then inner failed") << true << false << false << false;
    QTest::newRow("both answered, inner gone first") << true << true << true << true;
    QTest::newRow("both failed, inner gone first") << false << false << false << true;
}

void TestReplies::waitInsideAWait()
{
    QFETCH(bool, outerAnswered);
    QFETCH(bool, innerAnswered);
    QFETCH(bool, innerFirst);
    QFETCH(bool, innerEndsFirst);
    const QByteArray config = QByteArray::fromHex("C0A80AB4FFFFFF000107C0A80A01000000000000");
    WaitFlag::Wait outer(flags->waitReply);
    dev->readNetConfig();
    // Held by pointer so that a row can end the inner wait early with reset().
    auto inner = std::make_unique<WaitFlag::Wait>(flags->waitReply);
    dev->recallProg(5);
    QVERIFY(!outer.settled() && !inner->settled());
    if (innerEndsFirst)
        inner.reset();
    auto reply = [&](bool isOuter, bool ok) {
        // The outer request was queued first and is at index 0 as long as it is there. The inner
        // one is the last record, index 1 before the outer reply and index 0 after it.
        const int i = isOuter ? 0 : proto->count() - 1;
        if (ok)
            proto->answer(i, isOuter ? config : QByteArray::fromHex("01"));
        else
            proto->answer(i, QByteArray(), 0, 1);
    };
    // Plays the reply that comes first: with innerFirst set, isOuter is false and the inner
    // request gets its own outcome. The second call below swaps the roles.
    reply(!innerFirst, innerFirst ? innerAnswered : outerAnswered);
    if (innerFirst && inner) {
        QCOMPARE(inner->answered(), innerAnswered);
        QVERIFY(!outer.settled());
    } else if (!innerFirst) {
        QCOMPARE(outer.answered(), outerAnswered);
        if (inner)
            QVERIFY(!inner->settled());
    }
    reply(innerFirst, innerFirst ? outerAnswered : innerAnswered);
    QCOMPARE(outer.answered(), outerAnswered);
    QCOMPARE(outer.failed(), !outerAnswered);
    if (inner) {
        QCOMPARE(inner->answered(), innerAnswered);
        QCOMPARE(inner->failed(), !innerAnswered);
    }
    QCOMPARE(flags->waitReply.token(), 0u);   // the flag's single wait was never begun
}

// Requests queued while a wait runs that were not begun for it (another
// routine's reads, queued without a wait, once its own request was queued)
// neither end it nor fail it; nor does a late reply once it ended.
void TestReplies::requestsWithoutAWaitOfTheirOwn()
{
    auto outer = std::make_unique<WaitFlag::Wait>(flags->waitReply);
    // The first request queued after the wait begins takes it; the two after it go out without
    // one.
    dev->readProgInfo(4);
    dev->readProgInfo(0);                   // say the recall's, told by its refresh
    dev->readNetConfig();
    // Answered from the back, so that the indices of the records still queued do not move.
    proto->answer(2, QByteArray(), 0, 1);
    proto->answer(1, infoReply(0, 1, "Cur"));
    QVERIFY(!outer->settled());
    proto->answer(0, infoReply(4, 1, "Four"));
    QVERIFY(outer->answered());
    // Read while the object still exists. The token is then tried after the wait has ended, as a
    // late reply would do, and must neither clear nor fail anything.
    const uint32_t gone = outer->token();
    outer.reset();
    QVERIFY(!flags->waitReply.clearFor(gone) && !flags->waitReply.failFor(gone));
    WaitFlag::Wait next(flags->waitReply);
    dev->readProgInfo(5);
    QVERIFY(!next.settled());
    proto->answerLast(infoReply(5, 1, "Five"));
    QVERIFY(next.answered());
}

// More waits at once than the flag keeps: the surplus one reads failed at
// once, so its routine does not wait on it; the others are as ever.
void TestReplies::waitsBeyondTheFlagsRoom()
{
    std::vector<std::unique_ptr<WaitFlag::Wait>> waits;
    // Eight waits fill the flag. Wait i asks for program i + 1, which ties each record to its wait
    // further down.
    for (int i = 0; i < 8; ++i) {
        waits.push_back(std::make_unique<WaitFlag::Wait>(flags->waitReply));
        dev->readProgInfo(uint8_t(i + 1));
    }
    WaitFlag::Wait surplus(flags->waitReply);
    QVERIFY(surplus.failed() && surplus.settled() && !surplus.answered());
    for (const auto& w : waits)
        QVERIFY(!w->settled());
    waits[0].reset();
    WaitFlag::Wait room(flags->waitReply);   // one ended: its place is free again
    QVERIFY(!room.settled());
    // Record 3 asked for program 4 and belongs to waits[3]. Ending waits[0] freed a place in the
    // flag but left its record in the queue, so the indices have not moved.
    proto->answer(3, infoReply(4, 1, "Four"));
    QVERIFY(waits[3]->answered());
    QVERIFY(!waits[2]->settled() && !waits[4]->settled() && !room.settled());
}

// A request that never goes out (the protocol refused it: queue full; or the
// model is offline) settles its wait at once instead of leaving it to poll.
void TestReplies::unsentRequestSettlesItsWait_data()
{
    QTest::addColumn<int>("cmd");
    QTest::addColumn<bool>("refused");   // else offline
    QTest::addColumn<bool>("waitFails");
    QTest::addColumn<bool>("writingFails");
    QTest::newRow("information, refused") << 0xE0 << true << true << false;
    QTest::newRow("device information, refused") << 0x02 << true << true << false;
    QTest::newRow("delete, refused") << 0x66 << true << true << false;
    QTest::newRow("block write, refused") << 0xD2 << true << false << true;
    QTest::newRow("level read, refused") << 0xA0 << true << false << false;
    QTest::newRow("store, refused") << 0x63 << true << true << false;
    QTest::newRow("network configuration, offline") << 0x72 << false << true << false;
    QTest::newRow("header write, offline") << 0xD0 << false << false << true;
    QTest::newRow("level read, offline") << 0xA0 << false << false << false;
}

void TestReplies::unsentRequestSettlesItsWait()
{
    QFETCH(int, cmd);
    QFETCH(bool, refused);
    QFETCH(bool, waitFails);
    QFETCH(bool, writingFails);
    proto->refuse = refused;
    // Refused requests need the model online, or they would be dropped before the protocol could
    // refuse them.
    dev->setOnline(refused ? 1 : 0);
    flags->waitReply = 1;
    flags->progWriting = 1;
    issue(cmd);
    QCOMPARE(proto->count(), 0);
    QCOMPARE(flags->waitReply.failed(), waitFails);
    QCOMPARE(flags->progWriting.failed(), writingFails);
    QCOMPARE(uint8_t(flags->waitReply), uint8_t(1));
    // the next request that is taken is judged on its own
    proto->refuse = false;
    dev->setOnline(1);
    // Begins a new wait, which must not inherit the failure mark of the one before.
    flags->waitReply = 1;
    dev->readProgInfo(4);
    QVERIFY(!flags->waitReply.settled());
    proto->answerLast(infoReply(4, 1, "Four"));
    QCOMPARE(uint8_t(flags->waitReply), uint8_t(0));
}

// The lock dialog learns its outcome only from cmd_panel_lock; a record
// the protocol refused still brings it.
void TestReplies::refusedLockIsReportedFailed()
{
    const uint8_t record[10] = {1, '1', '2', '!', '!', '!', '!', '!', '!', 1};
    proto->refuse = true;
    dev->sendPanelLock(record);
    QCOMPARE(proto->count(), 0);
    // A request that never went out reports 0 for both arguments, though its record asked for 1.
    // One that was sent and then failed still carries the state asked for, as panelLock() checks.
    QCOMPARE(disp->taken(), QList<Call>{Call(cmd_panel_lock, 0, 0)});
    proto->refuse = false;
    dev->sendPanelLock(record);
    QVERIFY(disp->taken().isEmpty());   // told when the exchange is over
    proto->answerLast(QByteArray::fromHex("01"));
    QCOMPARE(disp->taken(), QList<Call>{Call(cmd_panel_lock, 1, 1)});
}

void TestReplies::valuesVisibleWhenFlagClears()
{
    for (int i = 1; i <= 100; ++i) {
        flags->waitReply = 1;
        dev->readProgBlock(3, 0, 4);
        // The reply is handled in another thread while this one spins on the flag. The value i
        // changes every round, so a stale one from the round before would be seen.
        std::thread handler([this, i] { proto->answer(0, blockReply(0, 0x10, 3, uint8_t(i))); });
        while (flags->waitReply)
            std::this_thread::yield();
        // everything the handler stored before clearing the flag is visible
        QCOMPARE(int(dev->getMute(4)), i);
        // Byte 62 is the last of the 63 in block 3, so the whole block must have been stored
        // before the flag cleared.
        QCOMPARE(int(dev->getProgBlockByte(4, 3, 62)), i);
        // The flag can clear while the handler is still running; only after the join is it certain
        // that no refresh is being recorded any more when the list is emptied.
        handler.join();
        disp->taken();
    }
}

void TestReplies::valuesVisibleWhenWaitFails()
{
    for (int i = 1; i <= 100; ++i) {
        // The failed read of the round before took the model offline, and an offline request would
        // not be queued.
        dev->setOnline(1);
        flags->waitReply = 1;
        dev->readProgBlock(3, 0, 4);
        std::thread handler([this] { proto->answer(0, QByteArray(), 0, 1); });
        // Waits on settled(), as the flag's value stays 1 after a failure and a loop on it would
        // not end.
        while (!flags->waitReply.settled())
            std::this_thread::yield();
        // the failed read took the link offline before it settled the wait
        QCOMPARE(dev->isOnline(), uint8_t(0));
        QCOMPARE(sink->taken(), QStringList{"Read Information Error"});
        handler.join();
    }
}

void TestReplies::levelsNeverTorn()
{
    std::atomic<bool> stop{false};
    std::thread writer([this, &stop] {
        for (uint8_t v = 0; !stop.load(); ++v) {
            LevelRecord r;
            // All eight values of a record are equal, so a read that mixed two writes would hold
            // two different values. The counter may wrap from 255 to 0 without harm, since only
            // equality counts.
            std::fill(std::begin(r.value), std::end(r.value), v);
            dev->setLevels(r);
        }
    });
    for (int i = 0; i < 20000; ++i) {
        const LevelRecord r = dev->getLevels();
        for (int j = 1; j < 8; ++j)
            QCOMPARE(r.value[j], r.value[0]);
    }
    stop = true;
    writer.join();
}

// A program reply that echoes another program or channel than its request
// named answers nothing: nothing is stored, the read counts as failed.
void TestReplies::programReplyForAnotherRequest_data()
{
    QTest::addColumn<int>("cmd");
    QTest::addColumn<QByteArray>("data");
    // The requests are for program 0 and channel 5, or for preset 5. This reply has the right
    // program but the code of channel 4, the next the right channel but program 3, and the last
    // names preset 4.
    QTest::newRow("block of another channel") << 0xE1 << blockReply(0, 0x10, 1, 0x33);
    QTest::newRow("block of another program") << 0xE1 << blockReply(3, 0x11, 1, 0x33);
    QTest::newRow("information of another preset") << 0xE0 << infoReply(4, 1, "Other");
}

void TestReplies::programReplyForAnotherRequest()
{
    QFETCH(int, cmd);
    QFETCH(QByteArray, data);
    StoreSnapshot::fill(*dev, 0x5A);
    dev->setOnline(1);
    const StoreSnapshot before(*dev);
    flags->waitReply = 1;
    if (cmd == 0xE0)
        dev->readProgInfo(5);
    else
        dev->readProgBlock(1, 0, 5);
    proto->answerLast(data);
    // Only the online state changes: the read is handled like one that failed, and none of the
    // reply's data gets into the store.
    QCOMPARE(before.changed(StoreSnapshot(*dev)), QStringList{"online"});
    QVERIFY(flags->waitReply.failed());
    QCOMPARE(sink->taken(), QStringList{"Read Information Error"});
    QVERIFY(disp->taken().isEmpty());
}

// Once offline, what was queued for the link never goes out: every wait it
// belonged to fails at once (the lock's through its refresh); the
// identification, device-information and disconnect requests stay.
void TestReplies::goingOfflineTakesBackLinkRequests()
{
    const uint8_t lock[10] = {1, '!', '!', '!', '!', '!', '!', '!', '!', 1};
    const uint8_t block[42] = {};
    // Queued before any wait begins. The two flags are then set right before the request that
    // belongs to them, so each failure below can be traced to one request.
    dev->readLevels();
    flags->waitReply = 1;
    dev->readProgInfo(3);
    flags->progWriting = 1;
    dev->writeProgBlock(1, 3, 4, block);
    dev->sendPanelLock(lock);
    dev->sendSearch();
    dev->sendConnect();
    dev->sendDisconnect();
    QCOMPARE(proto->count(), 7);
    dev->setOnline(0);
    QList<int> left;
    for (int i = 0; i < proto->count(); ++i)
        left << proto->at(i).cmd;
    QCOMPARE(left, (QList<int>{0x01, 0x02, 0x03}));
    QVERIFY(flags->waitReply.failed());
    QVERIFY(flags->progWriting.failed());
    QCOMPARE(disp->taken(), QList<Call>{Call(cmd_panel_lock, 0, 0)});
    // With the poll taken back, a level read can be queued again after a reconnect; one still
    // counted as under way would block it.
    QVERIFY(!dev->awaiting(0xA0));
    QVERIFY(dev->awaiting(0x03));
}

// A poll waits for the last one of its command to be done, answered or not.
void TestReplies::pollsOneOfEachAtATime()
{
    dev->readLevels();
    dev->readAmpStatus();
    dev->readLevels();
    dev->readAmpStatus();
    // Two records for four calls: the repeated polls were dropped, not queued behind.
    QCOMPARE(proto->count(), 2);
    proto->answer(0, QByteArray(8, '\1'));
    dev->readLevels();
    dev->readAmpStatus();
    QCOMPARE(proto->count(), 2);
    // The level record was answered and removed, so the status read moved to index 0 and the new
    // level read is last.
    QCOMPARE(proto->last().cmd, uint8_t(0xA0));
    proto->answer(0, QByteArray(), 0, 1);   // the status read fails
    dev->readAmpStatus();
    QCOMPARE(proto->count(), 2);
    QCOMPARE(proto->last().cmd, uint8_t(0xA1));
}

// A level read that fails once the link is down counts no more errors.
void TestReplies::levelErrorsCountOnlyWhileOnline()
{
    flags->levelErrors = 2;
    dev->readLevels();
    // Changes the store directly, because setOnline(0) on the device would take the queued record
    // back before it could fail.
    dev->store()->setOnline(0);   // the record is already on the wire
    proto->answerLast(QByteArray(), 0, 1);
    QCOMPARE(int(flags->levelErrors), 2);
    // The refresh still comes, so the display can show the zeroed meters although nothing was
    // counted.
    QCOMPARE(disp->taken(), QList<Call>{Call(cmd_read_level, 0, 0)});
    dev->setOnline(1);
    dev->readLevels();
    proto->answerLast(QByteArray(), 0, 1);
    QCOMPARE(int(flags->levelErrors), 3);
}

// Runs on a QCoreApplication, so no display is needed. The class with Q_OBJECT is defined in a
// source file, which is why its moc output has to be included after it.
QTEST_GUILESS_MAIN(TestReplies)
#include "tst_replies.moc"
