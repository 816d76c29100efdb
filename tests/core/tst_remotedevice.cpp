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

private:
    CRemoteDevice* dev = nullptr;
    FakeProtocol* proto = nullptr;
};

void TestRemoteDevice::init()
{
    dev = new CRemoteDevice;
    proto = new FakeProtocol;
    dev->setProtocol(proto);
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

QTEST_GUILESS_MAIN(TestRemoteDevice)
#include "tst_remotedevice.moc"
