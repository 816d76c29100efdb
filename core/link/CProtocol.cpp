#include "CProtocol.h"
#include "LinkLog.h"
#include "WireFrame.h"
#include "net_if.h"
#include "packet_t.h"
#include "usb_com.h"
#include <algorithm>
#include <chrono>
#include <cstring>
#include <thread>

namespace {
constexpr uint8_t cmdSearch = 0x01;
constexpr uint8_t cmdDisconnect = 0x03;
constexpr int clearedReplyBytes = 100;

bool readsAtOnce(const packet_t& p) { return p.cmd == cmdSearch || p.cmd == cmdDisconnect; }
void sleepMs(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

void startReceive(packet_t* p)
{
    std::memset(p->rdata, 0, clearedReplyBytes);
    p->state = 0;
    p->error = 0;
}

}

CProtocol::CProtocol()
    : QThread(nullptr), ownNet(new net_if)
{
    net.store(ownNet, std::memory_order_release);
}

CProtocol::~CProtocol()
{
    wait();
    // Taking the lock orders these frees after the thread's last look at
    // the queue (the thread's end is signalled inside Qt, unseen by tools).
    std::lock_guard<std::mutex> hold(queueLock);
    for (packet_t* p : queue)
        delete p;
    queue.clear();
    delete ownNet;
}

void CProtocol::addListener(IProtocolEvent* l)
{
    std::lock_guard<std::mutex> hold(listenerLock);
    listeners.push_back(l);
}

void CProtocol::removeListener(IProtocolEvent* l)
{
    std::lock_guard<std::mutex> hold(listenerLock);
    const auto it = std::find(listeners.begin(), listeners.end(), l);
    if (it != listeners.end())
        listeners.erase(it);
}

void CProtocol::setUsb(usb_com* u) { usb.store(u, std::memory_order_release); }

void CProtocol::setNet(net_if* n)
{
    std::lock_guard<std::mutex> hold(exchangeLock);
    net.store(n, std::memory_order_release);
}

net_if* CProtocol::getNet() { return net.load(std::memory_order_acquire); }
void CProtocol::setMode(uint8_t m) { mode.store(m, std::memory_order_release); }
uint8_t CProtocol::getMode() { return mode.load(std::memory_order_acquire); }
std::unique_lock<std::mutex> CProtocol::lockExchange() { return std::unique_lock<std::mutex>(exchangeLock); }

void CProtocol::reopen(bool really)
{
    if (!really)
        return;
    std::lock_guard<std::mutex> hold(exchangeLock);
    if (net_if* n = getNet())
        n->reopen();
}

int CProtocol::queued()
{
    std::lock_guard<std::mutex> hold(queueLock);
    return int(queue.size());
}

bool CProtocol::send(packet_t* pkt)
{
    if (!pkt)
        return false;
    // A payload beyond the frame buffer is refused like a full queue.
    if (pkt->len > WireFrame::maxPayload) {
        qCWarning(lcProtocol) << "refused command" << Qt::hex << pkt->cmd << "with payload" << Qt::dec << pkt->len;
        delete pkt;
        return false;
    }
    bool needStart = false;
    {
        std::lock_guard<std::mutex> hold(queueLock);
        if (int(queue.size()) >= queueLimit) {
            delete pkt;
            return false;
        }
        queue.push_back(pkt);
        needStart = !active;
        active = true;
    }
    if (!needStart)
        return true;
    // A run that has just found the queue empty may still be winding down;
    // start() would then do nothing and strand the record.
    std::lock_guard<std::mutex> hold(startLock);
    wait();
    start();
    return true;
}

packet_t* CProtocol::takeNext()
{
    std::lock_guard<std::mutex> hold(queueLock);
    if (queue.empty()) {
        active = false;
        return nullptr;
    }
    packet_t* p = queue.front();
    queue.pop_front();
    return p;
}

void CProtocol::run()
{
    while (packet_t* p = takeNext()) {
        if (p->skip == 0)
            ProcessPkt(p);
        delete p;
    }
}

void CProtocol::notify(packet_t* pkt)
{
    std::vector<IProtocolEvent*> copy;
    {
        std::lock_guard<std::mutex> hold(listenerLock);
        copy = listeners;
    }
    for (IProtocolEvent* l : copy)
        l->onPacket(pkt);
}

void CProtocol::usbRecover()
{
    usb_com* u = usb.load(std::memory_order_acquire);
    if (!u)
        return;
    u->close();
    sleepMs(recoveryMs);
    u->open();
}

void CProtocol::attempt(packet_t* pkt, uint8_t linkMode)
{
    bool sent = false;
    if (linkMode == 0) {
        sent = NetsendPkt(pkt);
        if (sent && !NetrcvRpl(pkt))
            qCDebug(lcNet) << "NetrcvRpl(pPkt) Error";
    } else if (linkMode == 1) {
        sent = UsbsendPkt(pkt);
        if (!sent) {
            sleepMs(recoveryMs);
            if (usb_com* u = usb.load(std::memory_order_acquire))
                u->open();
        } else if (!UsbrcvRpl(pkt)) {
            usbRecover();
        }
    }
    // Nothing went out: the record must not look like an empty answer.
    if (!sent) {
        pkt->state = 0;
        pkt->error = 1;
    }
}

bool CProtocol::ProcessPkt(packet_t* pkt)
{
    pkt->error = 0;
    for (int k = 0; k < pkt->retry; ++k) {
        std::lock_guard<std::mutex> hold(exchangeLock);
        attempt(pkt, getMode());
        if (pkt->state == WireFrame::stateComplete)
            break;
    }
    notify(pkt);
    return pkt->error == 0;
}

void CProtocol::ParseRpl(packet_t* pkt, uint8_t b, uint8_t linkMode, uint8_t netAddr)
{
    WireFrame::parse(*pkt, b, linkMode, netAddr);
}

// A parsed frame counts only as the answer to this request: its command must
// be the request's and its length the one its own length byte gives, or a
// frame found inside another (or another command's reply) would pass.
void CProtocol::feed(packet_t* pkt, const uint8_t* buf, int r, uint8_t linkMode, uint8_t netAddr)
{
    for (int i = 0; i < r && pkt->state != WireFrame::stateComplete; ++i)
        ParseRpl(pkt, buf[i], linkMode, netAddr);
    const bool parsed = pkt->state == WireFrame::stateComplete || pkt->state == 13;
    if (!parsed || (r > 6 && pkt->rcmd == pkt->cmd && pkt->rlen == buf[6]))
        return;
    qCDebug(lcProtocol) << "reply to command" << Qt::hex << int(pkt->rcmd) << "length" << Qt::dec
                        << int(pkt->rlen) << "does not answer command" << Qt::hex << int(pkt->cmd);
    pkt->state = 0;
}

bool CProtocol::UsbsendPkt(packet_t* pkt)
{
    usb_com* u = usb.load(std::memory_order_acquire);
    if (!u || !u->isOpen())
        return false;
    uint8_t frame[WireFrame::bufferSize] = {};
    const int n = WireFrame::build(*pkt, 0x01, frame);
    if (n < 0)
        return false;
    if (u->writeReport(frame, n) < 0)
        qCDebug(lcUsb) << "request" << Qt::hex << pkt->cmd << "not written whole";
    return true;
}

bool CProtocol::UsbrcvRpl(packet_t* pkt)
{
    usb_com* u = usb.load(std::memory_order_acquire);
    if (!readsAtOnce(*pkt))
        sleepMs(int(pkt->delay));
    startReceive(pkt);
    uint8_t buf[WireFrame::bufferSize] = {};
    const int r = u ? u->readFrame(buf, pkt->cmd) : -1;
    if (r > 0)
        feed(pkt, buf, r, 1, 0);
    if (u && !readsAtOnce(*pkt) && pkt->state == 13) {
        pkt->state = WireFrame::stateComplete;
        u->close();
        sleepMs(state13Ms);
        u->open();
    }
    if (pkt->state != WireFrame::stateComplete) {
        pkt->error = 1;
        pkt->state = 0;
    }
    return r != -1 && pkt->error == 0;
}

bool CProtocol::NetsendPkt(packet_t* pkt)
{
    net_if* n = getNet();
    if (!n)
        return false;
    uint8_t frame[WireFrame::bufferSize] = {};
    const int len = WireFrame::build(*pkt, n->getDeviceAddress(), frame);
    if (len < 0)
        return false;
    if (n->send(frame, len) != len)
        qCDebug(lcNet) << "request" << Qt::hex << pkt->cmd << "not sent whole";
    return true;
}

bool CProtocol::NetrcvRpl(packet_t* pkt)
{
    net_if* n = getNet();
    startReceive(pkt);
    uint8_t buf[WireFrame::bufferSize] = {};
    const int r = n ? n->Netread(buf, pkt->cmd) : -1;
    if (r > 0) {
        feed(pkt, buf, r, 0, n->getDeviceAddress());
        qCDebug(lcNet) << "revbuf: " << hexBytes(buf, r);
    }
    if (!readsAtOnce(*pkt) && pkt->state == 13) {
        pkt->state = WireFrame::stateComplete;
        sleepMs(state13Ms);
    }
    if (pkt->state != WireFrame::stateComplete) {
        const unsigned reached = pkt->state;
        pkt->state = 0;
        pkt->error = 1;
        if (!readsAtOnce(*pkt)) {
            qCDebug(lcNet) << "Check Length" << r;
            qCDebug(lcNet, "Error state:%x", reached);
            qCDebug(lcNet, "Error CheckSum%x", unsigned(pkt->sum));
        }
    }
    return r != -1 && pkt->error == 0;
}
