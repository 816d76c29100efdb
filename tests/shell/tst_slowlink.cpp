// The main window against an amplifier that answers late, misses an
// attempt, or stops answering while it stays plugged in and on the
// network: the lost link is told once and nothing more goes out for it, the
// tick runs while the message is shown, a new connect to a silent amplifier
// never stalls the window, the polls never pile up on a slow link, and a
// late lock answer sets the state its own request asked for. Edits on such a
// link: a burst ends with its last value and a mute click is never lost, a
// write the amplifier missed goes out again until it is answered, and a link
// that falls silent while the user edits is found lost as soon as without
// edits, but never one that ignores only the edits. A store and a
// program-file load on a link whose every reply comes after the first
// attempt go through behind the window's polls.
#include "AmpEmulator.h"
#include "AmpState.h"
#include "CProtocol.h"
#include "CTOPRZM7.h"
#include "FormProg.h"
#include "Formlock.h"
#include "HidStub.h"
#include "IDEVICE.h"
#include "IDISPWIDGET.h"
#include "MainWindow.h"
#include "MissedRequests.h"
#include "PresetsHarness.h"
#include "ProgramFile.h"
#include "ProgramFileFlow.h"
#include "ShellHarness.h"
#include "net_if.h"
#include "packet_t.h"
#include "usb_com.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QDoubleSpinBox>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QLabel>
#include <QMessageBox>
#include <QProgressDialog>
#include <QPushButton>
#include <QSlider>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTableWidget>
#include <QTest>
#include <QTimer>

#include <atomic>
#include <map>

namespace {
constexpr uint8_t kLevels = 0xA0, kStatus = 0xA1, kLock = 0x10;

// The amplifier it wraps, but the first request of `cmd` goes unanswered
// (the amplifier still carries it out).
class FirstUnanswered : public AmpBehaviour {
public:
    FirstUnanswered(AmpBehaviour& amp, uint8_t cmd) : amp(amp), cmd(cmd) {}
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

// Command and target of a request (the channel; the band, crossover point
// or parameter id too), in hex.
QByteArray targetOf(uint8_t cmd, const QByteArray& payload)
{
    const int n = (cmd == 0x20 || cmd == 0x23 || cmd == 0x43) ? 2 : 1;
    return (QByteArray(1, char(cmd)) + payload.left(n)).toHex();
}

// The most records of one command and target that waited in the protocol's
// queue at once, sampled every 5 ms.
class WaitingWatch : public QObject {
public:
    explicit WaitingWatch(CProtocol* protocol) : protocol(protocol)
    {
        connect(&timer, &QTimer::timeout, this, &WaitingWatch::look);
        timer.start(5);
    }
    int most(const QByteArray& target) const
    {
        const auto it = seen.find(target);
        return it == seen.end() ? 0 : it->second;
    }
    int mostOfAny() const
    {
        int n = 0;
        for (const auto& [target, most] : seen)
            n = qMax(n, most);
        return n;
    }

private:
    void look()
    {
        std::map<QByteArray, int> now;
        protocol->queued([&now](const packet_t& p) {
            ++now[targetOf(p.cmd, QByteArray(reinterpret_cast<const char*>(p.data), p.len))];
            return false;
        });
        for (const auto& [target, n] : now)
            seen[target] = qMax(seen[target], n);
    }
    CProtocol* protocol;
    QTimer timer;
    std::map<QByteArray, int> seen;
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
    std::unique_ptr<MissedRequests> lossy;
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
    // Connected to the amplifier behind its missed requests (none yet).
    MissedRequests& connectLossy(const QString& link)
    {
        connectOver(link);
        harness->emulator().setBehaviour(lossy.get());
        return *lossy;
    }
    static void restFor(int ms) { ShellHarness::restFor(ms); }

    // The frames of one command and target, and when each arrived.
    QList<AmpEmulator::ReceivedFrame> framesOf(const QByteArray& target)
    {
        QList<AmpEmulator::ReceivedFrame> list;
        for (const auto& f : harness->emulator().received())
            if (targetOf(f.request.cmd, f.request.payload) == target)
                list.append(f);
        return list;
    }
    // A page opened by its strip button, as the user does.
    QWidget* openPage(const char* button, const char* page)
    {
        QTest::mouseClick(child<QPushButton>(button), Qt::LeftButton);
        QWidget* shown = ShellHarness::topLevel(QString::fromLatin1(page));
        return shown && QTest::qWaitForWindowActive(shown) ? shown : nullptr;
    }
    void closePage(QWidget* page)
    {
        page->hide();
        w->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(w));
    }
    static void typeInto(QAbstractSpinBox* box, const QString& text)
    {
        QTest::mouseClick(box, Qt::LeftButton);
        box->selectAll();
        QTest::keyClicks(box, text);
        QTest::keyClick(box, Qt::Key_Return);
    }

    // The presets dialog opened by the main window's Recall or Store button.
    FormProg* openPresets(const char* button)
    {
        w->activateWindow();
        if (!QTest::qWaitForWindowActive(w))
            return nullptr;
        QTest::mouseClick(child<QPushButton>(button), Qt::LeftButton);
        FormProg* p = w->presets();
        return QTest::qWaitForWindowActive(p) ? p : nullptr;
    }
    static void clickPreset(FormProg* p, int preset)
    {
        QTableWidget* table = p->ProgTable;
        table->scrollToItem(table->item(preset - 1, 1));
        QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, table->visualItemRect(table->item(preset - 1, 1)).center());
    }

    // A store through the presets dialog, as the user makes it: what it told.
    QStringList storeInto(int preset, const QString& name)
    {
        FormProg* p = openPresets("pushButton_ProgStore");
        if (!p)
            return {QStringLiteral("no dialog")};
        auto hide = qScopeGuard([p] { p->hide(); });
        clickPreset(p, preset);
        QTest::keyClicks(p->lineEdit_Name, name);
        ModalAnswers answers;
        QTest::mouseClick(p->btn_OK, Qt::LeftButton);
        return answers.texts;
    }
    // A program-file load of `image` through the presets dialog: what it
    // told, and whether it ended done.
    QStringList loadInto(int preset, const QByteArray& image, bool* done)
    {
        const QString name = QStringLiteral("late") + ProgramFile::suffix();
        QFile file(QDir(harness->workDir()).filePath(name));
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(image) != image.size())
            return {QStringLiteral("no file")};
        file.close();
        FormProg* p = openPresets("pushButton_ProgRecall");
        if (!p)
            return {QStringLiteral("no dialog")};
        auto hide = qScopeGuard([p] { p->hide(); });
        clickPreset(p, preset);
        QSignalSpy finished(&p->programFiles(), &ProgramFileFlow::finished);
        ModalAnswers answers(name);
        QTest::mouseClick(p->btn_Loadfrompc, Qt::LeftButton);
        if (finished.isEmpty() && !finished.wait(120000))
            return {QStringLiteral("not finished")};
        *done = finished.first().first().toBool();
        return answers.texts;
    }

    // The command and first two payload bytes of each frame but the polls, in hex.
    QByteArray framesBesidePolls()
    {
        QList<QByteArray> list;
        for (const auto& f : harness->emulator().received())
            if (f.request.cmd != kLevels && f.request.cmd != kStatus)
                list << (QByteArray(1, char(f.request.cmd)) + f.request.payload.left(2)).toHex();
        return list.join(' ');
    }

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
        lossy = std::make_unique<MissedRequests>(harness->amplifier());
        setTimeouts(net_if::defaultReplyTimeoutMs, usb_com::defaultReadTimeoutMs);
        HidStub::reset();
        g_top->protocol->closeUsb();
        harness->goOffline();
        harness->emulator().clearReceived();
    }

    void cleanup()
    {
        harness->emulator().clearFaults();
        harness->restoreBehaviour();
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
        QVERIFY2(beat.longest() < Heartbeat::blockedMs, qPrintable(QString::number(beat.longest())));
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
        // a level read and a status read take 1.4 s: four rounds, and room
        // for a busy machine's late ticks
        restFor(8000);
        sample.stop();
        QVERIFY2(most <= 2, qPrintable(QString::number(most)));
        QCOMPARE(g_top->device->isOnline(), uint8_t(1));
        QVERIFY2(harness->count(kLevels) >= 4, qPrintable(QString::number(harness->count(kLevels))));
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
        FirstUnanswered missing(harness->amplifier(), kLock);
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

    // Every reply 300 ms late; 200 key presses 45 ms apart on strip 1's
    // input gain or on the delay page's slider of channel 1, then a click on
    // strip 1's mute. The last frame of the burst carries its last value and
    // leaves soon after the burst, the mute goes out, and no more than two
    // records of a target wait at a time (the mute's tick sends twice; a
    // key's record still queued behind a poll when the next key comes keeps
    // its place, as on a healthy link, and the key after that takes the
    // newer one's).
    void burstEndsWithItsLastValue_data()
    {
        QTest::addColumn<QString>("link");
        QTest::addColumn<QString>("control");
        for (const char* link : {"net", "usb"}) {
            QTest::newRow(qPrintable(QStringLiteral("%1, strip gain").arg(link))) << link << "gain";
            QTest::newRow(qPrintable(QStringLiteral("%1, delay slider").arg(link))) << link << "delay";
        }
    }

    void burstEndsWithItsLastValue()
    {
        QFETCH(QString, link);
        QFETCH(QString, control);
        constexpr int replyMs = 300;
        connectOver(link);
        FaultSettings slow;
        slow.delayMs = replyMs;
        harness->emulator().setFaultSettings(slow);
        harness->emulator().setFault(Fault::Delay);
        const bool gain = control == "gain";
        QWidget* page = gain ? nullptr : openPage("pushButton_Delay1", "FormDelay");
        QVERIFY(gain || page);
        auto* slider = gain ? child<QSlider>("SlGainIn1") : page->findChild<QSlider*>("sld_delay1");
        const QByteArray target = gain ? "5000" : "5110";
        const QByteArray last = gain ? "0000c8" : "10c800";   // 200, as gain code or samples
        slider->setValue(0);   // by code: not sent
        WaitingWatch watch(protocol());
        slider->setFocus(Qt::MouseFocusReason);
        for (int i = 0; i < 200; ++i) {
            QTest::keyClick(slider, Qt::Key_Right);
            restFor(45);
        }
        const qint64 burstEnd = AmpEmulator::nowMs();
        QCOMPARE(slider->value(), 200);
        if (page)
            closePage(page);
        auto* mute = child<QPushButton>("BtnMuteOut1");
        mute->setChecked(false);
        QTest::mouseClick(mute, Qt::LeftButton);
        QVERIFY(mute->isChecked());
        QVERIFY(harness->waitIdle(20000));
        harness->emulator().clearFaults();
        const QList<AmpEmulator::ReceivedFrame> frames = framesOf(target);
        QVERIFY(!frames.isEmpty());
        const qint64 tail = frames.last().atMs - burstEnd;
        const QList<AmpEmulator::ReceivedFrame> mutes = framesOf("5010");
        qInfo("%d frames, the last carrying %s, %lld ms after the burst; %d mute frames; at most %d of a target "
              "waiting",
              int(frames.size()), frames.last().request.payload.toHex().constData(), tail, int(mutes.size()),
              watch.mostOfAny());
        QCOMPARE(frames.last().request.payload.left(3).toHex(), last);
        QVERIFY(!mutes.isEmpty());
        QCOMPARE(mutes.last().request.payload.left(2).toHex(), QByteArray("1001"));
        QVERIFY2(watch.most(target) <= 2, qPrintable(QString::number(watch.most(target))));
        QVERIFY2(watch.most("5010") <= 2, qPrintable(QString::number(watch.most("5010"))));
        QVERIFY2(watch.mostOfAny() <= 2, qPrintable(QString::number(watch.mostOfAny())));
        // what was on the wire and, at most, the two polls ahead of it
        QVERIFY2(tail <= 4 * replyMs + 300, qPrintable(QString::number(tail)));
        mute->setChecked(false);
        w->setFocus();
    }

    // Over USB with 5 s reads, a gain typed into band 4 of output 1 whose
    // write the amplifier misses on both attempts and once more: it is sent
    // again until answered, the same value entered again meanwhile still
    // goes out, the link stays up, and the amplifier ends with the value.
    void missedBandWriteIsSentAgain()
    {
        MissedRequests& missing = connectLossy(QStringLiteral("usb"));
        const QByteArray band = "201003";
        g_top->device->setBand(4, 3, g_top->device->getBandFreq(4, 3), 30, g_top->device->getBandQ(4, 3));
        MessageBoxCloser closer;
        QWidget* page = openPage("pushButton_OutEQ1", "FormOutEQ");
        QVERIFY(page);
        auto* box = page->findChild<QDoubleSpinBox*>("spinBox_Gain_4");
        QCOMPARE(box->value(), 0.0);
        missing.miss(0x20, QByteArray::fromHex("1003"), 3);
        typeInto(box, QStringLiteral("7.5"));
        QTRY_COMPARE_WITH_TIMEOUT(framesOf(band).size(), 3, 15000);   // both attempts, then once more
        QVERIFY(g_top->owesBand(4, 3));
        // the same value again (a box takes a value it already shows as no
        // edit): 8.0 and back to 7.5 within one 500 ms step
        const QList<QTimer*> step = page->findChildren<QTimer*>(QString(), Qt::FindDirectChildrenOnly);
        QCOMPARE(step.size(), 1);
        step.first()->start();
        typeInto(box, QStringLiteral("8.0"));
        typeInto(box, QStringLiteral("7.5"));
        auto bandWaiting = [&] {
            return protocol()->queued([](const packet_t& p) { return p.cmd == 0x20 && p.data[0] == 0x10 && p.data[1] == 3; });
        };
        QTRY_COMPARE_WITH_TIMEOUT(bandWaiting(), 1, 2000);
        QVERIFY(harness->waitIdle(15000));
        const QList<AmpEmulator::ReceivedFrame> frames = framesOf(band);
        qInfo("%d band frames, %d missed", int(frames.size()), missing.missed());
        QCOMPARE(frames.size(), 5);
        for (const auto& f : frames)
            QCOMPARE(uint8_t(f.request.payload[5]), uint8_t(45));
        QCOMPARE(uint8_t(harness->amplifier().block(0, 0, 2)[3 * 7 + 3]), uint8_t(45));
        QVERIFY(!g_top->owesBand(4, 3));
        QCOMPARE(box->value(), 7.5);
        QCOMPARE(g_top->device->isOnline(), uint8_t(1));
        QCOMPARE(closer.shown, 0);
        closePage(page);
    }

    // A mute click whose write the amplifier misses on both attempts is
    // sent again, and the amplifier mutes.
    void missedMuteIsSentAgain()
    {
        MissedRequests& missing = connectLossy(QStringLiteral("net"));
        auto* mute = child<QPushButton>("BtnMuteOut1");
        mute->setChecked(false);
        missing.miss(0x50, QByteArray::fromHex("10"), 2);
        QTest::mouseClick(mute, Qt::LeftButton);
        QTRY_COMPARE_WITH_TIMEOUT(framesOf("5010").size(), 3, 8000);
        QVERIFY(harness->waitIdle());
        QCOMPARE(framesOf("5010").size(), 3);
        QCOMPARE(framesOf("5010").last().request.payload.left(2).toHex(), QByteArray("1001"));
        QCOMPARE(uint8_t(harness->amplifier().block(0, 0, 3)[28]), uint8_t(1));
        mute->setChecked(false);
        w->setFocus();
    }

    // The sine sweep's stop, missed once on its single attempt, is sent
    // again and the amplifier stops; its start had one attempt.
    void missedSweepStopIsSentAgain()
    {
        MissedRequests& missing = connectLossy(QStringLiteral("net"));
        for (int ch = 4; ch <= 7; ++ch)
            g_top->device->setSineEnable(ch, 0);
        QWidget* page = openPage("pushButton_InputSet_1", "FormInputSet");
        QVERIFY(page);
        auto* sine = page->findChild<QPushButton*>("btn_SineEnable");
        QVERIFY(!sine->isChecked());
        QTest::mouseClick(sine, Qt::LeftButton);
        QTRY_COMPARE(framesOf("431014").size(), 1);
        QVERIFY(harness->waitIdle());
        QCOMPARE(harness->amplifier().param(0x10, 20).toHex(), QByteArray("01"));
        missing.miss(0x43, QByteArray::fromHex("101400"), 1);
        QTest::mouseClick(sine, Qt::LeftButton);
        QVERIFY(!sine->isChecked());
        QTRY_COMPARE_WITH_TIMEOUT(framesOf("431014").size(), 3, 5000);
        QVERIFY(harness->waitIdle());
        QCOMPARE(framesOf("431014").size(), 3);
        QCOMPARE(missing.missed(), 1);
        QCOMPARE(harness->amplifier().param(0x10, 20).toHex(), QByteArray("00"));
        closePage(page);
    }

    // Every reply comes after its first attempt's time-out and within its
    // retry's (over USB within the read), while the window polls as it
    // does: a store into preset 4 and a program-file load into preset 7
    // each go through and are told done, and the amplifier holds both.
    void lateRepliesStoreAndLoad_data()
    {
        QTest::addColumn<QString>("link");
        QTest::addColumn<int>("attemptMs");   // the reply time-out, or the USB read's
        QTest::addColumn<int>("lateMs");
        QTest::addColumn<bool>("load");
        QTest::newRow("network, 2 s attempts, 2.5 s late: store") << "net" << 2000 << 2500 << false;
        QTest::newRow("network, 400 ms attempts, 700 ms late") << "net" << 400 << 700 << true;
        QTest::newRow("USB, 500 ms reads, 300 ms late") << "usb" << 500 << 300 << true;
    }

    void lateRepliesStoreAndLoad()
    {
        QFETCH(QString, link);
        QFETCH(int, attemptMs);
        QFETCH(int, lateMs);
        QFETCH(bool, load);
        AmpState& amp = harness->amplifier();
        amp.setProgram(4, false, QByteArray());
        amp.setProgram(7, false, QByteArray());
        connectOver(link);
        setTimeouts(attemptMs, attemptMs);
        FaultSettings late;
        late.lateMs = lateMs;
        harness->emulator().setFaultSettings(late);
        harness->emulator().setFault(Fault::LateReply);
        const QStringList stored = storeInto(4, QStringLiteral("Late"));
        qInfo("store: \"%s\"; frames %s", qPrintable(stored.join(' ')), framesBesidePolls().constData());
        harness->emulator().clearReceived();
        QByteArray image(1, '\1');
        image += QByteArray("FromFile").leftJustified(20, '\0');
        for (int i = image.size(); i < 665; ++i)
            image += char(i * 7 + 3);
        bool loaded = false;
        const QStringList told = load ? loadInto(7, image, &loaded) : QStringList();
        if (load)
            qInfo("load: \"%s\"; frames %s", qPrintable(told.join(' ')), framesBesidePolls().constData());
        QCOMPARE(stored, QStringList{QStringLiteral("Save Success")});
        QVERIFY(amp.used(4));
        QCOMPARE(amp.name(4), QByteArray("Late").leftJustified(20, '\0'));
        QCOMPARE(w->presets()->ProgTable->item(3, 1)->text(), QStringLiteral("Late"));
        if (!load)
            return;
        QVERIFY(loaded);
        QCOMPARE(told, QStringList());
        QVERIFY(amp.used(7));
        QCOMPARE(amp.name(7), QByteArray("FromFile").leftJustified(20, '\0'));
        for (int k = 0; k < 4; ++k) {
            QCOMPARE(amp.block(7, k, 1), image.mid(21 + 42 * k, 42));
            QCOMPARE(amp.block(7, k, 2), image.mid(189 + 56 * k, 56));
            QCOMPARE(amp.block(7, k, 3), image.mid(413 + 63 * k, 63));
        }
        QTRY_COMPARE_WITH_TIMEOUT(w->presets()->ProgTable->item(6, 1)->text(), QStringLiteral("FromFile"), 10000);
    }

    // Over the network with its 2 s attempts, one strip's gain edited once
    // a second while the amplifier is silent: the link is found lost within
    // 30 s, told once. An amplifier that ignores only the gains of every
    // strip edited once a second, but answers the polls, is never found lost.
    void silentLinkFoundLostWhileEditing_data()
    {
        QTest::addColumn<bool>("allSilent");
        QTest::addColumn<bool>("everyStrip");
        QTest::newRow("silent, one strip edited") << true << false;
        QTest::newRow("gains ignored, every strip edited") << false << true;
    }

    void silentLinkFoundLostWhileEditing()
    {
        QFETCH(bool, allSilent);
        QFETCH(bool, everyStrip);
        MissedRequests& missing = connectLossy(QStringLiteral("net"));
        QList<QSlider*> sliders;
        for (int k = 1; k <= (everyStrip ? 4 : 1); ++k)
            if (auto* s = child<QSlider>(qPrintable(QStringLiteral("SlGainIn%1").arg(k))); s->isVisibleTo(w))
                sliders.append(s);
        QTimer editor;
        connect(&editor, &QTimer::timeout, [&] {
            for (QSlider* s : sliders) {
                s->setFocus(Qt::MouseFocusReason);
                QTest::keyClick(s, s->value() < 100 ? Qt::Key_Right : Qt::Key_Left);
            }
        });
        MessageBoxCloser closer(200);
        const qint64 start = AmpEmulator::nowMs();
        if (allSilent)
            harness->emulator().setFault(Fault::Silence);
        else
            missing.miss(0x50);
        editor.start(1000);
        if (allSilent) {
            QTRY_VERIFY_WITH_TIMEOUT(closer.shown >= 1, 45000);
            const qint64 toldAfter = closer.shownAtMs.first() - start;
            restFor(3000);
            editor.stop();
            qInfo("told after %lld ms", toldAfter);
            QCOMPARE(closer.shown, 1);
            QCOMPARE(closer.text, QStringLiteral("Device Disconnet,Please Reconnect !"));
            QCOMPARE(g_top->device->isOnline(), uint8_t(0));
            QVERIFY2(toldAfter <= 30000, qPrintable(QString::number(toldAfter)));
        } else {
            // longer than the missed writes of every strip take in a row
            restFor(20000);
            editor.stop();
            qInfo("%d gain writes missed in 20 s", missing.missed());
            QCOMPARE(closer.shown, 0);
            QCOMPARE(g_top->device->isOnline(), uint8_t(1));
            QVERIFY(missing.missed() >= 6);
            missing.lift();
        }
        w->setFocus();
    }
};

QTEST_MAIN(TestSlowLink)
#include "tst_slowlink.moc"
