/*
 * Tests how ARP requests are built, how replies are parsed and which hosts a sweep keeps. Requests
 * are compared with complete 42-byte frames, while the reply tests start from a template whose
 * addresses are patched in. From there the path follows a sweep: parseReply() reads a frame,
 * hostFromFrame() decides whether its sender is listed, and uniqueHosts() thins out the list. Qt
 * Test pairs a test with its rows by name, so parse_data() feeds parse().
 */
#include "CArpFrame.h"
#include "CNetInterface.h"
#include "CNetSweep.h"
#include "arp_scan_t.h"
#include <QtTest>
#include <cstring>

namespace {
uint32_t ip(const char* dotted) { return CNetInterface::fromDotted(dotted); }

QByteArray bytes(const CArpFrame::Frame& f)
{
    return QByteArray(reinterpret_cast<const char*>(f.data()), int(f.size()));
}

net_info_t* host(const char* dotted, uint8_t macTail)
{
    // The caller owns the result; in unique() it passes to the list, which freeHostList()
    // releases.
    auto* h = new net_info_t{ip(dotted), {0x02, 0, 0, 0, 0, macTail}};
    return h;
}

// An answer from mac 02:00:00:00:00:<tail> for `sender`.
QByteArray reply(const char* sender, uint8_t tail, const char* target = "10.1.2.3")
{
    // A frame has 14 bytes of Ethernet header and 28 bytes of ARP. The sender's hardware address
    // occurs twice, at 6 to 11 and at 22 to 27, so its last byte is patched at 11 and 27. The
    // sender's IP address starts at 28 and the target's at 38; the operation, 2 for a reply, ends
    // at 21.
    QByteArray f = QByteArray::fromHex("0200000000aa" "020000000000" "0806" "0001080006040002"
                                      "020000000000" "00000000" "0200000000aa" "00000000");
    f[11] = char(tail);
    f[27] = char(tail);
    // The integers are copied into the frame as they lie in memory, so fromDotted() has to deliver
    // them in network byte order.
    const uint32_t s = ip(sender), t = ip(target);
    std::memcpy(f.data() + 28, &s, 4);
    std::memcpy(f.data() + 38, &t, 4);
    return f;
}
}

class tst_arpframe : public QObject {
    Q_OBJECT
private slots:
    void request_data();
    void request();
    void target_data();
    void target();
    void parse_data();
    void parse();
    void ownAnswers_data();
    void ownAnswers();
    void unique_data();
    void unique();
    void freeEmpty();
};

void tst_arpframe::request_data()
{
    QTest::addColumn<QByteArray>("mac");
    QTest::addColumn<QString>("own");
    QTest::addColumn<QString>("target");
    QTest::addColumn<QByteArray>("frame");
    QTest::newRow("first of /24") << QByteArray::fromHex("020000000001") << "10.77.0.1" << "10.77.0.0"
        << QByteArray::fromHex("ffffffffffff020000000001080600010800060400010200000000010a4d0001" "0000000000000a4d0000");
    QTest::newRow("last of /24") << QByteArray::fromHex("a0b1c2d3e4f5") << "192.168.1.37" << "192.168.1.254"
        << QByteArray::fromHex("ffffffffffffa0b1c2d3e4f508060001080006040001a0b1c2d3e4f5c0a80125" "000000000000c0a801fe");
    QTest::newRow("no own mac learnt") << QByteArray(6, '\0') << "10.0.0.9" << "10.0.0.7"
        << QByteArray::fromHex("ffffffffffff000000000000080600010800060400010000000000000a000009" "0000000000000a000007");
}

void tst_arpframe::request()
{
    QFETCH(QByteArray, mac);
    QFETCH(QString, own);
    QFETCH(QString, target);
    QFETCH(QByteArray, frame);
    const auto f = CArpFrame::request(reinterpret_cast<const uint8_t*>(mac.constData()),
        ip(own.toLatin1().constData()), ip(target.toLatin1().constData()));
    QCOMPARE(bytes(f), frame);
}

void tst_arpframe::target_data()
{
    QTest::addColumn<QString>("own");
    QTest::addColumn<QString>("mask");
    QTest::addColumn<int>("i");
    QTest::addColumn<QString>("expected");
    QTest::newRow("/24 .0") << "192.168.1.37" << "255.255.255.0" << 0 << "192.168.1.0";
    QTest::newRow("/24 .254") << "192.168.1.37" << "255.255.255.0" << 254 << "192.168.1.254";
    QTest::newRow("/16 keeps the third byte of the base") << "172.16.9.5" << "255.255.0.0" << 17 << "172.16.0.17";
    QTest::newRow("/8") << "10.200.3.4" << "255.0.0.0" << 100 << "10.0.0.100";
}

void tst_arpframe::target()
{
    QFETCH(QString, own);
    QFETCH(QString, mask);
    QFETCH(int, i);
    QFETCH(QString, expected);
    const uint32_t t = CArpFrame::target(ip(own.toLatin1().constData()), ip(mask.toLatin1().constData()), i);
    QCOMPARE(QString::fromStdString(CNetInterface::toDotted(t)), expected);
}

void tst_arpframe::parse_data()
{
    QTest::addColumn<QByteArray>("frame");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<QString>("ip");
    QTest::addColumn<QByteArray>("mac");
    const QByteArray good = reply("10.1.2.20", 0x20);
    QTest::newRow("reply") << good << true << "10.1.2.20" << QByteArray::fromHex("020000000020");
    QTest::newRow("padded to 60 bytes") << good + QByteArray(18, '\0') << true << "10.1.2.20"
                                        << QByteArray::fromHex("020000000020");
    // 42 bytes are the least a reply needs; 41 cut off the last byte of the target address. Longer
    // frames pass, since short Ethernet frames are padded to 60 bytes.
    QTest::newRow("one byte short") << good.left(41) << false << "" << QByteArray();
    QTest::newRow("header only") << good.left(14) << false << "" << QByteArray();
    QTest::newRow("empty") << QByteArray() << false << "" << QByteArray();
    QByteArray req = good;
    // Turns the operation from 2 into 1, a request. The write detaches req from good, so the rows
    // that use good keep their bytes.
    req[21] = 0x01;
    QTest::newRow("request") << req << false << "" << QByteArray();
    QByteArray v4 = good;
    // The EtherType changes from 0x0806 to 0x0800 while the ARP part stays valid, so the type
    // alone must lead to the refusal.
    v4[13] = 0x00;
    QTest::newRow("IPv4 frame") << v4 << false << "" << QByteArray();
}

void tst_arpframe::parse()
{
    QFETCH(QByteArray, frame);
    QFETCH(bool, ok);
    net_info_t h{};
    // A copy of exactly the frame's length, so reading past it shows up.
    std::vector<uint8_t> exact(frame.begin(), frame.end());
    QCOMPARE(CArpFrame::parseReply(exact.empty() ? nullptr : exact.data(), exact.size(), h), ok);
    if (!ok)
        return;
    QFETCH(QString, ip);
    QFETCH(QByteArray, mac);
    QCOMPARE(QString::fromStdString(CNetInterface::toDotted(h.ip)), ip);
    QCOMPARE(QByteArray(reinterpret_cast<const char*>(h.mac), 6), mac);
}

void tst_arpframe::ownAnswers_data()
{
    QTest::addColumn<QByteArray>("frame");
    QTest::addColumn<bool>("listed");
    QTest::newRow("another host") << reply("10.1.2.20", 0x20) << true;
    QTest::newRow("own address") << reply("10.1.2.3", 0x20) << false;
    QTest::newRow("own hardware address") << reply("10.1.2.30", 0x01) << false;
    // The target address plays no part: the sender is listed even though it answered 10.1.2.20.
    QTest::newRow("answer to another host's request") << reply("10.1.2.21", 0x21, "10.1.2.20") << true;
    QTest::newRow("no reply") << reply("10.1.2.20", 0x20).left(30) << false;
}

void tst_arpframe::ownAnswers()
{
    QFETCH(QByteArray, frame);
    QFETCH(bool, listed);
    arp_scan_t scan;
    std::strcpy(scan.ownIp, "10.1.2.3");
    std::strcpy(scan.ownMask, "255.255.255.0");
    const uint8_t own[6] = {0x02, 0, 0, 0, 0, 0x01};
    std::memcpy(scan.ownMac, own, 6);
    // The returned host belongs to the caller, and the unique_ptr frees it even when the
    // comparison fails and leaves the function.
    std::unique_ptr<net_info_t> h(CNetSweep::hostFromFrame(scan, reinterpret_cast<const uint8_t*>(frame.constData()), size_t(frame.size())));
    QCOMPARE(h != nullptr, listed);
}

void tst_arpframe::unique_data()
{
    // Each host as "ip/mac tail"; the expected list the same way.
    QTest::addColumn<QStringList>("hosts");
    QTest::addColumn<QStringList>("expected");
    QTest::newRow("distinct") << QStringList{"10.0.0.1/1", "10.0.0.2/2"} << QStringList{"10.0.0.1/1", "10.0.0.2/2"};
    QTest::newRow("one host twice") << QStringList{"10.0.0.1/1", "10.0.0.2/2", "10.0.0.1/1"}
                                    << QStringList{"10.0.0.1/1", "10.0.0.2/2"};
    QTest::newRow("two hosts, one address") << QStringList{"10.0.0.5/5", "10.0.0.5/6"} << QStringList{"10.0.0.5/5"};
    QTest::newRow("one mac, two addresses") << QStringList{"10.0.0.7/7", "10.0.0.8/7", "10.0.0.9/9"}
                                            << QStringList{"10.0.0.7/7", "10.0.0.9/9"};
    // Neighbouring duplicates show whether removing one entry makes the loop skip the one after
    // it.
    QTest::newRow("run of duplicates") << QStringList{"10.0.0.1/1", "10.0.0.1/1", "10.0.0.1/1", "10.0.0.1/1"}
                                       << QStringList{"10.0.0.1/1"};
    QTest::newRow("empty") << QStringList{} << QStringList{};
}

void tst_arpframe::unique()
{
    QFETCH(QStringList, hosts);
    QFETCH(QStringList, expected);
    auto* list = new host_list_t;
    for (const QString& h : hosts)
        list->push_back(host(h.section('/', 0, 0).toLatin1().constData(), uint8_t(h.section('/', 1).toInt())));
    CNetSweep::uniqueHosts(list);
    QStringList got;
    for (const net_info_t* h : *list)
        got << QString::fromStdString(CNetInterface::toDotted(h->ip)) + '/' + QString::number(h->mac[5]);
    // The result is copied out before the list is freed, and the comparison comes last because a
    // failing QCOMPARE returns at once and would leave the list allocated.
    CNetSweep::freeHostList(list);
    QCOMPARE(got, expected);
}

void tst_arpframe::freeEmpty()
{
    // Both calls must accept a null list; the test passes if they return without crashing.
    CNetSweep::freeHostList(nullptr);
    CNetSweep::uniqueHosts(nullptr);
}

QTEST_GUILESS_MAIN(tst_arpframe)
#include "tst_arpframe.moc"
