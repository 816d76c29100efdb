#include "AmpEmulator.h"
#include "AmpUdpLink.h"
#include "CHubFlags.h"
#include "CProtocol.h"
#include "CRemoteDevice.h"
#include "CTOPRZM7.h"
#include "CommandCases.h"
#include "FakeProtocol.h"
#include "FixedBehaviour.h"
#include "FrameHex.h"
#include "LevelRecord.h"
#include "LinkTestSupport.h"
#include "RecordingDisplay.h"
#include "RecordingSink.h"
#include "RefreshCode.h"
#include "StoreSnapshot.h"
#include "net_if.h"
#include <QtTest>
#include <memory>

using Call = RecordingDisplay::Call;

namespace {
// What a reply left behind: the store fields it changed, the notifications,
// the status texts and the hub's flags.
struct Outcome {
    QStringList changed;
    QList<Call> calls;
    QStringList texts;
    int waitReply = 0;
    int progWriting = 0;
    int levelErrors = 0;
    int online = 0;
};

// The data bytes of a reply that its handler takes, and where three of them
// may be the reply head without turning it into a failed one (-1: the
// reply is too short to hold them).
struct Reply {
    QByteArray data;
    int head;
};

QByteArray counting(int n, int from)
{
    QByteArray b;
    for (int i = 0; i < n; ++i)
        b.append(char(from + i));
    return b;
}

QByteArray blockReply(uint8_t program, uint8_t code, int bytes)
{
    return QByteArray(1, char(program)) + char(code) + counting(bytes, 1);
}

Reply replyFor(int cmd)
{
    switch (cmd) {
    case 0x01: return {counting(21, 0x21), 0};
    case 0x02: return {frameHex("TT0100000007810000800000"), 2};     // bytes 2-4 are not read
    case 0x03: return {QByteArray(), -1};
    case 0x72: return {QByteArray::fromHex("C0A80AB4FFFFFF000107C0A80A01000000000000"), 0};
    case 0xA0: return {QByteArray::fromHex("0A0B0C1411223344"), 0};
    case 0xA1: return {QByteArray::fromHex("DC00DD00DE0001010A0B0C0D"), 0};
    case 0xA2: return {QByteArray::fromHex("00010203080510001000FF09"), 0};
    case 0xA3: return {QByteArray::fromHex("0C03"), -1};
    case 0xE0: return {QByteArray::fromHex("0C01") + QByteArray("Stage").leftJustified(20, '\0'), 2};
    case 0xE1: return {blockReply(0, 0x10, 42), 2};
    case 0xE3: return {blockReply(12, 0x11, 63), 2};
    case 0xE4: return {blockReply(0, 0x13, 100), 2};
    case 0xE7: return {blockReply(0, 0x12, 65), 2};
    default: return {QByteArray::fromHex("01"), -1};
    }
}

// The state every side starts from; the device information brings the
// model online, every other reply finds it so.
void prepare(IDEVICE& dev, CHubFlags& flags, int cmd)
{
    StoreSnapshot::fill(dev, 0x5A);
    dev.setOnline(cmd == 0x02 ? 0 : 1);
    flags.levelErrors = 2;
    flags.waitReply = 1;
    flags.progWriting = 1;
}

Outcome outcome(IDEVICE& dev, CHubFlags& flags, const StoreSnapshot& before, RecordingDisplay& disp,
                RecordingSink& sink)
{
    Outcome o;
    o.changed = before.changed(StoreSnapshot(dev));
    o.calls = disp.taken();
    o.texts = sink.taken();
    o.waitReply = flags.waitReply.isSet() ? 1 : 0;
    o.progWriting = flags.progWriting.isSet() ? 1 : 0;
    o.levelErrors = flags.levelErrors;
    o.online = dev.isOnline();
    return o;
}
}

// Every reply of the command set through the whole chain over UDP, in the
// test's own namespace: as one datagram, as the amplifier's 7 + (n + 4),
// and cut where the second datagram begins with the reply head because the
// data holds it there. Each must reach the reply handler whole, with the
// effect that the handler gives those bytes when they are handed to it
// directly.
class TestSplitReplies : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void everyReplyReachesHandler_data();
    void everyReplyReachesHandler();
    void levelsBeginningWithHead();

private:
    void startLink(const QByteArray& data, int cut);
    Outcome direct(const CommandCases::Command& c, const QByteArray& data);

    std::unique_ptr<AmpEmulator> emu;
    std::unique_ptr<FixedBehaviour> amp;
    std::unique_ptr<AmpUdpLink> udp;
    std::unique_ptr<CTOPRZM7> hub;
    std::unique_ptr<RecordingListener> done;
    RecordingDisplay disp;
    RecordingSink sink;
};

void TestSplitReplies::init()
{
    emu = std::make_unique<AmpEmulator>();
    done = std::make_unique<RecordingListener>();
    hub = std::make_unique<CTOPRZM7>();
    g_top = hub.get();
    hub->protocol->addListener(done.get());
    hub->device->attachWidget(&disp);
    hub->device->setCommStatus(&sink);
    static_cast<CProtocol*>(hub->protocol)->getNet()->setAddress(QHostAddress(QHostAddress::LocalHost));
    hub->protocol->setMode(0);
}

void TestSplitReplies::cleanup()
{
    g_top = nullptr;
    hub.reset();
    udp.reset();
    emu.reset();
    amp.reset();
    done.reset();
    disp.taken();
    sink.taken();
}

// The amplifier answers with `data`, cut after `cut` bytes (0: whole). Both
// parts leave at once, so the second waits in the socket for the join.
void TestSplitReplies::startLink(const QByteArray& data, int cut)
{
    amp = std::make_unique<FixedBehaviour>(data);
    emu->setBehaviour(amp.get());
    if (cut > 0) {
        FaultSettings s;
        s.splitAt = cut;
        s.gapMs = 0;
        emu->setFaultSettings(s);
        emu->setFault(Fault::SplitReply);
    }
    udp = std::make_unique<AmpUdpLink>(*emu, net_if::defaultRemotePort);
    QVERIFY(udp->isListening());
}

// The same request answered with `data` straight into a remote device of
// its own, as the protocol thread hands over a complete reply.
Outcome TestSplitReplies::direct(const CommandCases::Command& c, const QByteArray& data)
{
    CRemoteDevice dev;
    FakeProtocol proto;
    CHubFlags flags;
    RecordingDisplay display;
    RecordingSink texts;
    dev.setProtocol(&proto);
    dev.setHubFlags(&flags);
    proto.addListener(&dev);
    dev.attachWidget(&display);
    dev.setCommStatus(&texts);
    prepare(dev, flags, c.cmd);
    const StoreSnapshot before(dev);
    c.op(dev);
    if (proto.count() != 1)
        return Outcome{};
    proto.answerLast(data);
    return outcome(dev, flags, before, display, texts);
}

void TestSplitReplies::everyReplyReachesHandler_data()
{
    QTest::addColumn<int>("index");      // into the command set
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<int>("cut");        // 0: one datagram
    QList<int> seen;
    const std::vector<CommandCases::Command>& all = CommandCases::all();
    for (int i = 0; i < int(all.size()); ++i) {
        const CommandCases::Command& c = all[size_t(i)];
        if (seen.contains(c.cmd))
            continue;
        seen << c.cmd;
        const Reply r = replyFor(c.cmd);
        QTest::addRow("%s, one datagram", c.name) << i << r.data << 0;
        QTest::addRow("%s, 7 + rest", c.name) << i << r.data << 7;
        if (r.head < 0)
            continue;
        QByteArray headed = r.data;
        headed.replace(r.head, 3, QByteArrayLiteral("\xF4\xF5\xF6"));
        QTest::addRow("%s, head at the cut", c.name) << i << headed << 7 + r.head;
    }
}

void TestSplitReplies::everyReplyReachesHandler()
{
    QFETCH(int, index);
    QFETCH(QByteArray, data);
    QFETCH(int, cut);
    const CommandCases::Command& c = CommandCases::all().at(size_t(index));
    startLink(data, cut);
    IDEVICE& dev = *hub->device;
    prepare(dev, *hub, c.cmd);
    const StoreSnapshot before(dev);
    c.op(dev);
    QTRY_COMPARE_WITH_TIMEOUT(done->count(), 1, 10000);

    const packet_t p = done->at(0);
    QVERIFY(packetAnswered(p));
    QCOMPARE(QByteArray(reinterpret_cast<const char*>(p.rdata), p.rlen).toHex(), data.toHex());
    QCOMPARE(emu->receivedCount(), 1);   // taken at the first attempt
    const Outcome got = outcome(dev, *hub, before, disp, sink);
    const Outcome want = direct(c, data);
    QCOMPARE(got.changed, want.changed);
    QCOMPARE(got.calls, want.calls);
    QCOMPARE(got.texts, want.texts);
    QCOMPARE(got.waitReply, want.waitReply);
    QCOMPARE(got.progWriting, want.progWriting);
    QCOMPARE(got.levelErrors, want.levelErrors);
    QCOMPARE(got.online, want.online);
}

// Levels that begin F4 F5 F6 14, sent as 7 + 12 bytes: the meters show them.
void TestSplitReplies::levelsBeginningWithHead()
{
    const QByteArray levels = QByteArray::fromHex("F4F5F61411223344");
    startLink(levels, 7);
    LevelRecord shown;
    shown.value[0] = 9;
    hub->device->setLevels(shown);
    hub->levelErrors = 2;
    hub->device->setOnline(1);
    hub->device->readLevels();
    QTRY_COMPARE_WITH_TIMEOUT(done->count(), 1, 10000);
    const QList<AmpEmulator::ReceivedFrame> r = emu->received();
    QCOMPARE(r.size(), 1);
    const LevelRecord l = hub->device->getLevels();
    QCOMPARE(QByteArray(reinterpret_cast<const char*>(l.value), 8).toHex(), levels.toHex());
    QCOMPARE(int(hub->levelErrors), 0);
    QCOMPARE(disp.codes(), QList<int>{cmd_read_level});
}

QTEST_GUILESS_MAIN(TestSplitReplies)
#include "tst_splitreplies.moc"
