// The main window against the emulated amplifier: both connect routines end
// to end, the gain and mute sends, the level poll, link loss, idle load and
// closing while connected.
#include "AmpEmulator.h"
#include "CProtocol.h"
#include "AmpState.h"
#include "CTOPRZM7.h"
#include "Edition.h"
#include "FormConnectmode.h"
#include "FormProg.h"
#include "HidStub.h"
#include "IDEVICE.h"
#include "MainWindow.h"
#include "ShellHarness.h"
#include "net_if.h"
#include "usb_com.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QProgressDialog>
#include <QScopeGuard>
#include <QTimer>
#include <QTest>
#include <sys/resource.h>

namespace {
// Answers as the amplifier it wraps, but is silent from the n+1-th block read on.
class SilentAfterBlocks : public AmpBehaviour {
public:
    SilentAfterBlocks(AmpBehaviour& amp, int answered) : amp(amp), answered(answered) {}
    Answer answer(uint8_t cmd, const QByteArray& payload) override
    {
        if (cmd >= 0xE1 && cmd <= 0xE7 && blocks++ >= answered)
            return Answer{QByteArray(), true};
        return amp.answer(cmd, payload);
    }
private:
    AmpBehaviour& amp;
    std::atomic<int> blocks{0};
    const int answered;
};

constexpr uint8_t kDeviceInfo = 0x02, kDisconnect = 0x03, kGainMute = 0x50, kLevels = 0xA0, kProgInfo = 0xE0;

double cpuSeconds()
{
    rusage u {};
    getrusage(RUSAGE_SELF, &u);
    return u.ru_utime.tv_sec + u.ru_stime.tv_sec + (u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

// The frames a connect is expected to send after the device information:
// program 0's information, the 28 block reads block-major, presets 1 to 30.
QList<QByteArray> expectedReadSequence()
{
    QList<QByteArray> seq{QByteArray::fromHex("E000")};
    for (int block = 1; block <= 7; ++block)
        for (int ch = 0; ch < 4; ++ch)
            seq.append(QByteArray(1, char(0xE0 + block)) + QByteArray::fromHex("00") + QByteArray(1, char(0x10 + ch)));
    for (int n = 1; n <= 30; ++n)
        seq.append(QByteArray::fromHex("E0") + QByteArray(1, char(n)));
    return seq;
}
}

class TestConnect : public QObject {
    Q_OBJECT
private:
    std::unique_ptr<ShellHarness> harness;
    MainWindow* w = nullptr;

    template <class T> T* child(const char* name) { return w->findChild<T*>(QString::fromLatin1(name)); }
    QString status() { return harness->status(); }
    void clickConnect() { harness->clickConnect(); }

    // Command byte plus payload of each frame, without the level poll.
    QList<QByteArray> framesWithoutPoll()
    {
        QList<QByteArray> list;
        for (const auto& f : harness->emulator().received())
            if (f.request.cmd != kLevels && f.request.cmd != 0xA1)
                list.append(QByteArray(1, char(f.request.cmd)) + f.request.payload);
        return list;
    }

    void connectOver(const QString& link) { QVERIFY(harness->connectOver(link)); }
    static void restFor(int ms) { ShellHarness::restFor(ms); }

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
        harness->setDeviceType(Edition::deviceType);
        harness->restoreBehaviour();
        HidStub::reset();
        if (g_top->usb->isOpen())
            g_top->usb->close();
        harness->goOffline();
        harness->emulator().clearReceived();
    }

    void connectReadsEverything_data()
    {
        QTest::addColumn<QString>("link");
        QTest::addColumn<int>("okType");
        QTest::addColumn<QString>("icon");
        QTest::newRow("network") << "net" << 8 << "net2.png";
        QTest::newRow("usb") << "usb" << 5 << "usb2.png";
    }

    void connectReadsEverything()
    {
        QFETCH(QString, link);
        QFETCH(int, okType);
        QFETCH(QString, icon);
        link == "usb" ? harness->useUsb() : harness->useNetwork();
        clickConnect();   // returns when the routine has ended
        QCOMPARE(g_top->device->isOnline(), uint8_t(1));
        QCOMPARE(w->currentStatusType(), okType);
        QCOMPARE(status(), QStringLiteral("Connected"));
        QVERIFY(child<QPushButton>("pushButton")->styleSheet().contains(icon));
        QCOMPARE(int(g_top->readingAll), 0);
        QVERIFY(harness->waitIdle());
        const QList<QByteArray> frames = framesWithoutPoll();
        QVERIFY(!frames.isEmpty());
        QCOMPARE(frames.first(), QByteArray(1, char(kDeviceInfo)));
        QCOMPARE(frames.mid(1), expectedReadSequence());
        // no level read between the first and the last block request
        const auto all = harness->emulator().received();
        qint64 firstBlock = -1, lastBlock = -1;
        for (const auto& f : all)
            if (f.request.cmd >= 0xE1 && f.request.cmd <= 0xE7) {
                if (firstBlock < 0)
                    firstBlock = f.atMs;
                lastBlock = f.atMs;
            }
        for (const auto& f : all)
            if (f.request.cmd == kLevels)
                QVERIFY(f.atMs < firstBlock || f.atMs > lastBlock);
    }

    void wrongEdition_data()
    {
        QTest::addColumn<QString>("link");
        QTest::addColumn<int>("failType");
        QTest::newRow("network") << "net" << 9;
        QTest::newRow("usb") << "usb" << 6;
    }

    void wrongEdition()
    {
        QFETCH(QString, link);
        QFETCH(int, failType);
        harness->setDeviceType(Edition::deviceType == 0xC4 ? 0xC2 : 0xC4);
        link == "usb" ? harness->useUsb() : harness->useNetwork();
        clickConnect();
        QCOMPARE(g_top->device->isOnline(), uint8_t(0));
        QCOMPARE(w->currentStatusType(), failType);
        QCOMPARE(status(), QStringLiteral("Disconnected"));
        QVERIFY(harness->waitIdle());
        for (uint8_t cmd : harness->commands())
            QCOMPARE(cmd, kDeviceInfo);   // nothing is read
    }

    void lateReplyEndsTheRoutine_data()
    {
        QTest::addColumn<QString>("link");
        QTest::newRow("network") << "net";
        QTest::newRow("usb") << "usb";
    }

    void lateReplyEndsTheRoutine()
    {
        QFETCH(QString, link);
        link == "usb" ? harness->useUsb() : harness->useNetwork();
        const int typeBefore = w->currentStatusType();
        // the model goes online while the routine waits after showing its window
        bool raised = false;
        QTimer watch;
        connect(&watch, &QTimer::timeout, [&] {
            for (QWidget* top : QApplication::topLevelWidgets())
                if (!raised && qobject_cast<QProgressDialog*>(top) && top->isVisible()) {
                    raised = true;
                    g_top->device->setOnline(1);
                }
        });
        watch.start(1);
        clickConnect();
        watch.stop();
        QVERIFY(raised);
        QVERIFY(harness->waitIdle());
        // the level poll may run once the model is online; the routine asks nothing
        QVERIFY2(framesWithoutPoll().isEmpty(), "nothing is requested or read");
        QCOMPARE(w->currentStatusType(), typeBefore);
    }

    void silentNetworkAmplifier()
    {
        // the short re-sends keep their pacing though each fails sooner; the
        // last request is waited for until the link has given it up
        auto* net = dynamic_cast<CProtocol*>(g_top->protocol)->getOwnNet();
        const int timeout = net->replyTimeout();
        net->setReplyTimeout(200);
        harness->emulator().setFault(Fault::Silence);
        harness->useNetwork();
        QElapsedTimer t;
        t.start();
        clickConnect();
        const qint64 took = t.elapsed();
        const qint64 endedAt = AmpEmulator::nowMs();
        QVERIFY2(took >= 1400 && took < 8000, qPrintable(QString::number(took)));
        QList<qint64> at;
        for (const auto& f : harness->emulator().received())
            at.append(f.atMs);
        QCOMPARE(at.size(), 5);
        // The times are the emulator's, each a send's way behind the
        // routine's own: on a busy machine one frame may come late and the
        // next on time. Re-sends that went when the attempt failed would be
        // 200 ms apart, a last request not waited for would end at once.
        for (int i = 1; i < 5; ++i)
            QVERIFY2(at[i] - at[i - 1] >= 250, qPrintable(QString::number(at[i] - at[i - 1])));
        QVERIFY2(at[4] - at[0] >= 4 * 290, qPrintable(QString::number(at[4] - at[0])));
        QVERIFY2(endedAt - at.last() >= 100, qPrintable(QString::number(endedAt - at.last())));
        QCOMPARE(w->currentStatusType(), 9);
        QCOMPARE(status(), QStringLiteral("Disconnected"));
        QCOMPARE(g_top->device->isOnline(), uint8_t(0));
        QVERIFY(harness->waitIdle(20000));
        net->setReplyTimeout(timeout);
        QCOMPARE(harness->count(kDeviceInfo), 5);
        QCOMPARE(harness->commands().size(), 5);
    }

    // An answer that comes later than the routine's fixed waits still
    // connects, instead of "Disconnected" followed by a model that is online.
    void lateAnswerConnects_data()
    {
        QTest::addColumn<QString>("link");
        QTest::addColumn<int>("delayMs");
        QTest::addColumn<int>("okType");
        QTest::newRow("usb, after 300 ms") << "usb" << 700 << 5;
        QTest::newRow("network, after the last request's 2 s") << "net" << 3600 << 8;
    }

    void lateAnswerConnects()
    {
        QFETCH(QString, link);
        QFETCH(int, delayMs);
        QFETCH(int, okType);
        auto* net = dynamic_cast<CProtocol*>(g_top->protocol)->getOwnNet();
        const int timeout = net->replyTimeout();
        net->setReplyTimeout(delayMs + 1000);
        auto restore = qScopeGuard([&] { net->setReplyTimeout(timeout); });
        FaultSettings late;
        late.delayMs = delayMs;
        harness->emulator().setFaultSettings(late);
        harness->emulator().setFault(Fault::Delay);
        harness->emulator().setFaultCount(1);   // the first device information only
        link == "usb" ? harness->useUsb() : harness->useNetwork();
        clickConnect();
        QCOMPARE(g_top->device->isOnline(), uint8_t(1));
        QCOMPARE(w->currentStatusType(), okType);
        QCOMPARE(status(), QStringLiteral("Connected"));
        QVERIFY(child<QPushButton>("pushButton")->styleSheet().contains(link == "usb" ? "usb2.png" : "net2.png"));
        QVERIFY(harness->waitIdle());
        QCOMPARE(harness->payloads(0xE7).size(), 4);   // the full read ran
        QCOMPARE(int(g_top->waitReply), 0);
    }

    // Escape and then the close button on the connect's progress window
    // while the amplifier answers every request 300 ms late, then the
    // connect button again: the window stays until the connect has ended,
    // and the connect runs once.
    void progressHoldsTheConnect()
    {
        FaultSettings late;
        late.delayMs = 300;
        harness->emulator().setFaultSettings(late);
        harness->emulator().setFault(Fault::Delay);
        harness->useUsb();
        ProgressDismissal tried;
        WhenFrame act(harness->emulator(), kDeviceInfo, 50, [&] {
            tried = tryToDismissProgress();
            if (tried.found)
                clickConnect();
        });
        clickConnect();
        QVERIFY(act.ran());
        harness->emulator().clearFaults();
        QVERIFY(harness->waitIdle());
        int blockReads = 0;
        for (uint8_t cmd : harness->commands())
            blockReads += (cmd >= 0xE1 && cmd <= 0xE7) ? 1 : 0;
        qInfo("the progress window %s after Escape, %s after its close; %d device information, %d block reads, "
              "%d information reads, status \"%s\"", tried.stayedEscape ? "stayed" : "went",
              tried.stayedClose ? "stayed" : "went", harness->count(kDeviceInfo), blockReads, harness->count(kProgInfo),
              qPrintable(status()));
        QCOMPARE(tried.title, QStringLiteral("Online"));
        QVERIFY2(tried.stayedEscape, "Escape took the progress window away");
        QVERIFY2(tried.stayedClose, "the close message took the progress window away");
        QCOMPARE(g_top->device->isOnline(), uint8_t(1));
        QCOMPARE(status(), QStringLiteral("Connected"));
        QCOMPARE(harness->count(kDeviceInfo), 1);
        QCOMPARE(blockReads, 28);
        QCOMPARE(framesWithoutPoll().mid(1), expectedReadSequence());
    }

    void missingUsbDevice()
    {
        HidStub::setAbsent(true);
        harness->useUsb();
        const int typeBefore = w->currentStatusType();
        const QString statusBefore = status();
        MessageBoxCloser closer;
        clickConnect();
        QCOMPARE(closer.shown, 1);
        QCOMPARE(closer.title, QStringLiteral("Search Device"));
        QCOMPARE(closer.text, QStringLiteral("No communication port had been find."));
        QCOMPARE(g_top->device->isOnline(), uint8_t(0));
        QCOMPARE(w->currentStatusType(), typeBefore);
        QCOMPARE(status(), statusBefore);
        QVERIFY(harness->commands().isEmpty());
    }

    void clickWhileConnectedDisconnects()
    {
        connectOver(QStringLiteral("net"));
        clickConnect();
        QCOMPARE(g_top->device->isOnline(), uint8_t(0));
        QVERIFY(child<QPushButton>("pushButton")->styleSheet().contains(QLatin1String("net1.png")));
        QTRY_COMPARE(w->currentStatusType(), 4);
        QCOMPARE(status(), QStringLiteral("Disconnected"));
        QCOMPARE(harness->count(kDisconnect), 1);
    }

    void gainDragSendsOnce()
    {
        connectOver(QStringLiteral("net"));
        auto* slider = child<QSlider>("SlGainIn1");
        slider->setValue(7);   // by code, no focus: never sent
        QTest::qWait(400);
        QCOMPARE(harness->count(kGainMute), 0);
        auto* target = child<QSlider>("SlGainIn2");
        target->setFocus(Qt::MouseFocusReason);
        for (int v = 0; v <= 150; v += 5)   // one drag between two ticks
            target->setValue(v);
        QTRY_COMPARE(harness->count(kGainMute), 1);
        QTest::qWait(400);
        QCOMPARE(harness->payloads(kGainMute), QList<QByteArray>{QByteArray::fromHex("010096")});
        w->setFocus();
    }

    void muteBurstSendsAtMostTwice()
    {
        connectOver(QStringLiteral("net"));
        g_top->device->setBandPassGain(4, 30);
        auto* mute = child<QPushButton>("BtnMuteOut1");
        mute->setChecked(false);
        for (int i = 0; i < 5; ++i)
            QTest::mouseClick(mute, Qt::LeftButton);
        QVERIFY(mute->isChecked());
        QTRY_VERIFY(harness->count(kGainMute) >= 1);
        QTest::qWait(500);
        const QList<QByteArray> sent = harness->payloads(kGainMute);
        QVERIFY2(sent.size() <= 2, qPrintable(QString::number(sent.size())));
        for (const QByteArray& p : sent)
            QCOMPARE(p, QByteArray::fromHex("10011E"));   // channel 1, muted, gain word
        QCOMPARE(g_top->device->getMute(4), uint8_t(1));
        w->setFocus();
    }

    void levelPollCadenceAndPause()
    {
        connectOver(QStringLiteral("net"));
        QTest::qWait(3000);
        QList<qint64> at;
        for (const auto& f : harness->emulator().received())
            if (f.request.cmd == kLevels)
                at.append(f.atMs);
        QVERIFY2(at.size() >= 3 && at.size() <= 7, qPrintable(QString::number(at.size())));
        // A late tick or a send held up on a busy machine moves single
        // polls; the cadence is that of most gaps. A poll on every tick
        // would leave gaps of 100 ms, a poll on every other run of the
        // count 1.1 s, and polls that stop none.
        QStringList gaps;
        int onCadence = 0;
        for (int i = 1; i < at.size(); ++i) {
            const qint64 gap = at[i] - at[i - 1];
            gaps << QString::number(gap);
            onCadence += gap >= 450 && gap <= 800;
            QVERIFY2(gap < 2000, qPrintable(gaps.join(' ')));
        }
        QVERIFY2(2 * onCadence >= gaps.size(), qPrintable(gaps.join(' ')));
        QVERIFY(harness->count(0xA1) >= at.size() - 1);   // the status follows each level read
        g_top->readingAll = 1;
        QVERIFY(harness->waitIdle());   // a poll already asked for has gone out
        harness->emulator().clearReceived();
        QTest::qWait(1300);
        QCOMPARE(harness->count(kLevels), 0);
        g_top->readingAll = 0;
        QTRY_VERIFY(harness->count(kLevels) >= 1);
    }

    void linkLossAfterFourFailedReads()
    {
        connectOver(QStringLiteral("net"));
        auto* net = dynamic_cast<CProtocol*>(g_top->protocol)->getOwnNet();
        const int timeout = net->replyTimeout();
        net->setReplyTimeout(100);
        harness->emulator().setFault(Fault::Silence);
        MessageBoxCloser closer(200);
        QTRY_VERIFY_WITH_TIMEOUT(closer.shown == 1, 20000);
        QCOMPARE(closer.title, QStringLiteral("Error!"));
        QCOMPARE(closer.text, QStringLiteral("Device Disconnet,Please Reconnect !"));
        QCOMPARE(g_top->device->isOnline(), uint8_t(0));
        QTRY_COMPARE(w->currentStatusType(), 1);
        QCOMPARE(status(), QStringLiteral("Disconnected"));
        QVERIFY(child<QPushButton>("pushButton")->styleSheet().contains(QLatin1String("net1.png")));
        QTest::qWait(1500);
        QCOMPARE(closer.shown, 1);
        QCOMPARE(child<QSlider>("SldLevelIn1")->value(), 0);
        harness->waitIdle();
        net->setReplyTimeout(timeout);
    }

    // The icon follows the model wherever it goes offline unasked, with one
    // lost-link message; a disconnect the user asked for shows none.
    void lostLinkFollowsTheModel_data()
    {
        QTest::addColumn<QString>("how");
        QTest::addColumn<QString>("link");
        QTest::addColumn<int>("boxes");
        QTest::newRow("program-file read fails") << "file" << "net" << 1;
        QTest::newRow("USB pulled while the preset names are read") << "pullDuring" << "usb" << 1;
        QTest::newRow("USB pulled after the connect") << "pullAfter" << "usb" << 1;
        QTest::newRow("connect button") << "button" << "net" << 0;
        QTest::newRow("link mode switched") << "mode" << "net" << 0;
    }

    void lostLinkFollowsTheModel()
    {
        QFETCH(QString, how);
        QFETCH(QString, link);
        QFETCH(int, boxes);
        auto* net = dynamic_cast<CProtocol*>(g_top->protocol)->getOwnNet();
        const int timeout = net->replyTimeout();
        auto restore = qScopeGuard([&] {
            net->setReplyTimeout(timeout);
            harness->restoreBehaviour();
        });
        MessageBoxCloser closer(50);
        QString icon = link == "usb" ? "usb1.png" : "net1.png";
        // every text the status line is given, in the order it shows them
        QObject statusLine;
        QStringList told;
        connect(w, &MainWindow::notifyTextChanged, &statusLine, [&](const QString& text) { told << text; });
        if (how == "pullDuring") {
            // pulled once the first preset name is asked, after the full read
            QTimer watch;
            connect(&watch, &QTimer::timeout, [&] {
                if (harness->payloads(kProgInfo).contains(QByteArray::fromHex("01"))) {
                    HidStub::unplug();
                    watch.stop();
                }
            });
            watch.start(1);
            harness->useUsb();
            clickConnect();
            QVERIFY(!watch.isActive());
            QCOMPARE(closer.shown, 0);   // not while the routine runs
        } else {
            connectOver(link);
            QCOMPARE(closer.shown, 0);
        }
        SilentAfterBlocks silentBlocks(harness->amplifier(), 0);
        if (how == "file") {
            net->setReplyTimeout(100);
            harness->emulator().setBehaviour(&silentBlocks);
            bool done = false, ok = true;
            w->presets()->buildProgramFile(1, [&](bool result, const QByteArray&) {
                done = true;
                ok = result;
            });
            QTRY_VERIFY_WITH_TIMEOUT(done, 20000);
            QVERIFY(!ok);
        } else if (how == "pullAfter") {
            HidStub::unplug();
        } else if (how == "button") {
            clickConnect();
        } else if (how == "mode") {
            auto* dialog = qobject_cast<FormConnectmode*>(ShellHarness::topLevel(QStringLiteral("FormConnectmode")));
            QVERIFY(dialog);
            dialog->rabtnusb->click();
            icon = "usb1.png";
        }
        QTRY_VERIFY_WITH_TIMEOUT(closer.shown == boxes, 20000);
        QCOMPARE(g_top->device->isOnline(), uint8_t(0));
        QTRY_VERIFY(child<QPushButton>("pushButton")->styleSheet().contains(icon));
        if (boxes) {
            QCOMPARE(closer.title, QStringLiteral("Error!"));
            QCOMPARE(closer.text, QStringLiteral("Device Disconnet,Please Reconnect !"));
            QTRY_COMPARE(w->currentStatusType(), 1);
            QVERIFY2(told.contains(QStringLiteral("Disconnected")), qPrintable(told.join(" | ")));
            // A failed read says so as it takes the model offline (preset
            // names still queued may fail after it, with the same text);
            // whether the window's tick tells the lost link before or after
            // that text reaches the line is the machine's to decide.
            QStringList endings{QStringLiteral("Disconnected")};
            if (how == "file" || how == "pullDuring") {
                const QString failed = QStringLiteral("Read Information Error");
                QVERIFY2(told.contains(failed), qPrintable(told.join(" | ")));
                endings << failed;
            }
            QVERIFY2(endings.contains(status()), qPrintable(told.join(" | ")));
        } else {
            QTRY_COMPARE(w->currentStatusType(), 4);
        }
        QTest::qWait(1500);   // and no second box
        QCOMPARE(closer.shown, boxes);
        QVERIFY(harness->waitIdle());
    }

    void failedBlockReadEndsTheFullRead()
    {
        auto* net = dynamic_cast<CProtocol*>(g_top->protocol)->getOwnNet();
        const int timeout = net->replyTimeout();
        net->setReplyTimeout(100);
        SilentAfterBlocks behaviour(harness->amplifier(), 2);
        harness->emulator().setBehaviour(&behaviour);
        harness->useNetwork();
        QElapsedTimer t;
        t.start();
        clickConnect();
        const qint64 took = t.elapsed();
        harness->restoreBehaviour();
        net->setReplyTimeout(timeout);
        // the third block read fails: the read ends there instead of
        // waiting out the other 25 requests
        QVERIFY2(took < 8000, qPrintable(QString::number(took)));
        QCOMPARE(g_top->device->isOnline(), uint8_t(0));
        QCOMPARE(w->currentStatusType(), 9);
        QCOMPARE(status(), QStringLiteral("Disconnected"));
        QVERIFY(child<QPushButton>("pushButton")->styleSheet().contains(QLatin1String("net1.png")));
        QVERIFY(harness->waitIdle());
        int blockReads = 0;
        for (uint8_t cmd : harness->commands())
            blockReads += (cmd >= 0xE1 && cmd <= 0xE7) ? 1 : 0;
        QVERIFY2(blockReads <= 4, qPrintable(QString::number(blockReads)));   // 2 answered, 1 with its retry
        QCOMPARE(harness->payloads(kProgInfo).size(), 1);   // no preset names asked
    }

    void idleUsesLittleCpu_data()
    {
        QTest::addColumn<bool>("connected");
        QTest::newRow("offline") << false;
        QTest::newRow("connected") << true;
    }

    void idleUsesLittleCpu()
    {
        QFETCH(bool, connected);
        if (connected)
            connectOver(QStringLiteral("net"));
        QElapsedTimer wall;
        const double cpu0 = cpuSeconds();
        wall.start();
        restFor(3000);
        const double share = (cpuSeconds() - cpu0) / (wall.elapsed() / 1000.0);
        QVERIFY2(share < 0.05, qPrintable(QString::number(share * 100, 'f', 2) + "% of a core"));
        qInfo("at rest (%s): %.2f%% of one core", connected ? "connected" : "offline", share * 100);
    }

    // The main window closed while its connect waits for the device
    // information, in the program's own event loop: the connect runs to its
    // end, then the close sends the disconnect and the loop ends by itself.
    void closeDuringTheConnect_data()
    {
        QTest::addColumn<QString>("link");
        QTest::newRow("usb") << "usb";
        QTest::newRow("network") << "net";
    }

    void closeDuringTheConnect()
    {
        QFETCH(QString, link);
        link == "usb" ? harness->useUsb() : harness->useNetwork();
        auto reopen = qScopeGuard([&] {
            w->show();
            QVERIFY(QTest::qWaitForWindowActive(w));
        });
        bool held = false;
        WhenFrame act(harness->emulator(), kDeviceInfo, 20, [&] {
            w->close();
            held = w->isVisible();
        });
        QTimer::singleShot(0, w, [&] { clickConnect(); });
        QTimer stillRunning;
        stillRunning.setSingleShot(true);
        connect(&stillRunning, &QTimer::timeout, [] { QCoreApplication::exit(99); });
        stillRunning.start(30000);
        const int rc = QCoreApplication::exec();
        QVERIFY(act.ran());
        QVERIFY(harness->waitIdle());
        const QList<QByteArray> frames = framesWithoutPoll();
        qInfo("%s: the main window %s at its close; the program %s; status \"%s\"; %lld frames, the last %s",
              qPrintable(link), held ? "stayed" : "went", rc == 0 ? "ended" : "still ran 30 s after",
              qPrintable(status()), qlonglong(frames.size()),
              frames.isEmpty() ? "none" : frames.last().toHex().constData());
        QCOMPARE(rc, 0);
        QVERIFY2(held, "the main window closed under its connect");
        QVERIFY(!frames.isEmpty());
        QCOMPARE(frames.first(), QByteArray(1, char(kDeviceInfo)));
        QCOMPARE(frames.mid(1, frames.size() - 2), expectedReadSequence());
        QCOMPARE(frames.last(), QByteArray(1, char(kDisconnect)));
        QCOMPARE(g_top->device->isOnline(), uint8_t(0));
    }

    // The connect button pressed (Space) during the close's own waits, in
    // the program's own event loop: nothing more is asked of the amplifier
    // after the disconnect, and the loop ends by itself.
    void connectDuringTheClose()
    {
        connectOver(QStringLiteral("usb"));
        auto reopen = qScopeGuard([&] {
            w->show();
            QVERIFY(QTest::qWaitForWindowActive(w));
        });
        auto* button = child<QPushButton>("pushButton");
        WhenFrame act(harness->emulator(), kDisconnect, 100, [&] {
            button->setFocus(Qt::TabFocusReason);
            QTest::keyClick(button, Qt::Key_Space);
        });
        QTimer::singleShot(0, w, [&] { w->close(); });
        QTimer stillRunning;
        stillRunning.setSingleShot(true);
        connect(&stillRunning, &QTimer::timeout, [] { QCoreApplication::exit(99); });
        stillRunning.start(20000);
        const int rc = QCoreApplication::exec();
        QVERIFY(act.ran());
        QVERIFY(harness->waitIdle());
        QStringList hex;
        for (const QByteArray& f : framesWithoutPoll())
            hex.append(QString::fromLatin1(f.left(3).toHex()));
        qInfo("the program %s; frames (first bytes) %s", rc == 0 ? "ended" : "still ran 20 s after",
              qPrintable(hex.join(QLatin1Char(' '))));
        QCOMPARE(rc, 0);
        QCOMPARE(framesWithoutPoll(), QList<QByteArray>{QByteArray(1, char(kDisconnect))});
        QCOMPARE(g_top->device->isOnline(), uint8_t(0));
        QVERIFY(!g_top->usb->isOpen());
    }

    void closeWhileConnectedSendsDisconnect()
    {
        connectOver(QStringLiteral("usb"));
        QVERIFY(g_top->usb->isOpen());
        MessageBoxCloser closer;
        w->close();
        QVERIFY(!w->isVisible());
        QTest::qWait(300);
        QCOMPARE(closer.shown, 0);   // closing is no lost link
        QCOMPARE(g_top->device->isOnline(), uint8_t(0));
        QTRY_VERIFY(harness->count(kDisconnect) >= 1);
        QVERIFY(!g_top->usb->isOpen());
    }
};

QTEST_MAIN(TestConnect)
#include "tst_connect.moc"
