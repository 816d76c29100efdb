/*
 * Drives the UDP transport net_if and the protocol layer above it against an emulated amplifier on
 * loopback. Each test starts with the emulator on port 7000 and a CProtocol in mode 0. A test
 * either sends a record through the protocol and reads its outcome from the listener, or puts
 * datagrams in front of a transport and calls Netread or NetrcvRpl itself. Injecting works only
 * once the emulator has heard from the socket, so primePeer comes before inject. Several tests add
 * a second transport, host or emulator to check that a reply is tied to its sender and
 * destination.
 */
#include "AmpEmulator.h"
#include "AmpUdpLink.h"
#include "CProtocol.h"
#include "Edition.h"
#include "FrameHex.h"
#include "LinkTestSupport.h"
#include "Loopback.h"
#include "ReplyMatch.h"
#include "net_if.h"
#include <QElapsedTimer>
#include <QRegularExpression>
#include <QtTest>
#include <memory>

// Lets faults_data use Fault as a column type and faults() fetch it.
Q_DECLARE_METATYPE(Fault)

namespace {
// A transport of its own on port 9200, pointed at the amplifier at
// 127.0.0.2:9300 with device address 5.
bool towardsPeer(net_if& own)
{
    // The port has to be set before reopen, which binds to it. If the bind fails, the destination
    // stays unset and the caller must stop.
    own.setLocalPort(9200);
    if (!own.reopen())
        return false;
    own.setAddress(QHostAddress("127.0.0.2"));
    own.setRemotePort(9300);
    own.setDeviceAddress(5);
    return true;
}
}

// Runs in a network namespace of its own: the emulator listens on loopback.
class tst_net : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void ownTransportDefaults();
    void faults_data();
    void faults();
    void trailingBytesIgnored();
    void tailBeyondBufferRejected();
    void lateReplyNeverTakenForNext();
    void lateSplitReplyNeverSpoilsNext();
    void replyInsideForeignFrameFails_data();
    void replyInsideForeignFrameFails();
    void secondPartWithHead_data();
    void secondPartWithHead();
    void foreignAddressIsDropped();
    void passedOverToAListener_data();
    void passedOverToAListener();
    void gettersDoNotWaitForReply();
    void reopenDrainsWaitingDatagrams();
    void failedRebindIsLogged();
    void handedOverTransport();
    void queuedForItsDestination_data();
    void queuedForItsDestination();
    void realReplyTimeout();

private:
    packet_t exchange(packet_t* p);
    void primePeer();

    std::unique_ptr<AmpEmulator> emu;
    std::unique_ptr<AmpUdpLink> udp;
    std::unique_ptr<CProtocol> proto;
    std::unique_ptr<RecordingListener> listener;
    // Set anew by init. It stays the protocol's own transport even while setNet has handed over
    // another one.
    net_if* net = nullptr;
};

void tst_net::init()
{
    listener = std::make_unique<RecordingListener>();
    emu = std::make_unique<AmpEmulator>();
    udp = std::make_unique<AmpUdpLink>(*emu, 7000);
    QVERIFY(udp->isListening());
    proto = std::make_unique<CProtocol>();
    proto->setMode(0);
    proto->addListener(listener.get());
    net = proto->getNet();
    net->setAddress(QHostAddress(QHostAddress::LocalHost));
    net->setDeviceAddress(5);
    // The delays in the tests are chosen around these 300 ms: replies after 100 or 150 ms are in
    // time, one after 450 ms is late.
    net->setReplyTimeout(300);
}

void tst_net::cleanup()
{
    // The protocol goes first, since it holds a plain pointer to the listener and may still be
    // using the link. The link goes before the emulator it refers to.
    proto.reset();
    udp.reset();
    emu.reset();
    listener.reset();
}

// Sends one record and waits for its outcome, answered or failed. The count taken before sending
// is the index of that outcome, so no other record may be pending. If nothing comes within 10 s
// the result is an empty packet_t, which the caller's own checks have to catch.
packet_t tst_net::exchange(packet_t* p)
{
    const int before = listener->count();
    proto->send(p);
    if (!QTest::qWaitFor([&] { return listener->count() > before; }, 10000))
        return packet_t{};
    return listener->at(before);
}

// One silent exchange, so the emulator knows where to inject datagrams.
void tst_net::primePeer()
{
    // Silence keeps a genuine reply out of the socket, so that only injected datagrams wait there.
    // The failed record still reaches the listener and the request still counts as received by the
    // emulator.
    emu->setFault(Fault::Silence);
    exchange(makePacket(0x20, QByteArray(9, '\0')));
    emu->clearFaults();
}

void tst_net::ownTransportDefaults()
{
    net_if* own = proto->getOwnNet();
    QCOMPARE(own, net);
    own->setAddress(net_if::getLocalIp());
    QCOMPARE(own->getLocalPort(), uint16_t(8000));
    QCOMPARE(own->getRemotePort(), uint16_t(7000));
    // The expected frame below carries this address as its fifth byte, in place of the 5 set by
    // init.
    own->setDeviceAddress(1);
    const packet_t p = exchange(makePacket(0x02));
    QVERIFY(packetAnswered(p));
    QCOMPARE(p.rdata[0], Edition::deviceType);
    // Head F1F2F3, type, address 01, command 02, length 00, checksum 03 (01 + 02 + 00) and tail
    // F4F5F6. The type depends on the edition, so it is checked separately and then zeroed; the
    // checksum does not cover it, so the rest still matches.
    const QByteArray want = QByteArray::fromHex("F1F2F300010200" "03F4F5F6");
    QByteArray sent = emu->received().first().bytes;
    QCOMPARE(uint8_t(sent[3]), Edition::deviceType);
    sent[3] = 0;
    QCOMPARE(sent.toHex(), want.toHex());
}

void tst_net::faults_data()
{
    QTest::addColumn<Fault>("fault");
    QTest::addColumn<int>("extra");         // gap, delay or late ms where the fault has one
    QTest::addColumn<bool>("answered");
    QTest::newRow("split within 20 ms") << Fault::SplitReply << 2 << true;
    // A gap of 60 ms is well inside the 300 ms reply time-out, so this row fails on the limit
    // between two parts and not on the time-out.
    QTest::newRow("split too far apart") << Fault::SplitReply << 60 << false;
    QTest::newRow("foreign sender first") << Fault::ForeignSender << 0 << true;
    QTest::newRow("stale reply first") << Fault::StaleReply << 0 << true;
    QTest::newRow("only another command") << Fault::WrongCommand << 0 << false;
    QTest::newRow("delay within time-out") << Fault::Delay << 100 << true;
    // 450 ms lies beyond the 300 ms attempt, unlike the 100 ms of the delay row above.
    QTest::newRow("late reply") << Fault::LateReply << 450 << false;
    QTest::newRow("wrong type byte") << Fault::WrongType << 0 << false;
    QTest::newRow("wrong checksum") << Fault::WrongChecksum << 0 << false;
    QTest::newRow("wrong address byte") << Fault::WrongAddress << 0 << false;
    QTest::newRow("bytes before head") << Fault::BytesBeforeHead << 0 << false;
    QTest::newRow("tail cut short") << Fault::CutTail << 0 << false;
    QTest::newRow("silence") << Fault::Silence << 0 << false;
}

void tst_net::faults()
{
    QFETCH(Fault, fault);
    QFETCH(int, extra);
    QFETCH(bool, answered);
    FaultSettings s;
    // One number fills all three settings because a row tries one fault, and the settings
    // belonging to other faults do not matter to it.
    s.gapMs = extra;
    s.delayMs = extra;
    s.lateMs = extra;
    emu->setFaultSettings(s);
    emu->setFault(fault);
    emu->setBehaviour(nullptr);
    const packet_t p = exchange(makePacket(0x20, QByteArray(9, '\x01')));
    QCOMPARE(packetAnswered(p), answered);
    QCOMPARE(int(p.error), answered ? 0 : 1);
    // A failed record has also been sent just once: without an attempt count, makePacket asks for
    // no retry.
    QCOMPARE(emu->receivedCount(), 1);
    const QByteArray frame = emu->received().first().bytes;
    QCOMPARE(uint8_t(frame[4]), uint8_t(5));
    if (answered) {
        QCOMPARE(p.rcmd, uint8_t(0x20));
        QCOMPARE(p.rdata[0], uint8_t(0));
    }
}

void tst_net::trailingBytesIgnored()
{
    primePeer();
    const QByteArray reply = EmuCodec::reply(Edition::deviceType, 5, 0x20, QByteArray(1, '\x09'));
    // The extra bytes start like a request tail, F4F5F6. The read must end at the reply's own tail
    // and return the reply's length, not the datagram's.
    udp->inject(reply + QByteArray::fromHex("F4F5F6AA"));
    uint8_t buf[128];
    // Netread is called on the test's thread here, so the exchange lock is held to keep the
    // protocol's own exchanges off the transport meanwhile.
    auto lock = proto->lockExchange();
    QCOMPARE(net->Netread(buf, ReplyMatch::command(0x20)), int(reply.size()));
    QCOMPARE(QByteArray(reinterpret_cast<char*>(buf), int(reply.size())), reply);
}

void tst_net::tailBeyondBufferRejected()
{
    primePeer();
    // A frame has 7 bytes before its data and 4 behind, so 118 data bytes make 129. The datagram
    // is cut to the 128 bytes that fit the buffer, which leaves the last tail byte missing. The
    // read must report -1 and not look for that byte behind the buffer.
    QByteArray d = EmuCodec::reply(Edition::deviceType, 5, 0x20, QByteArray(118, '\0'));
    udp->inject(d.left(128));
    uint8_t buf[128];
    auto lock = proto->lockExchange();
    QCOMPARE(net->Netread(buf, ReplyMatch::command(0x20)), -1);
}

// A reply that comes after its request timed out carries that request's
// command and must not answer the next one.
void tst_net::lateReplyNeverTakenForNext()
{
    FaultSettings s;
    s.lateMs = 450;
    emu->setFaultSettings(s);
    emu->setFault(Fault::LateReply);
    // Only the first request is answered late: it gives up after 300 ms and its reply follows at
    // 450 ms, behind the time-out. The two requests queued after it must each get a reply with
    // their own command.
    emu->setFaultCount(1);
    proto->send(makePacket(0x20, QByteArray(9, '\0')));
    proto->send(makePacket(0xA0, {}));
    proto->send(makePacket(0x50, QByteArray(3, '\0')));
    QTRY_COMPARE_WITH_TIMEOUT(listener->count(), 3, 5000);
    QVERIFY(!packetAnswered(listener->at(0)));
    QVERIFY(packetAnswered(listener->at(1)));
    QCOMPARE(listener->at(1).rcmd, uint8_t(0xA0));
    QCOMPARE(listener->at(1).rlen, uint8_t(8));
    QVERIFY(packetAnswered(listener->at(2)));
    QCOMPARE(listener->at(2).rcmd, uint8_t(0x50));
}

// The second half of a split reply that came too late is still waiting
// when the next request's reply arrives: it must not be joined with it.
void tst_net::lateSplitReplyNeverSpoilsNext()
{
    primePeer();
    const QByteArray stale = EmuCodec::reply(Edition::deviceType, 5, 0xA0, QByteArray(8, '\x11'));
    const QByteArray reply = EmuCodec::reply(Edition::deviceType, 5, 0x20, QByteArray(1, '\x09'));
    // The leftover is 12 bytes of data, checksum and tail without a head. The wanted reply then
    // comes in two parts of 7 and 5 bytes, so the reader has to discard the leftover and still
    // join the next two datagrams.
    udp->inject(stale.mid(7));
    udp->inject(reply.left(7));
    udp->inject(reply.mid(7));
    // waitReadable(0) only looks and does not wait; the retrying macro around it gives the
    // datagrams time to arrive.
    QTRY_VERIFY(net->waitReadable(0));
    uint8_t buf[128];
    auto lock = proto->lockExchange();
    QCOMPARE(net->Netread(buf, ReplyMatch::command(0x20)), int(reply.size()));
    QCOMPARE(QByteArray(reinterpret_cast<char*>(buf), int(reply.size())).toHex(), reply.toHex());
}

// Frames that are not the reply to the request, though bytes inside them
// once made one.
void tst_net::replyInsideForeignFrameFails_data()
{
    QTest::addColumn<int>("cmd");
    QTest::addColumn<int>("deviceAddress");
    QTest::addColumn<QByteArray>("datagram");
    // This frame is well formed, but it names device 2 while the transport is set to device 1, so
    // the address alone must rule it out.
    QTest::newRow("levels from device 2") << 0xA0 << 1 << frameHex("F4F5F6TT02A00801000001000000002CF1F2F3");
    QTest::newRow("the other edition's type") << 0x05 << 5 << frameHex("F4F5F6OOTT050201424AF1F2F3");
    QTest::newRow("address 00 inside") << 0x00 << 0 << frameHex("F4F5F6TT6E00010001F1F2F3");
    // The outer frame announces 0B, that is 11 data bytes, and those are a complete reply to
    // command 20 from device 5, with the checksum 05 + 20 + 00 = 25. A reader that searched on for
    // a head inside the rejected frame would accept it.
    QTest::newRow("a frame inside a broken one") << 0x20 << 5
                                                 << frameHex("F4F5F6OO05200BF4F5F6TT05200025F1F2F300F1F2F3");
}

void tst_net::replyInsideForeignFrameFails()
{
    QFETCH(int, cmd);
    QFETCH(int, deviceAddress);
    QFETCH(QByteArray, datagram);
    primePeer();
    // Set after primePeer, so the priming request still goes out with address 5 and only the read
    // under test uses the row's address.
    net->setDeviceAddress(uint8_t(deviceAddress));
    udp->inject(datagram);
    QTRY_VERIFY(net->waitReadable(0));
    // This record is never sent, so the test keeps ownership and frees it.
    std::unique_ptr<packet_t> p(makePacket(uint8_t(cmd)));
    auto lock = proto->lockExchange();
    QVERIFY(!proto->NetrcvRpl(p.get()));
    QCOMPARE(int(p->state), 0);
    QCOMPARE(int(p->error), 1);
}

// A reply cut in two is joined, also where its data holds the reply head
// at the cut; a second datagram that starts with the head and does not
// complete the first one is a reply of its own.
void tst_net::secondPartWithHead_data()
{
    QTest::addColumn<QByteArray>("first");
    QTest::addColumn<QByteArray>("second");
    QTest::addColumn<QByteArray>("frame");
    // The checksum is the low seven bits of address, command, length and data added up. For the
    // frame called three, 01 + A0 + 03 = A4, which leaves 24.
    const QByteArray levels = frameHex("F4F5F6TT01A00811223344556677880DF1F2F3");
    const QByteArray headFirst = frameHex("F4F5F6TT01A008F4F5F61411223344" "46F1F2F3");
    const QByteArray headInside = frameHex("F4F5F6TT01A0081122F4F5F6334455" "07F1F2F3");
    const QByteArray three = frameHex("F4F5F6TT01A00300000024F1F2F3");
    QTest::newRow("rest of the reply") << levels.left(7) << levels.mid(7) << levels;
    // Cut after 7 bytes, the second part begins with the data bytes F4F5F6, which look like a new
    // head. Length and checksum of the joined frame must decide, not those three bytes.
    QTest::newRow("data beginning with the head") << headFirst.left(7) << headFirst.mid(7) << headFirst;
    QTest::newRow("head in the data at a later cut") << headInside.left(9) << headInside.mid(9) << headInside;
    // joined, the tail lands in place but the checksum is wrong
    QTest::newRow("a reply of its own") << frameHex("F4F5F6TT01A00C1021") << three << three;
    // The first part announces 0C, 12 data bytes, so its frame would be 23 bytes long. With 9
    // bytes in front of the 14-byte reply, as in the row above, the sum is exactly 23; with 7 it
    // is 21 and the tail is in the wrong place. Both times the second datagram must be returned
    // alone.
    QTest::newRow("a reply of its own, tail out of place") << frameHex("F4F5F6TT01A00C") << three << three;
    // Here the second datagram neither completes the first nor answers command A0, so the read has
    // nothing to return. The empty frame stands for the expected -1.
    QTest::newRow("another command's reply") << frameHex("F4F5F6TT01A00C1020") << frameHex("F4F5F6TT0120010022F1F2F3")
                                             << QByteArray();
}

void tst_net::secondPartWithHead()
{
    QFETCH(QByteArray, first);
    QFETCH(QByteArray, second);
    QFETCH(QByteArray, frame);
    primePeer();
    net->setDeviceAddress(1);
    udp->inject(first);
    udp->inject(second);
    QTRY_VERIFY(net->waitReadable(0));
    uint8_t buf[128];
    auto lock = proto->lockExchange();
    const int r = net->Netread(buf, ReplyMatch::command(0xA0));
    QCOMPARE(r, frame.isEmpty() ? -1 : int(frame.size()));
    if (r > 0)
        QCOMPARE(QByteArray(reinterpret_cast<char*>(buf), r).toHex(), frame.toHex());
}

// Another host sending from the amplifier's port is not the amplifier.
void tst_net::foreignAddressIsDropped()
{
    net_if own;
    QVERIFY(towardsPeer(own));
    // Both sockets send from port 9300 and differ only in their loopback address, so a check of
    // the port alone would let the wrong one through.
    const int peer = loopbackSocket("127.0.0.2", 9300);
    const int foreign = loopbackSocket("127.0.0.3", 9300);
    QVERIFY(peer >= 0 && foreign >= 0);
    // The decoy is a valid answer to the same command from the same device address and is sent
    // first. Its data byte 0D instead of 09 shows which of the two was taken.
    const QByteArray decoy = EmuCodec::reply(Edition::deviceType, 5, 0x20, QByteArray(1, '\x0D'));
    const QByteArray reply = EmuCodec::reply(Edition::deviceType, 5, 0x20, QByteArray(1, '\x09'));
    const bool sent = sendToLoopback(foreign, decoy, 9200) && sendToLoopback(peer, reply, 9200);
    ::close(peer);
    ::close(foreign);
    QVERIFY(sent);
    uint8_t buf[128];
    QCOMPARE(own.Netread(buf, ReplyMatch::command(0x20)), int(reply.size()));
    QCOMPARE(QByteArray(reinterpret_cast<char*>(buf), int(reply.size())).toHex(), reply.toHex());
}

// Datagrams waiting before the reply, from the amplifier (0) or another
// host (1): while the socket's direct user listens for identity answers,
// the reply read hands it those it passes over, whole or cut in two, in the
// order they came; another command's reply, and everything while nobody
// listens, is dropped as ever. The reply is read all the same.
void tst_net::passedOverToAListener_data()
{
    // The lists senders and waiting run in parallel: entry i of one is the origin of datagram i of
    // the other.
    QTest::addColumn<bool>("listening");
    QTest::addColumn<QList<int>>("senders");
    QTest::addColumn<QList<QByteArray>>("waiting");
    QTest::addColumn<QStringList>("kept");   // sender:hex
    const QByteArray identity = EmuCodec::reply(Edition::deviceType, 9, 0x01, QByteArray(22, 'N'));
    const QByteArray levels = EmuCodec::reply(Edition::deviceType, 5, 0xA0, QByteArray(8, '\x11'));
    const QString whole = QString::fromLatin1(identity.toHex());
    // The identity answer is 33 bytes long, cut into 7 and 26. The second piece has neither head
    // nor command of its own, yet it must be handed over too.
    const QString head = QString::fromLatin1(identity.left(7).toHex());
    const QString rest = QString::fromLatin1(identity.mid(7).toHex());
    QTest::newRow("the amplifier's identity answer")
        << true << QList<int>{0} << QList<QByteArray>{identity} << QStringList{"0:" + whole};
    QTest::newRow("another host's") << true << QList<int>{1} << QList<QByteArray>{identity}
                                    << QStringList{"1:" + whole};
    // The other host's whole answer arrives between the two pieces. The datagrams are handed on as
    // they came, unjoined and each with its own sender, so the listener can put them together
    // itself.
    QTest::newRow("cut in two, another host's between")
        << true << QList<int>{0, 1, 0} << QList<QByteArray>{identity.left(7), identity, identity.mid(7)}
        << QStringList{"0:" + head, "1:" + whole, "0:" + rest};
    QTest::newRow("another command's reply") << true << QList<int>{0, 1} << QList<QByteArray>{levels, levels}
                                             << QStringList{};
    QTest::newRow("nobody listening") << false << QList<int>{0, 1} << QList<QByteArray>{identity, identity}
                                      << QStringList{};
}

void tst_net::passedOverToAListener()
{
    QFETCH(bool, listening);
    QFETCH(QList<int>, senders);
    QFETCH(QList<QByteArray>, waiting);
    QFETCH(QStringList, kept);
    net_if own;
    QVERIFY(towardsPeer(own));
    // Listening has to start before Netread, since datagrams are passed over during that read.
    if (listening)
        own.passedOver().listen(ReplyMatch::command(0x01));
    const int peer = loopbackSocket("127.0.0.2", 9300);
    const int other = loopbackSocket("127.0.0.3", 9300);
    QVERIFY(peer >= 0 && other >= 0);
    const QByteArray reply = EmuCodec::reply(Edition::deviceType, 5, 0x20, QByteArray(1, '\x09'));
    bool sent = true;
    // The send stands before && sent, so one failed send does not keep the remaining datagrams
    // from going out.
    for (int i = 0; i < waiting.size(); ++i)
        sent = sendToLoopback(senders[i] == 0 ? peer : other, waiting[i], 9200) && sent;
    sent = sendToLoopback(peer, reply, 9200) && sent;
    ::close(peer);
    ::close(other);
    QVERIFY(sent);
    uint8_t buf[128];
    QCOMPARE(own.Netread(buf, ReplyMatch::command(0x20)), int(reply.size()));
    QCOMPARE(QByteArray(reinterpret_cast<char*>(buf), int(reply.size())).toHex(), reply.toHex());
    QStringList handed;
    QByteArray d;
    QHostAddress from;
    uint16_t port = 0;
    // Takes entries until none is left, so an unexpected extra one also shows up in the
    // comparison. The sender's address is turned back into the 0 or 1 used in the rows.
    while (own.passedOver().take(&d, &from, &port)) {
        QCOMPARE(port, uint16_t(9300));
        const int sender = from == QHostAddress("127.0.0.2") ? 0 : 1;
        handed << QStringLiteral("%1:%2").arg(sender).arg(QString::fromLatin1(d.toHex()));
    }
    QCOMPARE(handed, kept);
}

// The GUI thread reads and configures a transport while the protocol
// thread waits on it for a reply.
void tst_net::gettersDoNotWaitForReply()
{
    // A call that waited for the exchange would be held for about 1500 ms, well above the 500 ms
    // allowed below.
    net->setReplyTimeout(1500);
    emu->setFault(Fault::Silence);
    proto->send(makePacket(0x20, QByteArray(9, '\0')));
    // The request has reached the emulator, so the protocol thread is now waiting for the reply.
    QTRY_COMPARE(emu->receivedCount(), 1);
    QElapsedTimer t;
    t.start();
    QCOMPARE(net->getDeviceAddress(), uint8_t(5));
    // Sets the port it already has: the point is the time the setter takes, not a new destination.
    net->setRemotePort(7000);
    QVERIFY2(t.elapsed() < 500, QByteArray::number(t.elapsed()));
    // Lets the pending record run out before cleanup takes the protocol apart.
    QTRY_COMPARE_WITH_TIMEOUT(listener->count(), 1, 5000);
}

void tst_net::reopenDrainsWaitingDatagrams()
{
    primePeer();
    const QByteArray reply = EmuCodec::reply(Edition::deviceType, 5, 0x20, QByteArray(1, '\0'));
    udp->inject(reply);
    QVERIFY(net->waitReadable(1000));
    // reopen(false) must leave the waiting reply readable; only reopen(true) discards it. The
    // reply must be known to have arrived before either call, or an empty socket would prove
    // nothing.
    proto->reopen(false);
    QVERIFY(net->waitReadable(0));
    proto->reopen(true);
    QVERIFY(!net->waitReadable(50));
    // bound to the local port on any address: still reachable
    QCOMPARE(net->getLocalPort(), uint16_t(8000));
    // A further exchange proves that the reopened socket still sends and receives.
    QVERIFY(packetAnswered(exchange(makePacket(0x20, QByteArray(9, '\0')))));
}

void tst_net::failedRebindIsLogged()
{
    // Occupies port 9100 until the test ends, so the protocol's transport cannot bind to it.
    net_if holder;
    holder.setLocalPort(9100);
    QVERIFY(holder.reopen());
    net->setLocalPort(9100);
    // Has to be registered before the reopen. The test fails if the warning never comes.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("rebind to port 9100 failed"));
    proto->reopen(true);
}

// The connection dialog's transport: its own ports, handed over with setNet.
void tst_net::handedOverTransport()
{
    // A second link to the same emulator, on port 5000, so the frames from either route end up in
    // the same received() list.
    AmpUdpLink dialogSide(*emu, 5000);
    net_if dialogNet;
    dialogNet.setLocalPort(6000);
    QVERIFY(dialogNet.reopen());
    dialogNet.setRemotePort(5000);
    dialogNet.setAddress(QHostAddress(QHostAddress::LocalHost));
    dialogNet.setDeviceAddress(9);
    proto->setNet(&dialogNet);
    const packet_t p = exchange(makePacket(0x72));
    QVERIFY(packetAnswered(p));
    QCOMPARE(p.rlen, uint8_t(20));
    // The address 9 shows that the frame was built from the transport handed over, not from the
    // protocol's own one with address 5.
    QCOMPARE(uint8_t(emu->received().last().bytes[4]), uint8_t(9));
    // dialogNet is a local object and ends with this function, so the protocol must be back on its
    // own transport before that.
    proto->setNet(proto->getOwnNet());
}

// A record goes out, and is answered, where its transport pointed when it
// was queued: the destination changed or another transport handed over
// meanwhile, while it waited in the queue or while its attempt waited for
// the answer (then a reply from the new destination is not its answer). The
// record queued after the change goes to the new destination.
void tst_net::queuedForItsDestination_data()
{
    QTest::addColumn<bool>("replaceTransport");
    QTest::addColumn<bool>("duringAttempt");
    QTest::newRow("destination changed while queued") << false << false;
    QTest::newRow("transport handed over while queued") << true << false;
    QTest::newRow("destination changed during the attempt") << false << true;
    QTest::newRow("transport handed over during the attempt") << true << true;
}

void tst_net::queuedForItsDestination()
{
    QFETCH(bool, replaceTransport);
    QFETCH(bool, duringAttempt);
    // Destination A is the emulator from init on port 7000, destination B is this second one on
    // port 7100.
    AmpEmulator emuB;
    AmpUdpLink udpB(emuB, 7100);
    net_if other;
    other.setLocalPort(8100);
    QVERIFY(other.reopen());
    net_if* toB = replaceTransport ? &other : net;
    // Points either the current transport or the second one at B. The second one gets its
    // destination before it is handed over, so no record can pick it up without one.
    auto pointAtB = [&] {
        toB->setAddress(QHostAddress(QHostAddress::LocalHost));
        toB->setRemotePort(7100);
        if (replaceTransport)
            proto->setNet(&other);
    };
    // Also runs when a failed check returns early. Being declared after the second transport, it
    // runs before that one is destroyed, so the protocol is never left with a pointer to it.
    auto restore = qScopeGuard([&] {
        proto->setNet(proto->getOwnNet());
        net->setRemotePort(7000);
    });
    // B's answer to a level read, sent to A's socket while A is asked
    const QByteArray decoy = EmuCodec::reply(Edition::deviceType, 5, 0xA0, QByteArray(8, '\x77'));
    if (duringAttempt && !replaceTransport) {
        // B learns where A's socket is: one exchange with it
        net->setRemotePort(7100);
        QVERIFY(packetAnswered(exchange(makePacket(0x20, QByteArray(9, '\0')))));
        net->setRemotePort(7000);
        // Forgets the preparing request, so that B's list at the end holds only what the test
        // itself sent there.
        emuB.clearReceived();
    }
    const int before = listener->count();
    if (duringAttempt) {
        // The 150 ms open a window in which the level read is under way at A, but stay within the
        // 300 ms of the attempt.
        FaultSettings s;
        s.delayMs = 150;
        emu->setFaultSettings(s);
        emu->setFault(Fault::Delay);
        emu->setFaultCount(1);
    } else {
        // The listener is held and a first record is sent to it, so the protocol stays busy with
        // that outcome. The records sent next remain in the queue until release().
        listener->hold();
        proto->send(makePacket(0x20, QByteArray(9, '\0')));
        QTRY_COMPARE(listener->count(), before + 1);
    }
    proto->send(makePacket(0xA0));                      // queued for A
    if (duringAttempt)
        QTRY_VERIFY(!emu->received().isEmpty() && emu->received().last().request.cmd == 0xA0);
    pointAtB();
    // The decoy has the awaited command and device address and comes from the destination that is
    // now set. Only a comparison with the destination the record was queued for can reject it.
    if (duringAttempt && !replaceTransport)
        udpB.inject(decoy);
    proto->send(makePacket(0xA1));                      // queued for B
    if (!duringAttempt)
        listener->release();
    // Two outcomes when the level read itself is the running attempt, three with the record that
    // blocked the queue. The preparing exchange is already part of before.
    QTRY_COMPARE_WITH_TIMEOUT(listener->count(), before + (duringAttempt ? 2 : 3), 5000);

    const packet_t level = listener->at(listener->count() - 2);
    const packet_t status = listener->at(listener->count() - 1);
    QCOMPARE(level.cmd, uint8_t(0xA0));
    QVERIFY(packetAnswered(level));
    // The bytes 77 come from the decoy, so any other data shows that A's answer was taken.
    QVERIFY(QByteArray(reinterpret_cast<const char*>(level.rdata), 8) != QByteArray(8, '\x77'));
    QVERIFY(packetAnswered(status));
    QList<uint8_t> atA, atB;
    for (const AmpEmulator::ReceivedFrame& f : emu->received())
        atA << f.request.cmd;
    for (const AmpEmulator::ReceivedFrame& f : emuB.received())
        atB << f.request.cmd;
    // Only the end of A's list is compared, with the blocking request 20 in front where the
    // records had to wait in the queue.
    const QList<uint8_t> lastAtA = duringAttempt ? QList<uint8_t>{0xA0} : QList<uint8_t>{0x20, 0xA0};
    QCOMPARE(atA.mid(atA.size() - lastAtA.size()), lastAtA);
    QCOMPARE(atA.count(0xA0), 1);                       // one attempt, not cut short
    QCOMPARE(atB, QList<uint8_t>({0xA1}));
}

void tst_net::realReplyTimeout()
{
    // Goes back from the short test value to the transport's default, which the time limits below
    // take to be about 2 s.
    net->setReplyTimeout(net_if::defaultReplyTimeoutMs);
    emu->setFault(Fault::Silence);
    QElapsedTimer t;
    t.start();
    // The last argument allows two attempts, so two frames must reach the silent emulator before
    // the record fails.
    const packet_t p = exchange(makePacket(0x20, QByteArray(9, '\0'), 2));
    const qint64 took = t.elapsed();
    QCOMPARE(p.error, uint8_t(1));
    QCOMPARE(p.state, 0u);
    // Two attempts of about 2 s give some 4 s. The upper limit leaves room for a slow machine but
    // not for a third attempt, which would end near 6 s.
    QVERIFY2(took >= 3900 && took < 5500, QByteArray::number(took));
    const QList<AmpEmulator::ReceivedFrame> r = emu->received();
    QCOMPARE(r.size(), 2);
    // The retry may not leave before the first attempt has used up its time; 50 ms are allowed for
    // timer inaccuracy.
    QVERIFY(r[1].atMs - r[0].atMs >= 1950);
}

QTEST_GUILESS_MAIN(tst_net)
#include "tst_net.moc"
