#include "CArpFrame.h"
#include "CDetectHostThread.h"
#include "CNetInterface.h"
#include "CNetSweep.h"
#include "NetLab.h"
#include "PeerCapture.h"
#include "arp_scan_t.h"
#include <QElapsedTimer>
#include <QSignalSpy>
#include <QtTest>
#include <cstring>
#include <linux/capability.h>
#include <map>
#include <memory>
#include <set>
#include <sys/syscall.h>
#include <thread>
#include <unistd.h>

namespace {
// The test's own namespace is the PC: eth0 10.77.0.1/24 (and a decoy
// "xeth0" whose name contains "eth0") with the default route into a
// bridge namespace that links the hosts.
const char* const pcMac = "02:00:00:00:00:01";
const QByteArray pcMacBytes = QByteArray::fromHex("020000000001");

struct Host {
    const char* name;
    const char* mac;
    QStringList addresses;
};

const Host hosts[] = {
    {"h1", "02:00:00:00:01:01", {"10.77.0.11/24", "10.77.0.12/24"}},   // one host, two addresses
    {"h2", "02:00:00:00:02:02", {"10.77.0.20/24"}},                    // one address answered twice
    {"h3", "02:00:00:00:03:03", {"10.77.0.20/24"}},
    {"h4", "02:00:00:00:04:04", {"10.77.0.254/24"}},                   // the gateway
};

uint32_t ip(const char* dotted) { return CNetInterface::fromDotted(dotted); }

QString describe(const host_list_t& list)
{
    QStringList s;
    for (const net_info_t* h : list)
        s << QString::fromStdString(CNetInterface::toDotted(h->ip)) + '='
                + QByteArray(reinterpret_cast<const char*>(h->mac), 6).toHex(':');
    return s.join(", ");
}

// An answer as another host would send it to the PC.
QByteArray reply(const QByteArray& senderMac, const char* senderIp)
{
    QByteArray f = pcMacBytes + senderMac + QByteArray::fromHex("08060001080006040002") + senderMac
        + QByteArray(4, '\0') + pcMacBytes + QByteArray::fromHex("0a4d0001");
    const uint32_t s = ip(senderIp);
    std::memcpy(f.data() + 28, &s, 4);
    return f;
}

bool isRequestFromPc(const QByteArray& f)
{
    return f.size() >= 42 && f.mid(6, 6) == pcMacBytes && f.mid(12, 2) == QByteArray::fromHex("0806")
        && f.mid(20, 2) == QByteArray::fromHex("0001");
}

QList<QByteArray> requests(const PeerCapture& peer)
{
    QList<QByteArray> out;
    for (const QByteArray& f : peer.frames())
        if (isRequestFromPc(f))
            out << f;
    return out;
}

// When each request of the PC reached the peer, in microseconds.
QList<qint64> requestTimes(const PeerCapture& peer)
{
    const QList<QByteArray> all = peer.frames();
    const QList<qint64> at = peer.arrivalsUs();   // taken after: never shorter
    QList<qint64> out;
    for (int i = 0; i < all.size(); ++i)
        if (isRequestFromPc(all.at(i)))
            out << at.at(i);
    return out;
}

// Drops CAP_NET_RAW and CAP_NET_ADMIN from the calling thread only.
bool dropCaptureCapability()
{
    __user_cap_header_struct head{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct data[2]{};
    if (syscall(SYS_capget, &head, data) != 0)
        return false;
    for (int cap : {CAP_NET_RAW, CAP_NET_ADMIN})
        data[cap / 32].effective &= ~(1u << (cap % 32));
    return syscall(SYS_capset, &head, data) == 0;
}
}

#if defined(__SANITIZE_THREAD__)
// Qt is not built with ThreadSanitizer: its event queue and QThread hand-offs
// synchronise through futexes the tool cannot see, so allocations and
// frees inside Qt would be reported as races. Our own accesses stay checked.
extern "C" const char* __tsan_default_options()
{
    return "ignore_noninstrumented_modules=1";
}
#endif

class tst_sweep : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void noAdapter();
    void findsHosts();
    void busyUntilDelivered();
    void destroyedWhileSweeping();
    void progressInOrderAcrossSweeps();
    void withoutCaptureCapability();
    void adapterWithoutRoute_data();
    void adapterWithoutRoute();
    void adapterWithoutIpv4();
    void cleanupTestCase();

public:
    bool skipped = false;

private:
    bool buildLab();
    bool addHost(const Host& h);
    void expectHosts(const host_list_t& list);

    std::unique_ptr<NetLab> lab;
    QString bridgeNs;
};

void tst_sweep::initTestCase()
{
    qRegisterMetaType<host_list_t*>();
    const QString why = NetLab::whyNot(true);
    if (!why.isEmpty()) {
        skipped = true;
        QSKIP(qPrintable(why));
    }
}

void tst_sweep::cleanupTestCase()
{
    lab.reset();
}

void tst_sweep::noAdapter()
{
    // Only loopback and no route: nothing to sweep through.
    QElapsedTimer t;
    t.start();
    CNetSweep sweep;
    QVERIFY(t.elapsed() < 1000);
    QSignalSpy done(&sweep, &CNetSweep::sig_detectActiveHost_Done);
    QSignalSpy started(&sweep, &CNetSweep::sig_sweepStarted);
    QCOMPARE(sweep.DetectActiveHost(), -1);
    QVERIFY(!sweep.sweepBusy());
    QVERIFY(sweep.hostList == nullptr);
    QCoreApplication::processEvents();
    QCOMPARE(done.count(), 0);
    QCOMPARE(started.count(), 0);
    QVERIFY(!sweep.detectThread->isRunning());
}

bool tst_sweep::addHost(const Host& h)
{
    const QString ns = lab->addNamespace(h.name);
    const QString port = QString("p") + h.name;
    bool ok = !ns.isEmpty()
        && lab->ip({"-n", bridgeNs, "link", "add", port, "type", "veth", "peer", "name", "eth0", "netns", ns})
        && lab->ip({"-n", bridgeNs, "link", "set", port, "master", "br0", "up"})
        && lab->ip({"-n", ns, "link", "set", "eth0", "address", h.mac, "up"});
    for (const QString& a : h.addresses)
        ok = ok && lab->ip({"-n", ns, "addr", "add", a, "dev", "eth0"});
    return ok;
}

bool tst_sweep::buildLab()
{
    if (lab)
        return true;
    lab = std::make_unique<NetLab>();
    bridgeNs = lab->addNamespace("br");
    bool ok = !bridgeNs.isEmpty()
        && lab->ip({"-n", bridgeNs, "link", "add", "br0", "type", "bridge"})
        && lab->ip({"-n", bridgeNs, "link", "set", "br0", "up"})
        && lab->ip({"link", "add", "xeth0", "type", "veth", "peer", "name", "xeth0p"})
        && lab->ip({"addr", "add", "10.99.0.1/24", "dev", "xeth0"})
        && lab->ip({"link", "set", "xeth0p", "up"}) && lab->ip({"link", "set", "xeth0", "up"})
        && lab->ip({"link", "add", "eth0", "address", pcMac, "type", "veth", "peer", "name", "pcport", "netns", bridgeNs})
        && lab->ip({"-n", bridgeNs, "link", "set", "pcport", "master", "br0", "up"})
        && lab->ip({"addr", "add", "10.77.0.1/24", "dev", "eth0"})
        && lab->ip({"link", "set", "eth0", "up"})
        && lab->ip({"route", "add", "default", "via", "10.77.0.254", "dev", "eth0"});
    for (const Host& h : hosts)
        ok = ok && addHost(h);
    return ok;
}

void tst_sweep::expectHosts(const host_list_t& list)
{
    std::map<QString, QByteArray> got;
    for (const net_info_t* h : list)
        got[QString::fromStdString(CNetInterface::toDotted(h->ip))] = QByteArray(reinterpret_cast<const char*>(h->mac), 6);
    QVERIFY2(list.size() == 3 && got.size() == 3, qPrintable(describe(list)));
    QCOMPARE(got["10.77.0.11"], QByteArray::fromHex("020000000101"));
    QVERIFY2(got["10.77.0.20"] == QByteArray::fromHex("020000000202") || got["10.77.0.20"] == QByteArray::fromHex("020000000303"),
        qPrintable(describe(list)));
    QCOMPARE(got["10.77.0.254"], QByteArray::fromHex("020000000404"));
}

void tst_sweep::findsHosts()
{
    QVERIFY2(buildLab(), qPrintable(lab->lastError));
    PeerCapture peer(bridgeNs, "pcport");
    QTRY_VERIFY2(peer.isReady() || peer.failed(), "peer capture never opened");
    QVERIFY2(peer.isReady(), qPrintable(peer.error()));

    CNetSweep sweep;
    QSignalSpy done(&sweep, &CNetSweep::sig_detectActiveHost_Done);
    // As the progress dialog would: receivers on this thread, queued.
    QList<int> progress;
    int sent = 0;
    bool elsewhere = false;
    connect(&sweep, &CNetSweep::sig_sweepProgress, this, [&](int i) {
        progress << i;
        elsewhere = elsewhere || QThread::currentThread() != thread();
    });
    connect(&sweep, &CNetSweep::sig_sweepSent, this, [&] { ++sent; });
    QThread* deliveredOn = nullptr;
    connect(&sweep, &CNetSweep::sig_detectActiveHost_Done, this,
        [&] { deliveredOn = QThread::currentThread(); }, Qt::DirectConnection);
    QCOMPARE(sweep.DetectActiveHost(), 0);
    QVERIFY(sweep.sweepBusy());
    host_list_t* const first = sweep.hostList;
    QCOMPARE(sweep.DetectActiveHost(), 0);   // a second Sweep while running
    QCOMPARE(sweep.hostList, first);

    // Answers the adapter must not list (its own address, its own hardware
    // address) and a repeated answer, all while the sweep runs.
    QTRY_VERIFY(!requests(peer).isEmpty());
    peer.inject(reply(QByteArray::fromHex("0200000000aa"), "10.77.0.1"));
    peer.inject(reply(pcMacBytes, "10.77.0.50"));
    QTRY_VERIFY(requests(peer).size() > 20);
    peer.inject(reply(QByteArray::fromHex("020000000101"), "10.77.0.11"));

    QTRY_COMPARE_WITH_TIMEOUT(done.count(), 1, 15000);
    auto* list = done.at(0).at(0).value<host_list_t*>();
    QCOMPARE(list, first);
    QCOMPARE(deliveredOn, thread());
    expectHosts(*list);
    // In the order the answers came, which is the order of the requests.
    QStringList order;
    for (const net_info_t* h : *list)
        order << QString::fromStdString(CNetInterface::toDotted(h->ip));
    CNetSweep::freeHostList(list);
    QCOMPARE(order, QStringList({"10.77.0.11", "10.77.0.20", "10.77.0.254"}));
    QVERIFY(!sweep.sweepBusy());
    QTRY_COMPARE(sent, 1);
    QCOMPARE(progress.size(), CNetSweep::sweepCount);
    for (int i = 0; i < progress.size(); ++i)
        QCOMPARE(progress.at(i), i);
    QVERIFY(!elsewhere);

    // Requests: .0 to .254 of the subnet, once each, nothing else asked.
    const QList<QByteArray> asked = requests(peer);
    std::set<uint32_t> targets;
    for (const QByteArray& f : asked) {
        QCOMPARE(f.size(), 42);
        uint32_t t;
        std::memcpy(&t, f.constData() + 38, 4);
        targets.insert(t);
    }
    QCOMPARE(asked.size(), CNetSweep::sweepCount);
    QCOMPARE(int(targets.size()), CNetSweep::sweepCount);
    QCOMPARE(*targets.begin(), ip("10.77.0.0"));
    for (int i = 0; i < CNetSweep::sweepCount; ++i)
        QVERIFY(targets.count(CArpFrame::target(ip("10.77.0.1"), ip("255.255.255.0"), i)));
    QVERIFY(!targets.count(ip("10.77.0.255")));
    // Paced: each request at least about 10 ms after the one before.
    const QList<qint64> at = requestTimes(peer);
    QCOMPARE(at.size(), CNetSweep::sweepCount);
    for (int i = 1; i < at.size(); ++i)
        QVERIFY2(at.at(i) - at.at(i - 1) >= 8000,
            qPrintable(QString("request %1 came %2 us after the one before").arg(i).arg(at.at(i) - at.at(i - 1))));
    QCOMPARE(asked.at(11).toHex(), QByteArray("ffffffffffff020000000001080600010800060400010200000000010a4d0001000000000000" "0a4d000b"));
    for (const QByteArray& f : peer.frames())
        QVERIFY2(f.mid(6, 6) != QByteArray::fromHex("0f0f0f0f0f0f"), "a forged probe went out");

    // The first sweep's result came once.
    QCoreApplication::processEvents();
    QCOMPARE(done.count(), 1);
}

void tst_sweep::busyUntilDelivered()
{
    QVERIFY2(buildLab(), qPrintable(lab->lastError));
    CNetSweep sweep;
    QSignalSpy done(&sweep, &CNetSweep::sig_detectActiveHost_Done);
    QCOMPARE(sweep.DetectActiveHost(), 0);
    host_list_t* const first = sweep.hostList;
    // The capture has ended but the result is not delivered yet: a new
    // Sweep now must leave the list under delivery alone.
    QVERIFY(sweep.detectThread->wait(15000));
    QCOMPARE(int(sweep.sweepDone.load()), 1);
    QCOMPARE(sweep.DetectActiveHost(), 0);
    QCOMPARE(sweep.hostList, first);
    QTRY_COMPARE_WITH_TIMEOUT(done.count(), 1, 5000);
    auto* list = done.at(0).at(0).value<host_list_t*>();
    QCOMPARE(list, first);
    expectHosts(*list);
    CNetSweep::freeHostList(list);

    // Idle again: the next Sweep starts a new list.
    QCOMPARE(sweep.DetectActiveHost(), 0);
    QVERIFY(sweep.sweepBusy());
    QTRY_COMPARE_WITH_TIMEOUT(done.count(), 2, 15000);
    list = done.at(1).at(0).value<host_list_t*>();
    expectHosts(*list);
    CNetSweep::freeHostList(list);
}

void tst_sweep::destroyedWhileSweeping()
{
    QVERIFY2(buildLab(), qPrintable(lab->lastError));
    auto* sweep = new CNetSweep;
    int progress = 0;
    connect(sweep, &CNetSweep::sig_sweepProgress, this, [&] { ++progress; });
    QCOMPARE(sweep->DetectActiveHost(), 0);
    QTRY_VERIFY(progress > 5);
    QElapsedTimer t;
    t.start();
    delete sweep;
    // the rest of the sweep would take over 2 s; its threads, woken late on
    // a busy machine, still stop within a fraction of that
    QVERIFY2(t.elapsed() < 1000, "the transport waited for the whole sweep");
    QCoreApplication::processEvents();
}

void tst_sweep::progressInOrderAcrossSweeps()
{
    // The next Sweep can start before the last sweep's progress has been
    // read from its pipe; the old end must not close the new sweep's window.
    QVERIFY2(buildLab(), qPrintable(lab->lastError));
    CNetSweep sweep;
    QStringList events;
    connect(&sweep, &CNetSweep::sig_sweepStarted, this, [&] { events << "started"; }, Qt::QueuedConnection);
    connect(&sweep, &CNetSweep::sig_sweepSent, this, [&] { events << "sent"; }, Qt::QueuedConnection);
    QCOMPARE(sweep.DetectActiveHost(), 0);
    QVERIFY(sweep.detectThread->wait(15000));   // no event loop meanwhile
    sweep.DetectActiveHost_End();               // as the queued end would
    QVERIFY(!sweep.sweepBusy());
    QCOMPARE(sweep.DetectActiveHost(), 0);
    QTRY_COMPARE(events.count("started"), 2);
    QCOMPARE(events.mid(0, 3), QStringList({"started", "sent", "started"}));
}

void tst_sweep::withoutCaptureCapability()
{
    QVERIFY2(buildLab(), qPrintable(lab->lastError));
    bool dropped = false;
    int result = 0;
    qint64 constructMs = -1;
    std::thread unprivileged([&] {
        dropped = dropCaptureCapability();
        if (!dropped)
            return;
        QElapsedTimer t;
        t.start();
        auto* sweep = new CNetSweep;
        constructMs = t.elapsed();
        result = sweep->DetectActiveHost();
        delete sweep;
    });
    unprivileged.join();
    if (!dropped)
        QSKIP("cannot drop the capture capability on this thread");
    QCOMPARE(result, -1);
    QVERIFY(constructMs >= 0 && constructMs < 1000);
}

// The route to a public address picks the adapter whenever there is one;
// without it (an amplifier network with no gateway) the first adapter that
// is up, Ethernet and has an IPv4 address whose mask leaves another host on
// its subnet serves, and the log says which. "xeth0" (10.99.0.1/24) comes
// before "eth0" in the system's list; an address added to it becomes its
// last, the one it is taken with.
void tst_sweep::adapterWithoutRoute_data()
{
    QTest::addColumn<bool>("route");
    QTest::addColumn<QStringList>("down");
    QTest::addColumn<QString>("added");       // to xeth0, as "ip addr add" takes it
    QTest::addColumn<QString>("ownIp");       // empty: no adapter
    QTest::addColumn<QString>("said");        // the log line naming it; empty: none
    QTest::newRow("the route's adapter, another first") << true << QStringList() << "" << "10.77.0.1" << "";
    QTest::newRow("no route: the first adapter") << false << QStringList() << "" << "10.99.0.1"
                                                 << "xeth0 \\(10\\.99\\.0\\.1/255\\.255\\.255\\.0\\), the first of 2";
    QTest::newRow("no route, the first down: the next") << false << QStringList{"xeth0"} << "" << "10.77.0.1"
                                                        << "eth0 \\(10\\.77\\.0\\.1/255\\.255\\.255\\.0\\), the first of 1";
    QTest::newRow("no route, every adapter down") << false << QStringList{"xeth0", "eth0"} << "" << "" << "";
    QTest::newRow("no route, the first with an address and no prefix: the next")
        << false << QStringList() << "10.98.0.5" << "10.77.0.1"
        << "eth0 \\(10\\.77\\.0\\.1/255\\.255\\.255\\.0\\), the first of 1";
    QTest::newRow("no route, the first on a /31 with its peer: the first")
        << false << QStringList() << "10.98.0.4/31" << "10.98.0.4"
        << "xeth0 \\(10\\.98\\.0\\.4/255\\.255\\.255\\.254\\), the first of 2";
}

void tst_sweep::adapterWithoutRoute()
{
    QFETCH(bool, route);
    QFETCH(QStringList, down);
    QFETCH(QString, added);
    QFETCH(QString, ownIp);
    QFETCH(QString, said);
    QVERIFY2(buildLab(), qPrintable(lab->lastError));
    auto restore = qScopeGuard([&] {
        for (const QString& nic : down)
            lab->ip({"link", "set", nic, "up"});
        if (!added.isEmpty())
            lab->ip({"addr", "del", added, "dev", "xeth0"});
        lab->ip({"route", "replace", "default", "via", "10.77.0.254", "dev", "eth0"});
        QLoggingCategory::setFilterRules(QString());
    });
    QLoggingCategory::setFilterRules(QStringLiteral("dovan.sweep.debug=true"));
    if (!route)
        QVERIFY2(lab->ip({"route", "del", "default"}), qPrintable(lab->lastError));
    for (const QString& nic : down)
        QVERIFY2(lab->ip({"link", "set", nic, "down"}), qPrintable(lab->lastError));
    if (!added.isEmpty())
        QVERIFY2(lab->ip({"addr", "add", added, "dev", "xeth0"}), qPrintable(lab->lastError));
    if (!said.isEmpty())
        QTest::ignoreMessage(QtDebugMsg, QRegularExpression("no route to a public address: sweeping through " + said));
    CNetSweep sweep;
    QCOMPARE(QString(sweep.arpScan->ownIp), ownIp);
    if (ownIp.isEmpty()) {
        QCOMPARE(sweep.DetectActiveHost(), -1);
        return;
    }
    if (ownIp != "10.77.0.1" || route)
        return;
    // the adapter found without a route sweeps the amplifiers' network
    QSignalSpy done(&sweep, &CNetSweep::sig_detectActiveHost_Done);
    QCOMPARE(sweep.DetectActiveHost(), 0);
    QTRY_COMPARE_WITH_TIMEOUT(done.count(), 1, 15000);
    auto* list = done.at(0).at(0).value<host_list_t*>();
    expectHosts(*list);
    CNetSweep::freeHostList(list);
}

void tst_sweep::adapterWithoutIpv4()
{
    // The route leaves through an interface without an IPv4 address; the
    // kernel would borrow eth0's as source, but that is no adapter to sweep.
    QVERIFY2(buildLab(), qPrintable(lab->lastError));
    QVERIFY2(lab->ip({"link", "add", "bare0", "type", "veth", "peer", "name", "bare0p"})
            && lab->ip({"link", "set", "bare0p", "up"}) && lab->ip({"link", "set", "bare0", "up"})
            && lab->ip({"route", "replace", "default", "dev", "bare0"}),
        qPrintable(lab->lastError));
    CNetSweep sweep;
    QCOMPARE(sweep.DetectActiveHost(), -1);
    QCOMPARE(sweep.arpScan->ownIp[0], '\0');
    QCOMPARE(sweep.arpScan->ownMask[0], '\0');
}

// A test that cannot build its network reports itself skipped to ctest.
int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    tst_sweep test;
    const int rc = QTest::qExec(&test, argc, argv);
    return test.skipped ? NetLab::skipExitCode : rc;
}
#include "tst_sweep.moc"
