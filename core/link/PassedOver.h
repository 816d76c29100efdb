#pragma once
#include "ReplyMatch.h"
#include <QByteArray>
#include <QHostAddress>
#include <cstdint>
#include <deque>
#include <mutex>

// Datagrams the link's reply read took off a transport's socket and did
// not take as its reply, kept for the socket's direct user while it
// listens: the identity search's answers, which a poll on the same socket
// would otherwise read and drop. Kept are those that may begin a reply the
// listener wants (its command) or continue one (no head: the second part
// of a reply cut in two), from any sender, oldest first. Any thread.
class PassedOver {
public:
    static constexpr int most = 64;

    // Starts keeping what may be part of a reply `wanted` accepts; whatever
    // was kept before is dropped.
    void listen(const ReplyMatch& wanted);
    // Stops keeping, and drops what was kept.
    void stop();
    // The link's read: a datagram it read and did not take.
    void offer(const QByteArray& datagram, const QHostAddress& from, uint16_t port);
    // The oldest datagram kept, with its sender; false when none is.
    bool take(QByteArray* datagram, QHostAddress* from, uint16_t* port);

private:
    struct Kept {
        QByteArray bytes;
        quint32 from;
        uint16_t port;
    };
    bool wants(const QByteArray& datagram) const;

    // guards listening, match and kept
    mutable std::mutex lock;
    bool listening = false;
    ReplyMatch match;
    std::deque<Kept> kept;
};
