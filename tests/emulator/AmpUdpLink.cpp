/*
 * One worker thread does all the socket traffic: it polls the request socket and an eventfd, hands
 * each datagram to the emulator and turns the returned plan into entries of a queue ordered by due
 * time. The same thread sends the entries once they fall due, so a delayed reply doesn't hold up
 * reception. inject() only queues and wakes the poll, so it may be called from another thread. The
 * mutex covers the queue and the last peer; the descriptors are opened before the thread starts
 * and closed after it is joined.
 */
#include "AmpUdpLink.h"
#include "AmpEmulator.h"
#include <algorithm>
#include <arpa/inet.h>
#include <cstring>
#include <netinet/in.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {
int openSocket(uint16_t port)
{
    const int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    // IP_PKTINFO makes the kernel attach the destination address to each datagram received;
    // serveRequest() needs it to answer from that address.
    const int on = 1;
    ::setsockopt(fd, IPPROTO_IP, IP_PKTINFO, &on, sizeof on);
    sockaddr_in sa{};
    sa.sin_family = AF_INET;
    sa.sin_port = htons(port);
    sa.sin_addr.s_addr = htonl(INADDR_ANY);
    if (::bind(fd, reinterpret_cast<sockaddr*>(&sa), sizeof sa) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

uint16_t boundPort(int fd)
{
    // After a bind to port 0 the kernel has picked the port, so it is read back here and turned
    // into host order.
    sockaddr_in sa{};
    socklen_t len = sizeof sa;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&sa), &len);
    return ntohs(sa.sin_port);
}
}

AmpUdpLink::AmpUdpLink(AmpEmulator& e, uint16_t port)
    : emu(e), ownPort(port)
{
    sock = openSocket(port);
    foreign = openSocket(0);
    if (foreign >= 0)
        otherPort = boundPort(foreign);
    // Must exist before the thread starts, since loop() polls it.
    wake = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (sock >= 0)
        worker = std::thread([this] { loop(); });
}

AmpUdpLink::~AmpUdpLink()
{
    // Set before the wake-up write, so that a loop roused from an unlimited poll sees it. Entries
    // not yet due are dropped.
    stop.store(true);
    const uint64_t one = 1;
    if (::write(wake, &one, sizeof one) < 0) {
    }
    if (worker.joinable())
        worker.join();
    for (int fd : {sock, foreign, wake})
        if (fd >= 0)
            ::close(fd);
}

void AmpUdpLink::sendFrom(int fd, const QByteArray& bytes, const Peer& to)
{
    sockaddr_in sa{};
    sa.sin_family = AF_INET;
    // Port and addresses in Peer are already in network order and go in unconverted.
    sa.sin_port = to.port;
    sa.sin_addr.s_addr = to.addr;
    iovec iov{const_cast<char*>(bytes.constData()), size_t(bytes.size())};
    alignas(cmsghdr) char ctl[CMSG_SPACE(sizeof(in_pktinfo))] = {};
    msghdr m{};
    m.msg_name = &sa;
    m.msg_namelen = sizeof sa;
    m.msg_iov = &iov;
    m.msg_iovlen = 1;
    m.msg_control = ctl;
    m.msg_controllen = sizeof ctl;
    cmsghdr* c = CMSG_FIRSTHDR(&m);
    c->cmsg_level = IPPROTO_IP;
    c->cmsg_type = IP_PKTINFO;
    c->cmsg_len = CMSG_LEN(sizeof(in_pktinfo));
    in_pktinfo info{};
    // Sets the source address of the outgoing datagram, which the wildcard bind would otherwise
    // leave to routing.
    info.ipi_spec_dst.s_addr = to.local;
    std::memcpy(CMSG_DATA(c), &info, sizeof info);
    ::sendmsg(fd, &m, 0);
}

void AmpUdpLink::schedule(const Due& d)
{
    std::lock_guard<std::mutex> h(lock);
    // stable: equal times keep the order of the plan
    auto at = std::upper_bound(pending.begin(), pending.end(), d.atMs,
                               [](qint64 t, const Due& x) { return t < x.atMs; });
    pending.insert(at, d);
}

void AmpUdpLink::inject(const QByteArray& bytes, bool fromForeign)
{
    Peer to;
    {
        std::lock_guard<std::mutex> h(lock);
        to = lastPeer;
    }
    // Due at once; the write below ends a poll that may be waiting without limit.
    schedule({AmpEmulator::nowMs(), bytes, fromForeign, to});
    const uint64_t one = 1;
    if (::write(wake, &one, sizeof one) < 0) {
    }
}

void AmpUdpLink::serveRequest()
{
    char buf[2048];
    sockaddr_in sa{};
    iovec iov{buf, sizeof buf};
    alignas(cmsghdr) char ctl[256];
    msghdr m{};
    m.msg_name = &sa;
    m.msg_namelen = sizeof sa;
    m.msg_iov = &iov;
    m.msg_iovlen = 1;
    m.msg_control = ctl;
    m.msg_controllen = sizeof ctl;
    const ssize_t got = ::recvmsg(sock, &m, MSG_DONTWAIT);
    if (got < 0)
        return;
    // The loopback address stands unless the control data names the real destination.
    Peer from{sa.sin_addr.s_addr, sa.sin_port, htonl(INADDR_LOOPBACK)};
    for (cmsghdr* c = CMSG_FIRSTHDR(&m); c; c = CMSG_NXTHDR(&m, c))
        if (c->cmsg_level == IPPROTO_IP && c->cmsg_type == IP_PKTINFO)
            from.local = reinterpret_cast<in_pktinfo*>(CMSG_DATA(c))->ipi_addr.s_addr;
    {
        std::lock_guard<std::mutex> h(lock);
        lastPeer = from;
    }
    // Taken before respond(), so the plan's delays count from the request's arrival.
    const qint64 now = AmpEmulator::nowMs();
    const AmpEmulator::Plan plan = emu.respond(QByteArray(buf, int(got)), AmpEmulator::Via::Udp);
    for (const AmpEmulator::Send& s : plan.sends) {
        // With splitAt 7 a 20-byte reply leaves as 7 bytes, then 13 bytes gapMs later; a reply of
        // 7 bytes or fewer stays whole, as do foreign ones.
        const bool split = !s.foreign && plan.splitAt > 0 && s.bytes.size() > plan.splitAt;
        if (!split) {
            schedule({now + s.atMs, s.bytes, s.foreign, from});
            continue;
        }
        schedule({now + s.atMs, s.bytes.left(plan.splitAt), false, from});
        schedule({now + s.atMs + plan.gapMs, s.bytes.mid(plan.splitAt), false, from});
    }
}

void AmpUdpLink::sendDue()
{
    const qint64 now = AmpEmulator::nowMs();
    std::vector<Due> ready;
    {
        std::lock_guard<std::mutex> h(lock);
        // The queue is sorted, so everything before the first later entry is due. It is moved out
        // under the lock and sent after its release.
        auto end = std::find_if(pending.begin(), pending.end(), [now](const Due& d) { return d.atMs > now; });
        ready.assign(pending.begin(), end);
        pending.erase(pending.begin(), end);
    }
    for (const Due& d : ready)
        sendFrom(d.foreign ? foreign : sock, d.bytes, d.to);
}

int AmpUdpLink::nextWaitMs()
{
    std::lock_guard<std::mutex> h(lock);
    if (pending.empty())
        return -1;
    // Clamped because poll() takes a negative time-out as endless, which an overdue entry would
    // otherwise give.
    return int(std::max<qint64>(0, pending.front().atMs - AmpEmulator::nowMs()));
}

void AmpUdpLink::loop()
{
    while (!stop.load()) {
        pollfd p[2] = {{sock, POLLIN, 0}, {wake, POLLIN, 0}};
        ::poll(p, 2, nextWaitMs());
        if (p[1].revents & POLLIN) {
            // Reading resets the eventfd counter; left set, it would make every later poll return
            // at once.
            uint64_t v;
            if (::read(wake, &v, sizeof v) < 0) {
            }
        }
        if (p[0].revents & POLLIN)
            serveRequest();
        sendDue();
    }
}
