#include "CTOPRZM7.h"
#include "CProtocol.h"
#include "CRemoteDevice.h"
#include "usb_com.h"
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>
#include <chrono>
#include <thread>

CTOPRZM7* g_top = nullptr;

CTOPRZM7::CTOPRZM7()
{
    m_remote = new CRemoteDevice;
    m_protocol = new CProtocol;
    protocol = m_protocol;
    usb = new usb_com(usb_com::defaultVendorId, usb_com::defaultProductId);
    protocol->setUsb(usb);
    m_remote->setProtocol(protocol);
    m_remote->setHubFlags(this);
    protocol->addListener(m_remote);
    device = m_remote;
}

CTOPRZM7::~CTOPRZM7()
{
    // the protocol thread may still be delivering to the remote device
    m_protocol->wait();
    delete m_protocol;
    delete m_remote;
    delete usb;
}

void CTOPRZM7::withdraw(uint8_t cmd)
{
    m_remote->withdraw([cmd](uint8_t c) { return c == cmd; });
}

void CTOPRZM7::withdrawRequests(const std::function<bool(const packet_t&)>& which)
{
    m_remote->withdrawRequests(which);
}

void CTOPRZM7::expireWait(const WaitFlag& flag)
{
    m_remote->expireWait(flag);
}

void CTOPRZM7::withdrawWait(const WaitFlag& flag, uint32_t token)
{
    m_remote->withdrawWait(flag, token);
}

void CTOPRZM7::holdOwedEdits()
{
    m_remote->holdOwed();
}

void CTOPRZM7::releaseOwedEdits(bool moot)
{
    m_remote->releaseOwed(moot);
}

bool CTOPRZM7::owesBand(int ch, int band) const
{
    return ch >= 0 && ch < 256 && band >= 0 && band < 256 && m_remote->owesBand(uint8_t(ch), uint8_t(band));
}

void waitMs(unsigned ms)
{
    QElapsedTimer clock;
    clock.start();
    const qint64 total = qint64(ms);
    if (!QCoreApplication::instance()) {
        std::this_thread::sleep_for(std::chrono::milliseconds(ms));
        return;
    }
    // A nested loop sleeps until the next event or the deadline's timer, so
    // the wait costs no CPU and the windows, timers and queued refreshes
    // keep running meanwhile.
    for (qint64 left = total - clock.elapsed(); left > 0; left = total - clock.elapsed()) {
        QEventLoop loop;
        QTimer::singleShot(std::chrono::milliseconds(left), Qt::PreciseTimer, &loop, &QEventLoop::quit);
        if (loop.exec() < 0) {
            // Once the application is quitting a nested loop returns at
            // once: keep handling events, but doze between them.
            QCoreApplication::processEvents();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }
}
