/*
 * Drives the main window from tests through real clicks and timers, and lets a test act while one
 * of the program's own waits is running. The window is built on first use and shared by every
 * later call on the harness. The two frame watchers poll the emulator's record of received frames,
 * stop at the frame they want and arm a one-shot timer for the action. That timer fires in
 * whichever event loop is running then, including one nested inside a connect routine.
 */
#include "ShellHarness.h"

#include "AmpEmulator.h"
#include "CTOPRZM7.h"
#include "IDEVICE.h"
#include "MainWindow.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QLabel>
#include <QProgressDialog>
#include <QPushButton>
#include <QTest>
#include <QTimer>

MainWindow* ShellHarness::window()
{
    if (!main)
        main = new MainWindow;
    return main;
}

MainWindow* ShellHarness::shownWindow()
{
    MainWindow* w = window();
    w->show();
    if (!QTest::qWaitForWindowActive(w))
        qWarning("the main window did not become active");
    return w;
}

QWidget* ShellHarness::topLevel(const QString& objectName)
{
    for (QWidget* top : QApplication::topLevelWidgets())
        if (top->objectName() == objectName)
            return top;
    return nullptr;
}

void ShellHarness::goOffline()
{
    if (main)
        main->updateLinkIcon(false);
    AmpHarness::goOffline();
}

void ShellHarness::clickConnect()
{
    QTest::mouseClick(window()->findChild<QPushButton*>(QStringLiteral("pushButton")), Qt::LeftButton);
}

QString ShellHarness::status()
{
    return window()->findChild<QLabel*>(QStringLiteral("label_States1"))->text();
}

bool ShellHarness::connectOver(const QString& link)
{
    // Any link name other than "usb" selects the network.
    link == QLatin1String("usb") ? useUsb() : useNetwork();
    clickConnect();
    if (g_top->device->isOnline() < 1 || !waitIdle())
        return false;
    // Cleared only once the queue is idle, so frames of the connect itself cannot count towards
    // what the test looks for next.
    emulator().clearReceived();
    main->activateWindow();   // the progress window had the input
    return QTest::qWaitForWindowActive(main);
}

void ShellHarness::restFor(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

ConnectClickAfter::ConnectClickAfter(ShellHarness& h, const AmpEmulator& e, uint8_t c, int ms,
                                     std::function<void()> before)
    : harness(h), emu(e), cmd(c), afterMs(ms), first(std::move(before))
{
    connect(&watch, &QTimer::timeout, this, &ConnectClickAfter::look);
    watch.start(2);
}

void ConnectClickAfter::look()
{
    for (const auto& f : emu.received()) {
        if (f.request.cmd != cmd)
            continue;
        // Stopped before the click is armed, or each further 2 ms tick would find the same frame
        // and arm another.
        watch.stop();
        // The delay counts from the frame's arrival, not from this poll: a frame at 1000 with
        // afterMs 50, seen at 1003, waits 47 ms. A moment already past gives 0.
        const int in = int(qMax<qint64>(0, f.atMs + afterMs - AmpEmulator::nowMs()));
        QTimer::singleShot(in, this, [this] {
            if (!first) {
                click();
                return;
            }
            // Armed before first() runs, because first() may block in an event loop of its own and
            // the click has to land inside it.
            QTimer::singleShot(20, this, &ConnectClickAfter::click);
            first();
        });
        return;
    }
}

void ConnectClickAfter::click()
{
    QTimer stuck;
    stuck.setSingleShot(true);
    connect(&stuck, &QTimer::timeout, [] { qFatal("the connect routine had not ended a minute after the click"); });
    stuck.start(60000);
    QElapsedTimer clock;
    clock.start();
    clickedAtMs = AmpEmulator::nowMs();
    harness.clickConnect();   // the whole routine runs inside the click
    // Set only after the click has returned, so ended() stays false while the routine runs.
    took = clock.elapsed();
    status = harness.status();
}

namespace {
QProgressDialog* shownProgress()
{
    if (auto* modal = qobject_cast<QProgressDialog*>(QApplication::activeModalWidget()))
        return modal;
    for (QWidget* top : QApplication::topLevelWidgets())
        if (qobject_cast<QProgressDialog*>(top) && top->isVisible())
            return qobject_cast<QProgressDialog*>(top);
    return nullptr;
}
}

ProgressDismissal tryToDismissProgress()
{
    ProgressDismissal d;
    QProgressDialog* progress = shownProgress();
    if (!progress)
        return d;
    d.found = true;
    d.title = progress->windowTitle();
    // A window that was not the active modal one need only stay visible.
    const bool heldInput = QApplication::activeModalWidget() == progress;
    auto stayed = [&] {
        return progress->isVisible() && (!heldInput || QApplication::activeModalWidget() == progress);
    };
    QTest::keyClick(progress, Qt::Key_Escape);
    ShellHarness::restFor(50);
    d.stayedEscape = stayed();
    progress->close();
    ShellHarness::restFor(50);
    d.stayedClose = stayed();
    return d;
}

WhenFrame::WhenFrame(const AmpEmulator& e, uint8_t c, int ms, std::function<void()> a, int n)
    : emu(e), cmd(c), afterMs(ms), act(std::move(a)), nth(n)
{
    connect(&watch, &QTimer::timeout, this, &WhenFrame::look);
    watch.start(2);
}

void WhenFrame::look()
{
    int seen = 0;
    for (const auto& f : emu.received()) {
        // Only frames of cmd raise the count, which starts again at each poll because the whole
        // record is rescanned. With nth 2 the first match gives 1 and is passed over, the second
        // gives 2 and triggers.
        if (f.request.cmd != cmd || ++seen < nth)
            continue;
        watch.stop();
        const int in = int(qMax<qint64>(0, f.atMs + afterMs - AmpEmulator::nowMs()));
        QTimer::singleShot(in, this, [this] {
            // Set before act(), so ran() is already true while act is still running.
            done = true;
            act();
        });
        return;
    }
}
