/*
 * Checks interface lookup, route choice, dotted addresses and waiting on a descriptor against the
 * running kernel. initTestCase() builds four veth interfaces that the later tests share and alter,
 * so the order of the slots matters, and QtTest runs them as declared. noRoute() needs the time
 * before a default route exists, routeChoice() adds the routes, the next test replaces the default
 * one, and listsEveryInterface() takes an interface down. If the network cannot be built, a flag
 * carries that past QtTest to main(), which turns it into the exit code.
 */
#include "CFdWait.h"
#include "CNetInterface.h"
#include "CRouteChoice.h"
#include "NetLab.h"
#include <QElapsedTimer>
#include <QtTest>
#include <unistd.h>

namespace {
// The result holds the address in network byte order, as dotted() checks byte by byte.
uint32_t ip(const char* dotted) { return CNetInterface::fromDotted(dotted); }
QString text(uint32_t a) { return QString::fromStdString(CNetInterface::toDotted(a)); }
// Lies in none of the lab's subnets, so only a default route can lead to it.
const uint32_t publicAddress = ip("8.8.8.8");
}

// Runs inside the test's own network namespace; the interfaces it makes
// are veth pairs whose both ends stay in it, so nothing can leave it.
class tst_platform : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void noRoute();
    void lookup_data();
    void lookup();
    void routeChoice();
    void routeThroughInterfaceWithoutIpv4();
    void listsEveryInterface();
    void dotted_data();
    void dotted();
    void fdWait();

public:
    // Public because main() reads it after the run: a skipped run has no failures, so the result
    // of qExec() alone would look like a pass.
    bool skipped = false;

private:
    bool add(const QString& name, const QString& mac, const QStringList& addresses);
    NetLab lab;
};

void tst_platform::initTestCase()
{
    const QString why = NetLab::whyNot(false);
    if (!why.isEmpty()) {
        // Set ahead of QSKIP, which returns from the function.
        skipped = true;
        QSKIP(qPrintable(why));
    }
    // "veth0" and "xeth0" come first and contain the name "eth0".
    QVERIFY2(add("veth0", "02:00:00:00:0a:01", {"10.98.0.1/24"}), qPrintable(lab.lastError));
    QVERIFY2(add("xeth0", "02:00:00:00:0a:02", {"10.96.0.1/24"}), qPrintable(lab.lastError));
    // A /16 here against /24 on the others, so that a mask taken from the wrong interface shows up
    // in lookup().
    QVERIFY2(add("eth0", "02:00:00:00:0a:03", {"10.97.0.1/16"}), qPrintable(lab.lastError));
    // No address on purpose: the interface has a MAC and can carry a route, but has no IPv4 to
    // report.
    QVERIFY2(add("bare0", "02:00:00:00:0a:04", {}), qPrintable(lab.lastError));
}

// Makes the veth pair, gives `name` its addresses and brings it up last. A failed command stops
// the ones after it, since each is joined with &&.
bool tst_platform::add(const QString& name, const QString& mac, const QStringList& addresses)
{
    // The trailing "p" is what listsEveryInterface() uses to leave the peers out, so no interface
    // under test may end in it. The peer is brought up as well because a veth end has carrier only
    // while both ends are up.
    const QString peer = name + "p";
    bool ok = lab.ip({"link", "add", name, "address", mac, "type", "veth", "peer", "name", peer})
        && lab.ip({"link", "set", peer, "up"});
    for (const QString& a : addresses)
        ok = ok && lab.ip({"addr", "add", a, "dev", name});
    return ok && lab.ip({"link", "set", name, "up"});
}

void tst_platform::noRoute()
{
    QCOMPARE(QString::fromStdString(CRouteChoice::interfaceFor(publicAddress)), QString());
}

void tst_platform::lookup_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("found");
    QTest::addColumn<bool>("hasIpv4");
    QTest::addColumn<QString>("ip");
    QTest::addColumn<QString>("mask");
    QTest::addColumn<QString>("mac");
    QTest::newRow("eth0, not veth0 or xeth0") << "eth0" << true << true << "10.97.0.1" << "255.255.0.0" << "020000000a03";
    QTest::newRow("veth0") << "veth0" << true << true << "10.98.0.1" << "255.255.255.0" << "020000000a01";
    QTest::newRow("no IPv4 address") << "bare0" << true << false << "0.0.0.0" << "0.0.0.0" << "020000000a04";
    // A name must match in full: "eth" is the start of "eth0" and still finds nothing. The
    // remaining columns of a row that is not found go unread.
    QTest::newRow("prefix of a name") << "eth" << false << false << "" << "" << "";
    QTest::newRow("empty name") << "" << false << false << "" << "" << "";
}

void tst_platform::lookup()
{
    QFETCH(QString, name);
    QFETCH(bool, found);
    CNetInterface nic;
    QCOMPARE(CNetInterface::lookup(name.toStdString(), nic), found);
    if (!found)
        return;
    QFETCH(bool, hasIpv4);
    QFETCH(QString, ip);
    // This variable hides the helper ip() for the rest of the function, hence the comparison as
    // text.
    QFETCH(QString, mask);
    QFETCH(QString, mac);
    QCOMPARE(QString::fromStdString(nic.name), name);
    QCOMPARE(nic.hasIpv4, hasIpv4);
    QCOMPARE(text(nic.ip), ip);
    QCOMPARE(text(nic.mask), mask);
    QVERIFY(nic.hasMac);
    QCOMPARE(QByteArray(reinterpret_cast<const char*>(nic.mac), 6), QByteArray::fromHex(mac.toLatin1()));
    QVERIFY(!nic.loopback);
}

void tst_platform::routeChoice()
{
    QVERIFY2(lab.ip({"route", "add", "default", "via", "10.97.0.254", "dev", "eth0"}), qPrintable(lab.lastError));
    QVERIFY2(lab.ip({"route", "add", "10.200.0.0/16", "via", "10.98.0.254", "dev", "veth0"}), qPrintable(lab.lastError));
    QCOMPARE(QString::fromStdString(CRouteChoice::interfaceFor(publicAddress)), QString("eth0"));
    QCOMPARE(QString::fromStdString(CRouteChoice::interfaceFor(ip("10.200.3.4"))), QString("veth0"));
    QCOMPARE(QString::fromStdString(CRouteChoice::interfaceFor(ip("10.96.0.9"))), QString("xeth0"));
    QCOMPARE(QString::fromStdString(CNetInterface::nameOfAddress(ip("10.98.0.1"))), QString("veth0"));
    // Inside the subnet of veth0 but assigned to no interface: the address itself has to match,
    // not its network.
    QCOMPARE(QString::fromStdString(CNetInterface::nameOfAddress(ip("10.98.0.2"))), QString());
    CNetInterface nic;
    QVERIFY(CNetInterface::lookup("lo", nic));
    QVERIFY(nic.loopback);
}

void tst_platform::routeThroughInterfaceWithoutIpv4()
{
    // The kernel would take a source address from eth0, but the packet
    // leaves through bare0: the route's interface is what counts.
    QVERIFY2(lab.ip({"route", "replace", "default", "dev", "bare0"}), qPrintable(lab.lastError));
    QCOMPARE(QString::fromStdString(CRouteChoice::interfaceFor(publicAddress)), QString("bare0"));
}

// In the system's order (the order they were made), and which of them a
// sweep could use: up, Ethernet, an IPv4 address with its mask.
void tst_platform::listsEveryInterface()
{
    QVERIFY2(lab.ip({"link", "set", "veth0", "down"}), qPrintable(lab.lastError));
    // A guard, because a failing check returns from the function early.
    auto undo = qScopeGuard([&] { lab.ip({"link", "set", "veth0", "up"}); });
    QStringList names, usable;
    for (const CNetInterface& nic : CNetInterface::all()) {
        if (nic.name != "lo" && !QString::fromStdString(nic.name).endsWith('p'))
            names << QString::fromStdString(nic.name);
        // The peers are not filtered here: they are up but have no IPv4 address, so lanAdapter()
        // has to reject them itself.
        if (nic.lanAdapter())
            usable << QString::fromStdString(nic.name);
        if (nic.name == "lo")
            QVERIFY(nic.loopback && !nic.ethernet);
    }
    QCOMPARE(names, QStringList({"veth0", "xeth0", "eth0", "bare0"}));
    QCOMPARE(usable, QStringList({"xeth0", "eth0"}));
}

void tst_platform::dotted_data()
{
    QTest::addColumn<QString>("dottedText");
    QTest::addColumn<QByteArray>("wire");
    QTest::newRow("address") << "192.168.1.254" << QByteArray::fromHex("c0a801fe");
    QTest::newRow("widest") << "255.255.255.255" << QByteArray::fromHex("ffffffff");
    QTest::newRow("not an address") << "192.168.1" << QByteArray::fromHex("00000000");
    QTest::newRow("too large") << "192.168.1.256" << QByteArray::fromHex("00000000");
}

void tst_platform::dotted()
{
    QFETCH(QString, dottedText);
    QFETCH(QByteArray, wire);
    const uint32_t a = CNetInterface::fromDotted(dottedText.toLatin1().constData());
    QCOMPARE(QByteArray(reinterpret_cast<const char*>(&a), 4), wire);
    if (a != 0)
        QCOMPARE(text(a), dottedText);
}

void tst_platform::fdWait()
{
    int p[2];
    QVERIFY(::pipe(p) == 0);
    QElapsedTimer t;
    t.start();
    QVERIFY(!CFdWait::readable(p[0], 20));
    // Five milliseconds of slack for coarse timers; the point is that the call waited instead of
    // returning at once.
    QVERIFY(t.elapsed() >= 15);
    QVERIFY(::write(p[1], "x", 1) == 1);
    // The byte is already in the pipe, so the 1000 ms are an upper limit, not a delay.
    QVERIFY(CFdWait::readable(p[0], 1000));
    QVERIFY(!CFdWait::readable(-1, 0));
    ::close(p[0]);
    ::close(p[1]);
}

// A test that cannot build its network reports itself skipped to ctest.
int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    tst_platform test;
    const int rc = QTest::qExec(&test, argc, argv);
    // The skip code takes the place of the test result, whatever that was.
    return test.skipped ? NetLab::skipExitCode : rc;
}
#include "tst_platform.moc"
