/*
 * Joins an emulated amplifier to the application's hub, g_top, and lets a test drive the hub and
 * read back what arrived. A test picks a link with useNetwork() or useUsb(), acts, calls
 * waitIdle() and then reads commands() or payloads(). The hub is built only when missing and the
 * harness does not delete it, so its state carries over to a later harness. The small classes at
 * the end time event loop stalls, answer message boxes and record refreshes.
 */
#include "AmpHarness.h"

#include "AmpEmulator.h"
#include "AmpState.h"
#include "AmpUdpLink.h"
#include "AmpUsbLink.h"
#include "CProcessStart.h"
#include "CProtocol.h"
#include "CTOPRZM7.h"
#include "HidStub.h"
#include "IDEVICE.h"
#include "net_if.h"

#include <QApplication>
#include <QDir>
#include <QMessageBox>
#include <QTest>
#include <QTimer>

AmpHarness::AmpHarness()
{
    CProcessStart::prepare();   // the process set up as main() sets it up
    // Changed before the hub is built, so a relative path such as "setting.ini" resolves in the
    // temporary directory from the start.
    QDir::setCurrent(dir.path());
    HidStub::reset();
    amp = std::make_unique<AmpState>();
    amp->fillPattern(7);
    emu = std::make_unique<AmpEmulator>();
    emu->setBehaviour(amp.get());
    udp = std::make_unique<AmpUdpLink>(*emu, 7000);
    usb = std::make_unique<AmpUsbLink>(*emu);
    HidStub::setEndpoint(usb.get());
    if (!g_top)
        g_top = new CTOPRZM7;
    auto* protocol = dynamic_cast<CProtocol*>(g_top->protocol);
    protocol->getOwnNet()->setAddress(QHostAddress(QHostAddress::LocalHost));
}

AmpHarness::~AmpHarness()
{
    // The stub holds a plain pointer to usb, which is destroyed once this body ends, so the
    // pointer is withdrawn first.
    HidStub::setEndpoint(nullptr);
}

void AmpHarness::setDeviceType(uint8_t type)
{
    emu->setDeviceType(type);
    amp->setDeviceType(type);
}

void AmpHarness::restoreBehaviour()
{
    emu->setBehaviour(amp.get());
}

QList<uint8_t> AmpHarness::commands() const
{
    QList<uint8_t> list;
    for (const auto& f : emu->received())
        list.append(f.request.cmd);
    return list;
}

QList<QByteArray> AmpHarness::payloads(uint8_t cmd) const
{
    QList<QByteArray> list;
    for (const auto& f : emu->received())
        if (f.request.cmd == cmd)
            list.append(f.request.payload);
    return list;
}

int AmpHarness::count(uint8_t cmd) const
{
    return payloads(cmd).size();
}

void AmpHarness::useNetwork()
{
    g_top->protocol->setMode(0);
}

void AmpHarness::useUsb()
{
    g_top->protocol->setMode(1);
}

bool AmpHarness::waitIdle(int ms)
{
    auto* protocol = dynamic_cast<CProtocol*>(g_top->protocol);
    // An empty queue is not enough, the protocol must have stopped running too. qWaitFor keeps
    // processing events meanwhile and gives false after ms.
    return QTest::qWaitFor([&] { return protocol->queued() == 0 && !protocol->isRunning(); }, ms);
}

void AmpHarness::goOnline()
{
    useNetwork();
    g_top->device->setOnline(1);
    waitIdle();
    clearFrames();
}

void AmpHarness::tick(int n)
{
    for (int i = 0; i < n; ++i)
        g_top->device->broadcastTimeOut();
}

void AmpHarness::clearFrames()
{
    // Without this wait, frames of commands still queued would land in the record after it was
    // emptied.
    waitIdle();
    emu->clearReceived();
}

void AmpHarness::goOffline()
{
    g_top->device->setOnline(0);
    waitIdle();
    QTest::qWait(50);   // let the replies' queued refreshes arrive
}

Heartbeat::Heartbeat()
{
    timer.setTimerType(Qt::PreciseTimer);
    connect(&timer, &QTimer::timeout, this, [this] { longestMs = qMax(longestMs, clock.restart()); });
    clock.start();
    timer.start(10);
}

qint64 Heartbeat::longest() const
{
    // The time since the last tick counts too, so a stall not yet ended shows: 1200 ms without a
    // tick gives 1200, even if longestMs is 15.
    return qMax(longestMs, clock.elapsed());
}

MessageBoxCloser::MessageBoxCloser(int pollMs)
{
    auto* timer = new QTimer(this);
    connect(timer, &QTimer::timeout, this, &MessageBoxCloser::poll);
    timer->start(pollMs);
}

void MessageBoxCloser::poll()
{
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    if (!box)
        return;
    ++shown;
    shownAtMs.append(AmpEmulator::nowMs());
    title = box->windowTitle();
    text = box->text();
    // Accepting ends the box's exec(), after which its owner may destroy it, so title and text are
    // copied before.
    box->accept();
}

void RecordingDisplay::refresh(int code, int, int)
{
    {
        // The lock ends before onCode runs, so the callback may call codes() or clear() without
        // deadlocking on this non-recursive mutex.
        std::lock_guard<std::mutex> guard(lock);
        seen.append(code);
    }
    if (onCode)
        onCode(code);
}

QList<int> RecordingDisplay::codes() const
{
    std::lock_guard<std::mutex> guard(lock);
    return seen;
}

void RecordingDisplay::clear()
{
    std::lock_guard<std::mutex> guard(lock);
    seen.clear();
}
