#include "AmpBehaviour.h"
#include "AmpEmulator.h"
#include "AmpState.h"
#include "AmpUsbLink.h"
#include "BandRecord.h"
#include "CProtocol.h"
#include "CTOPRZM7.h"
#include "HidStub.h"
#include "IDEVICE.h"
#include "MissedRequests.h"
#include "packet_t.h"
#include "usb_com.h"
#include <QtTest>
#include <memory>
#include <mutex>

namespace {
// The amplifier it wraps, keeping the payload of every request of one
// command that reaches it: behind the misses, the frames it carried out.
class Reached : public AmpBehaviour {
public:
    Reached(AmpBehaviour& amp, uint8_t cmd) : amp(amp), cmd(cmd) {}
    Answer answer(uint8_t c, const QByteArray& payload) override
    {
        if (c == cmd) {
            std::lock_guard<std::mutex> h(lock);
            payloads.append(payload);
        }
        return amp.answer(c, payload);
    }
    QList<QByteArray> reached() const
    {
        std::lock_guard<std::mutex> h(lock);
        return payloads;
    }

private:
    AmpBehaviour& amp;
    const uint8_t cmd;
    mutable std::mutex lock;   // the emulator's transport threads answer
    QList<QByteArray> payloads;
};
}

// The edits the amplifier owes an answer to, with the real protocol thread
// taking, answering and missing records while the test thread edits and
// ticks as the windows do: a newer value takes the place of its target's
// waiting record, a missed one goes out again, going offline forgets, and
// so does an answered recall only; a store goes out after what is owed.
// Over USB through the hidapi stand-in, with replies late and a short read.
class TestOwedEdits : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void editsOnASlowLossyLink();
    void offlineInTheMiddle();
    void owedBandAndARecall_data();
    void owedBandAndARecall();
    void owedBandAndAStore_data();
    void owedBandAndAStore();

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
    // Band 1 of channel 4 as program `program` holds it.
    QByteArray band1OfAmp0(int program) const { return amp->block(program, 0, 2).mid(7, 7); }
    // Band 1 of channel 4 at 6 dB, sent until the amplifier has missed
    // both attempts of its record and the tick's write after them.
    void missBandWrite();
    // The frames of `cmd` that reached the amplifier after the first frame of `after`.
    int framesAfter(uint8_t cmd, uint8_t after) const;
    // The window's wait: ticks every 100 ms until the request is answered
    // or has failed.
    bool waitTicking(int ms);

    std::unique_ptr<AmpEmulator> emu;
    std::unique_ptr<AmpState> amp;
    std::unique_ptr<Reached> bands;   // the band writes the amplifier carried out
    std::unique_ptr<MissedRequests> lossy;
    std::unique_ptr<AmpUsbLink> usbLink;
    std::unique_ptr<CTOPRZM7> hub;
};

void TestOwedEdits::init()
{
    HidStub::reset();
    emu = std::make_unique<AmpEmulator>();
    amp = std::make_unique<AmpState>();
    bands = std::make_unique<Reached>(*amp, 0x20);
    lossy = std::make_unique<MissedRequests>(*bands);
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
    bands.reset();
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
// in far fewer frames than edits, and the queue never holds more than two
// records of it. The second is a busy machine's: a record the protocol
// thread has not yet taken when the next edit comes 10 ms later looks like
// a healthy link's and keeps its own place; the edit after that finds two
// on their way and takes the newer one's place.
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
    QVERIFY2(most <= 2, qPrintable(QString::number(most)));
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

void TestOwedEdits::missBandWrite()
{
    lossy->miss(0x20, QByteArray::fromHex("1001"));
    hub->device->sendEqBand(4, 1, BandRecord{238, 42, 32, BandRecord::enabledBit});
    QTRY_VERIFY_WITH_TIMEOUT(lossy->missed() >= 2 && idle(0), 15000);
    hub->device->broadcastTimeOut();
    QTRY_VERIFY_WITH_TIMEOUT(lossy->missed() >= 3 && idle(0), 15000);
}

int TestOwedEdits::framesAfter(uint8_t cmd, uint8_t after) const
{
    int n = 0;
    bool seen = false;
    for (const AmpEmulator::ReceivedFrame& f : emu->received()) {
        n += seen && f.request.cmd == cmd ? 1 : 0;
        seen = seen || f.request.cmd == after;
    }
    return n;
}

bool TestOwedEdits::waitTicking(int ms)
{
    QTimer ticker;
    connect(&ticker, &QTimer::timeout, [this] { hub->device->broadcastTimeOut(); });
    ticker.start(100);
    const bool answered = QTest::qWaitFor([this] { return hub->waitReply.settled(); }, ms) && !hub->waitReply;
    hub->waitReply = 0;
    return answered;
}

// A band write the amplifier misses, then a recall. One it leaves
// unanswered keeps the running setup: once the misses are lifted the band
// reaches the amplifier, once and as edited, and it ends with the band;
// the tick may resend it just before the lift, and that frame is missed as
// the earlier ones. One it answers puts the preset in place of the setup:
// nothing of the band goes out after it.
void TestOwedEdits::owedBandAndARecall_data()
{
    QTest::addColumn<bool>("recallAnswered");
    QTest::newRow("recall not answered") << false;
    QTest::newRow("recall answered") << true;
}

void TestOwedEdits::owedBandAndARecall()
{
    QFETCH(bool, recallAnswered);
    const QByteArray preset = QByteArray::fromHex("85ee001e002000");
    amp->setBlock(3, 0, 2, QByteArray(7, '\0') + preset);
    missBandWrite();
    if (!recallAnswered)
        lossy->miss(0x62);
    hub->waitReply = 1;
    hub->device->recallProg(3);
    QCOMPARE(waitTicking(10000), recallAnswered);
    lossy->lift();
    for (int i = 0; i < 10; ++i) {
        hub->device->broadcastTimeOut();
        QTest::qWait(100);
    }
    QVERIFY(idle());
    const int after = framesAfter(0x20, 0x62);
    const QList<QByteArray> reached = bands->reached();
    qInfo("%d band frames after the recall, %d carried out; the amplifier's band %s", after, int(reached.size()),
          band1OfAmp0(0).toHex().constData());
    QCOMPARE(band1OfAmp0(0).toHex(), recallAnswered ? preset.toHex() : QByteArray("80ee002a002000"));
    if (recallAnswered) {
        QCOMPARE(after, 0);
    } else {
        QCOMPARE(reached, QList<QByteArray>{QByteArray::fromHex("100180ee002a002000")});
    }
}

// A band write the amplifier misses, then a store into preset 4: the band
// goes out ahead of the store, and the preset holds it; while the
// amplifier keeps missing it, the store is not told done.
void TestOwedEdits::owedBandAndAStore_data()
{
    QTest::addColumn<bool>("bandAnswered");
    QTest::newRow("band answered again") << true;
    QTest::newRow("band missed again") << false;
}

void TestOwedEdits::owedBandAndAStore()
{
    QFETCH(bool, bandAnswered);
    missBandWrite();
    if (bandAnswered)
        lossy->lift();
    hub->waitReply = 1;
    hub->device->storeProg(4, "Live");
    QVERIFY(QTest::qWaitFor([this] { return hub->waitReply.settled(); }, 10000));
    const bool told = !hub->waitReply;
    hub->waitReply = 0;
    QVERIFY(idle());
    lossy->lift();
    QList<QByteArray> frames;
    for (const AmpEmulator::ReceivedFrame& f : emu->received())
        frames << QByteArray(1, char(f.request.cmd)).toHex() + f.request.payload.left(2).toHex();
    qInfo("frames %s; told done: %d; preset 4 band %s", frames.join(' ').constData(), told,
          band1OfAmp0(4).toHex().constData());
    QCOMPARE(told, bandAnswered);
    QCOMPARE(band1OfAmp0(4).toHex(), bandAnswered ? QByteArray("80ee002a002000") : QByteArray(7, '\0').toHex());
    QCOMPARE(frames.last(), QByteArray("63044c"));
    QCOMPARE(frames.at(frames.size() - 2), QByteArray("201001"));
}

QTEST_MAIN(TestOwedEdits)
#include "tst_owededits.moc"
