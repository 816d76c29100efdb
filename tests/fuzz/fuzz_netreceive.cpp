#include "CProtocol.h"
#include "FuzzCheck.h"
#include "FuzzInput.h"
#include "Loopback.h"
#include "ReferenceFrame.h"
#include "WireFrame.h"
#include "net_if.h"
#include "packet_t.h"
#include <QList>
#include <cstring>

// The network receive path: datagrams from the amplifier's address and port
// and from two other senders, over loopback in the run's own namespace,
// into the protocol object's receive operation. A receive is answered only
// by a whole frame to the request that came from the amplifier, alone or
// joined with the amplifier's next datagram, whatever that one starts
// with, that echoes what a program read names; the first such datagram is
// always taken, and so is the join of a first one cut short. Input: request
// command, device address, the bytes a program read echoes (one for 0xE0,
// two for 0xE1 to 0xE7), then up to six datagrams of [sender, length, bytes].
namespace {
constexpr uint16_t linkPort = 47000;
constexpr uint16_t peerPort = 47001;
constexpr int maxDatagrams = 6;
constexpr int frameMax = 128;

int boundSocket(const char* ip, uint16_t port)
{
    const int fd = loopbackSocket(ip, port);
    fuzzCheck(fd >= 0, "cannot bind a sender on loopback (run inside a network namespace)");
    return fd;
}

struct Rig {
    Rig()
    {
        link.setLocalPort(linkPort);
        fuzzCheck(link.reopen(), "cannot bind the transport");
        link.setAddress(QHostAddress(QHostAddress::LocalHost));
        link.setRemotePort(peerPort);
        link.setReplyTimeout(0);
        link.setJoinWait(0);
        proto.setNet(&link);
        proto.setMode(0);
        senders[0] = boundSocket("127.0.0.1", peerPort);
        senders[1] = boundSocket("127.0.0.1", peerPort + 1);
        senders[2] = boundSocket("127.0.0.2", peerPort);
    }
    void send(int who, const QByteArray& d) { sendToLoopback(senders[who], d, linkPort); }

    CProtocol proto;
    net_if link;
    int senders[3] = {-1, -1, -1};   // the amplifier, another port, another host
};

Rig& rig()
{
    static Rig r;
    return r;
}

// Datagram `d` with the first n + 4 bytes of `next` after it, n its length
// byte, as far as a frame reaches.
QByteArray joined(const QByteArray& d, const QByteArray& next)
{
    const int n = d.size() > 6 ? uint8_t(d[6]) : 0;
    return d + next.left(std::min((n + 4) % 256, frameMax - int(d.size())));
}

// Head first and the tail where the length byte puts it: a datagram that
// the transport returns without a join.
bool markersRight(const QByteArray& d)
{
    if (d.size() < 7 || !d.startsWith("\xF4\xF5\xF6"))
        return false;
    const int n = uint8_t(d[6]);
    return n + 11 <= frameMax && d.mid(n + 8, 3) == "\xF1\xF2\xF3";
}

// The data of every frame the amplifier's datagrams can make for `cmd`,
// beginning with what the request names.
QList<QByteArray> answers(const QList<QByteArray>& fromPeer, uint8_t cmd, const QByteArray& echo, uint8_t addr)
{
    QList<QByteArray> out;
    for (int i = 0; i < fromPeer.size(); ++i) {
        const QByteArray& d = fromPeer[i];
        QList<QByteArray> frames{d};
        if (i + 1 < fromPeer.size())
            frames << joined(d, fromPeer[i + 1]);
        for (const QByteArray& f : frames) {
            const ReferenceFrame::Frame r = ReferenceFrame::atStart(f, 0, addr);
            if (r.whole && r.cmd == cmd && r.data.startsWith(echo))
                out << r.data;
        }
    }
    return out;
}

// The datagram the transport takes as the start of a reply.
int firstOpening(const QList<QByteArray>& fromPeer, uint8_t cmd)
{
    for (int i = 0; i < fromPeer.size(); ++i) {
        const QByteArray& d = fromPeer[i];
        if (d.startsWith("\xF4\xF5\xF6") && (d.size() <= 5 || uint8_t(d[5]) == cmd))
            return i;
    }
    return -1;
}

// The data of the reply the receive must join: the first opening datagram
// cut short, and its join with the amplifier's next datagram a whole reply
// to `cmd`. An empty datagram between the two, from anyone, ends the wait
// for a second part; such inputs oblige nothing.
bool joinedReply(const QList<QByteArray>& sent, const QList<int>& peerAt, const QList<QByteArray>& fromPeer,
                 int first, uint8_t cmd, const QByteArray& echo, uint8_t addr, QByteArray* data)
{
    if (first < 0 || first + 1 >= fromPeer.size() || markersRight(fromPeer[first]))
        return false;
    for (int k = peerAt[first] + 1; k < peerAt[first + 1]; ++k)
        if (sent[k].isEmpty())
            return false;
    const ReferenceFrame::Frame j = ReferenceFrame::atStart(joined(fromPeer[first], fromPeer[first + 1]), 0, addr);
    if (!j.whole || j.cmd != cmd || !j.data.startsWith(echo))
        return false;
    *data = j.data;
    return true;
}
}

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzzQuiet();
    rig();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Rig& r = rig();
    FuzzInput in(data, size);
    const uint8_t cmd = in.byte();
    const uint8_t addr = in.byte();
    r.link.setDeviceAddress(addr);
    packet_t p = in.readRequest(cmd);
    const QByteArray echo(reinterpret_cast<const char*>(p.data), p.len);
    QList<QByteArray> sent;
    QList<QByteArray> fromPeer;
    QList<int> peerAt;          // where each of the amplifier's stands in `sent`
    for (int i = 0; i < maxDatagrams && !in.atEnd(); ++i) {
        const int who = in.byte() % 4 % 3;
        const QByteArray d = in.take(in.byte());
        r.send(who, d);
        if (who == 0) {
            fromPeer << d.left(frameMax);
            peerAt << int(sent.size());
        }
        sent << d;
    }
    std::memset(p.rdata, 0xEE, sizeof p.rdata);
    const bool ok = r.proto.NetrcvRpl(&p);
    r.link.drain();

    if (!ok) {
        fuzzCheck(p.state == 0 && p.error == 1, "a failed receive left a state");
    } else {
        fuzzCheck(packetAnswered(p) && p.rcmd == cmd, "an answer that is no whole reply to the request");
        const QByteArray got(reinterpret_cast<const char*>(p.rdata), p.rlen);
        fuzzCheck(answers(fromPeer, cmd, echo, addr).contains(got), "answered by bytes the amplifier did not send as a frame");
    }
    const int first = firstOpening(fromPeer, cmd);
    if (first >= 0) {
        const ReferenceFrame::Frame f = ReferenceFrame::atStart(fromPeer[first], 0, addr);
        if (f.whole && f.cmd == cmd && f.data.startsWith(echo))
            fuzzCheck(ok && QByteArray(reinterpret_cast<const char*>(p.rdata), p.rlen) == f.data,
                      "a whole reply from the amplifier was not taken");
    }
    QByteArray whole;
    if (joinedReply(sent, peerAt, fromPeer, first, cmd, echo, addr, &whole))
        fuzzCheck(ok && QByteArray(reinterpret_cast<const char*>(p.rdata), p.rlen) == whole,
                  "a reply cut in two was not joined");
    return 0;
}
