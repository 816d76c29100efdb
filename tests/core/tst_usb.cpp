/*
 * Checks the USB report transport against a stubbed HID layer with an emulated amplifier behind
 * it, so no hardware is needed. The usual path builds a wire frame for a command, writes it
 * through usb_com as 65-byte reports, reads the reply frame back and compares lengths and bytes.
 * HidStub's state is static and outlives a single test, so init() resets it before building
 * emulator, link and port. Faults, delays and silence must be set before the exchange they are to
 * affect. Here a read gives the frame length, 0 when no matching whole reply came in time, or -1
 * without a device.
 */
#include "AmpEmulator.h"
#include "AmpUsbLink.h"
#include "Edition.h"
#include "HidStub.h"
#include "LinkTestSupport.h"
#include "ReplyMatch.h"
#include "WireFrame.h"
#include "usb_com.h"
#include <QElapsedTimer>
#include <QtTest>
#include <memory>
#include <thread>

class tst_usb : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void requestReports_data();
    void requestReports();
    void replyReports_data();
    void replyReports();
    void secondReport_data();
    void secondReport();
    void noDevice();
    void shortWriteAndUnplug();
    void staleReplyIsDropped();
    void silentAmplifierTimesOut();
    void realReadTimeout();
    void closeComesBetweenReadSlices();

private:
    QByteArray request(uint8_t cmd, const QByteArray& payload);
    int exchange(uint8_t cmd, const QByteArray& payload, uint8_t* dest);

    std::unique_ptr<AmpEmulator> emu;
    std::unique_ptr<AmpUsbLink> link;
    std::unique_ptr<usb_com> usb;
    LengthBehaviour lengths;
};

// The link is built on the emulator, so the emulator comes first. The 300 ms timeout keeps the
// tests that wait in vain short; the default is 5 s.
void tst_usb::init()
{
    HidStub::reset();
    emu = std::make_unique<AmpEmulator>();
    link = std::make_unique<AmpUsbLink>(*emu);
    usb = std::make_unique<usb_com>();
    usb->setReadTimeout(300);
    QVERIFY(usb->open());
}

// Tears down in the reverse order of init(), so the emulator goes only after the link that was
// built on it.
void tst_usb::cleanup()
{
    usb.reset();
    link.reset();
    emu.reset();
}

QByteArray tst_usb::request(uint8_t cmd, const QByteArray& payload)
{
    std::unique_ptr<packet_t> p(makePacket(cmd, payload));
    uint8_t buf[WireFrame::bufferSize] = {};
    const int n = WireFrame::build(*p, 1, buf);
    return QByteArray(reinterpret_cast<char*>(buf), n);
}

// A failed or short write gives -2, which cannot be mistaken for the 0 or -1 of readFrame().
int tst_usb::exchange(uint8_t cmd, const QByteArray& payload, uint8_t* dest)
{
    const QByteArray f = request(cmd, payload);
    if (usb->writeReport(reinterpret_cast<const uint8_t*>(f.constData()), int(f.size())) != f.size())
        return -2;
    return usb->readFrame(dest, ReplyMatch::command(cmd));
}

// A report carries 64 frame bytes and the frame adds 11 to these payloads: 53 + 11 = 64 fits one
// report, 54 + 11 = 65 spills one byte into a second, 102 + 11 = 113 needs two. A payload of -1
// selects the fixed bytes in requestReports().
void tst_usb::requestReports_data()
{
    QTest::addColumn<int>("payload");
    QTest::addColumn<int>("reports");
    QTest::newRow("no payload") << 0 << 1;
    QTest::newRow("64-byte frame") << 53 << 1;
    QTest::newRow("65-byte frame") << 54 << 2;
    QTest::newRow("longest command 102") << 102 << 2;
    QTest::newRow("tail bytes in payload") << -1 << 1;
}

void tst_usb::requestReports()
{
    QFETCH(int, payload);
    QFETCH(int, reports);
    QByteArray data = payload < 0 ? QByteArray::fromHex("10F4F5F60102") : QByteArray(payload, '\x05');
    const QByteArray f = request(0x43, data);
    QCOMPARE(usb->writeReport(reinterpret_cast<const uint8_t*>(f.constData()), int(f.size())), int(f.size()));
    const QList<QByteArray> w = HidStub::written();
    QCOMPARE(w.size(), reports);
    QByteArray carried;
    for (const QByteArray& r : w) {
        // Byte 0 of a report is a zero that is not part of the frame, so it is cut off before the
        // pieces are joined.
        QCOMPARE(r.size(), 65);
        QCOMPARE(r[0], '\0');
        carried += r.mid(1);
    }
    QCOMPARE(carried.left(f.size()).toHex(), f.toHex());
    // The unused end of the last report must be zero: a 65-byte frame in two reports leaves 128 -
    // 65 = 63 such bytes.
    QCOMPARE(carried.mid(f.size()), QByteArray(carried.size() - f.size(), '\0'));
    // the emulator read the whole frame with its own codec
    QCOMPARE(emu->receivedCount(), 1);
    QVERIFY(emu->received().first().request.valid);
    QCOMPARE(emu->received().first().request.payload.toHex(), data.toHex());
}

void tst_usb::replyReports_data()
{
    QTest::addColumn<int>("length");
    // 53 and 54 lie on either side of the one-report limit, and 117 + 11 = 128 just fills the
    // buffer in replyReports().
    for (int n : {0, 1, 2, 8, 12, 20, 21, 22, 44, 53, 54, 58, 65, 67, 102, 117})
        QTest::addRow("reply %d", n) << n;
}

// The single request byte tells the emulator how long a reply to send. Its payload counts up from
// 1, so a lost, repeated or swapped report changes the bytes.
void tst_usb::replyReports()
{
    QFETCH(int, length);
    emu->setBehaviour(&lengths);
    uint8_t dest[128] = {};
    const int r = exchange(0x72, QByteArray(1, char(length)), dest);
    QByteArray data;
    for (int i = 0; i < length; ++i)
        data.append(char(i + 1));
    const QByteArray want = EmuCodec::reply(Edition::deviceType, 1, 0x72, data);
    QCOMPARE(r, length + 11);
    QCOMPARE(QByteArray(reinterpret_cast<char*>(dest), r).toHex(), want.toHex());
    // Nothing may stay queued, or the next read would begin with leftovers of this reply.
    QCOMPARE(HidStub::pendingInput(), 0);
}

void tst_usb::secondReport_data()
{
    QTest::addColumn<int>("delayMs");
    QTest::addColumn<bool>("drop");
    QTest::addColumn<int>("result");
    QTest::newRow("at once") << 0 << false << 102 + 11;
    QTest::newRow("a moment late") << 40 << false << 102 + 11;
    // the read waits 100 ms for it from when it took the first report,
    // which a busy machine may do late
    QTest::newRow("too late") << 1000 << false << 0;
    QTest::newRow("dropped") << 0 << true << 0;
}

// The 113-byte reply takes two reports, so the second one decides the result: the whole length or
// 0, not the part that did arrive.
void tst_usb::secondReport()
{
    QFETCH(int, delayMs);
    QFETCH(bool, drop);
    QFETCH(int, result);
    emu->setBehaviour(&lengths);
    HidStub::setSecondReportDelay(delayMs);
    HidStub::setDropSecondReport(drop);
    uint8_t dest[128] = {};
    QCOMPARE(exchange(0xE4, QByteArray(1, char(102)), dest), result);
}

void tst_usb::noDevice()
{
    // init() has already opened the port; it must be closed for open() to meet the missing device.
    usb->close();
    HidStub::setAbsent(true);
    QVERIFY(!usb->open());
    QVERIFY(!usb->isOpen());
    uint8_t dest[128] = {};
    const QByteArray f = request(0x02, {});
    QCOMPARE(usb->writeReport(reinterpret_cast<const uint8_t*>(f.constData()), int(f.size())), -1);
    QElapsedTimer t;
    t.start();
    QCOMPARE(usb->readFrame(dest), -1);
    // Well below the 300 ms timeout: without a device the read fails at once instead of waiting.
    QVERIFY(t.elapsed() < 100);
    HidStub::setAbsent(false);
    QVERIFY(usb->open());
    QVERIFY(HidStub::lastOpenNonblocking());
}

void tst_usb::shortWriteAndUnplug()
{
    HidStub::setWriteShort(true);
    const QByteArray f = request(0x02, {});
    QCOMPARE(usb->writeReport(reinterpret_cast<const uint8_t*>(f.constData()), int(f.size())), -1);
    // Cleared so that the next -1 can come only from the unplugging.
    HidStub::setWriteShort(false);
    HidStub::unplug();
    QCOMPARE(usb->writeReport(reinterpret_cast<const uint8_t*>(f.constData()), int(f.size())), -1);
    uint8_t dest[128] = {};
    QCOMPARE(usb->readFrame(dest), -1);
    QVERIFY(!usb->open());
}

// A reply to another command is not taken for this one's.
void tst_usb::staleReplyIsDropped()
{
    emu->setFault(Fault::StaleReply);
    uint8_t dest[128] = {};
    QCOMPARE(exchange(0x02, {}, dest), 12 + 11);
    QCOMPARE(dest[5], uint8_t(0x02));
    QCOMPARE(dest[7], Edition::deviceType);
    emu->clearFaults();
    emu->setFault(Fault::WrongCommand);
    // With this fault no reply to command 0x02 arrives, so the read ends with 0.
    QCOMPARE(exchange(0x02, {}, dest), 0);
}

void tst_usb::silentAmplifierTimesOut()
{
    HidStub::setSilent(true);
    uint8_t dest[128] = {};
    QElapsedTimer t;
    t.start();
    QCOMPARE(exchange(0x20, QByteArray(9, '\0'), dest), 0);
    QVERIFY2(t.elapsed() >= 290 && t.elapsed() < 1000, QByteArray::number(t.elapsed()));
    // The request did reach the emulator, so the 0 stands for a missing reply and not for a lost
    // request.
    QCOMPARE(emu->receivedCount(), 1);
}

// Restores the default that init() shortened, so this test takes five real seconds.
void tst_usb::realReadTimeout()
{
    usb->setReadTimeout(usb_com::defaultReadTimeoutMs);
    QCOMPARE(usb->readTimeout(), 5000);
    HidStub::setSilent(true);
    uint8_t dest[128] = {};
    QElapsedTimer t;
    t.start();
    QCOMPARE(exchange(0x02, {}, dest), 0);
    QVERIFY2(t.elapsed() >= 4950 && t.elapsed() < 6000, QByteArray::number(t.elapsed()));
}

// close() from another thread never frees the handle under a read, nor
// waits the read out: it comes between two slices of the read, which then
// finds no device.
void tst_usb::closeComesBetweenReadSlices()
{
    HidStub::setSilent(true);
    usb->setReadTimeout(5000);
    // Starts at a value other than the expected -1, so the check passes only if the reader stored
    // its own result.
    std::atomic<int> result{99};
    std::thread reader([&] {
        uint8_t dest[128] = {};
        result = usb->readFrame(dest);
    });
    // the read must be under way, else close() simply comes first
    QTRY_COMPARE_WITH_TIMEOUT(HidStub::readersWaiting(), 1, 1000);
    QElapsedTimer t;
    t.start();
    usb->close();
    const qint64 closing = t.elapsed();
    reader.join();
    const qint64 readEnded = t.elapsed();
    QCOMPARE(result.load(), -1);
    // far below the read's 5 s: at most a slice, on a busy machine a little more
    QVERIFY2(closing < 1000, QByteArray::number(closing));
    QVERIFY2(readEnded < 1000, QByteArray::number(readEnded));
    QCOMPARE(HidStub::readersWaiting(), 0);
    QVERIFY(!usb->isOpen());
}

QTEST_GUILESS_MAIN(tst_usb)
#include "tst_usb.moc"
