#include "AmpEmulator.h"
#include "AmpState.h"
#include "AmpUdpLink.h"
#include "AmpUsbLink.h"
#include "CProtocol.h"
#include "CTOPRZM7.h"
#include "HidStub.h"
#include "IDEVICE.h"
#include "LinkTestSupport.h"
#include "net_if.h"
#include "usb_com.h"
#include <QtTest>
#include <algorithm>
#include <atomic>
#include <memory>

namespace {
// The late replies a transport dropped, counted from its diagnostics.
std::atomic<int> droppedReplies{0};
QtMessageHandler previousHandler = nullptr;

void countDrops(QtMsgType type, const QMessageLogContext& context, const QString& text)
{
    if (text.startsWith(QLatin1String("dropped a reply to command")))
        ++droppedReplies;
    else if (type != QtDebugMsg)
        previousHandler(type, context, text);
}

QByteArray presetName(int n)
{
    return QByteArray("Late") + QByteArray::number(n);
}
}

// An amplifier whose every reply comes after the attempt it answers has
// timed out, so each arrives while the retry, or the next request of the
// same command, waits for its own. A run of block reads (channels 4 to 7)
// and a run of information reads (presets 1 on), over UDP and USB: each
// request must be answered by its own reply, and the store must hold each
// channel's and each preset's own data.
class TestLateReplies : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();
    void lateRun_data();
    void lateRun();

private:
    void useLink(const QString& link, int timeoutMs);
    bool waitedRead(const std::function<void()>& request);

    std::unique_ptr<AmpEmulator> emu;
    std::unique_ptr<AmpState> amp;
    std::unique_ptr<AmpUdpLink> udp;
    std::unique_ptr<AmpUsbLink> usbLink;
    std::unique_ptr<CTOPRZM7> hub;
    std::unique_ptr<RecordingListener> done;
};

void TestLateReplies::initTestCase()
{
    QLoggingCategory::setFilterRules(QStringLiteral("dovan.net.debug=true\ndovan.usb.debug=true"));
    previousHandler = qInstallMessageHandler(countDrops);
}

void TestLateReplies::cleanupTestCase()
{
    qInstallMessageHandler(previousHandler);
}

void TestLateReplies::init()
{
    HidStub::reset();
    emu = std::make_unique<AmpEmulator>();
    amp = std::make_unique<AmpState>();
    amp->fillPattern(20261217);
    for (int n = 1; n < AmpState::programs; ++n)
        amp->setProgram(n, true, presetName(n).leftJustified(AmpState::nameLen, '\0'));
    emu->setBehaviour(amp.get());
    udp = std::make_unique<AmpUdpLink>(*emu, net_if::defaultRemotePort);
    QVERIFY(udp->isListening());
    usbLink = std::make_unique<AmpUsbLink>(*emu);
    HidStub::setEndpoint(usbLink.get());
    hub = std::make_unique<CTOPRZM7>();
    g_top = hub.get();
    done = std::make_unique<RecordingListener>();
    hub->protocol->addListener(done.get());
    static_cast<CProtocol*>(hub->protocol)->getNet()->setAddress(QHostAddress::LocalHost);
    droppedReplies = 0;
}

void TestLateReplies::cleanup()
{
    g_top = nullptr;
    hub.reset();
    HidStub::setEndpoint(nullptr);
    usbLink.reset();
    udp.reset();
    emu.reset();
    amp.reset();
    done.reset();
}

void TestLateReplies::useLink(const QString& link, int timeoutMs)
{
    if (link == QLatin1String("usb")) {
        hub->protocol->setMode(1);
        hub->usb->setReadTimeout(timeoutMs);
        QVERIFY(hub->protocol->openUsb());
    } else {
        hub->protocol->setMode(0);
        static_cast<CProtocol*>(hub->protocol)->getNet()->setReplyTimeout(timeoutMs);
    }
    hub->device->setOnline(1);
}

// One request awaited on waitReply for its own outcome, as the windows do.
bool TestLateReplies::waitedRead(const std::function<void()>& request)
{
    hub->waitReply = 1;
    request();
    waitForOutcome(hub->waitReply, 10);
    const bool answered = !hub->waitReply;
    hub->waitReply = 0;
    return answered;
}

// All late: every reply comes after its attempt's time-out, so the reply to
// a retry arrives while the next request waits (the UDP case; over USB the
// recovery's reopen drops such a reply). One late: only the first reply is
// late, and arrives while the requests behind it are being answered. Over
// USB it comes in the retry's read, after the reopen: late in that read,
// which no machine ends sooner, and well after the reopen, which a busy
// one puts off.
void TestLateReplies::lateRun_data()
{
    QTest::addColumn<QString>("link");
    QTest::addColumn<QString>("reads");
    QTest::addColumn<int>("timeoutMs");
    QTest::addColumn<int>("lateMs");
    QTest::addColumn<bool>("allLate");
    QTest::addColumn<int>("count");
    QTest::newRow("udp, block reads, 300 ms attempts, all 450 ms late") << "udp" << "blocks" << 300 << 450 << true << 4;
    QTest::newRow("udp, information reads, 300 ms attempts, all 450 ms late")
        << "udp" << "info" << 300 << 450 << true << 4;
    QTest::newRow("udp, block reads, 2 s attempts, all 2.4 s late") << "udp" << "blocks" << 2000 << 2400 << true << 4;
    QTest::newRow("usb, block reads, 1 s reads, the first 1.8 s late")
        << "usb" << "blocks" << 1000 << 1800 << false << 32;
    QTest::newRow("usb, information reads, 300 ms reads, the first 700 ms late")
        << "usb" << "info" << 300 << 700 << false << 30;
    QTest::newRow("usb, information reads, 5 s reads, the first 5.6 s late")
        << "usb" << "info" << 5000 << 5600 << false << 30;
}

// Request i of a run: block 1 of channel 4 + i % 4 of preset 1 + i / 4, or
// the information of preset 1 + i.
void TestLateReplies::lateRun()
{
    QFETCH(QString, link);
    QFETCH(QString, reads);
    QFETCH(int, timeoutMs);
    QFETCH(int, lateMs);
    QFETCH(bool, allLate);
    QFETCH(int, count);
    useLink(link, timeoutMs);
    FaultSettings late;
    late.delayMs = lateMs;
    late.lateMs = lateMs;
    emu->setFaultSettings(late);
    emu->setFault(allLate ? Fault::Delay : Fault::LateReply);
    if (!allLate)
        emu->setFaultCount(1);
    IDEVICE* dev = hub->device;
    const bool blocks = reads == QLatin1String("blocks");
    for (int i = 0; i < count; ++i) {
        const bool answered = waitedRead([dev, blocks, i] {
            if (blocks)
                dev->readProgBlock(1, uint8_t(1 + i / 4), uint8_t(4 + i % 4));
            else
                dev->readProgInfo(uint8_t(1 + i));
        });
        QVERIFY2(answered, qPrintable(QStringLiteral("request %1").arg(i)));
    }
    QTRY_COMPARE_WITH_TIMEOUT(done->count(), count, 20000);

    // none took a reply to another request ...
    const int echoed = blocks ? 2 : 1;
    int foreign = 0;
    for (const packet_t& p : done->all())
        foreign += std::equal(p.data, p.data + echoed, p.rdata) ? 0 : 1;
    qInfo("%d requests at the amplifier, %d late replies dropped, %d requests took another's reply",
          emu->receivedCount(), droppedReplies.load(), foreign);
    QCOMPARE(foreign, 0);
    // ... every request was answered by its own reply ...
    for (int i = 0; i < count; ++i) {
        const packet_t p = done->at(i);
        QVERIFY(packetAnswered(p));
        const QByteArray data(reinterpret_cast<const char*>(p.rdata), p.rlen);
        if (blocks)
            QCOMPARE(data.toHex(), (QByteArray(1, char(1 + i / 4)) + char(0x10 + i % 4)
                                    + amp->block(1 + i / 4, i % 4, 1)).toHex());
        else
            QCOMPARE(data.left(2).toHex(), (QByteArray(1, char(1 + i)) + char(1)).toHex());
    }
    // ... and that is what the store holds
    for (int i = 0; i < count; ++i) {
        if (blocks) {
            if (i < count - 4)
                continue;   // a later preset's block of the channel replaced it
            const QByteArray want = amp->block(1 + i / 4, i % 4, 1);
            QByteArray got;
            for (int b = 0; b < want.size(); ++b)
                got.append(char(dev->getProgBlockByte(4 + i % 4, 1, b)));
            QCOMPARE(got.toHex(), want.toHex());
        } else {
            QCOMPARE(QByteArray(dev->getProgName(1 + i)), presetName(1 + i));
            QCOMPARE(dev->getProgUsed(1 + i), uint8_t(1));
        }
    }
    // the late replies came while a later request waited, and were dropped
    QVERIFY(droppedReplies >= 1);
    QVERIFY(dev->isOnline() >= 1);
}

QTEST_GUILESS_MAIN(TestLateReplies)
#include "tst_latereplies.moc"
