#include "CHubFlags.h"
#include "CRemoteDevice.h"
#include "CommandCases.h"
#include "FakeProtocol.h"
#include "RecordingDisplay.h"
#include "RefreshCode.h"
#include <QtTest>
#include <functional>

class TestRemoteDevice : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void commands_data();
    void commands();
    void offline_data() { commands_data(); }
    void offline();
    void noProtocolSendsNothing();
    void setBandGainSendsBand();
    void setBandGainOffline();
    void programBlockWrites_data();
    void programBlockWrites();
    void blockNumbersOutsideRange();
    void unsafeArgumentsSendNothing();
    void namesAreReadNoFurtherThanTwentyBytes();
    void parametersPassToStore();
    void newerEditTakesTheWaitingRecord_data();
    void newerEditTakesTheWaitingRecord();
    void refusedEditIsOwed();
    void failedEditIsOwedUntilAnswered();
    void supersededEditIsNotOwed();
    void offlineForgetsAndStaleRecordsTouchNothing();
    void sweepStopOwedStartNot();
    void failedEditsCountOnlyWithFailingLevelReads();
    void recallSettlesOwedEditsOnlyWhenAnswered_data();
    void recallSettlesOwedEditsOnlyWhenAnswered();
    void crosspointAndTheFiltersItMoves_data();
    void crosspointAndTheFiltersItMoves();
    void storeFollowsWhatIsOwed_data();
    void storeFollowsWhatIsOwed();
    void queuedBoundCoversTheRequestsAhead();

private:
    // The record finished after its last attempt, answered or not.
    void answer(int i) { proto->answer(i, QByteArray(1, '\1')); }
    void fail(int i) { proto->answer(i, {}, 0, 1); }
    QList<QByteArray> payloads() const;

    CRemoteDevice* dev = nullptr;
    FakeProtocol* proto = nullptr;
    CHubFlags flags;
};

QList<QByteArray> TestRemoteDevice::payloads() const
{
    QList<QByteArray> list;
    for (int i = 0; i < proto->count(); ++i)
        list << QByteArray(1, char(proto->at(i).cmd)).toHex() + proto->payload(i).toHex();
    return list;
}

void TestRemoteDevice::init()
{
    dev = new CRemoteDevice;
    proto = new FakeProtocol;
    dev->setProtocol(proto);
    dev->setHubFlags(&flags);
    flags.levelErrors = 0;
    proto->addListener(dev);
    dev->setOnline(1);
    dev->setDevAddr(5);
}

void TestRemoteDevice::cleanup()
{
    delete dev;
    delete proto;
}

void TestRemoteDevice::commands_data()
{
    CommandCases::addRows();
}

void TestRemoteDevice::commands()
{
    QFETCH(Op, op);
    QFETCH(QByteArray, payload);
    op(*dev);
    QCOMPARE(proto->count(), 1);
    const packet_t& p = proto->last();
    QTEST(int(p.cmd), "cmd");
    QCOMPARE(proto->payload(0).toHex(), payload.toHex());
    QTEST(int(p.rlen), "reply");
    QTEST(int(p.delay), "wait");
    QTEST(int(p.retry), "tries");
    QTEST(int(p.flag), "flag");
    QTEST(int(p.addr), "addr");
    QCOMPARE(int(p.skip), 0);
    QCOMPARE(int(p.state), 0);
    QCOMPARE(int(p.error), 0);
}

void TestRemoteDevice::offline()
{
    QFETCH(Op, op);
    QFETCH(bool, always);
    dev->setOnline(0);
    op(*dev);
    QCOMPARE(proto->count(), always ? 1 : 0);
}

void TestRemoteDevice::noProtocolSendsNothing()
{
    CRemoteDevice lonely;
    lonely.setOnline(1);
    lonely.sendConnect();
    lonely.readLevels();
    QCOMPARE(proto->count(), 0);
}

void TestRemoteDevice::setBandGainSendsBand()
{
    dev->setBandGain(4, 2, 99, 0);
    QCOMPARE(dev->getBandGain(4, 2), uint16_t(60));
    QCOMPARE(proto->count(), 1);
    QCOMPARE(int(proto->last().cmd), 0x20);
    // channel 4 band 2: default frequency index 83, off, type 0, Q 32
    QCOMPARE(proto->payload(0).toHex(), QByteArray("10020053003c002000"));
}

void TestRemoteDevice::setBandGainOffline()
{
    dev->setOnline(0);
    dev->setBandGain(5, 1, 40, 0);
    QCOMPARE(dev->getBandGain(5, 1), uint16_t(40));
    QCOMPARE(proto->count(), 0);
}

void TestRemoteDevice::programBlockWrites_data()
{
    QTest::addColumn<int>("block");
    QTest::addColumn<int>("len");
    const int lens[] = {44, 58, 65, 102, 102, 102, 67};
    for (int b = 1; b <= 7; ++b)
        QTest::newRow(qPrintable(QString("block %1").arg(b))) << b << lens[b - 1];
}

void TestRemoteDevice::programBlockWrites()
{
    QFETCH(int, block);
    QFETCH(int, len);
    QByteArray bytes(128, '\0');
    for (int i = 0; i < bytes.size(); ++i)
        bytes[i] = char(i + 1);
    dev->writeProgBlock(uint8_t(block), 5, 6, reinterpret_cast<const uint8_t*>(bytes.constData()));
    QCOMPARE(proto->count(), 1);
    const packet_t& p = proto->last();
    QCOMPARE(int(p.cmd), 0xD0 + block);
    QCOMPARE(int(p.len), len);
    QCOMPARE(proto->payload(0), QByteArray::fromHex("0512") + bytes.left(len - 2));
    QCOMPARE(int(p.rlen), 1);
    QCOMPARE(int(p.delay), 200);
    QCOMPARE(int(p.retry), 2);
}

void TestRemoteDevice::blockNumbersOutsideRange()
{
    const QByteArray bytes(128, '\1');
    const auto* b = reinterpret_cast<const uint8_t*>(bytes.constData());
    dev->writeProgBlock(0, 0, 4, b);
    dev->writeProgBlock(8, 0, 4, b);
    dev->readProgBlock(0, 0, 4);
    dev->readProgBlock(8, 0, 4);
    QCOMPARE(proto->count(), 0);
}

void TestRemoteDevice::unsafeArgumentsSendNothing()
{
    dev->sendPanelLock(nullptr);
    dev->sendLimiter(4, nullptr);
    dev->writeNetConfig(nullptr);
    dev->sendParam(4, 7, nullptr, 2);
    dev->writeProgBlock(3, 0, 4, nullptr);
    const QByteArray big(200, '\1');
    // longer than a request frame can carry
    dev->sendRaw(0x11, 200, reinterpret_cast<const uint8_t*>(big.constData()));
    dev->sendParam(4, 7, reinterpret_cast<const uint8_t*>(big.constData()), 116);
    QCOMPARE(proto->count(), 0);
    dev->sendParam(4, 7, reinterpret_cast<const uint8_t*>(big.constData()), 115);
    QCOMPARE(proto->count(), 1);
}

void TestRemoteDevice::namesAreReadNoFurtherThanTwentyBytes()
{
    // 20 name bytes without a terminator, right at the end of the buffer
    char* name = new char[20];
    std::memcpy(name, "ABCDEFGHIJKLMNOPQRST", 20);
    dev->storeProg(1, name);
    dev->writeProgName(2, 1, name);
    delete[] name;
    QCOMPARE(proto->payload(0).mid(1), QByteArray("ABCDEFGHIJKLMNOPQRST"));
    QCOMPARE(proto->payload(1).mid(2), QByteArray("ABCDEFGHIJKLMNOPQRST"));
    dev->storeProg(1, nullptr);
    QCOMPARE(proto->payload(2), QByteArray::fromHex("01") + QByteArray(20, '\0'));
}

void TestRemoteDevice::parametersPassToStore()
{
    RecordingDisplay disp;
    dev->attachWidget(&disp);
    dev->setMute(5, 1);
    QCOMPARE(dev->store()->getMute(5), uint8_t(1));
    dev->store()->setDelay(6, 1234);
    QCOMPARE(dev->getDelay(6), uint32_t(1234));
    dev->reset();   // the remote device keeps the values
    QCOMPARE(dev->getMute(5), uint8_t(1));
    dev->resetEq(4);
    QCOMPARE(disp.codes(), QList<int>{cmd_reload});
    QCOMPARE(proto->count(), 0);
}

// Per command, the target a newer value replaces: the first edit, a newer
// value of its target and an edit of a neighbouring target.
void TestRemoteDevice::newerEditTakesTheWaitingRecord_data()
{
    QTest::addColumn<Op>("first");
    QTest::addColumn<Op>("newer");
    QTest::addColumn<Op>("neighbour");
    QTest::addColumn<QByteArray>("sent");   // newer, then neighbour: command and payload in hex
    BandRecord band{238, 30, 32, 0x80};
    BandRecord louder{238, 40, 32, 0x80};
    const uint8_t lim[5] = {1, 2, 3, 4, 5};
    const uint8_t lim2[5] = {9, 2, 3, 4, 5};
    const uint8_t v1[1] = {1};
    const uint8_t v2[1] = {2};
    QTest::newRow("EQ band: channel and band") << Op([=](IDEVICE& d) { d.sendEqBand(5, 3, band); })
        << Op([=](IDEVICE& d) { d.sendEqBand(5, 3, louder); }) << Op([=](IDEVICE& d) { d.sendEqBand(5, 4, band); })
        << QByteArray("20110380ee0028002000 20110480ee001e002000");
    QTest::newRow("bypass: channel") << Op([](IDEVICE& d) { d.sendEqBypass(1, 0); })
        << Op([](IDEVICE& d) { d.sendEqBypass(1, 1); }) << Op([](IDEVICE& d) { d.sendEqBypass(2, 1); })
        << QByteArray("220101 220201");
    QTest::newRow("crossover: channel and point") << Op([](IDEVICE& d) { d.sendCrossover(4, 0, 1, 100, 1); })
        << Op([](IDEVICE& d) { d.sendCrossover(4, 0, 1, 120, 1); })
        << Op([](IDEVICE& d) { d.sendCrossover(4, 1, 1, 100, 1); })
        << QByteArray("23100002780001 23100102640001");
    QTest::newRow("limiter: channel") << Op([=](IDEVICE& d) { d.sendLimiter(6, lim); })
        << Op([=](IDEVICE& d) { d.sendLimiter(6, lim2); }) << Op([=](IDEVICE& d) { d.sendLimiter(7, lim); })
        << QByteArray("30120902030405 30130102030405");
    QTest::newRow("parameter: channel and id") << Op([=](IDEVICE& d) { d.sendParam(4, 7, v1, 1); })
        << Op([=](IDEVICE& d) { d.sendParam(4, 7, v2, 1); }) << Op([=](IDEVICE& d) { d.sendParam(4, 8, v1, 1); })
        << QByteArray("43100702 43100801");
    QTest::newRow("gain and mute: channel") << Op([](IDEVICE& d) { d.sendGainMute(0, 0, 10); })
        << Op([](IDEVICE& d) { d.sendGainMute(0, 0, 20); }) << Op([](IDEVICE& d) { d.sendGainMute(4, 0, 10); })
        << QByteArray("50000014 5010000a");
    QTest::newRow("delay: channel") << Op([](IDEVICE& d) { d.sendDelay(5, 100, 1); })
        << Op([](IDEVICE& d) { d.sendDelay(5, 300, 1); }) << Op([](IDEVICE& d) { d.sendDelay(6, 100, 1); })
        << QByteArray("51112c0180 5112640080");
    QTest::newRow("polarity: channel") << Op([](IDEVICE& d) { d.sendPolarity(4, 0); })
        << Op([](IDEVICE& d) { d.sendPolarity(4, 1); }) << Op([](IDEVICE& d) { d.sendPolarity(5, 0); })
        << QByteArray("521001 521100");
    QTest::newRow("input mode: pair") << Op([](IDEVICE& d) { d.sendInputMode(4, 1); })
        << Op([](IDEVICE& d) { d.sendInputMode(4, 2); }) << Op([](IDEVICE& d) { d.sendInputMode(6, 1); })
        << QByteArray("531002 531201");
    QTest::newRow("output mode: pair") << Op([](IDEVICE& d) { d.sendOutputMode(0x10, 0); })
        << Op([](IDEVICE& d) { d.sendOutputMode(0x10, 1); }) << Op([](IDEVICE& d) { d.sendOutputMode(0x12, 0); })
        << QByteArray("541001 541200");
}

// On a healthy link every send keeps its own record; once a record of the
// target has waited longer than such a link keeps one, a newer value
// replaces the payload of the target's record still waiting.
void TestRemoteDevice::newerEditTakesTheWaitingRecord()
{
    QFETCH(Op, first);
    QFETCH(Op, newer);
    QFETCH(Op, neighbour);
    QFETCH(QByteArray, sent);
    const QList<QByteArray> want = sent.split(' ');
    first(*dev);
    newer(*dev);
    QCOMPARE(proto->count(), 2);
    QCOMPARE(payloads()[1], want[0]);
    answer(0);
    answer(0);
    first(*dev);
    QTest::qSleep(int(EditLedger::slowMs) + 10);
    neighbour(*dev);
    newer(*dev);
    QCOMPARE(payloads(), want);
    proto->take(0);
    newer(*dev);   // on the wire: a record of its own
    QCOMPARE(proto->count(), 3);
}

// A record the queue refuses leaves its value owed: a later tick sends the
// newest value, and the band counts as not taken meanwhile.
void TestRemoteDevice::refusedEditIsOwed()
{
    proto->refuse = true;
    dev->setBandGain(5, 3, 40, 0);
    dev->setBandGain(5, 3, 45, 0);
    QCOMPARE(proto->count(), 0);
    QVERIFY(dev->owesBand(5, 3));
    QVERIFY(!dev->owesBand(5, 2));
    dev->broadcastTimeOut();   // still refused
    proto->refuse = false;
    dev->broadcastTimeOut();
    QCOMPARE(proto->count(), 1);
    QCOMPARE(proto->at(0).cmd, uint8_t(0x20));
    QCOMPARE(int(proto->at(0).data[5]), 45);
    QCOMPARE(int(proto->at(0).retry), 2);
    QVERIFY(dev->owesBand(5, 3));
    answer(0);
    QVERIFY(!dev->owesBand(5, 3));
    dev->broadcastTimeOut();
    QCOMPARE(proto->count(), 0);
}

// A write whose last attempt failed goes out again on every later tick
// until the amplifier answers it.
void TestRemoteDevice::failedEditIsOwedUntilAnswered()
{
    dev->sendGainMute(4, 1, 30);
    fail(0);
    QCOMPARE(proto->count(), 0);
    dev->broadcastTimeOut();
    QCOMPARE(payloads(), QList<QByteArray>{"5010011e"});
    fail(0);
    dev->broadcastTimeOut();
    QCOMPARE(proto->count(), 1);
    answer(0);
    dev->broadcastTimeOut();
    dev->broadcastTimeOut();
    QCOMPARE(proto->count(), 0);
}

// A failed record with a newer one of its target on the way owes nothing;
// a newer one failing after an older was answered owes the newer value.
void TestRemoteDevice::supersededEditIsNotOwed()
{
    dev->sendDelay(4, 100, 1);
    proto->take(0);
    dev->broadcastTimeOut();
    dev->sendDelay(4, 200, 1);
    QCOMPARE(proto->count(), 2);
    fail(0);
    dev->broadcastTimeOut();
    QCOMPARE(proto->count(), 1);
    answer(0);
    dev->broadcastTimeOut();
    QCOMPARE(proto->count(), 0);

    dev->sendDelay(4, 300, 1);
    proto->take(0);
    dev->broadcastTimeOut();
    dev->sendDelay(4, 400, 1);
    answer(0);
    fail(0);
    dev->broadcastTimeOut();
    QCOMPARE(payloads(), QList<QByteArray>{"5110900180"});
}

// Going offline forgets what was owed: nothing goes out after the
// reconnect, and a record of the former connection finishing late neither
// owes nor settles anything of the new one's.
void TestRemoteDevice::offlineForgetsAndStaleRecordsTouchNothing()
{
    dev->sendGainMute(5, 1, 30);
    fail(0);
    dev->setOnline(0);
    dev->setOnline(1);
    dev->broadcastTimeOut();
    QCOMPARE(proto->count(), 0);

    dev->sendGainMute(5, 1, 30);
    proto->take(0);            // on the wire when the link goes
    dev->setOnline(0);
    QCOMPARE(proto->count(), 1);
    dev->setOnline(1);
    dev->broadcastTimeOut();
    dev->sendGainMute(5, 0, 30);
    proto->take(1);
    fail(0);                   // the former connection's
    dev->broadcastTimeOut();
    QCOMPARE(proto->count(), 1);
    fail(0);                   // the new connection's own
    dev->broadcastTimeOut();
    QCOMPARE(payloads(), QList<QByteArray>{"5011001e"});

    // a recalled preset replaces what was owed
    fail(0);
    dev->recallProg(3);
    dev->broadcastTimeOut();
    QCOMPARE(payloads(), QList<QByteArray>{"6203"});
}

// The sweep's stop goes out with one attempt until it is answered; its
// start, and the load test, keep their single attempt, and a start ends
// what an earlier stop still owed.
void TestRemoteDevice::sweepStopOwedStartNot()
{
    const uint8_t on[1] = {1};
    const uint8_t off[1] = {0};
    dev->sendParam(4, 20, on, 1);
    fail(0);
    dev->sendParam(4, 6, on, 1);
    fail(0);
    dev->broadcastTimeOut();
    QCOMPARE(proto->count(), 0);
    dev->sendParam(4, 20, off, 1);
    fail(0);
    dev->broadcastTimeOut();
    QCOMPARE(payloads(), QList<QByteArray>{"43101400"});
    QCOMPARE(int(proto->at(0).retry), 1);
    fail(0);
    dev->sendParam(4, 20, on, 1);
    dev->broadcastTimeOut();
    QCOMPARE(payloads(), QList<QByteArray>{"43101401"});
    fail(0);
    dev->broadcastTimeOut();
    QCOMPARE(proto->count(), 0);
}

// A failed edit write counts towards the lost link only while the level
// reads fail as well; only a good level read resets the count.
void TestRemoteDevice::failedEditsCountOnlyWithFailingLevelReads()
{
    dev->sendGainMute(0, 0, 10);
    fail(0);
    QCOMPARE(int(flags.levelErrors), 0);
    dev->readLevels();
    fail(0);
    QCOMPARE(int(flags.levelErrors), 1);
    dev->broadcastTimeOut();   // the owed gain
    fail(0);
    QCOMPARE(int(flags.levelErrors), 2);
    dev->broadcastTimeOut();
    answer(0);
    QCOMPARE(int(flags.levelErrors), 2);
    dev->readLevels();
    proto->answer(0, QByteArray(8, '\0'));
    QCOMPARE(int(flags.levelErrors), 0);
}

// What the amplifier still owes an answer to is held back while a recall
// waits: an answered recall makes it moot, one that fails or is taken back
// leaves it owed, and it goes out again. Also a write that fails while the
// recall waits behind it.
void TestRemoteDevice::recallSettlesOwedEditsOnlyWhenAnswered_data()
{
    QTest::addColumn<bool>("failsBehind");   // the gain fails after the recall is queued
    QTest::addColumn<QString>("recall");
    QTest::addColumn<QList<QByteArray>>("after");   // sent on the ticks after the recall's outcome
    const QList<QByteArray> gain{"5010011e"};
    QTest::newRow("answered") << false << "answered" << QList<QByteArray>{};
    QTest::newRow("not answered") << false << "failed" << gain;
    QTest::newRow("taken back") << false << "withdrawn" << gain;
    QTest::newRow("gain failing behind it, answered") << true << "answered" << QList<QByteArray>{};
    QTest::newRow("gain failing behind it, not answered") << true << "failed" << gain;
}

void TestRemoteDevice::recallSettlesOwedEditsOnlyWhenAnswered()
{
    QFETCH(bool, failsBehind);
    QFETCH(QString, recall);
    QFETCH(QList<QByteArray>, after);
    dev->sendGainMute(4, 1, 30);
    if (!failsBehind)
        fail(0);
    dev->recallProg(3);
    if (failsBehind) {
        proto->take(0);
        fail(0);
    }
    QCOMPARE(payloads(), QList<QByteArray>{"6203"});
    dev->broadcastTimeOut();
    QCOMPARE(payloads(), QList<QByteArray>{"6203"});
    if (recall == "answered")
        answer(0);
    else if (recall == "failed")
        fail(0);
    else
        dev->withdraw([](uint8_t cmd) { return cmd == 0x62; });
    QCOMPARE(proto->count(), 0);
    dev->broadcastTimeOut();
    QCOMPARE(payloads(), after);
    if (!after.isEmpty())
        answer(0);
    dev->broadcastTimeOut();
    QCOMPARE(proto->count(), 0);
}

// The crosspoint of channels 4 and 5 is channel 4's low-pass and channel
// 5's high-pass. A filter write still owed when the crosspoint is sent goes
// out again at the crosspoint (with its own type); a crosspoint still owed
// when one of its filters is edited goes out again followed by that
// filter, as the model holds it; a newer value never joins a record queued
// ahead of the other edit. The amplifier misses what `edits` sends first.
void TestRemoteDevice::crosspointAndTheFiltersItMoves_data()
{
    QTest::addColumn<QString>("edits");
    QTest::addColumn<QList<QByteArray>>("sent");   // what follows the last edit, in order
    QTest::newRow("owed low-pass A, then the crosspoint")
        << "lpA xp" << QList<QByteArray>{"23100204f30001", "2310010bf30001"};
    QTest::newRow("owed high-pass B, then the crosspoint")
        << "hpB xp" << QList<QByteArray>{"23100204f30001", "23110004f30001"};
    QTest::newRow("owed crosspoint, then the low-pass A")
        << "xp lpA" << QList<QByteArray>{"2310010b2c0101", "23100204f30001", "2310010b2c0101"};
    QTest::newRow("owed crosspoint, then the high-pass B")
        << "xp hpB" << QList<QByteArray>{"231100046e0000", "23100204f30001", "231100046e0000"};
    QTest::newRow("waiting low-pass A, the crosspoint, a newer low-pass A")
        << "lpA! xp lpA" << QList<QByteArray>{"2310010b850101", "23100204f30001", "2310010b2c0101"};
    QTest::newRow("waiting crosspoint, the low-pass A, a newer crosspoint")
        << "xp! lpA xp" << QList<QByteArray>{"23100204f30001", "2310010b2c0101", "23100204f30001"};
}

void TestRemoteDevice::crosspointAndTheFiltersItMoves()
{
    QFETCH(QString, edits);
    QFETCH(QList<QByteArray>, sent);
    dev->setLpType(4, 10);
    dev->setHpType(5, 3);
    const QStringList steps = edits.split(' ');
    for (int i = 0; i < steps.size(); ++i) {
        const QString& e = steps.at(i);
        if (e.startsWith("xp")) {
            // as the page does: the enables, the command, then the filters
            dev->setLpEnable(4, 1);
            dev->setHpEnable(5, 1);
            dev->sendCrossover(4, 2, 3, 243, 1);
            dev->setLpFreq(4, 243);
            dev->setHpFreq(5, 243);
        } else if (e.startsWith("lpA")) {
            const uint16_t f = i == 0 ? 389 : 300;
            dev->setLpFreq(4, f);
            dev->sendCrossover(4, 1, 10, f, 1);
        } else {
            dev->setHpFreq(5, 110);
            dev->setHpEnable(5, 0);
            dev->sendCrossover(5, 0, 3, 110, 0);
        }
        if (i == 0 && e.endsWith('!'))
            QTest::qSleep(int(EditLedger::slowMs) + 10);   // long enough to take a newer value
        else if (i == 0)
            fail(0);
    }
    QList<QByteArray> all = payloads();
    while (proto->count())
        answer(0);
    for (int i = 0; i < 3; ++i) {
        dev->broadcastTimeOut();
        all += payloads();
        while (proto->count())
            answer(0);
    }
    QCOMPARE(all, sent);
}

// The store takes the running setup: an edit still owed goes out ahead of
// it, and a store that went out while the amplifier still owed one is not
// told done.
void TestRemoteDevice::storeFollowsWhatIsOwed_data()
{
    QTest::addColumn<bool>("editAnswered");
    QTest::newRow("the owed edit answered") << true;
    QTest::newRow("the owed edit missed again") << false;
}

void TestRemoteDevice::storeFollowsWhatIsOwed()
{
    QFETCH(bool, editAnswered);
    dev->sendGainMute(4, 1, 30);
    fail(0);
    flags.waitReply = 1;
    dev->storeProg(4, "Live");
    QCOMPARE(payloads(), (QList<QByteArray>{"5010011e", "6304" + QByteArray("Live").toHex() + QByteArray(16, '\0').toHex()}));
    if (editAnswered)
        answer(0);
    else
        fail(0);
    answer(0);
    QCOMPARE(flags.waitReply.failed(), !editAnswered);
    QCOMPARE(bool(flags.waitReply), !editAnswered);
    flags.waitReply = 0;
}

// A request waiting behind others is taken back only once the attempts of
// those ahead of it and its own could all be over: the polls ahead of a
// store each using all their time leave it queued.
void TestRemoteDevice::queuedBoundCoversTheRequestsAhead()
{
    proto->attemptTimeMs = 1000;
    dev->readLevels();      // two attempts
    dev->readAmpStatus();   // one
    proto->take(0);
    flags.waitReply = 1;
    dev->storeProg(4, "Live");   // two
    QElapsedTimer clock;
    clock.start();
    QTest::qSleep(2500);
    dev->expireWait(flags.waitReply);
    QCOMPARE(proto->count(), 3);
    QVERIFY(!flags.waitReply.settled());
    QTest::qSleep(int(5100 - clock.elapsed()));
    dev->expireWait(flags.waitReply);
    QCOMPARE(proto->count(), 2);
    QVERIFY(flags.waitReply.failed());
    flags.waitReply = 0;
}

QTEST_GUILESS_MAIN(TestRemoteDevice)
#include "tst_remotedevice.moc"
