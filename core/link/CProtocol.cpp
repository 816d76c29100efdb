#include "CProtocol.h"
#include "LinkLog.h"
#include "ReplyMatch.h"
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
    for (const Queued& q : queue)
        delete q.pkt;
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

// What is queued already, and the attempt in progress, keep the transport
// they were queued for: nothing needs to wait or be cut short here. The
// transport must outlive the records queued for it.
void CProtocol::setNet(net_if* n)
{
    net.store(n, std::memory_order_release);
}

net_if* CProtocol::getNet() { return net.load(std::memory_order_acquire); }

PacketLink CProtocol::netLink()
{
    PacketLink link;
    link.mode = 0;
    link.net = getNet();
    if (link.net)
        link.peer = link.net->peer();
    return link;
}

PacketLink CProtocol::currentLink()
{
    const uint8_t m = getMode();
    if (m == 0)
        return netLink();
    PacketLink link;
    link.mode = m;
    return link;
}

void CProtocol::setMode(uint8_t m) { mode.store(m, std::memory_order_release); }
uint8_t CProtocol::getMode() { return mode.load(std::memory_order_acquire); }
ExchangeLease CProtocol::lockExchange() { return ExchangeLease(exchangeLock, ExchangeLease::CutShort); }

void CProtocol::reopen(bool really)
{
    if (really)
        rebind(getNet());
}

// A socket is never rebound under an attempt on it: that attempt keeps its
// reply, and the rebind follows as it ends, before the next attempt. An
// attempt on another link goes on untouched.
void CProtocol::rebind(net_if* n)
{
    if (n)
        exchangeLock.whenFree(n, [n] { n->reopen(); });
}

// Only the USB attempt is cut: one on a socket goes on.
bool CProtocol::openUsb()
{
    usb_com* u = usb.load(std::memory_order_acquire);
    const ExchangeLease hold(exchangeLock, ExchangeLease::CutShort, u);
    return u && u->open();
}

void CProtocol::closeUsb()
{
    usb_com* u = usb.load(std::memory_order_acquire);
    const ExchangeLease hold(exchangeLock, ExchangeLease::CutShort, u);
    if (u)
        u->close();
}

void CProtocol::dropQueued(const RecordFilter& which, const RecordSink& dropped)
{
    for (auto it = queue.begin(); it != queue.end();) {
        if (!which(*it->pkt)) {
            ++it;
            continue;
        }
        if (dropped)
            dropped(*it->pkt);
        delete it->pkt;
        it = queue.erase(it);
    }
}

void CProtocol::withdraw(const RecordFilter& which, const RecordSink& dropped)
{
    std::lock_guard<std::mutex> hold(queueLock);
    dropQueued(which, dropped);
    if (current && which(*current)) {
        currentWithdrawn.store(true, std::memory_order_release);
        exchangeLock.cutRunning();
    }
}

void CProtocol::withdrawQueued(const RecordFilter& which, const RecordSink& dropped)
{
    std::lock_guard<std::mutex> hold(queueLock);
    dropQueued(which, dropped);
}

// Generous rather than tight: a wait bounded by it must not give up on a
// request the link is still trying.
int CProtocol::attemptMs(const packet_t& pkt)
{
    if (getMode() == 0) {
        const net_if* n = getNet();
        return (n ? n->replyTimeout() + n->joinWait() : net_if::defaultReplyTimeoutMs) + state13Ms;
    }
    const usb_com* u = usb.load(std::memory_order_acquire);
    const int read = u ? u->readTimeout() : usb_com::defaultReadTimeoutMs;
    return int(pkt.delay) + read + usb_com::secondReportWaitMs + state13Ms + recoveryMs;
}

int CProtocol::amend(const RecordFilter& which, const RecordChange& change)
{
    std::lock_guard<std::mutex> hold(queueLock);
    int n = 0;
    for (Queued& q : queue) {
        if (!which(*q.pkt))
            continue;
        change(*q.pkt);
        ++n;
    }
    return n;
}

int CProtocol::queued()
{
    std::lock_guard<std::mutex> hold(queueLock);
    return int(queue.size());
}

int CProtocol::queued(const RecordFilter& which)
{
    std::lock_guard<std::mutex> hold(queueLock);
    return int(std::count_if(queue.begin(), queue.end(), [&which](const Queued& q) { return which(*q.pkt); }));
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
    // The link is taken here, on the caller's thread, in the order of the
    // caller's own changes of mode and destination.
    const PacketLink link = currentLink();
    bool needStart = false;
    {
        std::lock_guard<std::mutex> hold(queueLock);
        if (int(queue.size()) >= queueLimit) {
            delete pkt;
            return false;
        }
        queue.push_back(Queued{pkt, link});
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

bool CProtocol::takeNext(Queued* next)
{
    std::lock_guard<std::mutex> hold(queueLock);
    if (queue.empty()) {
        active = false;
        return false;
    }
    *next = queue.front();
    queue.pop_front();
    current = next->pkt;
    currentWithdrawn.store(false, std::memory_order_release);
    return true;
}

void CProtocol::finished(packet_t* p)
{
    std::lock_guard<std::mutex> hold(queueLock);
    current = nullptr;
    delete p;
}

void CProtocol::run()
{
    Queued q{};
    while (takeNext(&q)) {
        if (q.pkt->skip == 0)
            ProcessPkt(q.pkt, q.link);
        finished(q.pkt);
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
    if (exchangeLock.cut().sleep(recoveryMs))
        u->open();
}

void CProtocol::attempt(packet_t* pkt, const PacketLink& link)
{
    bool sent = false;
    if (link.mode == 0) {
        sent = NetsendPkt(pkt, link);
        if (sent && !NetrcvRpl(pkt, link))
            qCDebug(lcNet) << "NetrcvRpl(pPkt) Error";
    } else if (link.mode == 1) {
        sent = UsbsendPkt(pkt);
        if (!sent) {
            if (exchangeLock.cut().sleep(recoveryMs)) {
                if (usb_com* u = usb.load(std::memory_order_acquire))
                    u->open();
            }
        } else if (!UsbrcvRpl(pkt) && !exchangeLock.cut().isCut()) {
            // a cut attempt leaves the device to whoever cut it
            usbRecover();
        }
    }
    if (sent && pkt->sent < 255)
        ++pkt->sent;
    // Nothing went out: the record must not look like an empty answer.
    if (!sent) {
        pkt->state = 0;
        pkt->error = 1;
    }
}

// The transport an attempt on `link` uses, as borrowers name it.
const void* CProtocol::transportOf(const PacketLink& link) const
{
    if (link.mode == 0)
        return link.net;
    return link.mode == 1 ? usb.load(std::memory_order_acquire) : nullptr;
}

// One attempt while no one else has borrowed its transport; false when
// the record is to get no further attempt: it was answered, withdrawn, or
// its attempt was cut short.
bool CProtocol::attemptOnce(packet_t* pkt, const PacketLink& link)
{
    exchangeLock.beginAttempt(transportOf(link));
    const bool withdrawn = currentWithdrawn.load(std::memory_order_acquire);
    if (!withdrawn)
        attempt(pkt, link);
    const bool cut = exchangeLock.endAttempt();
    if (!withdrawn && pkt->state == WireFrame::stateComplete)
        return false;
    if (withdrawn || cut) {
        pkt->state = 0;
        pkt->error = 1;
        return false;
    }
    return true;
}

bool CProtocol::ProcessPkt(packet_t* pkt)
{
    return ProcessPkt(pkt, currentLink());
}

bool CProtocol::ProcessPkt(packet_t* pkt, const PacketLink& link)
{
    pkt->error = 0;
    for (int k = 0; k < pkt->retry && attemptOnce(pkt, link); ++k) {
    }
    notify(pkt);
    return pkt->error == 0;
}

void CProtocol::ParseRpl(packet_t* pkt, uint8_t b, uint8_t linkMode, uint8_t netAddr)
{
    WireFrame::parse(*pkt, b, linkMode, netAddr);
}

// A parsed frame counts only as the answer to this request: its command must
// be the request's, its length the one its own length byte gives, and what
// it echoes the request's, or a frame found inside another (or another
// request's reply) would pass.
void CProtocol::feed(packet_t* pkt, const uint8_t* buf, int r, uint8_t linkMode, uint8_t netAddr)
{
    for (int i = 0; i < r && pkt->state != WireFrame::stateComplete; ++i)
        ParseRpl(pkt, buf[i], linkMode, netAddr);
    const bool parsed = pkt->state == WireFrame::stateComplete || pkt->state == 13;
    if (!parsed
        || (r > 6 && pkt->rcmd == pkt->cmd && pkt->rlen == buf[6]
            && ReplyMatch::of(*pkt).echoedBy(pkt->rdata, pkt->rlen)))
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
    const AttemptCut& cut = exchangeLock.cut();
    startReceive(pkt);
    if (!readsAtOnce(*pkt) && !cut.sleep(int(pkt->delay))) {
        pkt->error = 1;
        return false;
    }
    uint8_t buf[WireFrame::bufferSize] = {};
    const int r = u ? u->readFrame(buf, ReplyMatch::of(*pkt), &cut) : -1;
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
    return NetsendPkt(pkt, netLink());
}

bool CProtocol::NetsendPkt(packet_t* pkt, const PacketLink& link)
{
    net_if* n = link.net;
    if (!n)
        return false;
    uint8_t frame[WireFrame::bufferSize] = {};
    const int len = WireFrame::build(*pkt, link.peer.deviceAddress, frame);
    if (len < 0)
        return false;
    const QByteArray bytes(reinterpret_cast<const char*>(frame), len);
    if (n->sendTo(bytes, QHostAddress(link.peer.address), link.peer.port) != len)
        qCDebug(lcNet) << "request" << Qt::hex << pkt->cmd << "not sent whole";
    return true;
}

bool CProtocol::NetrcvRpl(packet_t* pkt)
{
    return NetrcvRpl(pkt, netLink());
}

// Only the destination the request went to can answer it.
bool CProtocol::NetrcvRpl(packet_t* pkt, const PacketLink& link)
{
    net_if* n = link.net;
    startReceive(pkt);
    uint8_t buf[WireFrame::bufferSize] = {};
    const int r = n ? n->Netread(buf, link.peer, ReplyMatch::of(*pkt), &exchangeLock.cut()) : -1;
    if (r > 0) {
        feed(pkt, buf, r, 0, link.peer.deviceAddress);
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
