#include "AmpEmulator.h"
#include "AmpState.h"
#include "AmpUsbLink.h"
#include "CProtocol.h"
#include "CTOPRZM7.h"
#include "HidStub.h"
#include "IDEVICE.h"
#include "MissedRequests.h"
#include "packet_t.h"
#include "usb_com.h"
#include <QtTest>
#include <memory>

// The edits the amplifier owes an answer to, with the real protocol thread
// taking, answering and missing records while the test thread edits and
// ticks as the windows do: a newer value takes the place of its target's
// waiting record, a missed one goes out again, going offline forgets. Over
// USB through the hidapi stand-in, with replies late and a short read.
class TestOwedEdits : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void editsOnASlowLossyLink();
    void offlineInTheMiddle();

private:
    CProtocol* protocol() { return static_cast<CProtocol*>(hub->protocol); }
    int waiting(uint8_t cmd, uint8_t code)
    {
        return protocol()->queued([=](const packet_t& p) { return p.cmd == cmd && p.data[0] == code; });
    }
    // Edits of the delay of channel 4 every 10 ms with a tick every 100 ms,
    // `n` in all; the most records of it that waited at once.
    int editDelays(int n);
    bool idle(int ms = 10000)
    {
        return QTest::qWaitFor([&] { return protocol()->queued() == 0 && !protocol()->isRunning(); }, ms);
    }
    QByteArray delayOfAmp0() const { return amp->block(0, 0, 3).mid(31, 3); }

    std::unique_ptr<AmpEmulator> emu;
    std::unique_ptr<AmpState> amp;
    std::unique_ptr<MissedRequests> lossy;
    std::unique_ptr<AmpUsbLink> usbLink;
    std::unique_ptr<CTOPRZM7> hub;
};

void TestOwedEdits::init()
{
    HidStub::reset();
    emu = std::make_unique<AmpEmulator>();
    amp = std::make_unique<AmpState>();
    lossy = std::make_unique<MissedRequests>(*amp);
    emu->setBehaviour(lossy.get());
    FaultSettings late;
    late.delayMs = 60;
    emu->setFaultSettings(late);
    emu->setFault(Fault::Delay);
    usbLink = std::make_unique<AmpUsbLink>(*emu);
    HidStub::setEndpoint(usbLink.get());
    hub = std::make_unique<CTOPRZM7>();
    g_top = hub.get();
    hub->protocol->setMode(1);
    hub->usb->setReadTimeout(300);
    QVERIFY(hub->protocol->openUsb());
    hub->device->setOnline(1);
}

void TestOwedEdits::cleanup()
{
    QVERIFY(idle());
    g_top = nullptr;
    hub.reset();
    HidStub::setEndpoint(nullptr);
    usbLink.reset();
    emu.reset();
    lossy.reset();
    amp.reset();
}

int TestOwedEdits::editDelays(int n)
{
    int most = 0;
    for (int i = 1; i <= n; ++i) {
        hub->device->sendDelay(4, uint32_t(i), 1);
        if (i % 10 == 0)
            hub->device->broadcastTimeOut();
        most = qMax(most, waiting(0x51, 0x10));
        QTest::qWait(10);
    }
    return most;
}

// Replies 60 ms late, the first two delay writes missed (both attempts of
// the first record): the burst ends with its last value at the amplifier,
// in far fewer frames than edits, and never more than one record of it
// waits, as for a drag's sends a few ms apart.
void TestOwedEdits::editsOnASlowLossyLink()
{
    lossy->miss(0x51, QByteArray::fromHex("10"), 2);
    const int most = editDelays(150);
    for (int i = 0; i < 50 && !(idle(0) && delayOfAmp0() == QByteArray::fromHex("960080")); ++i) {
        hub->device->broadcastTimeOut();
        QTest::qWait(100);
    }
    int frames = 0;
    for (const AmpEmulator::ReceivedFrame& f : emu->received())
        frames += f.request.cmd == 0x51 ? 1 : 0;
    qInfo("%d frames for 150 edits, at most %d waiting", frames, most);
    QCOMPARE(delayOfAmp0().toHex(), QByteArray("960080"));
    QCOMPARE(lossy->missed(), 2);
    QVERIFY2(frames < 75, qPrintable(QString::number(frames)));
    QVERIFY2(most <= 1, qPrintable(QString::number(most)));
}

// The link goes offline while edits are queued, on the wire and owed: none
// goes out again, also after the model is online again.
void TestOwedEdits::offlineInTheMiddle()
{
    lossy->miss(0x51);
    editDelays(30);
    hub->device->setOnline(0);
    QVERIFY(idle());
    lossy->lift();
    hub->device->setOnline(1);
    emu->clearReceived();
    for (int i = 0; i < 5; ++i) {
        hub->device->broadcastTimeOut();
        QTest::qWait(100);
    }
    QCOMPARE(emu->receivedCount(), 0);
}

QTEST_MAIN(TestOwedEdits)
#include "tst_owededits.moc"
