#include "AmpEmulator.h"
#include "AmpState.h"
#include "AmpUdpLink.h"
#include "AmpUsbLink.h"
#include "CProtocol.h"
#include "CTOPRZM7.h"
#include "Edition.h"
#include "HidStub.h"
#include "IDEVICE.h"
#include "net_if.h"
#include "usb_com.h"
#include <QElapsedTimer>
#include <memory>
#include <vector>
#include <QTimer>
#include <QtTest>
#include <sys/resource.h>

namespace {
qint64 cpuMs()
{
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return (u.ru_utime.tv_sec + u.ru_stime.tv_sec) * 1000 + (u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1000;
}

// An emulated amplifier where the hub's own network transport sends.
struct LoopbackAmp {
    explicit LoopbackAmp(CProtocol* proto)
    {
        emu.setBehaviour(&amp);
        proto->getNet()->setAddress(QHostAddress::LocalHost);
    }
    AmpEmulator emu;
    AmpState amp;
    AmpUdpLink udp{emu, net_if::defaultRemotePort};
};

// The waiting pattern of the windows: poll every 10 ms, at most `polls` times.
int pollWhileSet(WaitFlag& flag, int polls)
{
    int n = 0;
    while (flag && n < polls) {
        waitMs(10);
        ++n;
    }
    return n;
}
}

class TestHub : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void construction();
    void usbWiring();
    void waitMsDuration_data();
    void waitMsDuration();
    void waitMsProcessesEvents();
    void waitMsSleeps();
    void unansweredWaitEndsByPollCount();
    void outcomeWaitEndsWhileQueued_data();
    void outcomeWaitEndsWhileQueued();
    void failedWaitLeavesNothingToGoOut();
    void outcomeUnknownOnceItWentOut_data();
    void outcomeUnknownOnceItWentOut();
    void waitMsSleepsWhileQuitting();

private:
    CTOPRZM7* hub = nullptr;
};

void TestHub::init()
{
    HidStub::reset();
    hub = new CTOPRZM7;
    g_top = hub;
}

void TestHub::cleanup()
{
    g_top = nullptr;
    delete hub;
}

void TestHub::construction()
{
    QVERIFY(hub->device);
    QVERIFY(hub->protocol);
    QVERIFY(hub->usb);
    QCOMPARE(hub->usb->vendor(), uint16_t(0x0416));
    QCOMPARE(hub->usb->product(), uint16_t(0x511B));
    QVERIFY(!hub->usb->isOpen());
    QCOMPARE(hub->protocol->getMode(), uint8_t(1));
    QCOMPARE(hub->graphWidth, 878);
    QCOMPARE(hub->graphHeight, 202);
    QCOMPARE(int(hub->channelPair), 0);
    QCOMPARE(int(hub->batchMode), 0);
    QCOMPARE(int(uint8_t(hub->waitReply)), 0);
    QCOMPARE(int(uint8_t(hub->progWriting)), 0);
    QCOMPARE(int(hub->readingAll), 0);
    QCOMPARE(int(hub->levelErrors), 0);
    QCOMPARE(hub->device->getMachineType(), Edition::deviceType);
    QCOMPARE(hub->device->isOnline(), uint8_t(0));
}

// The device-information request over the hub's USB transport reaches the
// emulator, and the reply reaches the remote device as the listener.
void TestHub::usbWiring()
{
    AmpEmulator emu;
    AmpState amp;
    amp.setCurrentPreset(9);
    emu.setBehaviour(&amp);
    AmpUsbLink link(emu);
    QVERIFY(hub->usb->open());
    hub->waitReply = 1;
    hub->device->sendConnect();
    pollWhileSet(hub->waitReply, 200);
    QCOMPARE(int(uint8_t(hub->waitReply)), 0);
    QCOMPARE(hub->device->isOnline(), uint8_t(1));
    QCOMPARE(hub->device->getCurProgram(), uint8_t(9));
    QCOMPARE(emu.receivedCount(), 1);
    hub->usb->close();
}

void TestHub::waitMsDuration_data()
{
    QTest::addColumn<int>("ms");
    QTest::newRow("1") << 1;
    QTest::newRow("10") << 10;
    QTest::newRow("50") << 50;
    QTest::newRow("999") << 999;
    QTest::newRow("1500") << 1500;   // past one second, too
}

void TestHub::waitMsDuration()
{
    QFETCH(int, ms);
    QElapsedTimer t;
    t.start();
    waitMs(unsigned(ms));
    const qint64 took = t.elapsed();
    QVERIFY2(took >= ms, qPrintable(QString::number(took)));
    QVERIFY2(took < ms + 300, qPrintable(QString::number(took)));   // a busy machine wakes it late
}

void TestHub::waitMsProcessesEvents()
{
    bool ran = false;
    QMetaObject::invokeMethod(this, [&ran] { ran = true; }, Qt::QueuedConnection);
    int fired = 0;
    QTimer timer;
    connect(&timer, &QTimer::timeout, this, [&fired] { ++fired; });
    timer.start(10);
    // long enough for a busy machine to fire a 10 ms timer several times;
    // events handled once at the start or the end would fire it once at most
    waitMs(200);
    QVERIFY(ran);
    QVERIFY2(fired >= 3, qPrintable(QString::number(fired)));
}

void TestHub::waitMsSleeps()
{
    const qint64 before = cpuMs();
    waitMs(300);
    const qint64 used = cpuMs() - before;
    QVERIFY2(used < 60, qPrintable(QString("%1 ms of CPU in a 300 ms wait").arg(used)));
}

void TestHub::unansweredWaitEndsByPollCount()
{
    // nobody listens on loopback: the request never gets a reply
    auto* proto = static_cast<CProtocol*>(hub->protocol);
    proto->getNet()->setAddress(QHostAddress::LocalHost);
    hub->protocol->setMode(0);
    QElapsedTimer t;
    t.start();
    hub->waitReply = 1;
    hub->device->sendConnect();
    const int polls = pollWhileSet(hub->waitReply, 200);
    QCOMPARE(polls, 200);
    // each 10 ms sleep may run a little long on a busy machine, and 200 of
    // them add up; polls of twice the length would take 4 s
    QVERIFY2(t.elapsed() >= 2000 && t.elapsed() < 3500, qPrintable(QString::number(t.elapsed())));
    QCOMPARE(int(uint8_t(hub->waitReply)), 1);
}

// A wait on a request's own outcome ends failed once the time the two
// attempts of the request ahead of it and its own two could take has
// passed since they were queued without it going out (the transports lent
// meanwhile, so the one ahead cannot begin). It is taken back and never
// goes out; the one ahead, on the wire, is left to its attempts.
void TestHub::outcomeWaitEndsWhileQueued_data()
{
    QTest::addColumn<QString>("link");
    QTest::addColumn<int>("bound");   // two attempts of the level read, two of the configuration read
    QTest::newRow("network, 2 s reply time-out") << "net" << 4 * (2000 + 20 + CProtocol::state13Ms);
    const int usbAttempt = 1000 + usb_com::secondReportWaitMs + CProtocol::state13Ms + CProtocol::recoveryMs;
    QTest::newRow("USB, 1 s reads") << "usb" << 2 * (1 + usbAttempt) + 2 * (100 + usbAttempt);
}

void TestHub::outcomeWaitEndsWhileQueued()
{
    QFETCH(QString, link);
    QFETCH(int, bound);
    AmpEmulator emu;
    AmpState amp;
    emu.setBehaviour(&amp);
    AmpUsbLink usbLink(emu);
    AmpUdpLink udp(emu, net_if::defaultRemotePort);
    auto* proto = static_cast<CProtocol*>(hub->protocol);
    if (link == "net") {
        proto->getNet()->setAddress(QHostAddress::LocalHost);
        proto->setMode(0);
    } else {
        hub->usb->setReadTimeout(1000);
        QVERIFY(proto->openUsb());
    }
    hub->device->setOnline(1);
    ExchangeLease lent = proto->lockExchange();
    QElapsedTimer t;
    t.start();
    hub->device->readLevels();
    QTRY_COMPARE(proto->queued(), 0);   // taken, waiting for its attempt
    hub->waitReply = 1;
    hub->device->readNetConfig();
    QCOMPARE(proto->queued(), 1);
    waitForOutcome(hub->waitReply, 10);
    const qint64 took = t.elapsed();
    qInfo("taken back after %lld ms", took);
    QVERIFY(hub->waitReply.failed());
    QVERIFY2(took >= bound - 20 && took < bound + 500, qPrintable(QString::number(took)));
    QCOMPARE(proto->queued(), 0);
    lent.release();
    QTRY_COMPARE(emu.receivedCount(), 1);
    QTest::qWait(300);
    QCOMPARE(emu.receivedCount(), 1);
    QCOMPARE(emu.received().first().request.cmd, uint8_t(0xA0));
    hub->waitReply = 0;
    hub->device->setOnline(0);
    proto->closeUsb();
}

// A wait begun when every place of its flag is taken reads as failed at
// once: the window tells the failure, so its request, still queued, is
// taken back and never reaches the amplifier after that.
void TestHub::failedWaitLeavesNothingToGoOut()
{
    auto* proto = static_cast<CProtocol*>(hub->protocol);
    LoopbackAmp loopback(proto);
    AmpEmulator& emu = loopback.emu;
    proto->setMode(0);
    hub->device->setOnline(1);
    std::vector<std::unique_ptr<WaitFlag::Wait>> others;
    for (int i = 0; i < 8; ++i)
        others.push_back(std::make_unique<WaitFlag::Wait>(hub->waitReply));
    ExchangeLease lent = proto->lockExchange();
    const WaitFlag::Wait surplus(hub->waitReply);
    hub->device->readNetConfig();
    QCOMPARE(proto->queued(), 1);
    QCOMPARE(waitForOutcome(surplus, 10), 0);
    QVERIFY(surplus.failed());
    QCOMPARE(proto->queued(), 0);
    lent.release();
    QTest::qWait(300);
    QCOMPARE(emu.receivedCount(), 0);
    hub->device->setOnline(0);
}

// A wait's request that failed after going out may have been carried out:
// its outcome is unknown. One that never reached the wire (no device, or
// taken back while queued) is a plain failure.
void TestHub::outcomeUnknownOnceItWentOut_data()
{
    QTest::addColumn<QString>("link");   // "net", "silent net", "unplugged usb", "queued"
    QTest::addColumn<bool>("answered");
    QTest::addColumn<bool>("unknown");
    QTest::newRow("answered") << "net" << true << false;
    QTest::newRow("unanswered over the network") << "silent net" << false << true;
    QTest::newRow("USB without a device") << "unplugged usb" << false << false;
    QTest::newRow("taken back while queued") << "queued" << false << false;
}

void TestHub::outcomeUnknownOnceItWentOut()
{
    QFETCH(QString, link);
    QFETCH(bool, answered);
    QFETCH(bool, unknown);
    auto* proto = static_cast<CProtocol*>(hub->protocol);
    LoopbackAmp loopback(proto);
    AmpEmulator& emu = loopback.emu;
    proto->getNet()->setReplyTimeout(300);
    proto->setMode(link == "unplugged usb" ? 1 : 0);
    HidStub::setAbsent(link == "unplugged usb");
    emu.setFault(Fault::Silence, link == "silent net");
    hub->device->setOnline(1);
    ExchangeLease lent;
    if (link == "queued")
        lent = proto->lockExchange();
    {
        const WaitFlag::Wait reply(hub->waitReply);
        hub->device->readNetConfig();
        if (link == "queued")
            hub->withdrawWait(hub->waitReply, reply.token());
        waitForOutcome(reply, 10);
        QCOMPARE(reply.answered(), answered);
        QCOMPARE(reply.failed(), !answered);
        QCOMPARE(reply.unknown(), unknown);
    }
    lent.release();
    QVERIFY(QTest::qWaitFor([proto] { return proto->queued() == 0 && proto->exchange().idle(); }));
    QCOMPARE(emu.receivedCount(), link == "net" ? 1 : link == "silent net" ? 2 : 0);
    hub->device->setOnline(0);
    HidStub::setAbsent(false);
}

void TestHub::waitMsSleepsWhileQuitting()
{
    // a window may still wait (e.g. for a reply) once the application quits
    bool ran = false;
    qint64 took = -1, used = -1;
    QTimer::singleShot(0, this, [this, &ran, &took, &used] {
        QCoreApplication::quit();
        QMetaObject::invokeMethod(this, [&ran] { ran = true; }, Qt::QueuedConnection);
        QElapsedTimer t;
        t.start();
        const qint64 before = cpuMs();
        waitMs(300);
        used = cpuMs() - before;
        took = t.elapsed();
    });
    QCoreApplication::exec();
    QVERIFY2(took >= 300, qPrintable(QString::number(took)));
    QVERIFY(ran);
    QVERIFY2(used < 60, qPrintable(QString("%1 ms of CPU in a 300 ms wait").arg(used)));
}

QTEST_GUILESS_MAIN(TestHub)
#include "tst_hub.moc"
