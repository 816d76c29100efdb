#pragma once
#include <QByteArray>
#include <QHostAddress>
#include "CNetSweep.h"
#include "NetPeer.h"
#include "PassedOver.h"
#include <chrono>
#include <cstdint>
#include <mutex>

class AttemptCut;
class ReplyMatch;

// One UDP link to an amplifier: a plain POSIX socket (used from the GUI and
// the protocol thread, so no thread-bound Qt socket), the amplifier's address
// and ports, and the device address that network frames carry. Each call
// takes `ioLock`; whole exchanges are kept apart by the protocol object's
// exchange lock (CProtocol::lockExchange).
// Every transport carries the network sweep's machinery in its base.
class net_if : public CNetSweep {
    Q_OBJECT
    Q_DISABLE_COPY(net_if)
public:
    static constexpr uint16_t defaultLocalPort = 8000;
    static constexpr uint16_t defaultRemotePort = 7000;
    static constexpr int defaultReplyTimeoutMs = 2000;
    static constexpr int defaultJoinWaitMs = 20;
    using Deadline = std::chrono::steady_clock::time_point;

    explicit net_if(QObject* parent = nullptr);
    ~net_if() override;

    // The first IPv4 address of the local host's name, else 127.0.0.1.
    static QHostAddress getLocalIp();

    QHostAddress getAddress() const;
    void setAddress(const QHostAddress& a);
    uint16_t getLocalPort() const;
    void setLocalPort(uint16_t port);
    uint16_t getRemotePort() const;
    void setRemotePort(uint16_t port);
    uint8_t getDeviceAddress() const;
    void setDeviceAddress(uint8_t a);
    // The destination as it is now: address, remote port and device
    // address, read together.
    NetPeer peer() const;

    // Drops every waiting datagram, closes the socket and binds a new one to
    // `localPort` on any local address. A failed bind is logged; returns it.
    bool reopen();
    // Reads and drops every datagram waiting in the socket.
    void drain();

    // One datagram to any peer (the protocol thread's requests, each to its
    // own destination; the connection dialog's identity search).
    qint64 sendTo(const QByteArray& data, const QHostAddress& to, uint16_t port);
    // Waits up to `ms` for a datagram; true when one is waiting.
    bool waitReadable(int ms);
    // Reads one waiting datagram without blocking (at most `max` bytes);
    // -1 when none is waiting or the read failed.
    qint64 receive(QByteArray* data, QHostAddress* from, uint16_t* fromPort, int max = 128);

    // Reads one reply frame into `buf` (128 bytes): its length n + 11, or
    // -1 (time-out, or `cut`). Only datagrams from `from` (without it, the
    // transport's `address`:`remotePort`) that begin with the reply head
    // count; a frame that does not answer
    // `match` is dropped too, and the wait goes on within the same time-out.
    // A reply cut in two is joined and taken when the join is a valid frame
    // (tail in place, checksum right); failing that, a second datagram that
    // starts with the reply head is a reply of its own and read as such.
    int Netread(uint8_t* buf);
    int Netread(uint8_t* buf, const ReplyMatch& match, const AttemptCut* cut = nullptr);
    int Netread(uint8_t* buf, const NetPeer& from, const ReplyMatch& match, const AttemptCut* cut = nullptr);

    // What the reply reads passed over, for a direct user of the socket
    // who listens (the identity search while the link polls on it).
    PassedOver& passedOver() { return passed; }

    // Tests shorten the reply time-out and the wait for a reply's second part.
    void setReplyTimeout(int ms);
    int replyTimeout() const;
    void setJoinWait(int ms);
    int joinWait() const;

private:
    bool bindTo(quint32 ipv4, uint16_t port);
    bool hasSocket() const;
    static bool opensReply(const QByteArray& d, const ReplyMatch& match);
    bool waitFirst(Deadline end, const AttemptCut* cut);
    bool readFirst(QByteArray* d, const NetPeer& peer, const ReplyMatch& match, Deadline end, const AttemptCut* cut,
                   int* waits);
    int joinSecond(uint8_t* buf, int have, const NetPeer& peer, QByteArray* own);
    int frameFrom(uint8_t* buf, const QByteArray& first, const NetPeer& peer, QByteArray* own, int waits);

    PassedOver passed;
    int fd = -1;
    QHostAddress address;
    uint16_t localPort = defaultLocalPort;
    uint16_t remotePort = defaultRemotePort;
    uint8_t deviceAddress = 1;
    int replyTimeoutMs = defaultReplyTimeoutMs;
    int joinWaitMs = defaultJoinWaitMs;
    // guards fd, address, the ports, deviceAddress and the two waits
    mutable std::mutex ioLock;
};
