/*
 * Sends four kinds of request to an emulated amplifier whose replies carry a wrong address or type
 * byte, and checks what the hub does with each reply. Every data row gets a fresh emulator, hub
 * and listener from init(). The test then attaches a UDP or USB link, presets the store and the
 * hub's counters, sends one request and waits for the listener to record its end. Comparing store
 * snapshots from before and after shows whether the reply was taken.
 */
#include "AmpEmulator.h"
#include "AmpUdpLink.h"
#include "AmpUsbLink.h"
#include "CProtocol.h"
#include "CTOPRZM7.h"
#include "FixedBehaviour.h"
#include "FrameHex.h"
#include "HidStub.h"
#include "IDEVICE.h"
#include "LinkTestSupport.h"
#include "StoreSnapshot.h"
#include "net_if.h"
#include "usb_com.h"
#include <QtTest>
#include <memory>

// QTest::addColumn and QFETCH pass values through QVariant, so the enum has to be a known
// metatype.
Q_DECLARE_METATYPE(Fault)

// The whole chain over UDP and through the hidapi stand-in, the emulator
// replying from another amplifier (address + 1) or as the other edition
// (type byte), with data that holds the bytes of a frame of its own.
class TestReplyFaults : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void faultyReplyFails_data();
    void faultyReplyFails();

private:
    void request(int cmd);

    std::unique_ptr<AmpEmulator> emu;
    std::unique_ptr<CTOPRZM7> hub;
    std::unique_ptr<RecordingListener> done;
};

void TestReplyFaults::init()
{
    HidStub::reset();
    emu = std::make_unique<AmpEmulator>();
    done = std::make_unique<RecordingListener>();
    hub = std::make_unique<CTOPRZM7>();
    g_top = hub.get();
    hub->protocol->addListener(done.get());
}

void TestReplyFaults::cleanup()
{
    // The global pointer is cleared first so that it never refers to a destroyed hub. The listener
    // goes last because the hub's protocol was given a raw pointer to it.
    g_top = nullptr;
    hub.reset();
    emu.reset();
    done.reset();
}

void TestReplyFaults::request(int cmd)
{
    switch (cmd) {
    case 0x02: hub->device->sendConnect(); break;
    case 0x72: hub->device->readNetConfig(); break;
    case 0xA0: hub->device->readLevels(); break;
    case 0xA1: hub->device->readAmpStatus(); break;
    default: QFAIL("no request for this command"); break;
    }
}

void TestReplyFaults::faultyReplyFails_data()
{
    QTest::addColumn<bool>("usb");
    QTest::addColumn<Fault>("fault");
    QTest::addColumn<int>("cmd");
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<QString>("field");     // what a taken reply stores
    // "TT 01 cc 00 ss": type, address 1, the command, length 0, checksum
    const struct {
        int cmd;
        const char* data;
        const char* field;
    } replies[] = {
        {0x02, "TT0102000300000000000000", "online"},
        {0x72, "TT01720073000000000000000000000000000000", "netAddr.0"},
        {0xA0, "TT01A00021000000", "levels"},
        {0xA1, "TT01A1002200000000000000", "lineVoltage.4"},
    };
    // Two transports, two faults and four requests give 16 rows, with names such as "udp type 02"
    // or "usb address a0".
    for (bool usb : {false, true}) {
        for (Fault f : {Fault::WrongAddress, Fault::WrongType}) {
            for (const auto& r : replies) {
                const QString name = QString("%1 %2 %3").arg(usb ? "usb" : "udp")
                                         .arg(f == Fault::WrongType ? "type" : "address").arg(r.cmd, 2, 16, QChar(0x30));
                QTest::newRow(qPrintable(name)) << usb << f << r.cmd << frameHex(r.data) << QString(r.field);
            }
        }
    }
}

// USB takes a reply with any address byte, so there the address fault is
// an answer; everything else fails and leaves the store as it was.
void TestReplyFaults::faultyReplyFails()
{
    QFETCH(bool, usb);
    QFETCH(Fault, fault);
    QFETCH(int, cmd);
    QFETCH(QByteArray, data);
    QFETCH(QString, field);
    FixedBehaviour amp(data);
    emu->setBehaviour(&amp);
    emu->setFault(fault);
    // Declared after amp and local to the test, the links are destroyed before the behaviour, and
    // before cleanup() resets the emulator they refer to.
    std::unique_ptr<AmpUdpLink> udp;
    std::unique_ptr<AmpUsbLink> hid;
    if (usb) {
        hid = std::make_unique<AmpUsbLink>(*emu);
        QVERIFY(hub->usb->open());
    } else {
        udp = std::make_unique<AmpUdpLink>(*emu, net_if::defaultRemotePort);
        QVERIFY(udp->isListening());
        static_cast<CProtocol*>(hub->protocol)->getNet()->setAddress(QHostAddress(QHostAddress::LocalHost));
    }
    hub->protocol->setMode(usb ? 1 : 0);
    StoreSnapshot::fill(*hub->device, 0x5A);
    // The connect request starts offline, so that a taken reply shows up as a change of "online".
    hub->device->setOnline(cmd == 0x02 ? 0 : 1);
    // Starting at 2 makes both a reset to 0 and an increment to 3 visible.
    hub->levelErrors = 2;
    hub->waitReply = 1;
    // Taken after the presets, so only effects of the request count as changes.
    const StoreSnapshot before(*hub->device);
    request(cmd);
    QTRY_COMPARE_WITH_TIMEOUT(done->count(), 1, 10000);
    // Repeated sends are allowed here; only the final result must be single.
    QVERIFY(emu->receivedCount() >= 1);
    const QStringList changed = before.changed(StoreSnapshot(*hub->device));
    const bool answered = usb && fault == Fault::WrongAddress;
    QCOMPARE(packetAnswered(done->at(0)), answered);
    if (answered) {
        QVERIFY2(changed.contains(field), qPrintable(changed.join(' ')));
        return;
    }
    // A failed levels read is the exception: it changes the stored levels and raises the error
    // count from 2 to 3.
    const bool levels = cmd == 0xA0;
    QCOMPARE(changed, levels ? QStringList{"levels"} : QStringList{});
    QCOMPARE(int(hub->levelErrors), levels ? 3 : 2);
    QCOMPARE(uint8_t(hub->waitReply), uint8_t(1));
}

QTEST_GUILESS_MAIN(TestReplyFaults)
#include "tst_replyfaults.moc"
