// The main window against an amplifier that answers late, misses an
// attempt, or stops answering while it stays plugged in and on the
// network: the lost link is told once and nothing more goes out for it, the
// tick runs while the message is shown, a new connect to a silent amplifier
// never stalls the window, the polls never pile up on a slow link, and a
// late lock answer sets the state its own request asked for.
#include "AmpEmulator.h"
#include "AmpState.h"
#include "CProtocol.h"
#include "CTOPRZM7.h"
#include "Formlock.h"
#include "HidStub.h"
#include "IDEVICE.h"
#include "IDISPWIDGET.h"
#include "MainWindow.h"
#include "ShellHarness.h"
#include "net_if.h"
#include "usb_com.h"

#include <QApplication>
#include <QCheckBox>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QLabel>
#include <QMessageBox>
#include <QProgressDialog>
#include <QPushButton>
#include <QScopeGuard>
#include <QTest>
#include <QTimer>

#include <atomic>

namespace {
constexpr uint8_t kLevels = 0xA0, kStatus = 0xA1, kLock = 0x10;

// The amplifier it wraps, but the first request of `cmd` goes unanswered
// (the amplifier still carries it out).
class MissesFirst : public AmpBehaviour {
public:
    MissesFirst(AmpBehaviour& amp, uint8_t cmd) : amp(amp), cmd(cmd) {}
    Answer answer(uint8_t c, const QByteArray& payload) override
    {
        Answer a = amp.answer(c, payload);
        if (c == cmd && !missed.exchange(true))
            a.silent = true;
        return a;
    }

private:
    AmpBehaviour& amp;
    const uint8_t cmd;
    std::atomic<bool> missed{false};
};

// A display that counts the ticks it is given.
class TickCounter : public IDISPWIDGET {
public:
    void refresh(int, int, int) override {}
    void timeOut() override { ++ticks; }
    int ticks = 0;
};

// Leaves each message box open for `holdMs`, counting the ticks meanwhile.
class BoxHolder : public QObject {
public:
    BoxHolder(TickCounter& ticks, int holdMs) : ticks(ticks), holdMs(holdMs)
    {
        connect(&watch, &QTimer::timeout, this, &BoxHolder::look);
        watch.start(5);
    }
    int shown = 0;
    int ticksWhileOpen = 0;
    int queuedWhenShown = -1;
    bool open = false;
    QString text;

private:
    void look()
    {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box || open)
            return;
        open = true;
        ++shown;
        text = box->text();
        queuedWhenShown = dynamic_cast<CProtocol*>(g_top->protocol)->queued();
        const int before = ticks.ticks;
        QTimer::singleShot(holdMs, box, [this, box, before] {
            ticksWhileOpen = ticks.ticks - before;
            box->accept();
            open = false;
        });
    }
    TickCounter& ticks;
    const int holdMs;
    QTimer watch;
};
}

class TestSlowLink : public QObject {
    Q_OBJECT
private:
    std::unique_ptr<ShellHarness> harness;
    MainWindow* w = nullptr;

    template <class T> T* child(const char* name) { return w->findChild<T*>(QString::fromLatin1(name)); }
    QString status() { return harness->status(); }
    void clickConnect() { harness->clickConnect(); }
    static void addLinkRows()
    {
        QTest::addColumn<QString>("link");
        QTest::newRow("network") << "net";
        QTest::newRow("USB") << "usb";
    }
    CProtocol* protocol() { return dynamic_cast<CProtocol*>(g_top->protocol); }

    // The real time-outs, or shorter ones for a row that must be short.
    void setTimeouts(int netMs, int usbMs)
    {
        protocol()->getOwnNet()->setReplyTimeout(netMs);
        g_top->usb->setReadTimeout(usbMs);
    }

    void connectOver(const QString& link) { QVERIFY(harness->connectOver(link)); }
    static void restFor(int ms) { ShellHarness::restFor(ms); }

    // Frames of the level and status polls that reached the amplifier after `ms`.
    int pollsAfter(qint64 ms)
    {
        int n = 0;
        for (const auto& f : harness->emulator().received())
            n += (f.atMs > ms && (f.request.cmd == kLevels || f.request.cmd == kStatus)) ? 1 : 0;
        return n;
    }

private slots:
    void initTestCase()
    {
        harness = std::make_unique<ShellHarness>();
        w = harness->shownWindow();
        QVERIFY(w->isActiveWindow());
    }

    void init()
    {
        w->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(w));
        harness->emulator().clearFaults();
        harness->restoreBehaviour();
        setTimeouts(net_if::defaultReplyTimeoutMs, usb_com::defaultReadTimeoutMs);
        HidStub::reset();
        g_top->protocol->closeUsb();
        harness->goOffline();
        harness->emulator().clearReceived();
    }

    void cleanup()
    {
        harness->emulator().clearFaults();
        QVERIFY(harness->waitIdle(30000));
        setTimeouts(net_if::defaultReplyTimeoutMs, usb_com::defaultReadTimeoutMs);
    }

    // The amplifier stops answering after the connect. Four failed level
    // reads end the link: the message comes once, nothing more is polled
    // for the lost link, nothing stays queued, and the tick runs while the
    // message is open.
    void lostLinkToldOnce_data()
    {
        QTest::addColumn<QString>("link");
        QTest::addColumn<int>("usbReadMs");
        QTest::newRow("network, 2 s attempts") << "net" << usb_com::defaultReadTimeoutMs;
        QTest::newRow("USB, 1 s reads") << "usb" << 1000;
    }

    void lostLinkToldOnce()
    {
        QFETCH(QString, link);
        QFETCH(int, usbReadMs);
        connectOver(link);
        setTimeouts(net_if::defaultReplyTimeoutMs, usbReadMs);
        TickCounter ticks;
        g_top->device->attachWidget(&ticks);
        auto detach = qScopeGuard([&] { g_top->device->detachWidget(&ticks); });
        BoxHolder holder(ticks, 1000);
        qint64 offlineAt = -1;
        QTimer watch;
        connect(&watch, &QTimer::timeout, [&] {
            if (offlineAt < 0 && g_top->device->isOnline() < 1)
                offlineAt = AmpEmulator::nowMs();
        });
        watch.start(1);
        QElapsedTimer clock;
        clock.start();
        harness->emulator().setFault(Fault::Silence);
        QTRY_VERIFY_WITH_TIMEOUT(holder.shown == 1, 60000);
        const qint64 toldAfter = clock.elapsed();
        QTRY_VERIFY_WITH_TIMEOUT(!holder.open, 5000);
        QCOMPARE(holder.text, QStringLiteral("Device Disconnet,Please Reconnect !"));
        QVERIFY(offlineAt > 0);
        QCOMPARE(holder.queuedWhenShown, 0);
        QVERIFY2(holder.ticksWhileOpen >= 8, qPrintable(QString::number(holder.ticksWhileOpen)));
        // longer than a failed level read's two attempts
        restFor(2 * qMax(usbReadMs, net_if::defaultReplyTimeoutMs) + 2000);
        QCOMPARE(holder.shown, 1);
        QCOMPARE(pollsAfter(offlineAt), 0);
        QCOMPARE(protocol()->queued(), 0);
        QCOMPARE(w->currentStatusType(), 1);
        QCOMPARE(status(), QStringLiteral("Disconnected"));
        qInfo("told after %lld ms, %d ticks in the 1000 ms the message was open", toldAfter, holder.ticksWhileOpen);
    }

    // Connected, the amplifier goes silent; a second later the user clicks
    // to disconnect and a second after that to connect again. The window
    // never stalls, and the connect ends "Disconnected" within seconds.
    void reconnectWhileSilent_data() { addLinkRows(); }

    void reconnectWhileSilent()
    {
        QFETCH(QString, link);
        connectOver(link);
        Heartbeat beat;
        harness->emulator().setFault(Fault::Silence);
        restFor(1000);
        clickConnect();   // disconnects
        QCOMPARE(g_top->device->isOnline(), uint8_t(0));
        restFor(1000);
        QElapsedTimer clock;
        clock.start();
        clickConnect();   // the whole connect routine runs inside the click
        const qint64 took = clock.elapsed();
        QCOMPARE(g_top->device->isOnline(), uint8_t(0));
        QCOMPARE(status(), QStringLiteral("Disconnected"));
        QCOMPARE(w->currentStatusType(), link == "usb" ? 6 : 9);
        for (QWidget* top : QApplication::topLevelWidgets())
            QVERIFY(!qobject_cast<QProgressDialog*>(top) || !top->isVisible());
        qInfo("\"Disconnected\" %lld ms after the click, the event loop stalled %lld ms at most", took,
              beat.longest());
        QVERIFY2(took < 10000, qPrintable(QString::number(took)));
        QVERIFY2(beat.longest() <= 200, qPrintable(QString::number(beat.longest())));
    }

    // Every reply later than the poll interval but within the time-out: at
    // most one level read and one status read are queued or on the wire.
    void slowLinkKeepsPollsFew_data() { addLinkRows(); }

    void slowLinkKeepsPollsFew()
    {
        QFETCH(QString, link);
        connectOver(link);
        FaultSettings slow;
        slow.delayMs = 700;
        harness->emulator().setFaultSettings(slow);
        harness->emulator().setFault(Fault::Delay);
        int most = 0;
        QTimer sample;
        connect(&sample, &QTimer::timeout, [&] { most = qMax(most, protocol()->queued()); });
        sample.start(5);
        restFor(6000);
        sample.stop();
        QVERIFY2(most <= 2, qPrintable(QString::number(most)));
        QCOMPARE(g_top->device->isOnline(), uint8_t(1));
        QVERIFY(harness->count(kLevels) >= 4);
        harness->emulator().clearFaults();
    }

    // Over USB the lock's first attempt goes unanswered; while its retry is
    // pending the dialog is opened again and cancelled. The retry's success
    // locks the model, the box and the amplifier alike.
    void lateLockAnswerSetsItsOwnState()
    {
        connectOver(QStringLiteral("usb"));
        setTimeouts(net_if::defaultReplyTimeoutMs, 1000);
        harness->amplifier().setLockState(0);
        g_top->device->setPanelLock(0, 0);
        w->readGainsAndMutes();
        MissesFirst missing(harness->amplifier(), kLock);
        harness->emulator().setBehaviour(&missing);
        auto restore = qScopeGuard([&] { harness->restoreBehaviour(); });
        Formlock* lock = w->lockDialog();
        auto* box = child<QCheckBox>("chbx_Lock");
        QTest::mouseClick(box, Qt::LeftButton);
        QVERIFY(QTest::qWaitForWindowActive(lock));
        QTest::mouseClick(lock->btn_ok, Qt::LeftButton);
        QTRY_COMPARE(harness->count(kLock), 1);
        w->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(w));
        QTest::mouseClick(box, Qt::LeftButton);
        QVERIFY(QTest::qWaitForWindowActive(lock));
        QTest::mouseClick(lock->btn_cancle, Qt::LeftButton);
        QCOMPARE(harness->count(kLock), 1);   // the retry is still to come
        QTRY_COMPARE_WITH_TIMEOUT(harness->count(kLock), 2, 5000);
        QTRY_COMPARE(w->currentStatusType(), 2);
        QCOMPARE(g_top->device->getPanelLock(0), uint8_t(1));
        QVERIFY(box->isChecked());
        QCOMPARE(harness->amplifier().lockState(), uint8_t(1));
        harness->amplifier().setLockState(0);
        g_top->device->setPanelLock(0, 0);
    }
};

QTEST_MAIN(TestSlowLink)
#include "tst_slowlink.moc"
