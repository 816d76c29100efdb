// The connection dialog's configuration group against the emulated
// amplifier over USB: WRITE sends the record the fields hold, READ fills the
// fields, the field checks refuse bad input before anything is sent, and
// the answers (or their absence) are reported truly.
#include "AmpEmulator.h"
#include "AmpHarness.h"
#include "AmpState.h"
#include "CTOPRZM7.h"
#include "FormConnectmode.h"
#include "IDEVICE.h"
#include "NetLab.h"
#include "usb_com.h"

#include <QApplication>
#include <QTest>
#include <QTimer>

namespace {
constexpr uint8_t kWrite = 0x71;
constexpr uint8_t kRead = 0x72;
}

// One dialog and one harness serve all rows, so each row starts from what the one before left
// behind. init() resets the link and the recorded frames, and the tests set the fields themselves
// through fill().
class TestNetConfig : public QObject {
    Q_OBJECT
public:
    // Public because main() reads it after the run to choose the exit code.
    bool skipped = false;

private slots:
    void initTestCase();
    void init();
    void cleanupTestCase();

    void writeSendsTheRecord_data();
    void writeSendsTheRecord();
    void fieldChecks_data();
    void fieldChecks();
    void readFillsTheFields_data();
    void readFillsTheFields();
    void offlineSendsNothing();
    void silentAmplifier();
    void judgedAfterTheLastAttempt_data();
    void judgedAfterTheLastAttempt();

private:
    // Takes the texts in the order address, mask, remote, ID, the same order fields() returns and
    // the data rows use.
    void fill(const QString& ip, const QString& mask, const QString& remote, const QString& id, bool dhcp);
    QStringList fields() const
    {
        return {dlg->lineEdit->text(), dlg->lineEdit_2->text(), dlg->lineEdit_3->text(), dlg->lineEdit_4->text()};
    }
    // True only if WRITE, READ and both mode choices are enabled. Its negation therefore means at
    // least one of the four is locked, not that all are.
    bool buttonsEnabled() const
    {
        return dlg->pushButton->isEnabled() && dlg->pushButton_2->isEnabled() && dlg->rabtnusb->isEnabled()
               && dlg->rabtnnet->isEnabled();
    }

    // Declared before the dialog, so that even without cleanupTestCase() the dialog is destroyed
    // first and the harness outlives it.
    std::unique_ptr<AmpHarness> harness;
    std::unique_ptr<FormConnectmode> dlg;
};

void TestNetConfig::initTestCase()
{
    // An empty string means the tests can run; otherwise it holds the reason for the skip.
    const QString why = NetLab::whyNot(false);
    if (!why.isEmpty()) {
        // Set before QSKIP, which returns from this function at once. A skip here also keeps the
        // test functions from running.
        skipped = true;
        QSKIP(qPrintable(why));
    }
    harness = std::make_unique<AmpHarness>();
    dlg = std::make_unique<FormConnectmode>();
    dlg->show();
    QVERIFY(QTest::qWaitForWindowActive(dlg.get()));
    QVERIFY(dlg->lineEdit->isVisible());   // opens in USB mode
}

void TestNetConfig::cleanupTestCase()
{
    // Same order as the members' own destruction: dialog first, then harness. Resetting an empty
    // pointer does nothing, so this also holds after a skipped initTestCase().
    dlg.reset();
    harness.reset();
}

// Runs before every data row, not only once per test function. It undoes the silence fault and the
// offline state that some tests leave set.
void TestNetConfig::init()
{
    harness->emulator().clearFaults();
    harness->useUsb();
    if (!g_top->usb->isOpen())
        QVERIFY(g_top->usb->open());
    g_top->device->setOnline(1);
    g_top->waitReply = 0;
    // Comes last, so the frame counts and command lists in a test cover only what that test
    // caused.
    harness->clearFrames();
}

// Only the wanted radio button is checked; the other is expected to clear itself, which
// readFillsTheFields() confirms by testing both.
void TestNetConfig::fill(const QString& ip, const QString& mask, const QString& remote, const QString& id, bool dhcp)
{
    dlg->lineEdit->setText(ip);
    dlg->lineEdit_2->setText(mask);
    dlg->lineEdit_3->setText(remote);
    dlg->lineEdit_4->setText(id);
    (dhcp ? dlg->btn_dhcp : dlg->btn_static)->setChecked(true);
}

void TestNetConfig::writeSendsTheRecord_data()
{
    QTest::addColumn<QStringList>("texts");   // address, mask, remote, ID
    QTest::addColumn<bool>("dhcp");
    QTest::addColumn<QByteArray>("payload");
    QTest::newRow("DHCP") << QStringList{"192.168.1.100", "255.255.255.0", "192.168.1.10", "100"} << true
                          << QByteArray::fromHex("C0A80164FFFFFF000164C0A8010A000000000000");
    QTest::newRow("static, spaces around")
        << QStringList{" 10.0.0.7 ", "255.255.0.0 ", "  10.0.0.1", "255"} << false
        << QByteArray::fromHex("0A000007FFFF000000FF0A000001000000000000");
    // Edge values that must pass: a mask with all bits set and a remote address of 0.0.0.0. ID 1
    // is the lowest accepted.
    QTest::newRow("whole mask, one-digit ID") << QStringList{"172.16.5.4", "255.255.255.255", "0.0.0.0", "1"} << false
                                              << QByteArray::fromHex("AC100504FFFFFFFF000100000000000000000000");
}

void TestNetConfig::writeSendsTheRecord()
{
    QFETCH(QStringList, texts);
    QFETCH(bool, dhcp);
    QFETCH(QByteArray, payload);
    fill(texts[0], texts[1], texts[2], texts[3], dhcp);
    // Must exist before the click, since the box count is compared as soon as mouseClick returns.
    MessageBoxCloser closer;
    QTest::mouseClick(dlg->pushButton, Qt::LeftButton);
    QCOMPARE(closer.shown, 1);
    QCOMPARE(closer.title, QStringLiteral("Write Succeed"));
    QCOMPARE(closer.text, QStringLiteral("Write Succeed"));
    QVERIFY(harness->waitIdle());
    // Compares the whole list, so a write sent twice fails as well as a wrong one.
    QCOMPARE(harness->payloads(kWrite), QList<QByteArray>{payload});
    // Checks what the emulated amplifier stored, not just what was sent; hex makes a mismatch
    // readable.
    QCOMPARE(harness->amplifier().netConfig().toHex(), payload.toHex());
    QVERIFY(!g_top->waitReply);
    QVERIFY(buttonsEnabled());
}

void TestNetConfig::fieldChecks_data()
{
    QTest::addColumn<QStringList>("texts");   // address, mask, remote, ID
    QTest::addColumn<QString>("message");
    const QString ip = QStringLiteral("192.168.1.100"), mask = QStringLiteral("255.255.255.0");
    const QString remote = QStringLiteral("192.168.1.10"), id = QStringLiteral("100");
    const QString badIp = QStringLiteral("Invalid Device IP");
    QTest::newRow("three parts") << QStringList{"192.168.1", mask, remote, id} << badIp;
    // Some address parsers accept a lone number, reading "10" as 0.0.0.10. Here four parts are
    // required.
    QTest::newRow("one number") << QStringList{"10", mask, remote, id} << badIp;
    // A parser that takes a leading zero as octal would read 010 as 8, so such parts are refused
    // rather than interpreted.
    QTest::newRow("octal-looking parts") << QStringList{"001.010.1.1", mask, remote, id} << badIp;
    QTest::newRow("part above 255") << QStringList{"192.168.1.256", mask, remote, id} << badIp;
    QTest::newRow("space inside") << QStringList{"192.168. 1.1", mask, remote, id} << badIp;
    QTest::newRow("empty address") << QStringList{"", mask, remote, id} << badIp;
    QTest::newRow("mask with a hole") << QStringList{ip, "255.0.255.0", remote, id} << "Invalid Subnet Mask";
    QTest::newRow("mask of three parts") << QStringList{ip, "255.255.255", remote, id} << "Invalid Subnet Mask";
    QTest::newRow("remote of five parts") << QStringList{ip, mask, "10.0.0.1.5", id} << "Invalid Remote IP";
    // Together with the write rows, these three set the ID range: 1 and 255 pass, while 0, empty
    // and 300 are refused.
    QTest::newRow("ID 0") << QStringList{ip, mask, remote, "0"} << "Invalid Device ID";
    QTest::newRow("no ID") << QStringList{ip, mask, remote, ""} << "Invalid Device ID";
    QTest::newRow("ID 300") << QStringList{ip, mask, remote, "300"} << "Invalid Device ID";
    // The last two rows fix the order of checks: address before mask, mask before remote.
    QTest::newRow("every field wrong") << QStringList{"1.2.3", "255.0.255.0", "x", "0"} << badIp;
    QTest::newRow("mask and remote wrong") << QStringList{ip, "0.255.255.255", "1..2.3", id} << "Invalid Subnet Mask";
}

void TestNetConfig::fieldChecks()
{
    QFETCH(QStringList, texts);
    QFETCH(QString, message);
    // DHCP is chosen, yet the address fields are still checked.
    fill(texts[0], texts[1], texts[2], texts[3], true);
    MessageBoxCloser closer;
    QTest::mouseClick(dlg->pushButton, Qt::LeftButton);
    QCOMPARE(closer.shown, 1);   // the first error only
    QCOMPARE(closer.title, QStringLiteral("Failed"));
    QCOMPARE(closer.text, message);
    QVERIFY(harness->waitIdle());
    // No command of any kind may go out, not merely no write.
    QVERIFY(harness->commands().isEmpty());
    QVERIFY(buttonsEnabled());
}

void TestNetConfig::readFillsTheFields_data()
{
    QTest::addColumn<QByteArray>("stored");
    QTest::addColumn<QStringList>("texts");
    QTest::addColumn<bool>("dhcp");
    // ID byte 2C is 44. The EE bytes at the end belong to no field, so they must not disturb what
    // is shown.
    QTest::newRow("DHCP") << QByteArray::fromHex("C0A80AB4FFFFFF00012CC0A80A01EEEEEEEEEEEE")
                          << QStringList{"192.168.10.180", "255.255.255.0", "192.168.10.1", "44"} << true;
    // READ shows an ID of 0 as it is, although WRITE refuses it.
    QTest::newRow("static, ID 0") << QByteArray::fromHex("0A000002FF00000000000A000001000000000000")
                                  << QStringList{"10.0.0.2", "255.0.0.0", "10.0.0.1", "0"} << false;
}

void TestNetConfig::readFillsTheFields()
{
    QFETCH(QByteArray, stored);
    QFETCH(QStringList, texts);
    QFETCH(bool, dhcp);
    harness->amplifier().setNetConfig(stored);
    // Every text and the mode differ from the expected result, so a field that READ failed to
    // update cannot pass by chance.
    fill("1.1.1.1", "255.255.255.252", "2.2.2.2", "7", !dhcp);
    MessageBoxCloser closer;
    QTest::mouseClick(dlg->pushButton_2, Qt::LeftButton);
    QCOMPARE(closer.shown, 1);
    QCOMPARE(closer.title, QStringLiteral("Read Succeed"));
    QCOMPARE(fields(), texts);
    QCOMPARE(dlg->btn_dhcp->isChecked(), dhcp);
    QCOMPARE(dlg->btn_static->isChecked(), !dhcp);
    QVERIFY(!g_top->waitReply);
    QVERIFY(buttonsEnabled());
    QCOMPARE(harness->commands(), QList<uint8_t>{kRead});
    if (texts[3] != "0")
        return;
    // an ID the amplifier reported as 0 is not written back
    QTest::mouseClick(dlg->pushButton, Qt::LeftButton);
    // The closer counts across both clicks: one box from READ, one from the refused WRITE.
    QCOMPARE(closer.shown, 2);
    QCOMPARE(closer.text, QStringLiteral("Invalid Device ID"));
    QVERIFY(harness->waitIdle());
    QCOMPARE(harness->count(kWrite), 0);
}

void TestNetConfig::offlineSendsNothing()
{
    // init() has opened the USB link, so it is the online flag alone that must stop both buttons.
    g_top->device->setOnline(0);
    fill("192.168.1.100", "255.255.255.0", "192.168.1.10", "100", false);
    MessageBoxCloser closer;
    for (QPushButton* b : {dlg->pushButton, dlg->pushButton_2}) {
        const int before = closer.shown;
        QTest::mouseClick(b, Qt::LeftButton);
        QCOMPARE(closer.shown, before + 1);
        QCOMPARE(closer.title, QStringLiteral("not connected"));
        QCOMPARE(closer.text, QStringLiteral("not connected"));
    }
    QVERIFY(harness->waitIdle());
    QVERIFY(harness->commands().isEmpty());
    // A refused READ must leave the typed values in place.
    QCOMPARE(fields(), (QStringList{"192.168.1.100", "255.255.255.0", "192.168.1.10", "100"}));
}

void TestNetConfig::silentAmplifier()
{
    harness->emulator().setFault(Fault::Silence);
    const int readTimeout = g_top->usb->readTimeout();
    g_top->usb->setReadTimeout(300);
    // A failed check returns early from the test, so the time-out is restored by a guard rather
    // than by a last statement.
    auto restore = qScopeGuard([&] { g_top->usb->setReadTimeout(readTimeout); });
    fill("192.168.1.100", "255.255.255.0", "192.168.1.10", "100", false);
    // while a request waits, neither the mode nor a second request can
    // start: the time seen locked, not a count of ticks, which a busy
    // machine thins out
    qint64 lockedDuringWait = 0;
    // Time of the previous probe if it saw the lock, otherwise -1. Probes at 100, 120 and 150 ms,
    // all locked, add 20 and 30 ms; the first only sets the start.
    qint64 lastLockedAt = -1;
    QTimer probe;
    connect(&probe, &QTimer::timeout, this, [&] {
        const qint64 now = AmpEmulator::nowMs();
        const bool locked = g_top->waitReply && !buttonsEnabled();
        if (locked && lastLockedAt >= 0)
            lockedDuringWait += now - lastLockedAt;
        lastLockedAt = locked ? now : -1;
    });
    // The probe runs on this same thread, so it can tick during a click only if the dialog keeps
    // processing events while it waits.
    probe.start(20);
    MessageBoxCloser closer;
    QTest::mouseClick(dlg->pushButton, Qt::LeftButton);
    QCOMPARE(closer.title, QStringLiteral("Write Failed"));
    QTest::mouseClick(dlg->pushButton_2, Qt::LeftButton);
    QCOMPARE(closer.shown, 2);
    QCOMPARE(closer.title, QStringLiteral("Read Failed"));
    // The attempts add up to 2 x 350 + 2 x 400 = 1500 ms. The limit of 1000 leaves room for the
    // time lost at the edges of each locked stretch.
    probe.stop();
    // two attempts of 350 ms for the write, of 400 ms for the read
    QVERIFY2(lockedDuringWait >= 1000, qPrintable(QString::number(lockedDuringWait)));
    QCOMPARE(fields(), (QStringList{"192.168.1.100", "255.255.255.0", "192.168.1.10", "100"}));
    QVERIFY(buttonsEnabled());
    QVERIFY(harness->waitIdle());
    // The emulator records requests even when it does not answer them.
    QVERIFY(harness->count(kWrite) >= 1 && harness->count(kRead) >= 1);
}

// WRITE and READ tell their result only once the link has finished trying:
// an amplifier that misses the first attempt and answers the second is a
// success, one that misses both a failure. Each attempt (its wait plus the
// read time-out) lasts longer than a fixed two-second wait would.
void TestNetConfig::judgedAfterTheLastAttempt_data()
{
    QTest::addColumn<bool>("write");
    // Number of requests left unanswered: with 1 the second attempt gets its reply, with 2 neither
    // does.
    QTest::addColumn<int>("misses");
    QTest::addColumn<QString>("result");
    QTest::newRow("write, first attempt missed") << true << 1 << "Write Succeed";
    QTest::newRow("write, both missed") << true << 2 << "Write Failed";
    QTest::newRow("read, first attempt missed") << false << 1 << "Read Succeed";
    QTest::newRow("read, both missed") << false << 2 << "Read Failed";
}

void TestNetConfig::judgedAfterTheLastAttempt()
{
    QFETCH(bool, write);
    QFETCH(int, misses);
    QFETCH(QString, result);
    // The stored and written records differ in address, ID and remote, so the checks at the end
    // can tell which one took effect.
    const QByteArray stored = QByteArray::fromHex("C0A80AB4FFFFFF00012CC0A80A01EEEEEEEEEEEE");
    const QByteArray written = QByteArray::fromHex("C0A80164FFFFFF000164C0A8010A000000000000");
    harness->amplifier().setNetConfig(stored);
    const int readTimeout = g_top->usb->readTimeout();
    g_top->usb->setReadTimeout(2500);
    auto restore = qScopeGuard([&] { g_top->usb->setReadTimeout(readTimeout); });
    harness->emulator().setFault(Fault::Silence);
    harness->emulator().setFaultCount(misses);   // nothing else is asked meanwhile
    fill("192.168.1.100", "255.255.255.0", "192.168.1.10", "100", true);
    MessageBoxCloser closer;
    QTest::mouseClick(write ? dlg->pushButton : dlg->pushButton_2, Qt::LeftButton);
    QCOMPARE(closer.shown, 1);
    QCOMPARE(closer.title, result);
    QCOMPARE(closer.text, result);
    QVERIFY(harness->waitIdle());
    const uint8_t cmd = write ? kWrite : kRead;
    const auto frames = harness->emulator().received();
    // Two in every row: a missed first attempt is repeated, and after a second miss there is no
    // third.
    QCOMPARE(frames.size(), 2);
    for (const auto& f : frames)
        QCOMPARE(f.request.cmd, cmd);
    // The result box may appear only after the second request reached the emulator, so a verdict
    // given between the attempts fails here.
    QVERIFY(closer.shownAtMs.first() > frames.last().atMs);
    QVERIFY(buttonsEnabled());
    const bool ok = misses == 1;
    if (write) {
        if (ok)
            QCOMPARE(harness->amplifier().netConfig().toHex(), written.toHex());
        QVERIFY(!g_top->waitReply);
        return;
    }
    // After a failed READ the fields must still hold what fill() put there.
    const QStringList shown = ok ? QStringList{"192.168.10.180", "255.255.255.0", "192.168.10.1", "44"}
                                 : QStringList{"192.168.1.100", "255.255.255.0", "192.168.1.10", "100"};
    QCOMPARE(fields(), shown);
}

// A test that cannot run in a private namespace reports itself skipped.
int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    TestNetConfig test;
    const int rc = QTest::qExec(&test, argc, argv);
    // qExec counts failures only, so a fully skipped run would return 0 and look like a pass.
    return test.skipped ? NetLab::skipExitCode : rc;
}
#include "tst_netconfig.moc"
