#include "net_if.h"
#include "AttemptCut.h"
#include "LinkLog.h"
#include "ReplyMatch.h"
#include "WireFrame.h"
#include <arpa/inet.h>
#include <chrono>
#include <cstring>
#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {
constexpr int frameMax = 128;
const QByteArray replyHead = QByteArrayLiteral("\xF4\xF5\xF6");

bool framed(const uint8_t* b)
{
    const int n = b[6];
    if (b[0] != 0xF4 || b[1] != 0xF5 || b[2] != 0xF6 || n + 11 > frameMax)
        return false;
    return b[n + 8] == 0xF1 && b[n + 9] == 0xF2 && b[n + 10] == 0xF3;
}

// Framed, and its checksum right: a join that gives this is one reply,
// whatever bytes its data holds at the cut.
bool validFrame(const uint8_t* b)
{
    return framed(b) && b[b[6] + 7] == WireFrame::checksum(b[4], b[5], b[6], b + 7);
}

bool sentBy(const NetPeer& peer, const QHostAddress& from, uint16_t port)
{
    return from.toIPv4Address() == peer.address && port == peer.port;
}

int msLeft(net_if::Deadline end)
{
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
    return left.count() > 0 ? int(left.count()) : 0;
}

}

net_if::net_if(QObject* parent)
    : CNetSweep(parent)
{
    address = getLocalIp();
    std::lock_guard<std::mutex> hold(ioLock);
    fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (bindTo(address.toIPv4Address(), localPort))
        qCDebug(lcNet) << "bindok";
}

net_if::~net_if()
{
    std::lock_guard<std::mutex> hold(ioLock);
    if (fd >= 0)
        ::close(fd);
}

// The resolver is asked directly: the first transport is made before the
// application object exists, where Qt's host lookup cannot run.
QHostAddress net_if::getLocalIp()
{
    char name[256] = {};
    addrinfo hints{};
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_DGRAM;
    addrinfo* found = nullptr;
    if (::gethostname(name, sizeof name - 1) != 0 || ::getaddrinfo(name, nullptr, &hints, &found) != 0)
        return QHostAddress(QHostAddress::LocalHost);
    const auto* in = reinterpret_cast<const sockaddr_in*>(found->ai_addr);
    const QHostAddress first(ntohl(in->sin_addr.s_addr));
    ::freeaddrinfo(found);
    return first;
}

QHostAddress net_if::getAddress() const { std::lock_guard<std::mutex> h(ioLock); return address; }
void net_if::setAddress(const QHostAddress& a) { std::lock_guard<std::mutex> h(ioLock); address = a; }
uint16_t net_if::getLocalPort() const { std::lock_guard<std::mutex> h(ioLock); return localPort; }
void net_if::setLocalPort(uint16_t p) { std::lock_guard<std::mutex> h(ioLock); localPort = p; }
uint16_t net_if::getRemotePort() const { std::lock_guard<std::mutex> h(ioLock); return remotePort; }
void net_if::setRemotePort(uint16_t p) { std::lock_guard<std::mutex> h(ioLock); remotePort = p; }
uint8_t net_if::getDeviceAddress() const { std::lock_guard<std::mutex> h(ioLock); return deviceAddress; }
void net_if::setDeviceAddress(uint8_t a) { std::lock_guard<std::mutex> h(ioLock); deviceAddress = a; }
NetPeer net_if::peer() const
{
    std::lock_guard<std::mutex> h(ioLock);
    return NetPeer{address.toIPv4Address(), remotePort, deviceAddress};
}
void net_if::setReplyTimeout(int ms) { std::lock_guard<std::mutex> h(ioLock); replyTimeoutMs = ms; }
int net_if::replyTimeout() const { std::lock_guard<std::mutex> h(ioLock); return replyTimeoutMs; }
void net_if::setJoinWait(int ms) { std::lock_guard<std::mutex> h(ioLock); joinWaitMs = ms; }
int net_if::joinWait() const { std::lock_guard<std::mutex> h(ioLock); return joinWaitMs; }

bool net_if::bindTo(quint32 ipv4, uint16_t port)
{
    if (fd < 0)
        return false;
    sockaddr_in sa{};
    sa.sin_family = AF_INET;
    sa.sin_port = htons(port);
    sa.sin_addr.s_addr = htonl(ipv4);
    return ::bind(fd, reinterpret_cast<const sockaddr*>(&sa), sizeof sa) == 0;
}

bool net_if::hasSocket() const
{
    std::lock_guard<std::mutex> hold(ioLock);
    return fd >= 0;
}

void net_if::drain()
{
    QByteArray dropped;
    while (receive(&dropped, nullptr, nullptr) >= 0) {
    }
}

bool net_if::reopen()
{
    drain();
    std::lock_guard<std::mutex> hold(ioLock);
    if (fd >= 0)
        ::close(fd);
    fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    const bool ok = bindTo(INADDR_ANY, localPort);
    if (!ok)
        qCWarning(lcNet) << "rebind to port" << localPort << "failed:" << strerror(errno);
    return ok;
}

qint64 net_if::sendTo(const QByteArray& data, const QHostAddress& to, uint16_t port)
{
    std::lock_guard<std::mutex> hold(ioLock);
    if (fd < 0)
        return -1;
    sockaddr_in sa{};
    sa.sin_family = AF_INET;
    sa.sin_port = htons(port);
    sa.sin_addr.s_addr = htonl(to.toIPv4Address());
    return ::sendto(fd, data.constData(), size_t(data.size()), 0, reinterpret_cast<const sockaddr*>(&sa), sizeof sa);
}

// The wait itself runs without ioLock: a reply wait lasts up to the
// time-out, and the GUI thread's getters and setters must not stall on it.
bool net_if::waitReadable(int ms)
{
    int waitFd = -1;
    {
        std::lock_guard<std::mutex> hold(ioLock);
        waitFd = fd;
    }
    if (waitFd < 0)
        return false;
    pollfd p{waitFd, POLLIN, 0};
    return ::poll(&p, 1, ms) > 0 && (p.revents & POLLIN);
}

qint64 net_if::receive(QByteArray* data, QHostAddress* from, uint16_t* fromPort, int max)
{
    std::lock_guard<std::mutex> hold(ioLock);
    if (fd < 0)
        return -1;
    data->resize(max);
    sockaddr_in sa{};
    socklen_t salen = sizeof sa;
    const ssize_t got = ::recvfrom(fd, data->data(), size_t(max), MSG_DONTWAIT,
                                   reinterpret_cast<sockaddr*>(&sa), &salen);
    if (got < 0) {
        data->clear();
        return -1;
    }
    data->resize(int(got));
    if (from)
        *from = QHostAddress(ntohl(sa.sin_addr.s_addr));
    if (fromPort)
        *fromPort = ntohs(sa.sin_port);
    return got;
}

// A datagram that can begin the reply `match` asks for.
bool net_if::opensReply(const QByteArray& d, const ReplyMatch& match)
{
    // Without the head no join can make a frame of it; most likely the
    // second half of a late split reply, which would spoil this one.
    if (!d.startsWith(replyHead)) {
        qCDebug(lcNet) << "dropped a datagram without head";
        return false;
    }
    if (d.size() > 5 && !match.commandIs(uint8_t(d[5]))) {
        qCDebug(lcNet) << "dropped a reply to command" << Qt::hex << uint8_t(d[5]);
        return false;
    }
    return true;
}

// Waits until `end` for a datagram, in slices, so a cut ends the wait.
bool net_if::waitFirst(Deadline end, const AttemptCut* cut)
{
    if (!cut)
        return waitReadable(msLeft(end));
    for (;;) {
        const int left = msLeft(end);
        if (waitReadable(AttemptCut::slice(left)))
            return true;
        if (left == 0 || cut->isCut() || !hasSocket())
            return false;
    }
}

// Waits until `end` for the first datagram of a reply from the peer,
// dropping those of other senders and those that answer another command.
bool net_if::readFirst(QByteArray* d, const NetPeer& peer, const ReplyMatch& match, Deadline end,
                       const AttemptCut* cut, int* waits)
{
    QHostAddress from;
    uint16_t port = 0;
    for (;;) {
        ++*waits;
        if (!waitFirst(end, cut)) {
            qCDebug(lcNet) << "第二次错误";
            return false;
        }
        if (receive(d, &from, &port) < 0) {
            qCDebug(lcNet) << "第一次错误";
            return false;
        }
        qCDebug(lcNet) << "tlength=" << d->size();
        if (!sentBy(peer, from, port)) {
            qCDebug(lcNet) << "dropped a datagram from" << from.toString() << port;
            passed.offer(*d, from, port);
            continue;
        }
        if (opensReply(*d, match))
            return true;
        passed.offer(*d, from, port);
    }
}

// A reply sent as head in one datagram and the rest in the next: the second
// part is taken from the peer only, a moment on. Its data may begin with the
// reply head, so the join is tried first; only when that makes no valid
// frame is a next datagram that starts with the head a frame of its own: it
// is handed back in `own`.
int net_if::joinSecond(uint8_t* buf, int have, const NetPeer& peer, QByteArray* own)
{
    usleep(useconds_t(joinWait()) * 1000);
    QByteArray d;
    QHostAddress from;
    uint16_t port = 0;
    for (;;) {
        if (receive(&d, &from, &port) <= 0) {
            qCDebug(lcNet) << "slength=" << d.size();
            return -1;
        }
        if (sentBy(peer, from, port))
            break;
        passed.offer(d, from, port);
    }
    qCDebug(lcNet) << "slength=" << d.size();
    const int want = (buf[6] + 4) % 256;
    const int room = frameMax - have;
    const int take = std::min({want, int(d.size()), room});
    if (take > 0)
        std::memcpy(buf + have, d.constData(), size_t(take));
    if (d.startsWith(replyHead) && !validFrame(buf)) {
        *own = d;
        return -1;
    }
    return have + std::max(take, 0);
}

// The frame that starts with datagram `first`, joined with the next one
// when it is cut in two: its length, or -1. A next datagram that is a reply
// of its own comes back in `own`.
int net_if::frameFrom(uint8_t* buf, const QByteArray& first, const NetPeer& peer, QByteArray* own, int waits)
{
    std::memset(buf, 0, frameMax);
    std::memcpy(buf, first.constData(), size_t(std::min<qsizetype>(first.size(), frameMax)));
    const int n = buf[6];
    if (framed(buf)) {
        qCDebug(lcNet) << "第一次正确:" << n + 11;
        return n + 11;
    }
    const int total = joinSecond(buf, int(first.size()), peer, own);
    if (total >= 0 && framed(buf)) {
        qCDebug(lcNet) << "第二次正确:" << n + 11;
        return n + 11;
    }
    if (own->isEmpty())
        qCDebug(lcNet) << " Netread error " << hexBytes(buf, 3) << "F4 F5 F6" << "Times:" << waits << total
                       << "第二次错误" << hexBytes(buf, std::max(total, int(first.size())));
    return -1;
}

int net_if::Netread(uint8_t* buf)
{
    return Netread(buf, ReplyMatch());
}

int net_if::Netread(uint8_t* buf, const ReplyMatch& match, const AttemptCut* cut)
{
    return Netread(buf, peer(), match, cut);
}

int net_if::Netread(uint8_t* buf, const NetPeer& from, const ReplyMatch& match, const AttemptCut* cut)
{
    const Deadline end = std::chrono::steady_clock::now() + std::chrono::milliseconds(replyTimeout());
    int waits = 0;
    QByteArray first;
    for (;;) {
        if (first.isEmpty() && !readFirst(&first, from, match, end, cut, &waits))
            return -1;
        QByteArray own;
        const int r = frameFrom(buf, first, from, &own, waits);
        first.clear();
        if (r > 0 && !match.answeredBy(buf)) {
            // a late reply to an earlier request of the same command
            qCDebug(lcNet) << "dropped a reply to command" << Qt::hex << buf[5] << "echoing" << buf[7] << buf[8];
            continue;
        }
        if (r > 0 || own.isEmpty())
            return r;
        qCDebug(lcNet) << "the datagram after a broken one starts a frame of its own";
        if (opensReply(own, match))
            first = own;
        else
            passed.offer(own, QHostAddress(from.address), from.port);
    }
}
