#include "AmpEmulator.h"
#include "AmpUdpLink.h"
#include "AmpUsbLink.h"
#include "CProtocol.h"
#include "Edition.h"
#include "FrameHex.h"
#include "HidStub.h"
#include "LinkTestSupport.h"
#include "Loopback.h"
#include "net_if.h"
#include "usb_com.h"
#include <QElapsedTimer>
#include <QtTest>
#include <atomic>
#include <memory>
#include <thread>

namespace {
// A borrower that gave the transports back asks again at once: refused, or
// lent only once the attempt that waited for the lend went out (more than
// `sent` frames), should its thread have been held up on a busy machine.
bool attemptGoesFirst(ExchangeGate& gate, const AmpEmulator& emu, int sent)
{
    const ExchangeLease again(gate, ExchangeLease::IfFree);
    return !again.holds() || emu.receivedCount() > sent;
}
}  // namespace

// The protocol thread over USB (through the hidapi stand-in), and its
// queue and threads. CProtocol opens its own UDP socket, hence the network
// namespace.
class tst_protocol : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void deviceInfo_data();
    void deviceInfo();
    void attempts_data();
    void attempts();
    void delayBeforeRead_data();
    void delayBeforeRead();
    void recoveryReopensAfterFailure();
    void unpluggedAttemptsFail();
    void noTransportForMode();
    void skippedRecordReachesNoListener();
    void oversizedPayloadRefused();
    void queueLimit();
    void strictOrder();
    void longRequestAndReplyOverTwoReports();
    void replyInsideForeignFrameFails_data();
    void replyInsideForeignFrameFails();
    void neverStrandedWhileFinishing();
    void controlFromAnotherThread();
    void withdrawDropsQueuedAndCutsInProcess();
    void withdrawQueuedLeavesTheOneInProcess();
    void amendChangesOnlyQueuedRecords();
    void borrowingCutsTheAttemptShort();
    void freeLeaseOnlyBetweenAttempts();
    void askingTakesTurnsWithTheAttempts();
    void noAttemptWhileLent();
    void socketLentHoldsOnlyItsAttempts();
    void switchedLinkKeepsQueuedRecords_data();
    void switchedLinkKeepsQueuedRecords();
    void reopenCutsNoAttempt_data();
    void reopenCutsNoAttempt();

private:
    packet_t exchange(packet_t* p);

    std::unique_ptr<AmpEmulator> emu;
    std::unique_ptr<AmpUsbLink> link;
    std::unique_ptr<usb_com> usb;
    std::unique_ptr<CProtocol> proto;
    std::unique_ptr<RecordingListener> listener;
};

void tst_protocol::init()
{
    HidStub::reset();
    listener = std::make_unique<RecordingListener>();
    emu = std::make_unique<AmpEmulator>();
    link = std::make_unique<AmpUsbLink>(*emu);
    usb = std::make_unique<usb_com>();
    usb->setReadTimeout(200);
    QVERIFY(usb->open());
    proto = std::make_unique<CProtocol>();
    proto->setUsb(usb.get());
    proto->addListener(listener.get());
    QCOMPARE(proto->getMode(), uint8_t(1));
}

void tst_protocol::cleanup()
{
    listener->release();
    proto.reset();
    usb.reset();
    link.reset();
    emu.reset();
    listener.reset();
}

packet_t tst_protocol::exchange(packet_t* p)
{
    const int before = listener->count();
    proto->send(p);
    if (!QTest::qWaitFor([&] { return listener->count() > before; }, 10000))
        return packet_t{};
    return listener->at(before);
}

void tst_protocol::deviceInfo_data()
{
    QTest::addColumn<bool>("sameType");
    QTest::newRow("this edition's amplifier") << true;
    QTest::newRow("the other edition's amplifier") << false;
}

void tst_protocol::deviceInfo()
{
    QFETCH(bool, sameType);
    const uint8_t other = Edition::deviceType == 0xC4 ? 0xC2 : 0xC4;
    emu->setDeviceType(sameType ? Edition::deviceType : other);
    const packet_t p = exchange(makePacket(0x02, {}, 1, 50));
    QCOMPARE(packetAnswered(p), sameType);
    QByteArray want = QByteArray::fromHex("F1F2F3C401020003F4F5F6");
    want[3] = char(Edition::deviceType);
    QCOMPARE(emu->received().first().bytes.toHex(), want.toHex());
    if (sameType) {
        QCOMPARE(p.rlen, uint8_t(12));
        QCOMPARE(p.rdata[0], Edition::deviceType);
    }
}

void tst_protocol::attempts_data()
{
    QTest::addColumn<int>("retry");
    QTest::addColumn<bool>("silent");
    QTest::addColumn<int>("frames");
    QTest::addColumn<bool>("answered");
    QTest::addColumn<int>("error");
    QTest::newRow("retry 0") << 0 << false << 0 << false << 0;
    QTest::newRow("retry 1 answered") << 1 << false << 1 << true << 0;
    QTest::newRow("retry 2 answered at once") << 2 << false << 1 << true << 0;
    QTest::newRow("retry 1 silent") << 1 << true << 1 << false << 1;
    QTest::newRow("retry 2 silent") << 2 << true << 2 << false << 1;
}

void tst_protocol::attempts()
{
    QFETCH(int, retry);
    QFETCH(bool, silent);
    QFETCH(int, frames);
    QFETCH(bool, answered);
    QFETCH(int, error);
    if (silent)
        emu->setFault(Fault::Silence);
    const packet_t p = exchange(makePacket(0x20, QByteArray(9, '\0'), uint8_t(retry), 1));
    QCOMPARE(emu->receivedCount(), frames);
    QCOMPARE(int(p.sent), frames);
    QCOMPARE(packetAnswered(p), answered);
    QCOMPARE(int(p.error), error);
    QCOMPARE(int(p.state), answered ? 14 : 0);
    QCOMPARE(HidStub::closeCount(), silent ? frames : 0);
}

void tst_protocol::delayBeforeRead_data()
{
    QTest::addColumn<int>("cmd");
    QTest::addColumn<bool>("waits");
    QTest::newRow("identification read at once") << 0x01 << false;
    QTest::newRow("disconnect read at once") << 0x03 << false;
    QTest::newRow("level read waits its delay") << 0xA0 << true;
}

void tst_protocol::delayBeforeRead()
{
    QFETCH(int, cmd);
    QFETCH(bool, waits);
    QElapsedTimer t;
    t.start();
    const packet_t p = exchange(makePacket(uint8_t(cmd), {}, 1, 300));
    QVERIFY(packetAnswered(p));
    QVERIFY2((t.elapsed() >= 300) == waits, QByteArray::number(t.elapsed()));
}

// A failed exchange closes the device, waits 50 ms and opens it again.
void tst_protocol::recoveryReopensAfterFailure()
{
    emu->setFault(Fault::Silence);
    emu->setFaultCount(1);
    const int opens = HidStub::openCount();
    const packet_t p = exchange(makePacket(0x20, QByteArray(9, '\0'), 2, 20));
    QVERIFY(packetAnswered(p));
    QCOMPARE(HidStub::closeCount(), 1);
    QCOMPARE(HidStub::openCount(), opens + 1);
    const QList<AmpEmulator::ReceivedFrame> r = emu->received();
    QCOMPARE(r.size(), 2);
    // delay 20 + time-out 200 + recovery 50
    QVERIFY2(r[1].atMs - r[0].atMs >= 265, QByteArray::number(r[1].atMs - r[0].atMs));
}

void tst_protocol::unpluggedAttemptsFail()
{
    usb->close();
    HidStub::setAbsent(true);
    QElapsedTimer t;
    t.start();
    const packet_t p = exchange(makePacket(0x20, QByteArray(9, '\0'), 2, 50));
    QVERIFY(t.elapsed() >= 100);
    QCOMPARE(p.state, 0u);
    QCOMPARE(p.error, uint8_t(1));
    QCOMPARE(int(p.sent), 0);   // the amplifier never heard of it
    QCOMPARE(emu->receivedCount(), 0);
    HidStub::setAbsent(false);
    // the next attempt's recovery brings the device back
    QVERIFY(packetAnswered(exchange(makePacket(0x20, QByteArray(9, '\0'), 2))));
}

void tst_protocol::noTransportForMode()
{
    proto->setUsb(nullptr);
    packet_t p = exchange(makePacket(0x02));
    QCOMPARE(p.error, uint8_t(1));
    proto->setUsb(usb.get());
    proto->setMode(2);
    p = exchange(makePacket(0x02));
    QCOMPARE(p.error, uint8_t(1));
    QCOMPARE(p.state, 0u);
    proto->setMode(0);
    proto->setNet(nullptr);
    p = exchange(makePacket(0x02));
    QCOMPARE(p.error, uint8_t(1));
    QCOMPARE(emu->receivedCount(), 0);
    proto->setNet(proto->getOwnNet());
}

void tst_protocol::skippedRecordReachesNoListener()
{
    packet_t* s = makePacket(0x20, QByteArray(9, '\0'));
    s->skip = 1;
    proto->send(s);
    const packet_t p = exchange(makePacket(0xA0));
    QVERIFY(packetAnswered(p));
    QCOMPARE(listener->count(), 1);
    QCOMPARE(listener->at(0).cmd, uint8_t(0xA0));
    QCOMPARE(emu->receivedCount(), 1);
}

void tst_protocol::oversizedPayloadRefused()
{
    packet_t* big = makePacket(0x10, QByteArray(118, '\x01'));
    QVERIFY(!proto->send(big));   // the sender learns of the refusal
    const packet_t p = exchange(makePacket(0x10, QByteArray(117, '\x01')));
    QCOMPARE(listener->count(), 1);
    QVERIFY(packetAnswered(p));
    QCOMPARE(emu->receivedCount(), 1);
    QCOMPARE(emu->received().first().request.payload.size(), 117);
}

void tst_protocol::queueLimit()
{
    listener->hold();
    QVERIFY(proto->send(makePacket(0x50, QByteArray(1, char(0)))));
    QTRY_COMPARE(listener->count(), 1);       // the thread waits in the listener
    for (int i = 1; i <= CProtocol::queueLimit; ++i)
        QVERIFY(proto->send(makePacket(0x50, QByteArray(1, char(i)))));
    QCOMPARE(proto->queued(), 43);
    QVERIFY(!proto->send(makePacket(0x50, QByteArray(1, char(200)))));
    QCOMPARE(proto->queued(), 43);
    listener->allow(1);
    QTRY_COMPARE(listener->count(), 2);
    QCOMPARE(proto->queued(), 42);
    QVERIFY(proto->send(makePacket(0x50, QByteArray(1, char(201)))));
    QCOMPARE(proto->queued(), 43);
    listener->release();
    QTRY_COMPARE(listener->count(), 45);
    QCOMPARE(emu->receivedCount(), 45);
    for (const AmpEmulator::ReceivedFrame& f : emu->received())
        QVERIFY(uint8_t(f.request.payload[0]) != 200);
}

void tst_protocol::strictOrder()
{
    const uint8_t cmds[] = {0x20, 0xA0, 0x50, 0x02, 0xE1, 0x43};
    for (int i = 0; i < 30; ++i)
        proto->send(makePacket(cmds[i % 6], QByteArray(2, char(i)), 1, 0));
    QTRY_COMPARE(listener->count(), 30);
    const QList<AmpEmulator::ReceivedFrame> r = emu->received();
    for (int i = 0; i < 30; ++i) {
        QCOMPARE(listener->at(i).data[0], uint8_t(i));
        QCOMPARE(listener->at(i).rcmd, cmds[i % 6]);
        QVERIFY(packetAnswered(listener->at(i)));
        QCOMPARE(uint8_t(r[i].request.payload[0]), uint8_t(i));
    }
}

// A request and a reply of two reports each, the payload carrying the
// tail bytes: sent whole, by the builder's length.
void tst_protocol::longRequestAndReplyOverTwoReports()
{
    QByteArray payload(102, '\x03');
    payload.replace(10, 3, QByteArray::fromHex("F4F5F6"));
    const packet_t p = exchange(makePacket(0xD4, payload, 2, 0));
    QVERIFY(packetAnswered(p));
    QCOMPARE(emu->received().first().request.payload, payload);
    QCOMPARE(HidStub::written().size(), 2);
    const packet_t r = exchange(makePacket(0xE5, QByteArray::fromHex("0012"), 2, 10));
    QVERIFY(packetAnswered(r));
    QCOMPARE(r.rlen, uint8_t(102));
}

// Frames that are not the reply to the request, though bytes inside them
// once made one.
void tst_protocol::replyInsideForeignFrameFails_data()
{
    QTest::addColumn<int>("cmd");
    QTest::addColumn<QByteArray>("frame");
    QTest::newRow("type byte 00") << 0x01 << frameHex("F4F5F600TT0102010004F1F2F3");
    QTest::newRow("the other edition's type") << 0x05 << frameHex("F4F5F6OOTT050201424AF1F2F3");
    QTest::newRow("a frame inside a broken one") << 0x20 << frameHex("F4F5F6OO05200BF4F5F6TT05200025F1F2F300F1F2F3");
}

void tst_protocol::replyInsideForeignFrameFails()
{
    QFETCH(int, cmd);
    QFETCH(QByteArray, frame);
    HidStub::queueReply(AmpUsbLink::toReports(frame), 0);
    std::unique_ptr<packet_t> p(makePacket(uint8_t(cmd)));
    auto lock = proto->lockExchange();
    QVERIFY(!proto->UsbrcvRpl(p.get()));
    QCOMPARE(int(p->state), 0);
    QCOMPARE(int(p->error), 1);
    QCOMPARE(HidStub::pendingInput(), 0);
}

// Each record is sent just as the thread may be finding the queue empty.
void tst_protocol::neverStrandedWhileFinishing()
{
    const int n = 400;
    for (int i = 0; i < n; ++i) {
        proto->send(makePacket(0x20, {}, 0));
        if (i % 3 == 0)
            QTRY_COMPARE(listener->count(), i + 1);
    }
    QTRY_COMPARE(listener->count(), n);
}

// The GUI thread's setters and reopen while the protocol thread works.
void tst_protocol::controlFromAnotherThread()
{
    std::atomic<bool> stop{false};
    std::thread other([&] {
        while (!stop.load()) {
            proto->setMode(proto->getMode() == 1 ? 2 : 1);
            proto->reopen(true);
            proto->setNet(proto->getOwnNet());
            proto->queued();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    });
    for (int i = 0; i < 60; ++i) {
        // stay below the queue limit, which would refuse records
        if (!QTest::qWaitFor([&] { return proto->queued() < 20; }, 10000))
            break;
        proto->send(makePacket(0xA0, {}, 1, 0));
    }
    const bool all = QTest::qWaitFor([&] { return listener->count() == 60; }, 20000);
    stop = true;
    other.join();
    proto->setMode(1);
    QVERIFY2(all, QByteArray::number(listener->count()));
}

// Taking requests back: the queued ones that are picked never go out and
// reach no listener, but the dropped callback; the one on the wire has its
// read cut short and no second attempt, and reaches its listeners failed.
void tst_protocol::withdrawDropsQueuedAndCutsInProcess()
{
    usb->setReadTimeout(5000);
    HidStub::setSilent(true);
    proto->send(makePacket(0xA0, {}, 2, 1));             // on the wire, silent
    QTRY_COMPARE(HidStub::readersWaiting(), 1);
    proto->send(makePacket(0xA1, {}, 1, 1));
    proto->send(makePacket(0x03, {}, 2, 20));
    proto->send(makePacket(0xE1, QByteArray::fromHex("0010"), 2, 10));
    HidStub::setSilent(false);                           // the level read's reply is lost already
    QList<uint8_t> dropped;
    QElapsedTimer t;
    t.start();
    proto->withdraw([](const packet_t& p) { return p.cmd != 0x03; },
                    [&dropped](const packet_t& p) { dropped << p.cmd; });
    QCOMPARE(dropped, (QList<uint8_t>{0xA1, 0xE1}));
    QCOMPARE(proto->queued(), 1);
    QTRY_VERIFY(listener->count() >= 1);
    // far below the read's 5 s: on a busy machine a little more than a slice
    QVERIFY2(t.elapsed() < 1000, QByteArray::number(t.elapsed()));
    const packet_t cut = listener->at(0);
    QCOMPARE(cut.cmd, uint8_t(0xA0));
    QCOMPARE(int(cut.error), 1);
    QCOMPARE(int(cut.state), 0);
    QCOMPARE(int(cut.sent), 1);   // cut after it went out
    QTRY_COMPARE(listener->count(), 2);
    QCOMPARE(listener->at(1).cmd, uint8_t(0x03));        // kept, and answered
    QVERIFY(packetAnswered(listener->at(1)));
    QList<uint8_t> sent;
    for (const AmpEmulator::ReceivedFrame& f : emu->received())
        sent << f.request.cmd;
    QCOMPARE(sent, (QList<uint8_t>{0xA0, 0x03}));        // the level read once
}

// Taking back only what is still queued: the record on the wire makes
// every attempt it has, each within the time attemptMs gives it.
void tst_protocol::withdrawQueuedLeavesTheOneInProcess()
{
    usb->setReadTimeout(300);
    HidStub::setSilent(true);
    packet_t* onWire = makePacket(0xA0, {}, 2, 1);
    const int bound = proto->attemptMs(*onWire);
    QCOMPARE(bound, 1 + 300 + usb_com::secondReportWaitMs + CProtocol::state13Ms + CProtocol::recoveryMs);
    QElapsedTimer t;
    t.start();
    proto->send(onWire);
    QTRY_COMPARE(HidStub::readersWaiting(), 1);
    proto->send(makePacket(0xA1, {}, 1, 1));
    proto->send(makePacket(0x03, {}, 1, 20));
    QList<uint8_t> dropped;
    proto->withdrawQueued([](const packet_t& p) { return p.cmd != 0x03; },
                          [&dropped](const packet_t& p) { dropped << p.cmd; });
    QCOMPARE(dropped, QList<uint8_t>{0xA1});
    QCOMPARE(proto->queued(), 1);
    QTRY_COMPARE_WITH_TIMEOUT(listener->count(), 1, 5000);
    const qint64 took = t.elapsed();
    HidStub::setSilent(false);
    QCOMPARE(listener->at(0).cmd, uint8_t(0xA0));
    QCOMPARE(int(listener->at(0).error), 1);
    QVERIFY2(took <= 2 * bound, QByteArray::number(took));
    QTRY_COMPARE(listener->count(), 2);
    QCOMPARE(listener->at(1).cmd, uint8_t(0x03));
    QList<uint8_t> sent;
    for (const AmpEmulator::ReceivedFrame& f : emu->received())
        sent << f.request.cmd;
    QCOMPARE(sent, (QList<uint8_t>{0xA0, 0xA0, 0x03}));   // both attempts of the one on the wire
}

// The records still queued that the filter picks take the new payload and
// go out with it in their place; the record in process is not offered.
void tst_protocol::amendChangesOnlyQueuedRecords()
{
    listener->hold();
    proto->send(makePacket(0x51, QByteArray::fromHex("100100")));
    QTRY_COMPARE(listener->count(), 1);                   // in process, in the listener
    proto->send(makePacket(0x51, QByteArray::fromHex("100200")));
    proto->send(makePacket(0x50, QByteArray::fromHex("100000")));
    proto->send(makePacket(0x51, QByteArray::fromHex("110300")));
    QList<QByteArray> offered;
    const int changed = proto->amend(
        [&offered](const packet_t& p) {
            offered << QByteArray(reinterpret_cast<const char*>(p.data), p.len).toHex();
            return p.cmd == 0x51 && p.data[0] == 0x10;
        },
        [](packet_t& p) { p.data[1] = 9; });
    QCOMPARE(changed, 1);
    QCOMPARE(offered, (QList<QByteArray>{"100200", "100000", "110300"}));
    QCOMPARE(proto->queued([](const packet_t& p) { return p.cmd == 0x51; }), 2);
    listener->release();
    QTRY_COMPARE(listener->count(), 4);
    QList<QByteArray> sent;
    for (const AmpEmulator::ReceivedFrame& f : emu->received())
        sent << f.request.payload.toHex();
    QCOMPARE(sent, (QList<QByteArray>{"100100", "100900", "100000", "110300"}));
}

// Another thread borrows the transports while a 5 s read waits: the
// attempt is cut short and the lease is ready at once.
void tst_protocol::borrowingCutsTheAttemptShort()
{
    usb->setReadTimeout(5000);
    HidStub::setSilent(true);
    proto->send(makePacket(0x72, {}, 1, 1));
    QTRY_COMPARE(HidStub::readersWaiting(), 1);
    QElapsedTimer t;
    t.start();
    ExchangeLease lease(proto->exchange(), ExchangeLease::CutShort);
    QVERIFY2(t.elapsed() < 1000, QByteArray::number(t.elapsed()));   // not the read's 5 s
    QVERIFY(lease.ready());
    QCOMPARE(HidStub::readersWaiting(), 0);
    lease.release();
    QTRY_COMPARE(listener->count(), 1);
    QCOMPARE(int(listener->at(0).error), 1);
    QCOMPARE(emu->receivedCount(), 1);
}

// A lease that waits for nothing: granted only while no attempt runs and
// none waits to begin, so a borrower that gives the transports back and
// asks again at once never goes ahead of the queue.
void tst_protocol::freeLeaseOnlyBetweenAttempts()
{
    usb->setReadTimeout(400);
    ExchangeLease first(proto->exchange(), ExchangeLease::IfFree);
    QVERIFY(first.holds() && first.ready());
    proto->send(makePacket(0x20, {}, 1, 0));
    QTest::qWait(100);
    QCOMPARE(emu->receivedCount(), 0);   // the attempt waits for the lease
    QVERIFY(!ExchangeLease(proto->exchange(), ExchangeLease::IfFree).holds());
    first.release();
    QVERIFY(attemptGoesFirst(proto->exchange(), *emu, 0));
    QTRY_COMPARE(listener->count(), 1);
    QVERIFY(packetAnswered(listener->at(0)));

    HidStub::setSilent(true);
    proto->send(makePacket(0x72, {}, 2, 1));
    QTRY_COMPARE(HidStub::readersWaiting(), 1);
    QVERIFY(!ExchangeLease(proto->exchange(), ExchangeLease::IfFree).holds());   // an attempt runs
    QTRY_COMPARE(listener->count(), 2);
    QCOMPARE(emu->receivedCount(), 3);
    HidStub::setSilent(false);
    QTRY_VERIFY(ExchangeLease(proto->exchange(), ExchangeLease::IfFree).holds());   // idle again
}

// Records whose replies come late run back to back; a borrower that asks
// every 2 ms while the first one runs is lent the transports as it ends,
// before the second, which waits for it however long it keeps them; given
// back, the second goes first, then the borrower again. No attempt is cut:
// every record is answered.
void tst_protocol::askingTakesTurnsWithTheAttempts()
{
    usb->setReadTimeout(1000);
    FaultSettings late;
    late.delayMs = 300;
    emu->setFaultSettings(late);
    emu->setFault(Fault::Delay);
    for (int i = 0; i < 3; ++i)
        proto->send(makePacket(0x20, QByteArray(9, char(i)), 1, 0));
    QTRY_COMPARE(emu->receivedCount(), 1);
    ExchangeGate& gate = proto->exchange();
    const auto askUntilLent = [&gate] {
        QElapsedTimer t;
        t.start();
        ExchangeLease lease(gate, ExchangeLease::IfFree);
        while (!lease.holds() && t.elapsed() < 10000) {
            QTest::qSleep(2);
            lease = ExchangeLease(gate, ExchangeLease::IfFree);
        }
        return lease;
    };
    ExchangeLease lease = askUntilLent();
    QVERIFY(lease.holds() && lease.ready());
    // the record is told after its attempt has ended, so it may come just
    // after the lend
    QTRY_COMPARE(listener->count(), 1);
    QCOMPARE(emu->receivedCount(), 1);
    QTest::qSleep(400);
    QCOMPARE(emu->receivedCount(), 1);   // the next attempt waits for the lend
    lease.release();
    QVERIFY(attemptGoesFirst(gate, *emu, 1));
    QTRY_COMPARE(emu->receivedCount(), 2);
    lease = askUntilLent();
    QVERIFY(lease.holds());
    QTRY_COMPARE(listener->count(), 2);
    QCOMPARE(emu->receivedCount(), 2);
    lease.release();
    QTRY_COMPARE(listener->count(), 3);
    for (int i = 0; i < 3; ++i)
        QVERIFY(packetAnswered(listener->at(i)));
}

// While the transports are lent, queued records wait; once given back they
// go out in order.
void tst_protocol::noAttemptWhileLent()
{
    ExchangeLease lease = proto->lockExchange();
    QVERIFY(lease.ready());
    proto->send(makePacket(0x20, {}, 1, 0));
    proto->send(makePacket(0x50, {}, 1, 0));
    QTest::qWait(200);
    QCOMPARE(emu->receivedCount(), 0);
    QCOMPARE(listener->count(), 0);
    {
        // inside a lease: the USB open borrows too (leases nest), and
        // reopen finds no attempt to wait for
        proto->reopen(true);
        QVERIFY(proto->openUsb());
    }
    lease.release();
    QTRY_COMPARE(listener->count(), 2);
    QVERIFY(packetAnswered(listener->at(0)) && packetAnswered(listener->at(1)));
    QCOMPARE(listener->at(0).cmd, uint8_t(0x20));
}

// A window's own use of a socket borrows that socket alone: a USB attempt
// under way neither refuses the ask nor is cut by it, and USB records go
// out and are answered while the socket is lent; a record for that socket
// waits for its turn until the socket is given back. A lend of every
// transport still holds USB.
void tst_protocol::socketLentHoldsOnlyItsAttempts()
{
    AmpEmulator netEmu;
    AmpUdpLink udp(netEmu, 7000);
    QVERIFY(udp.isListening());
    net_if* socket = proto->getNet();
    socket->setAddress(QHostAddress(QHostAddress::LocalHost));
    usb->setReadTimeout(1000);
    FaultSettings late;
    late.delayMs = 300;
    emu->setFaultSettings(late);
    emu->setFault(Fault::Delay);
    emu->setFaultCount(1);
    proto->send(makePacket(0x20, QByteArray(9, '\0'), 1, 1));
    QTRY_COMPARE(emu->receivedCount(), 1);
    ExchangeLease lent(proto->exchange(), ExchangeLease::IfFree, socket);
    QVERIFY(lent.holds() && lent.ready());
    QTRY_COMPARE(listener->count(), 1);
    QVERIFY(packetAnswered(listener->at(0)));   // not cut
    QElapsedTimer t;
    t.start();
    QVERIFY(packetAnswered(exchange(makePacket(0x50, QByteArray(3, '\0'), 1, 1))));
    QVERIFY2(t.elapsed() < 1000, QByteArray::number(t.elapsed()));

    proto->setMode(0);
    proto->send(makePacket(0x20, QByteArray(9, '\0'), 1, 1));
    QTest::qWait(300);
    QCOMPARE(netEmu.receivedCount(), 0);   // its turn is the borrower's
    lent.release();
    QTRY_COMPARE(listener->count(), 3);
    QVERIFY(packetAnswered(listener->at(2)));
    QCOMPARE(netEmu.receivedCount(), 1);

    proto->setMode(1);
    ExchangeLease all = proto->lockExchange();
    proto->send(makePacket(0x50, QByteArray(3, '\0'), 1, 1));
    QTest::qWait(300);
    QCOMPARE(emu->receivedCount(), 2);
    all.release();
    QTRY_COMPARE(listener->count(), 4);
    QCOMPARE(emu->receivedCount(), 3);
}

// A disconnect queued while a poll waits 1.5 s for its late answer, then
// the mode switched: the disconnect still goes out on the link it was
// queued for, after the poll, and nothing of it on the other link.
void tst_protocol::switchedLinkKeepsQueuedRecords_data()
{
    QTest::addColumn<bool>("fromNetwork");
    QTest::newRow("network to USB") << true;
    QTest::newRow("USB to network") << false;
}

void tst_protocol::switchedLinkKeepsQueuedRecords()
{
    QFETCH(bool, fromNetwork);
    AmpEmulator netEmu;
    AmpUdpLink udp(netEmu, 7000);
    QVERIFY(udp.isListening());
    proto->getNet()->setAddress(QHostAddress(QHostAddress::LocalHost));
    usb->setReadTimeout(5000);
    AmpEmulator& from = fromNetwork ? netEmu : *emu;
    AmpEmulator& to = fromNetwork ? *emu : netEmu;
    FaultSettings late;
    late.delayMs = 1500;
    from.setFaultSettings(late);
    from.setFault(Fault::Delay);
    from.setFaultCount(1);
    proto->setMode(fromNetwork ? 0 : 1);
    HidStub::clearWritten();

    proto->send(makePacket(0xA0, {}, 1, 20));
    QTRY_COMPARE(from.receivedCount(), 1);
    proto->send(makePacket(0x03, {}, 2, 20));
    QTest::qWait(50);
    proto->setMode(fromNetwork ? 1 : 0);
    QTRY_COMPARE_WITH_TIMEOUT(listener->count(), 2, 10000);

    QVERIFY(packetAnswered(listener->at(0)));
    QVERIFY(packetAnswered(listener->at(1)));
    const QList<AmpEmulator::ReceivedFrame> r = from.received();
    QCOMPARE(r.size(), 2);
    QCOMPARE(r[1].request.cmd, uint8_t(0x03));
    const qint64 after = r[1].atMs - r[0].atMs;
    qInfo("disconnect reached the %s amplifier %lld ms after the held poll", fromNetwork ? "network" : "USB", after);
    QVERIFY2(after >= 1450, QByteArray::number(after));
    QCOMPARE(to.receivedCount(), 0);
    if (fromNetwork)
        QCOMPARE(HidStub::written().size(), 0);
}

// Rebinding the network socket cuts no attempt short. One over USB goes
// on, and the socket is rebound at once; one on the socket itself keeps its
// late reply, and the socket is rebound once that attempt has ended. The
// caller waits for neither. The socket is rebound to another port, so where
// a datagram reaches it tells whether it was rebound.
void tst_protocol::reopenCutsNoAttempt_data()
{
    QTest::addColumn<bool>("onTheSocket");
    QTest::newRow("an attempt over USB") << false;
    QTest::newRow("an attempt on the socket") << true;
}

void tst_protocol::reopenCutsNoAttempt()
{
    QFETCH(bool, onTheSocket);
    AmpEmulator netEmu;
    AmpUdpLink udp(netEmu, 7000);
    QVERIFY(udp.isListening());
    net_if* net = proto->getNet();
    net->setAddress(QHostAddress(QHostAddress::LocalHost));
    net->setReplyTimeout(5000);
    usb->setReadTimeout(5000);
    AmpEmulator& answering = onTheSocket ? netEmu : *emu;
    FaultSettings late;
    late.delayMs = 3000;
    answering.setFaultSettings(late);
    answering.setFault(Fault::Delay);
    answering.setFaultCount(1);
    proto->setMode(onTheSocket ? 0 : 1);
    const int probe = loopbackSocket("127.0.0.1", 0);
    QVERIFY(probe >= 0);
    auto restore = qScopeGuard([&] {
        ::close(probe);
        proto->setMode(1);
    });
    const QByteArray stray = QByteArray::fromHex("00");
    const uint16_t rebound = 8123;

    proto->send(makePacket(0x72, {}, 2, 1));
    QTRY_COMPARE(answering.receivedCount(), 1);   // on the wire, answered 3 s late
    net->setLocalPort(rebound);
    QElapsedTimer t;
    t.start();
    proto->reopen(true);
    const qint64 took = t.elapsed();
    qInfo("reopen returned after %lld ms", took);
    QVERIFY2(took < 1000, QByteArray::number(took));
    if (!onTheSocket) {
        QVERIFY(sendToLoopback(probe, stray, rebound));
        QVERIFY(net->waitReadable(500));
        net->drain();
    }
    QTRY_COMPARE_WITH_TIMEOUT(listener->count(), 1, 10000);
    const packet_t p = listener->at(0);
    QVERIFY(packetAnswered(p));
    QCOMPARE(p.rlen, uint8_t(20));
    QCOMPARE(answering.receivedCount(), 1);   // its first attempt took the answer
    QVERIFY(sendToLoopback(probe, stray, rebound));
    QVERIFY(net->waitReadable(2000));
    net->drain();
}

QTEST_GUILESS_MAIN(tst_protocol)
#include "tst_protocol.moc"
