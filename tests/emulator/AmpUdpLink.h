#pragma once
#include <QByteArray>
#include <atomic>
#include <cstdint>
#include <mutex>
#include <thread>
#include <vector>

class AmpEmulator;

// The emulator's UDP side: a thread with a socket on `port` (any local
// address; replies leave from the address the request was sent to) and a
// second socket for the foreign-sender fault. Only for a test's own network
// namespace.
class AmpUdpLink {
public:
    explicit AmpUdpLink(AmpEmulator& emu, uint16_t port = 7000);
    ~AmpUdpLink();
    AmpUdpLink(const AmpUdpLink&) = delete;
    AmpUdpLink& operator=(const AmpUdpLink&) = delete;

    bool isListening() const { return sock >= 0; }
    uint16_t port() const { return ownPort; }
    uint16_t foreignPort() const { return otherPort; }
    // Sends `bytes` to the last peer from the amplifier's socket (or the
    // foreign one), outside any request: an unsolicited or late datagram.
    void inject(const QByteArray& bytes, bool foreign = false);

private:
    struct Peer {
        uint32_t addr = 0;      // network order
        uint16_t port = 0;      // network order
        uint32_t local = 0;     // the address the request was sent to
    };
    struct Due {
        qint64 atMs;
        QByteArray bytes;
        bool foreign;
        Peer to;
    };
    void loop();
    void serveRequest();
    void sendDue();
    int nextWaitMs();
    void sendFrom(int fd, const QByteArray& bytes, const Peer& to);
    void schedule(const Due& d);

    AmpEmulator& emu;
    int sock = -1;
    int foreign = -1;
    int wake = -1;
    uint16_t ownPort;
    uint16_t otherPort = 0;
    std::atomic<bool> stop{false};
    // guards pending and lastPeer
    std::mutex lock;
    std::vector<Due> pending;
    Peer lastPeer;
    std::thread worker;
};
