// The connection dialog on a network of its own: the PC in the test's
// namespace, hosts in namespaces behind a bridge, emulated amplifiers
// answering on their port 5000. Covers the mode switch, the sweep and the
// identity search, Select and the connect that follows, the rename, the
// rename and the identity search while the main window's polls share the
// dialog's socket (also with an amplifier that answers late), the main
// window's connect clicked while the search or the rename waits for the
// socket, a USB connect while the search rebinds its socket, the sweep
// that cannot start and the one without a default route, Select while
// connected, the switch to USB while a poll waits for its late answer, and
// the device list by keys.
#include "AmpEmulator.h"
#include "AmpState.h"
#include "CNetSweep.h"
#include "CProtocol.h"
#include "CTOPRZM7.h"
#include "ConnectLab.h"
#include "Edition.h"
#include "EmuCodec.h"
#include "FormConnectmode.h"
#include "HidStub.h"
#include "IdentitySearch.h"
#include "IDEVICE.h"
#include "MainWindow.h"
#include "NamedAmp.h"
#include "RefreshCode.h"
#include "ShellHarness.h"
#include "net_if.h"
#include "usb_com.h"

#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QHostAddress>
#include <QLoggingCategory>
#include <QProgressDialog>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QTest>
#include <QtEndian>
#include <linux/capability.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace {
constexpr uint8_t kAmpId = 17;
const QByteArray kAmpName("Stage Left 20 chars!");   // fills all 20 bytes
const QString kAmpIp = QStringLiteral("10.77.0.20");
const QString kQuietIp = QStringLiteral("10.77.0.30");
const QString kOtherIp = QStringLiteral("10.77.0.40");
constexpr uint8_t kAmpBId = 18;
const QString kAmpBIp = QStringLiteral("10.77.0.50");
constexpr uint16_t kAmpPort = 5000;
constexpr uint16_t kDialogPort = 6000;

uint8_t otherEdition() { return Edition::deviceType == 0xC4 ? 0xC2 : 0xC4; }

// A whole connect, polls left out: the device information, the current
// program's, its 28 blocks, then the names of presets 1 to 30.
QList<QByteArray> connectFrames()
{
    QList<QByteArray> frames{QByteArray::fromHex("02"), QByteArray::fromHex("E000")};
    for (int block = 1; block <= 7; ++block)
        for (int ch = 0; ch < 4; ++ch)
            frames << QByteArray(1, char(0xE0 + block)) + '\0' + char(0x10 + ch);
    for (int n = 1; n <= 30; ++n)
        frames << QByteArray::fromHex("E0") + char(n);
    return frames;
}

// A sweep's result: hosts in this order, addresses in wire order.
host_list_t* hostsAt(const QStringList& addresses)
{
    auto* list = new host_list_t;
    for (const QString& a : addresses) {
        auto* h = new net_info_t{};
        h->ip = qToBigEndian(QHostAddress(a).toIPv4Address());
        list->push_back(h);
    }
    return list;
}

// What the amplifier puts on the wire, built with the emulator's own codec.
QByteArray identityAnswer(uint8_t id, const QByteArray& name)
{
    return EmuCodec::reply(Edition::deviceType, id, 0x01, QByteArray(2, '\0') + name.leftJustified(20, '\0'));
}

QByteArray renameFrame(uint8_t id, const QByteArray& name20)
{
    QByteArray f = QByteArray::fromHex("F1F2F3");
    f.append(char(Edition::deviceType)).append(char(id)).append('\x11').append('\x14').append(name20);
    f.append(char(EmuCodec::sum(id, 0x11, name20))).append(QByteArray::fromHex("F4F5F6"));
    return f;
}

// Drops or restores CAP_NET_RAW and CAP_NET_ADMIN on the calling thread.
bool setCaptureCapability(bool on)
{
    __user_cap_header_struct head{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct data[2]{};
    if (syscall(SYS_capget, &head, data) != 0)
        return false;
    for (int cap : {CAP_NET_RAW, CAP_NET_ADMIN}) {
        if (on)
            data[cap / 32].effective |= 1u << (cap % 32);
        else
            data[cap / 32].effective &= ~(1u << (cap % 32));
    }
    return syscall(SYS_capset, &head, data) == 0;
}

// When each frame of `cmd` reached the emulator, on its clock.
QList<qint64> arrivals(const AmpEmulator& emu, uint8_t cmd)
{
    QList<qint64> at;
    for (const auto& f : emu.received())
        if (f.request.cmd == cmd)
            at << f.atMs;
    return at;
}

int countOf(const AmpEmulator& emu, uint8_t cmd)
{
    return int(arrivals(emu, cmd).size());
}

// The level and status reads that reached the emulator from `from` to `to`.
int pollsBetween(const AmpEmulator& emu, qint64 from, qint64 to)
{
    int n = 0;
    for (qint64 poll : arrivals(emu, 0xA0) + arrivals(emu, 0xA1))
        n += poll >= from && poll <= to;
    return n;
}

void setFaults(AmpEmulator& emu, int mask)
{
    emu.clearFaults();
    for (uint32_t bit = 1; bit; bit <<= 1)
        if (uint32_t(mask) & bit)
            emu.setFault(Fault(bit));
}
}

class TestConnectmode : public QObject {
    Q_OBJECT
public:
    bool skipped = false;

private slots:
    void initTestCase();
    void init();
    void cleanupTestCase();

    void modeSwitch();
    void sweepListsTheAmplifiers();
    void identityAnswers_data();
    void identityAnswers();
    void lateIdentityAnswer_data();
    void lateIdentityAnswer();
    void rename_data();
    void rename();
    void renameNotSent();
    void selectThenConnect();
    void renameWhileConnected();
    void identityWhileConnected();
    void identityOverALateLink_data();
    void identityOverALateLink();
    void identityPacing_data();
    void identityPacing();
    void usbConnectWhileTheSearchRebinds_data();
    void usbConnectWhileTheSearchRebinds();
    void connectInsideADirectTurn_data();
    void connectInsideADirectTurn();
    void sweepCannotStart_data();
    void sweepCannotStart();
    void sweepWithoutDefaultRoute();
    void selectWhileConnected_data();
    void selectWhileConnected();
    void usbWhileAPollIsHeld();
    void tabLeavesTheDeviceList();
    void deviceListByKeys_data();
    void deviceListByKeys();

private:
    void showDialog(FormConnectmode* d);
    void clickMode(FormConnectmode* d, bool network);
    void runSearch(const QStringList& hosts);
    void pickRow(int row);
    void connectOverNetwork();
    void disconnectNetwork();
    QStringList silentHosts(int n);
    QString cell(int row, int column) const { return dlg->tabIP->item(row, column)->text(); }

    std::unique_ptr<ConnectLab> lab;
    std::unique_ptr<ShellHarness> harness;
    MainWindow* w = nullptr;
    FormConnectmode* dlg = nullptr;
    // this edition's amplifier at 10.77.0.20 and one of the other edition at 10.77.0.40
    AmpState ampState;
    std::unique_ptr<NamedAmp> amp;
    AmpEmulator ampEmu;
    AmpState otherState;
    std::unique_ptr<NamedAmp> other;
    AmpEmulator otherEmu;
    // a second amplifier of this edition, at 10.77.0.50 only while a test needs it
    AmpState ampBState;
    std::unique_ptr<NamedAmp> ampB;
    AmpEmulator ampBEmu;
    bool silentHostsAdded = false;
};

void TestConnectmode::initTestCase()
{
    qRegisterMetaType<host_list_t*>();
    const QString why = ConnectLab::whyNot();
    if (!why.isEmpty()) {
        skipped = true;
        QSKIP(qPrintable(why));
    }
    // The network first: the dialog's transport picks its sweep adapter when made.
    lab = std::make_unique<ConnectLab>();
    QVERIFY2(lab->build() && lab->addHost("amp", "02:00:00:00:00:20", {kAmpIp + "/24"})
                 && lab->addHost("quiet", "02:00:00:00:00:30", {kQuietIp + "/24"})
                 && lab->addHost("other", "02:00:00:00:00:40", {kOtherIp + "/24"})
                 && lab->addHost("ampb", "02:00:00:00:00:50", {}),
             qPrintable(lab->error()));
    ampState.fillPattern(3);
    amp = std::make_unique<NamedAmp>(ampState, kAmpId, kAmpName);
    ampEmu.setBehaviour(amp.get());
    other = std::make_unique<NamedAmp>(otherState, 9, "Other Edition");
    otherEmu.setDeviceType(otherEdition());
    otherState.setDeviceType(otherEdition());
    otherEmu.setBehaviour(other.get());
    QVERIFY(lab->listen("amp", ampEmu, kAmpPort));
    QVERIFY(lab->listen("other", otherEmu, kAmpPort));
    ampBState.fillPattern(5);
    ampB = std::make_unique<NamedAmp>(ampBState, kAmpBId, "AMP-B");
    ampBEmu.setBehaviour(ampB.get());
    QVERIFY(lab->listen("ampb", ampBEmu, kAmpPort));

    harness = std::make_unique<ShellHarness>();
    w = harness->shownWindow();
    QVERIFY(w->isActiveWindow());
    w->findChild<QAction*>(QStringLiteral("actionConnect_mode"))->trigger();
    for (QWidget* top : QApplication::topLevelWidgets())
        if (auto* d = qobject_cast<FormConnectmode*>(top))
            dlg = d;
    QVERIFY(dlg);
    QVERIFY(QTest::qWaitForWindowActive(dlg));
    QCOMPARE(dlg->size(), QSize(647, 348));
}

void TestConnectmode::cleanupTestCase()
{
    if (dlg)
        dlg->hide();
    harness.reset();
    lab.reset();
}

void TestConnectmode::init()
{
    for (AmpEmulator* e : {&ampEmu, &otherEmu, &ampBEmu}) {
        e->clearFaults();
        e->setFaultSettings(FaultSettings());
        e->clearReceived();
    }
    amp->setName(kAmpName);
    if (!dlg->isVisible())
        showDialog(dlg);
    clickMode(dlg, true);
}

void TestConnectmode::showDialog(FormConnectmode* d)
{
    d->show();
    d->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(d));
}

void TestConnectmode::clickMode(FormConnectmode* d, bool network)
{
    QTest::mouseClick(network ? d->rabtnnet : d->rabtnusb, Qt::LeftButton);
    QCOMPARE(g_top->protocol->getMode(), uint8_t(network ? 0 : 1));
}

// The identity search over these hosts, as a sweep's result would start it.
void TestConnectmode::runSearch(const QStringList& hosts)
{
    dlg->slo_GetAcitveHost(hostsAt(hosts));
    QVERIFY(dlg->searching());
    QTRY_VERIFY_WITH_TIMEOUT(!dlg->searching(), 30000);
}

void TestConnectmode::pickRow(int row)
{
    QTableWidget* t = dlg->tabIP;
    QTest::mouseClick(t->viewport(), Qt::LeftButton, {}, t->visualItemRect(t->item(row, 1)).center());
    QCOMPARE(t->currentRow(), row);
}

void TestConnectmode::modeSwitch()
{
    RecordingDisplay seen;
    g_top->device->attachWidget(&seen);
    clickMode(dlg, false);
    QVERIFY(dlg->lineEdit->isVisible() && !dlg->tabIP->isVisible());
    QVERIFY(!dlg->btn_Sweep->isEnabled());

    // connected over USB: the USB button changes nothing, the network
    // button ends the connection first
    harness->useUsb();
    QVERIFY(g_top->usb->open());
    g_top->device->setOnline(1);
    harness->clearFrames();
    clickMode(dlg, false);
    QCOMPARE(g_top->device->isOnline(), uint8_t(1));
    QVERIFY(harness->waitIdle());
    QCOMPARE(harness->count(0x03), 0);

    clickMode(dlg, true);
    QCOMPARE(g_top->device->isOnline(), uint8_t(0));
    QVERIFY(harness->waitIdle());
    QCOMPARE(harness->count(0x03), 1);
    QTRY_VERIFY(seen.codes().contains(cmd_disconnect));
    QVERIFY(dlg->tabIP->isVisible() && !dlg->lineEdit->isVisible());
    QVERIFY(dlg->btn_Sweep->isEnabled());
    QVERIFY(!dlg->btn_connect->isEnabled() && !dlg->btn_Set->isEnabled());
    g_top->device->detachWidget(&seen);
    g_top->usb->close();
}

void TestConnectmode::sweepListsTheAmplifiers()
{
    // three hosts: this edition's amplifier, a host without one, and an
    // amplifier of the other edition
    QTest::mouseClick(dlg->btn_Sweep, Qt::LeftButton);
    QVERIFY(!dlg->btn_Sweep->isEnabled());
    QProgressDialog* progress = nullptr;
    QTRY_VERIFY([&] {
        for (QWidget* top : QApplication::topLevelWidgets())
            if (auto* p = qobject_cast<QProgressDialog*>(top); p && p->isVisible())
                progress = p;
        return progress != nullptr;
    }());
    QTRY_VERIFY_WITH_TIMEOUT(!dlg->searching(), 30000);
    QVERIFY(!progress->isVisible());
    QCOMPARE(dlg->tabIP->rowCount(), 1);
    QCOMPARE(cell(0, 0), QStringLiteral("1"));
    QCOMPARE(cell(0, 1), QString::fromLatin1(kAmpName));
    QCOMPARE(cell(0, 2), kAmpIp);
    QCOMPARE(cell(0, 3), QStringLiteral("17"));
    QCOMPARE(dlg->tabIP->item(0, 1)->textAlignment(), int(Qt::AlignCenter));
    // one request each: both amplifiers answered at once
    const QByteArray request = QByteArray::fromHex("F1F2F3") + char(Edition::deviceType)
                               + QByteArray::fromHex("01010002F4F5F6");
    QCOMPARE(ampEmu.receivedCount(), 1);
    QCOMPARE(ampEmu.received().at(0).bytes.toHex(), request.toHex());
    QCOMPARE(otherEmu.receivedCount(), 1);
    QVERIFY(dlg->btn_Sweep->isEnabled());
    QVERIFY(!dlg->btn_connect->isEnabled());
}

void TestConnectmode::identityAnswers_data()
{
    QTest::addColumn<QStringList>("hosts");
    QTest::addColumn<int>("faults");
    QTest::addColumn<QByteArray>("name");
    QTest::addColumn<QString>("extraHost");    // also sends an answer named "Extra"; empty: nobody
    QTest::addColumn<int>("extraPort");        // ... from this port of it
    QTest::addColumn<QString>("shown");        // the row's name; null: no row

    const QStringList one{kAmpIp};
    const int silent = int(Fault::Silence);
    const QString none;
    QTest::newRow("whole answer") << one << 0 << QByteArray("Hall A") << none << 0 << "Hall A";
    QTest::newRow("20-byte name") << one << 0 << kAmpName << none << 0 << QString::fromLatin1(kAmpName);
    QTest::newRow("zero at byte 5") << one << 0 << QByteArray("Front\0Back", 10) << none << 0 << "Front";
    QTest::newRow("two datagrams") << one << int(Fault::SplitReply) << QByteArray("Split") << none << 0 << "Split";
    QTest::newRow("bytes before head") << one << int(Fault::BytesBeforeHead) << QByteArray("Junk") << none << 0
                                       << "Junk";
    QTest::newRow("padding after the tail") << one << int(Fault::BytesAfterTail) << QByteArray("Padded") << none
                                            << 0 << "Padded";
    // only the marks, the type and the command are checked
    QTest::newRow("wrong checksum") << one << int(Fault::WrongChecksum) << QByteArray("Sum") << none << 0 << "Sum";
    QTest::newRow("wrong command") << one << int(Fault::WrongCommand) << QByteArray("Cmd") << none << 0 << QString();
    QTest::newRow("asked twice, one row") << QStringList{kAmpIp, kAmpIp} << 0 << QByteArray("Once") << none << 0
                                          << "Once";
    QTest::newRow("other edition") << one << int(Fault::WrongType) << QByteArray("X") << none << 0 << QString();
    QTest::newRow("from another port") << one << silent << QByteArray("X") << "amp" << 5001 << "Extra";
    QTest::newRow("from another host") << one << silent << QByteArray("X") << "quiet" << int(kAmpPort)
                                       << QString();
    QTest::newRow("another host as well") << one << 0 << QByteArray("Real") << "quiet" << int(kAmpPort) << "Real";
}

void TestConnectmode::identityAnswers()
{
    QFETCH(QStringList, hosts);
    QFETCH(int, faults);
    QFETCH(QByteArray, name);
    QFETCH(QString, extraHost);
    QFETCH(int, extraPort);
    QFETCH(QString, shown);
    amp->setName(name);
    setFaults(ampEmu, faults);
    dlg->slo_GetAcitveHost(hostsAt(hosts));
    if (!extraHost.isEmpty())
        QVERIFY(lab->sendToPc(extraHost, uint16_t(extraPort), kDialogPort, identityAnswer(kAmpId, "Extra")));
    QTRY_VERIFY_WITH_TIMEOUT(!dlg->searching(), 10000);
    if (shown.isNull()) {
        QCOMPARE(dlg->tabIP->rowCount(), 0);
        return;
    }
    QCOMPARE(dlg->tabIP->rowCount(), 1);
    QCOMPARE(cell(0, 1), shown);
    QCOMPARE(cell(0, 2), kAmpIp);
    QCOMPARE(cell(0, 3), QStringLiteral("17"));
}

// An amplifier that answers each identity request late, after its own
// turn: its answers land in the next host's turn, and are listed under its
// own address, once. The first comes 30 ms before the next host's 300 ms
// are up, so that a busy machine's late timers do not stretch the late
// host's own turn past it; one that comes later still, in a silent host's
// turn after, must be listed as well. Which of two answers in one turn
// comes first is the machine's to decide, so the rows may come in either
// order.
void TestConnectmode::lateIdentityAnswer_data()
{
    QTest::addColumn<QString>("next");             // the host asked after the late one
    QTest::addColumn<bool>("nextIsAmplifier");     // the other host's amplifier of this edition
    QTest::addColumn<QStringList>("listed");       // sorted
    QTest::newRow("a silent host next") << kQuietIp << false << QStringList{kAmpIp};
    QTest::newRow("an amplifier of the other edition next") << kOtherIp << false << QStringList{kAmpIp};
    QTest::newRow("an amplifier next") << kOtherIp << true << QStringList{kAmpIp, kOtherIp};
}

void TestConnectmode::lateIdentityAnswer()
{
    QFETCH(QString, next);
    QFETCH(bool, nextIsAmplifier);
    QFETCH(QStringList, listed);
    FaultSettings slow;
    const int ownTurnMs = IdentitySearch::answerWaitMs + IdentitySearch::resends * IdentitySearch::resendWaitMs;
    slow.delayMs = ownTurnMs + IdentitySearch::answerWaitMs - 30;
    ampEmu.setFaultSettings(slow);
    ampEmu.setFault(Fault::Delay);
    if (nextIsAmplifier)
        otherEmu.setDeviceType(Edition::deviceType);
    auto undo = qScopeGuard([&] {
        otherEmu.setDeviceType(otherEdition());
        // the answers to the last re-sends come after the search: none may
        // be left for the next test to find. Waited for even when the test
        // has failed, which a QTRY would not do.
        const qint64 last = arrivals(ampEmu, 0x01).value(4, 0);
        if (!QTest::qWaitFor([&] { return AmpEmulator::nowMs() > last + slow.delayMs + 100; }, 10000))
            qWarning("the late answers were not waited out");
        do
            dlg->transport()->drain();
        while (dlg->transport()->waitReadable(300));
    });
    dlg->transport()->drain();
    runSearch({kAmpIp, next, silentHosts(1).value(0)});
    QStringList rows;
    for (int r = 0; r < dlg->tabIP->rowCount(); ++r)
        rows << cell(r, 2);
    qInfo("late answers: rows %s, %d identity requests to the late amplifier", qPrintable(rows.join(' ')),
          countOf(ampEmu, 0x01));
    QStringList sorted = rows;
    sorted.sort();
    QCOMPARE(sorted, listed);
    for (int r = 0; r < rows.size(); ++r)
        QCOMPARE(cell(r, 0), QString::number(r + 1));
    const int row = int(rows.indexOf(kAmpIp));
    QCOMPARE(cell(row, 1), QString::fromLatin1(kAmpName));
    QCOMPARE(cell(row, 3), QStringLiteral("17"));
    if (rows.contains(kOtherIp)) {
        // the late answer, in this host's turn, is not taken for its own
        const int other = int(rows.indexOf(kOtherIp));
        QCOMPARE(cell(other, 1), QStringLiteral("Other Edition"));
        QCOMPARE(cell(other, 3), QStringLiteral("9"));
    }
    // unanswered in its own turn: asked again four times
    QCOMPARE(countOf(ampEmu, 0x01), 5);
}

void TestConnectmode::rename_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("faults");
    // a datagram already waiting, from this host (empty: none), sent from its
    // port 5001: the amplifier's own port is the emulator's, and any port of
    // the amplifier's address counts
    QTest::addColumn<QString>("waitingFrom");
    QTest::addColumn<QByteArray>("waiting");
    QTest::addColumn<QByteArray>("sent");       // the 20 name bytes on the wire
    QTest::addColumn<bool>("changed");

    const QByteArray hall = QByteArray("Front Hall").leftJustified(20, '\0');
    const int silent = int(Fault::Silence);
    const QString none;
    const QByteArray nothing;
    const QByteArray renamed = EmuCodec::reply(Edition::deviceType, kAmpId, 0x11, "\1");
    // a level read's reply that came after its attempt had ended
    const QByteArray levels = EmuCodec::reply(Edition::deviceType, kAmpId, 0xA0, QByteArray(8, '\x20'));
    QTest::newRow("answered") << "Front Hall" << 0 << none << nothing << hall << true;
    QTest::newRow("25 characters") << "ABCDEFGHIJKLMNOPQRSTUVWXY" << 0 << none << nothing
                                   << QByteArray("ABCDEFGHIJKLMNOPQRST") << true;
    // six characters of three bytes fit in 20; the seventh would be split
    QTest::newRow("cut at a character") << QString::fromUtf8("前台左侧功放一号主机") << 0 << none << nothing
                                        << QString::fromUtf8("前台左侧功放").toUtf8().leftJustified(20, '\0') << true;
    // between the marks only the command is looked at
    QTest::newRow("wrong checksum") << "Front Hall" << int(Fault::WrongChecksum) << none << nothing << hall << true;
    QTest::newRow("other edition") << "Front Hall" << int(Fault::WrongType) << none << nothing << hall << true;
    QTest::newRow("wrong command") << "Front Hall" << int(Fault::WrongCommand) << none << nothing << hall << false;
    QTest::newRow("another port first") << "Front Hall" << int(Fault::ForeignSender) << none << nothing << hall
                                        << true;
    QTest::newRow("another port only") << "Front Hall" << (silent | int(Fault::ForeignSender)) << none << nothing
                                       << hall << true;
    QTest::newRow("another host first") << "Front Hall" << 0 << "quiet" << renamed << hall << true;
    QTest::newRow("no answer") << "Front Hall" << silent << none << nothing << hall << false;
    QTest::newRow("tail cut") << "Front Hall" << int(Fault::CutTail) << none << nothing << hall << false;
    // the answer must end with its tail
    QTest::newRow("padding after the tail") << "Front Hall" << int(Fault::BytesAfterTail) << none << nothing << hall
                                            << false;
    QTest::newRow("bytes before head") << "Front Hall" << int(Fault::BytesBeforeHead) << none << nothing << hall
                                       << false;
    QTest::newRow("another host only") << "Front Hall" << silent << "quiet" << renamed << hall << false;
    // what waits in the socket before the rename goes out is not its answer
    QTest::newRow("a late level reply waiting, answered") << "Front Hall" << 0 << "amp" << levels << hall << true;
    QTest::newRow("a late level reply waiting, no answer") << "Front Hall" << silent << "amp" << levels << hall
                                                           << false;
    QTest::newRow("an earlier rename's answer waiting, no answer") << "Front Hall" << silent << "amp" << renamed
                                                                   << hall << false;
}

void TestConnectmode::rename()
{
    QFETCH(QString, typed);
    QFETCH(int, faults);
    QFETCH(QString, waitingFrom);
    QFETCH(QByteArray, waiting);
    QFETCH(QByteArray, sent);
    QFETCH(bool, changed);
    runSearch({kAmpIp});
    QCOMPARE(dlg->tabIP->rowCount(), 1);
    pickRow(0);
    QVERIFY(dlg->btn_Set->isEnabled() && dlg->lineEdit_DeviceName_2->isEnabled());
    QCOMPARE(dlg->lineEdit_DeviceName_2->text(), QString::fromLatin1(kAmpName));
    dlg->lineEdit_DeviceName_2->setText(typed);

    setFaults(ampEmu, faults);
    ampEmu.clearReceived();
    if (!waitingFrom.isEmpty()) {
        QVERIFY(lab->sendToPc(waitingFrom, kAmpPort + 1, kDialogPort, waiting));
        QTRY_VERIFY(dlg->transport()->waitReadable(0));
    }
    MessageBoxCloser closer;
    QTest::mouseClick(dlg->btn_Set, Qt::LeftButton);
    QTRY_VERIFY(dlg->btn_Set->isEnabled());   // disabled while the rename runs
    QTRY_COMPARE(closer.shown, changed ? 0 : 1);

    QCOMPARE(ampEmu.receivedCount(), 1);
    QCOMPARE(ampEmu.received().at(0).bytes.toHex(), renameFrame(kAmpId, sent).toHex());
    const QString sentText = QString::fromUtf8(sent.left(sent.indexOf('\0') < 0 ? 20 : sent.indexOf('\0')));
    QCOMPARE(cell(0, 1), changed ? sentText : QString::fromLatin1(kAmpName));
    if (!changed) {
        QCOMPARE(closer.title, QStringLiteral("Failed"));
        QCOMPARE(closer.text, QStringLiteral("Change Failed"));
    }
    QVERIFY(dlg->btn_Set->isEnabled() && dlg->btn_Sweep->isEnabled());
}

// A rename whose frame cannot go out (a broadcast address the socket may
// not send to) fails at once; the dialog is ready for the next one.
void TestConnectmode::renameNotSent()
{
    runSearch({kAmpIp});
    QCOMPARE(dlg->tabIP->rowCount(), 1);
    pickRow(0);
    dlg->tabIP->item(0, 2)->setText(QStringLiteral("255.255.255.255"));
    ampEmu.clearReceived();
    MessageBoxCloser closer;
    QTest::mouseClick(dlg->btn_Set, Qt::LeftButton);
    QTRY_COMPARE(closer.shown, 1);
    QCOMPARE(closer.text, QStringLiteral("Change Failed"));
    QCOMPARE(cell(0, 1), QString::fromLatin1(kAmpName));
    QVERIFY(dlg->btn_Set->isEnabled() && dlg->btn_Sweep->isEnabled());

    dlg->tabIP->item(0, 2)->setText(kAmpIp);
    dlg->lineEdit_DeviceName_2->setText(QStringLiteral("Front Hall"));
    QTest::mouseClick(dlg->btn_Set, Qt::LeftButton);
    QTRY_COMPARE(cell(0, 1), QStringLiteral("Front Hall"));
    QCOMPARE(closer.shown, 1);
    QCOMPARE(ampEmu.receivedCount(), 1);
}

void TestConnectmode::selectThenConnect()
{
    runSearch({kQuietIp, kAmpIp});
    QCOMPARE(dlg->tabIP->rowCount(), 1);
    pickRow(0);
    QVERIFY(dlg->btn_connect->isEnabled());
    ampEmu.clearReceived();
    harness->clearFrames();
    QTest::mouseClick(dlg->btn_connect, Qt::LeftButton);

    net_if* net = dlg->transport();
    QCOMPARE(net->getDeviceAddress(), kAmpId);
    QCOMPARE(net->getLocalPort(), kDialogPort);
    QCOMPARE(net->getRemotePort(), kAmpPort);
    QCOMPARE(net->getAddress(), QHostAddress(kAmpIp));
    QCOMPARE(dynamic_cast<CProtocol*>(g_top->protocol)->getNet(), net);
    QCOMPARE(g_top->protocol->getMode(), uint8_t(0));
    QCOMPARE(dlg->lineEdit_IP->text(), kAmpIp);
    QCOMPARE(dlg->lineEdit_DeviceName->text(), QString::fromLatin1(kAmpName));
    QTest::qWait(300);
    QCOMPARE(ampEmu.receivedCount(), 0);   // Select sends nothing

    dlg->hide();
    w->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(w));
    QTest::mouseClick(w->findChild<QPushButton*>(QStringLiteral("pushButton")), Qt::LeftButton);
    QCOMPARE(g_top->device->isOnline(), uint8_t(1));
    QVERIFY(harness->waitIdle());
    // everything went to the selected amplifier, addressed with its ID
    QList<QByteArray> frames;
    for (const auto& f : ampEmu.received()) {
        QCOMPARE(f.request.addr, kAmpId);
        if (f.request.cmd != 0xA0 && f.request.cmd != 0xA1)
            frames << QByteArray(1, char(f.request.cmd)) + f.request.payload;
    }
    QCOMPARE(frames, connectFrames());
    QCOMPARE(harness->emulator().receivedCount(), 0);

    QTest::mouseClick(w->findChild<QPushButton*>(QStringLiteral("pushButton")), Qt::LeftButton);
    QCOMPARE(g_top->device->isOnline(), uint8_t(0));
    QVERIFY(harness->waitIdle());
    QTRY_COMPARE(ampEmu.received().last().request.cmd, uint8_t(0x03));
}

// Select the amplifier and connect with the main window's button, so the
// level polls run on the dialog's socket; returns once they have begun.
void TestConnectmode::connectOverNetwork()
{
    runSearch({kAmpIp});
    QCOMPARE(dlg->tabIP->rowCount(), 1);
    pickRow(0);
    QTest::mouseClick(dlg->btn_connect, Qt::LeftButton);
    QCOMPARE(dynamic_cast<CProtocol*>(g_top->protocol)->getNet(), dlg->transport());
    auto* connectButton = w->findChild<QPushButton*>(QStringLiteral("pushButton"));
    QTest::mouseClick(connectButton, Qt::LeftButton);
    QCOMPARE(g_top->device->isOnline(), uint8_t(1));
    ampEmu.clearReceived();
    QTRY_VERIFY(countOf(ampEmu, 0xA0) >= 1);
}

void TestConnectmode::disconnectNetwork()
{
    if (g_top->device->isOnline() >= 1)
        QTest::mouseClick(w->findChild<QPushButton*>(QStringLiteral("pushButton")), Qt::LeftButton);
    QCOMPARE(g_top->device->isOnline(), uint8_t(0));
    QVERIFY(harness->waitIdle());
}

// A poll between the rename's send and its read would take the answer and
// drop it: the rename, carried out, would be told failed. Twenty renames in
// a row, then two the amplifier does not answer (nor carry out), then one
// more it answers.
void TestConnectmode::renameWhileConnected()
{
    QList<bool> answered(20, true);
    answered << false << false << true;
    connectOverNetwork();
    if (QTest::currentTestFailed())
        return;
    auto undo = qScopeGuard([&] {
        amp->ignoreRenames(false);
        disconnectNetwork();
    });
    ampEmu.clearReceived();
    MessageBoxCloser closer;
    QList<QByteArray> sent;
    QList<bool> toldSuccess;
    QStringList listed, expectListed;     // the row's name after each rename
    QList<QByteArray> held, expectHeld;   // the amplifier's name after each
    QByteArray kept = kAmpName;
    for (int i = 0; i < answered.size(); ++i) {
        const QByteArray name = QByteArray("Rename ") + QByteArray::number(i + 1);
        sent << renameFrame(kAmpId, name.leftJustified(20, '\0')).toHex();
        amp->ignoreRenames(!answered[i]);
        dlg->lineEdit_DeviceName_2->setText(QString::fromLatin1(name));
        const int boxes = closer.shown;
        QTest::mouseClick(dlg->btn_Set, Qt::LeftButton);
        QTRY_VERIFY(dlg->btn_Set->isEnabled());   // the rename has ended, and told its end
        toldSuccess << (closer.shown == boxes);
        if (closer.shown != boxes)
            QCOMPARE(closer.text, QStringLiteral("Change Failed"));
        if (answered[i])
            kept = name;
        listed << cell(0, 1);
        expectListed << QString::fromLatin1(kept);
        held << amp->name();
        expectHeld << kept.leftJustified(20, '\0');
        QVERIFY(dlg->btn_Set->isEnabled());
    }
    int carried = 0;
    for (int i = 0; i < 20; ++i)
        carried += held[i] == expectHeld[i];
    qInfo("connected: %d of 20 renames told success, %d carried out", int(toldSuccess.mid(0, 20).count(true)),
          carried);
    QCOMPARE(toldSuccess, answered);
    QCOMPARE(listed, expectListed);
    QCOMPARE(held, expectHeld);

    QList<QByteArray> wire;
    for (const auto& f : ampEmu.received())
        if (f.request.cmd == 0x11)
            wire << f.bytes.toHex();
    QCOMPARE(wire, sent);
    // the polls ran meanwhile, or nothing was there to take an answer
    const QList<qint64> renamed = arrivals(ampEmu, 0x11);
    const int between = pollsBetween(ampEmu, renamed.first(), renamed.last());
    qInfo("%d level and status reads during the renames", between);
    QVERIFY(between > 0);
    // the link stays up and the polls go on
    const int polls = countOf(ampEmu, 0xA0);
    QTRY_VERIFY(countOf(ampEmu, 0xA0) > polls);
    QCOMPARE(g_top->device->isOnline(), uint8_t(1));
}

// Each host is asked once when it answers at once: a poll that took an
// answer would leave the search to recover it with a re-send, or lose it.
void TestConnectmode::identityWhileConnected()
{
    const QStringList extra{QStringLiteral("10.77.0.21"), QStringLiteral("10.77.0.22"),
                            QStringLiteral("10.77.0.23"), QStringLiteral("10.77.0.24")};
    QStringList withMask;
    for (const QString& a : extra)
        withMask << a + "/24";
    // more answering hosts: the amplifier's host takes these addresses too
    QVERIFY2(lab->addAddresses("amp", withMask), qPrintable(lab->error()));
    auto drop = qScopeGuard([&] { lab->removeAddresses("amp", withMask); });
    connectOverNetwork();
    if (QTest::currentTestFailed())
        return;
    auto undo = qScopeGuard([&] { disconnectNetwork(); });
    // the answering hosts with a silent one among them, whose re-sends
    // reopen the socket the polls use
    const QStringList hosts = QStringList{kAmpIp, extra[0], kQuietIp} + extra.mid(1);
    ampEmu.clearReceived();
    runSearch(hosts);
    QStringList listed;
    for (int r = 0; r < dlg->tabIP->rowCount(); ++r)
        listed << cell(r, 2);
    const int asked = countOf(ampEmu, 0x01);
    qInfo("connected: %d of 5 answering hosts listed, %d identity requests", int(listed.size()), asked);
    QCOMPARE(listed, QStringList{kAmpIp} + extra);
    QCOMPARE(asked, int(listed.size()));
    for (int r = 0; r < dlg->tabIP->rowCount(); ++r)
        QCOMPARE(cell(r, 1), QString::fromLatin1(kAmpName));
    const int polls = countOf(ampEmu, 0xA0);
    qInfo("%d level reads during the search", polls);
    // the link stays up and the polls go on
    QTRY_VERIFY(countOf(ampEmu, 0xA0) > polls);
    QCOMPARE(g_top->device->isOnline(), uint8_t(1));
}

// Connected over the network to B, which then answers everything this
// late; the identity search over five hosts, three of them amplifiers of
// this edition (A, B, and the other host's), runs while the polls to B go
// on back to back. Every amplifier is listed once, B too, with the
// search's own requests as ever; the search takes the hosts' turns plus at
// most one of the link's attempts between two turns, and the link lives
// on: no poll fails.
void TestConnectmode::identityOverALateLink_data()
{
    QTest::addColumn<int>("lateMs");
    QTest::newRow("on time") << 0;
    QTest::newRow("400 ms late") << 400;
    QTest::newRow("1.2 s late") << 1200;
}

void TestConnectmode::identityOverALateLink()
{
    QFETCH(int, lateMs);
    const QStringList bAddress{kAmpBIp + "/24"};
    QVERIFY2(lab->addAddresses("ampb", bAddress), qPrintable(lab->error()));
    auto drop = qScopeGuard([&] { lab->removeAddresses("ampb", bAddress); });
    otherEmu.setDeviceType(Edition::deviceType);
    auto restore = qScopeGuard([&] { otherEmu.setDeviceType(otherEdition()); });
    runSearch({kAmpBIp});
    QCOMPARE(dlg->tabIP->rowCount(), 1);
    pickRow(0);
    QTest::mouseClick(dlg->btn_connect, Qt::LeftButton);
    harness->clickConnect();
    QCOMPARE(g_top->device->isOnline(), uint8_t(1));
    QTRY_COMPARE(harness->status(), QStringLiteral("Connected"));
    auto undo = qScopeGuard([&] {
        ampBEmu.clearFaults();
        // the late answers still on their way must not reach the next test
        ShellHarness::restFor(lateMs + 300);
        disconnectNetwork();
        dlg->transport()->drain();
    });
    if (lateMs > 0) {
        FaultSettings late;
        late.delayMs = lateMs;
        ampBEmu.setFaultSettings(late);
        ampBEmu.setFault(Fault::Delay);
    }
    ampBEmu.clearReceived();
    QTRY_VERIFY(countOf(ampBEmu, 0xA0) >= 1);   // a late poll on the wire

    int worstLevelErrors = 0;
    QTimer watch;
    connect(&watch, &QTimer::timeout, this,
            [&] { worstLevelErrors = qMax(worstLevelErrors, int(g_top->levelErrors)); });
    watch.start(5);
    auto* search = dlg->findChild<IdentitySearch*>();
    QElapsedTimer t;
    qint64 took = -1;
    connect(search, &IdentitySearch::finished, this, [&] { took = t.elapsed(); });
    auto unhook = qScopeGuard([&] { disconnect(search, nullptr, this, nullptr); });
    const QStringList hosts{kAmpIp, kAmpBIp, kQuietIp, kOtherIp, silentHosts(1).value(0)};
    const qint64 began = AmpEmulator::nowMs();
    t.start();
    dlg->slo_GetAcitveHost(hostsAt(hosts));
    QTRY_VERIFY_WITH_TIMEOUT(took >= 0, 150000);
    const qint64 ended = AmpEmulator::nowMs();
    watch.stop();

    QStringList rows;
    for (int r = 0; r < dlg->tabIP->rowCount(); ++r)
        rows << cell(r, 2);
    const int polls = pollsBetween(ampBEmu, began, ended);
    qInfo("connected to B, its answers %d ms late: the search took %lld ms, %d poll(s) to B meanwhile, rows %s, "
          "%d identity request(s) to B, level errors at most %d",
          lateMs, took, polls, qPrintable(rows.join(' ')), countOf(ampBEmu, 0x01), worstLevelErrors);
    QStringList sorted = rows;
    sorted.sort();
    QCOMPARE(sorted, (QStringList{kAmpIp, kOtherIp, kAmpBIp}));
    const int b = int(rows.indexOf(kAmpBIp));
    QCOMPARE(cell(b, 1), QStringLiteral("AMP-B"));
    QCOMPARE(cell(b, 3), QStringLiteral("18"));
    // the search's own frames: unanswered in its turn, B is asked again four times
    const bool bAnswersInItsTurn = lateMs < IdentitySearch::answerWaitMs;
    QList<QByteArray> toB;
    for (const auto& f : ampBEmu.received())
        if (f.request.cmd == 0x01)
            toB << f.bytes.toHex();
    const QByteArray request = QByteArray::fromHex("F1F2F3") + char(Edition::deviceType)
                               + QByteArray::fromHex("01010002F4F5F6");
    QCOMPARE(toB, QList<QByteArray>(bAnswersInItsTurn ? 1 : 5, request.toHex()));
    // at most one attempt between two turns, and the one in progress at the start
    QVERIFY2(polls <= int(hosts.size()) + 1, qPrintable(QString::number(polls)));
    const int unanswered = bAnswersInItsTurn ? 2 : 3;
    const qint64 paced = 300LL * hosts.size() + 80LL * unanswered;
    const qint64 attempts = qint64(polls) * (lateMs + 100);
    QVERIFY2(took < 2 * paced + attempts + 1000, qPrintable(QString::number(took)));
    // the link lives on
    QCOMPARE(worstLevelErrors, 0);
    QCOMPARE(g_top->device->isOnline(), uint8_t(1));
    QCOMPARE(harness->status(), QStringLiteral("Connected"));
    const int after = countOf(ampBEmu, 0xA0);
    QTRY_VERIFY(countOf(ampBEmu, 0xA0) > after);
}

// Addresses of the quiet host: there, but nothing listens on their port 5000.
QStringList TestConnectmode::silentHosts(int n)
{
    constexpr int most = 49;
    if (!silentHostsAdded) {
        QStringList addresses;
        for (int i = 1; i <= most; ++i)
            addresses << QStringLiteral("10.77.0.%1/24").arg(99 + i);
        silentHostsAdded = lab->addAddresses("quiet", addresses);
        if (!silentHostsAdded)
            qWarning("silent hosts: %s", qPrintable(lab->error()));
    }
    QStringList list;
    for (int i = 1; i <= qMin(n, most); ++i)
        list << QStringLiteral("10.77.0.%1").arg(99 + i);
    return list;
}

void TestConnectmode::identityPacing_data()
{
    QTest::addColumn<int>("hosts");
    QTest::newRow("1 host") << 1;
    QTest::newRow("10 hosts") << 10;
    QTest::newRow("50 hosts") << 50;
}

void TestConnectmode::identityPacing()
{
    QFETCH(int, hosts);
    const QStringList list = QStringList{kAmpIp} + silentHosts(hosts - 1);
    auto* search = dlg->findChild<IdentitySearch*>();
    QVERIFY(search);
    QElapsedTimer t;
    qint64 took = -1;
    connect(search, &IdentitySearch::finished, this, [&] { took = t.elapsed(); });
    t.start();
    dlg->slo_GetAcitveHost(hostsAt(list));
    QTRY_VERIFY_WITH_TIMEOUT(took >= 0, 60000);
    disconnect(search, nullptr, this, nullptr);
    const qint64 paced = 300LL * hosts + 80LL * (hosts - 1);
    qInfo("identity search over %d host(s), one answering: %lld ms (paced %lld ms)", hosts, took, paced);
    QCOMPARE(dlg->tabIP->rowCount(), 1);
    QVERIFY2(took >= paced, qPrintable(QString::number(took)));
    // each of the search's timers may come late on a busy machine, and the
    // lateness adds up over the hosts; a search that waited for the link's
    // 2 s time-out on each host would still take far longer
    QVERIFY2(took < 2 * paced + 1000, qPrintable(QString::number(took)));
}

// TCPIP, the search over 20 silent hosts, then USB, the dialog closed,
// connect. The search's socket is the link's own (before any Select) or
// was handed to the link by an earlier Select: either way the search
// holds that socket alone at each host's turn, and no USB attempt, and
// its re-sends rebind it while the full read runs over USB. The whole
// connect runs inside the search, reads every block once and says
// "Connected".
void TestConnectmode::usbConnectWhileTheSearchRebinds_data()
{
    QTest::addColumn<bool>("handedOver");
    QTest::newRow("the link on another socket") << false;
    QTest::newRow("the link on the search's socket") << true;
}

void TestConnectmode::usbConnectWhileTheSearchRebinds()
{
    QFETCH(bool, handedOver);
    auto* protocol = dynamic_cast<CProtocol*>(g_top->protocol);
    net_if* selected = protocol->getNet();
    protocol->setNet(handedOver ? dlg->transport() : protocol->getOwnNet());
    const QStringList quiet = silentHosts(20);
    QCOMPARE(quiet.size(), 20);
    auto undo = qScopeGuard([&] {
        // also after a failure: the next test needs the search ended
        if (!QTest::qWaitFor([&] { return !dlg->searching(); }, 30000))
            qWarning("the identity search had not ended");
        if (g_top->device->isOnline() >= 1)
            harness->clickConnect();
        harness->waitIdle();
        g_top->protocol->closeUsb();
        protocol->setNet(selected);
    });
    dlg->slo_GetAcitveHost(hostsAt(quiet));
    clickMode(dlg, false);
    dlg->hide();
    w->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(w));
    harness->clearFrames();
    QElapsedTimer took;
    took.start();
    harness->clickConnect();
    const qint64 connectMs = took.elapsed();
    const bool searching = dlg->searching();
    QVERIFY(harness->waitIdle());
    QList<QByteArray> frames;
    for (const auto& f : harness->emulator().received())
        if (f.request.cmd != 0xA0 && f.request.cmd != 0xA1)
            frames << QByteArray(1, char(f.request.cmd)) + f.request.payload;
    QStringList last;
    for (const QByteArray& f : frames.mid(qMax(0, int(frames.size()) - 3)))
        last << QString::fromLatin1(f.toHex(' '));
    qInfo("USB connect during the search: \"%s\" after %lld ms, %d frames besides the polls, the last %s",
          qPrintable(harness->status()), qlonglong(connectMs), int(frames.size()), qPrintable(last.join(", ")));
    QVERIFY(searching);   // the whole connect ran inside the search
    QCOMPARE(harness->status(), QStringLiteral("Connected"));
    QCOMPARE(g_top->device->isOnline(), uint8_t(1));
    QCOMPARE(frames, connectFrames());
}

// Connected over the network to an amplifier that leaves the disconnect
// unanswered. The identity search over it and 12 silent hosts (the dialog
// closed meanwhile), or a rename, waits for the socket while the user
// clicks to disconnect and, 0.5 s after the disconnect went out, to
// connect again: the connect ends within its attempts' time-outs, the
// window keeps running throughout, and the search or the rename ends too.
void TestConnectmode::connectInsideADirectTurn_data()
{
    QTest::addColumn<QString>("turn");
    QTest::newRow("identity search, dialog closed") << "search";
    QTest::newRow("rename") << "rename";
}

void TestConnectmode::connectInsideADirectTurn()
{
    QFETCH(QString, turn);
    const QStringList quiet = silentHosts(12);
    QCOMPARE(quiet.size(), 12);
    connectOverNetwork();
    if (QTest::currentTestFailed())
        return;
    amp->ignoreCommand(0x03, true);
    auto undo = qScopeGuard([&] {
        amp->ignoreCommand(0x03, false);
        // also after a failure, which a QTRY would not wait through
        if (!QTest::qWaitFor([&] { return dlg->btn_Sweep->isEnabled(); }, 30000))
            qWarning("the search or the rename had not ended");
        disconnectNetwork();
    });
    if (turn == "search") {
        dlg->slo_GetAcitveHost(hostsAt(QStringList{kAmpIp} + quiet));
        dlg->hide();
    }
    ampEmu.clearReceived();
    Heartbeat beat;
    harness->clickConnect();   // disconnects; the amplifier leaves it unanswered
    QCOMPARE(g_top->device->isOnline(), uint8_t(0));
    std::function<void()> renameFirst;
    if (turn == "rename") {
        renameFirst = [this] {
            dlg->lineEdit_DeviceName_2->setText(QStringLiteral("Renamed"));
            QTest::mouseClick(dlg->btn_Set, Qt::LeftButton);
        };
    }
    ConnectClickAfter second(*harness, ampEmu, 0x03, 500, renameFirst);
    QTRY_VERIFY_WITH_TIMEOUT(second.ended(), 70000);
    const qint64 took = second.took;
    const QString ended = second.status;
    const qint64 stalled = beat.longest();
    qInfo("%s: the connect ended \"%s\" %lld ms after the second click, the event loop stalled %lld ms at most",
          qPrintable(turn), qPrintable(ended), took, stalled);
    QVERIFY2(ended == QLatin1String("Connected") || ended == QLatin1String("Disconnected"), qPrintable(ended));
    QCOMPARE(g_top->device->isOnline(), uint8_t(ended == QLatin1String("Connected") ? 1 : 0));
    QVERIFY(countOf(ampEmu, 0x02) >= 1);
    // four short attempts and a long one, the full read, the closing steps
    QVERIFY2(took < 30000, qPrintable(QString::number(took)));
    QVERIFY2(stalled < Heartbeat::blockedMs, qPrintable(QString::number(stalled)));
    for (QWidget* top : QApplication::topLevelWidgets())
        QVERIFY(!qobject_cast<QProgressDialog*>(top) || !top->isVisible());
    // the search and the rename end as well, and the dialog is usable again
    // (a search's new rows wait to be picked)
    QTRY_VERIFY_WITH_TIMEOUT(dlg->btn_Sweep->isEnabled(), 30000);
    QVERIFY(!dlg->searching());
    if (turn == "rename") {
        QVERIFY(dlg->btn_Set->isEnabled());
        QCOMPARE(cell(0, 1), QStringLiteral("Renamed"));
        QCOMPARE(amp->name(), QByteArray("Renamed").leftJustified(20, '\0'));
    } else {
        QCOMPARE(dlg->tabIP->rowCount(), 1);
        QCOMPARE(cell(0, 2), kAmpIp);
    }
}

void TestConnectmode::sweepCannotStart_data()
{
    QTest::addColumn<QString>("why");
    QTest::addColumn<QString>("says");
    QTest::newRow("no adapter") << "address" << "No network adapter";
    QTest::newRow("no capture capability") << "capability" << "cap_net_raw";
}

void TestConnectmode::sweepCannotStart()
{
    QFETCH(QString, why);
    QFETCH(QString, says);
    dlg->hide();
    // without its address the PC's one adapter is no adapter to sweep
    // through, and the default route goes with it
    if (why == "address")
        QVERIFY2(lab->ip({"addr", "del", QString(ConnectLab::pcAddress) + "/24", "dev", "eth0"}),
                 qPrintable(lab->error()));
    else
        QVERIFY(setCaptureCapability(false));
    auto undo = qScopeGuard([&] {
        if (why == "address") {
            lab->ip({"addr", "add", QString(ConnectLab::pcAddress) + "/24", "dev", "eth0"});
            lab->ip({"route", "add", "default", "via", "10.77.0.254", "dev", "eth0"});
        } else {
            setCaptureCapability(true);
        }
    });
    FormConnectmode d;
    showDialog(&d);
    clickMode(&d, true);
    QVERIFY(d.btn_Sweep->isEnabled());
    MessageBoxCloser closer;
    QTest::mouseClick(d.btn_Sweep, Qt::LeftButton);
    QTRY_COMPARE(closer.shown, 1);
    QVERIFY2(closer.text.contains(says), qPrintable(closer.text));
    QVERIFY(!d.searching());
    QVERIFY(d.btn_Sweep->isEnabled());   // the user can try again
}

// An amplifier network without a gateway: no route to a public address,
// yet the PC's adapter on it is found, said, and swept.
void TestConnectmode::sweepWithoutDefaultRoute()
{
    dlg->hide();
    QVERIFY2(lab->ip({"route", "del", "default"}), qPrintable(lab->error()));
    auto undo = qScopeGuard([&] {
        lab->ip({"route", "add", "default", "via", "10.77.0.254", "dev", "eth0"});
        QLoggingCategory::setFilterRules(QString());
    });
    QLoggingCategory::setFilterRules(QStringLiteral("dovan.sweep.debug=true"));
    QTest::ignoreMessage(QtDebugMsg, QRegularExpression("no route to a public address: sweeping through eth0 "
                                                       "\\(10\\.77\\.0\\.1/255\\.255\\.255\\.0\\)"));
    FormConnectmode d;
    showDialog(&d);
    clickMode(&d, true);
    MessageBoxCloser closer;
    QTest::mouseClick(d.btn_Sweep, Qt::LeftButton);
    QVERIFY(d.searching());
    QTRY_VERIFY_WITH_TIMEOUT(!d.searching(), 30000);
    QCOMPARE(closer.shown, 0);
    QCOMPARE(d.tabIP->rowCount(), 1);
    QCOMPARE(d.tabIP->item(0, 2)->text(), kAmpIp);
    QCOMPARE(d.tabIP->item(0, 3)->text(), QStringLiteral("17"));
}

// Connected to B, Select of another amplifier (A) ends the connection
// first: B is told, the window says so, and nothing reaches A until the
// user connects; also while a poll to B waits 1.5 s for its late answer.
// Select of B itself changes nothing.
void TestConnectmode::selectWhileConnected_data()
{
    QTest::addColumn<bool>("same");
    QTest::addColumn<int>("heldMs");   // B answers the poll on the wire this late
    QTest::newRow("another amplifier") << false << 0;
    QTest::newRow("another amplifier, a poll answered 1.5 s late") << false << 1500;
    QTest::newRow("the same amplifier") << true << 0;
}

void TestConnectmode::selectWhileConnected()
{
    QFETCH(bool, same);
    QFETCH(int, heldMs);
    const QStringList bAddress{kAmpBIp + "/24"};
    QVERIFY2(lab->addAddresses("ampb", bAddress), qPrintable(lab->error()));
    auto drop = qScopeGuard([&] { lab->removeAddresses("ampb", bAddress); });
    runSearch({kAmpIp, kAmpBIp});
    QCOMPARE(dlg->tabIP->rowCount(), 2);
    QCOMPARE(cell(1, 2), kAmpBIp);
    pickRow(1);
    QTest::mouseClick(dlg->btn_connect, Qt::LeftButton);
    auto* connectButton = w->findChild<QPushButton*>(QStringLiteral("pushButton"));
    QTest::mouseClick(connectButton, Qt::LeftButton);
    QCOMPARE(g_top->device->isOnline(), uint8_t(1));
    auto undo = qScopeGuard([&] { disconnectNetwork(); });
    QTRY_COMPARE(harness->status(), QStringLiteral("Connected"));
    ampEmu.clearReceived();
    ampBEmu.clearReceived();
    if (heldMs > 0) {
        FaultSettings late;
        late.delayMs = heldMs;
        ampBEmu.setFaultSettings(late);
        ampBEmu.setFault(Fault::Delay);
        ampBEmu.setFaultCount(1);
    }
    QTRY_VERIFY(ampBEmu.receivedCount() >= 1);   // a poll on the wire
    const qint64 clicked = AmpEmulator::nowMs();
    pickRow(same ? 1 : 0);
    QTest::mouseClick(dlg->btn_connect, Qt::LeftButton);

    if (same) {
        ShellHarness::restFor(1000);
        QCOMPARE(countOf(ampBEmu, 0x03), 0);
        QCOMPARE(ampEmu.receivedCount(), 0);
        QCOMPARE(g_top->device->isOnline(), uint8_t(1));
        QCOMPARE(harness->status(), QStringLiteral("Connected"));
        const int polls = countOf(ampBEmu, 0xA0);
        QTRY_VERIFY(countOf(ampBEmu, 0xA0) > polls);
        return;
    }
    QTRY_COMPARE_WITH_TIMEOUT(countOf(ampBEmu, 0x03), 1, 5000);
    QTRY_COMPARE(harness->status(), QStringLiteral("Disconnected"));
    QCOMPARE(g_top->device->isOnline(), uint8_t(0));
    qInfo("disconnect reached B %lld ms after Select of A", arrivals(ampBEmu, 0x03).first() - clicked);
    const QList<AmpEmulator::ReceivedFrame> atB = ampBEmu.received();
    QCOMPARE(atB.last().request.cmd, uint8_t(0x03));
    QCOMPARE(atB.last().request.addr, kAmpBId);
    ShellHarness::restFor(1500);
    QCOMPARE(ampEmu.receivedCount(), 0);
    QCOMPARE(dlg->transport()->getAddress(), QHostAddress(kAmpIp));
    QCOMPARE(dlg->transport()->getDeviceAddress(), kAmpId);

    // the user's connect reads A's setup, and everything goes to A
    const int bFrames = ampBEmu.receivedCount();
    QTest::mouseClick(connectButton, Qt::LeftButton);
    QCOMPARE(g_top->device->isOnline(), uint8_t(1));
    QVERIFY(harness->waitIdle());
    QCOMPARE(ampEmu.received().first().request.cmd, uint8_t(0x02));
    for (const auto& f : ampEmu.received())
        QCOMPARE(f.request.addr, kAmpId);
    QCOMPARE(ampBEmu.receivedCount(), bFrames);
}

// Switching to USB while a poll waits 1.5 s for its late answer: the
// disconnect reaches the network amplifier, after the poll, and nothing
// goes out over USB.
void TestConnectmode::usbWhileAPollIsHeld()
{
    connectOverNetwork();
    if (QTest::currentTestFailed())
        return;
    auto undo = qScopeGuard([&] { disconnectNetwork(); });
    harness->clearFrames();
    HidStub::clearWritten();
    FaultSettings late;
    late.delayMs = 1500;
    ampEmu.setFaultSettings(late);
    ampEmu.clearReceived();
    ampEmu.setFault(Fault::Delay);
    ampEmu.setFaultCount(1);
    QTRY_VERIFY(ampEmu.receivedCount() >= 1);   // a poll on the wire
    const qint64 clicked = AmpEmulator::nowMs();
    clickMode(dlg, false);
    QTRY_COMPARE_WITH_TIMEOUT(countOf(ampEmu, 0x03), 1, 6000);
    QTRY_COMPARE(harness->status(), QStringLiteral("Disconnected"));
    qInfo("disconnect reached the network amplifier %lld ms after USB was clicked",
          arrivals(ampEmu, 0x03).first() - clicked);
    QVERIFY(harness->waitIdle());
    ShellHarness::restFor(500);
    QCOMPARE(harness->count(0x03), 0);
    QCOMPARE(HidStub::written().size(), 0);
}

// Tab and Shift+Tab leave the device list for the dialog's other controls
// and come back to it; the row picked stays picked.
void TestConnectmode::tabLeavesTheDeviceList()
{
    runSearch({kAmpIp});
    QTableWidget* t = dlg->tabIP;
    QCOMPARE(t->rowCount(), 1);
    pickRow(0);
    QCOMPARE(QApplication::focusWidget(), t);
    for (Qt::Key key : {Qt::Key_Tab, Qt::Key_Backtab}) {
        QStringList names;
        for (int i = 0; i < 12; ++i) {
            QTest::keyClick(QApplication::focusWidget(), key);
            QWidget* focused = QApplication::focusWidget();
            QVERIFY(focused && focused->window() == dlg);
            if (focused == t)
                break;
            names << focused->objectName();
        }
        QCOMPARE(QApplication::focusWidget(), t);
        for (const char* name : {"btn_connect", "btn_Sweep", "btn_Set", "lineEdit_DeviceName_2"})
            QVERIFY2(names.contains(QLatin1String(name)), qPrintable(names.join(QLatin1Char(' '))));
        QCOMPARE(t->currentRow(), 0);
        QVERIFY(dlg->btn_connect->isEnabled());
    }
}

// The device list with the keyboard alone: Tab from Sweep into the list,
// then these keys; the row they highlight is the row picked: its name in
// the editor, Select, Change and the editor enabled and in the Tab chain,
// and Space on Select hands that row's amplifier to the link.
void TestConnectmode::deviceListByKeys_data()
{
    using Keys = QList<QKeyCombination>;
    QTest::addColumn<Keys>("keys");
    QTest::addColumn<int>("row");
    QTest::newRow("none: the first row as the list takes the focus") << Keys{} << 0;
    QTest::newRow("Down") << Keys{Qt::Key_Down} << 1;
    QTest::newRow("Down, Up") << Keys{Qt::Key_Down, Qt::Key_Up} << 0;
    QTest::newRow("Down past the last row") << Keys{Qt::Key_Down, Qt::Key_Down, Qt::Key_Down} << 1;
    QTest::newRow("End, Home") << Keys{Qt::Key_End, Qt::Key_Home} << 0;
    // Ctrl+Space on the highlighted row would leave none selected
    QTest::newRow("Down, Ctrl+Space") << Keys{Qt::Key_Down, Qt::ControlModifier | Qt::Key_Space} << 1;
}

void TestConnectmode::deviceListByKeys()
{
    QFETCH(QList<QKeyCombination>, keys);
    QFETCH(int, row);
    otherEmu.setDeviceType(Edition::deviceType);
    auto restore = qScopeGuard([&] { otherEmu.setDeviceType(otherEdition()); });
    runSearch({kAmpIp, kOtherIp});
    QTableWidget* t = dlg->tabIP;
    QCOMPARE(t->rowCount(), 2);
    QVERIFY(!dlg->btn_connect->isEnabled() && !dlg->btn_Set->isEnabled());
    dlg->btn_Sweep->setFocus(Qt::OtherFocusReason);
    QTest::keyClick(dlg->btn_Sweep, Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), t);
    for (const QKeyCombination key : keys)
        QTest::keyClick(t, key.key(), key.keyboardModifiers());
    const QModelIndexList selected = t->selectionModel()->selectedRows();
    const bool select = dlg->btn_connect->isEnabled();
    const bool change = dlg->btn_Set->isEnabled();
    const bool editor = dlg->lineEdit_DeviceName_2->isEnabled();
    QStringList chain;
    for (int i = 0; i < 12 && (chain.isEmpty() || QApplication::focusWidget() != t); ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        chain << QApplication::focusWidget()->objectName();
    }
    qInfo("current row %d, %d row(s) highlighted, Select enabled=%d, Change enabled=%d, name editor enabled=%d "
          "\"%s\", the Tab chain %s",
          t->currentRow(), int(selected.size()), select, change, editor,
          qPrintable(dlg->lineEdit_DeviceName_2->text()), qPrintable(chain.join(QLatin1Char(' '))));
    QCOMPARE(t->currentRow(), row);
    QCOMPARE(selected.size(), 1);
    QCOMPARE(selected.first().row(), row);
    QVERIFY(select && change && editor);
    QCOMPARE(dlg->lineEdit_DeviceName_2->text(), cell(row, 1));
    for (const char* name : {"btn_connect", "btn_Set", "lineEdit_DeviceName_2"})
        QVERIFY2(chain.contains(QLatin1String(name)), qPrintable(chain.join(QLatin1Char(' '))));

    for (int i = 0; i < 12 && QApplication::focusWidget() != dlg->btn_connect; ++i)
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QTest::keyClick(dlg->btn_connect, Qt::Key_Space);
    QCOMPARE(dynamic_cast<CProtocol*>(g_top->protocol)->getNet(), dlg->transport());
    QCOMPARE(dlg->transport()->getAddress(), QHostAddress(cell(row, 2)));
    QCOMPARE(dlg->transport()->getDeviceAddress(), uint8_t(cell(row, 3).toInt()));
    QCOMPARE(dlg->lineEdit_IP->text(), cell(row, 2));
    QCOMPARE(dlg->lineEdit_DeviceName->text(), cell(row, 1));
}

// A test that cannot build its network reports itself skipped to ctest.
int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    TestConnectmode test;
    const int rc = QTest::qExec(&test, argc, argv);
    return test.skipped ? NetLab::skipExitCode : rc;
}
#include "tst_connectmode.moc"
