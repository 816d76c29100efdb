#pragma once
#include "ExchangeGate.h"
#include "ExchangeLease.h"
#include "IPROTOCOL.h"
#include "PacketLink.h"
#include <QThread>
#include <atomic>
#include <cstdint>
#include <deque>
#include <mutex>
#include <vector>

struct packet_t;
class usb_com;
class net_if;

// The protocol thread: takes queued transaction records one at a time in
// the order of `send`, frames and sends each over the link it was queued
// for, parses the reply, retries, and hands the record to every listener.
class CProtocol : public QThread, public IPROTOCOL {
    Q_OBJECT
    Q_DISABLE_COPY(CProtocol)
public:
    static constexpr int queueLimit = 43;
    static constexpr int recoveryMs = 50;
    static constexpr int state13Ms = 30;

    CProtocol();
    ~CProtocol() override;

    void addListener(IProtocolEvent* listener) override;
    void removeListener(IProtocolEvent* listener) override;
    void setUsb(usb_com* usb) override;
    void setNet(net_if* net) override;
    void setMode(uint8_t mode) override;
    uint8_t getMode() override;
    void reopen(bool really) override;
    bool send(packet_t* pkt) override;
    bool openUsb() override;
    void closeUsb() override;
    void withdraw(const RecordFilter& which, const RecordSink& dropped) override;
    int attemptMs(const packet_t& pkt) override;
    void withdrawQueued(const RecordFilter& which, const RecordSink& dropped) override;
    int amend(const RecordFilter& which, const RecordChange& change) override;

    // One waiting record and the link it was queued for.
    struct Queued {
        packet_t* pkt;
        PacketLink link;
    };

    // The current network transport (the own one until setNet).
    net_if* getNet();
    // Drops what waits in the transport's socket and binds it again (as
    // reopen does the current one's), without waiting: at once, or once
    // the attempt in progress on it has ended.
    void rebind(net_if* n);
    net_if* getOwnNet() const { return ownNet; }
    // The transports at once, for direct use (the attempt in progress is
    // cut short); kept until the lease is released. Leases nest.
    ExchangeLease lockExchange();
    // For a lease taken only while no attempt runs or waits to begin.
    ExchangeGate& exchange() { return exchangeLock; }
    // Records waiting (not counting the one in process).
    int queued();
    // Records waiting that `which` picks (run under the queue's lock).
    int queued(const RecordFilter& which);

    void ParseRpl(packet_t* pkt, uint8_t b, uint8_t mode, uint8_t netAddr);
    // Without a link: over the current one.
    bool ProcessPkt(packet_t* pkt);
    bool ProcessPkt(packet_t* pkt, const PacketLink& link);
    bool NetsendPkt(packet_t* pkt);
    bool NetsendPkt(packet_t* pkt, const PacketLink& link);
    bool NetrcvRpl(packet_t* pkt);
    bool NetrcvRpl(packet_t* pkt, const PacketLink& link);
    bool UsbsendPkt(packet_t* pkt);
    bool UsbrcvRpl(packet_t* pkt);

protected:
    void run() override;

private:
    // The link a record queued now goes out on; netLink: the network one.
    PacketLink currentLink();
    PacketLink netLink();
    bool takeNext(Queued* next);
    // Drops the queued records `which` picks; queueLock held.
    void dropQueued(const RecordFilter& which, const RecordSink& dropped);
    void finished(packet_t* pkt);
    void notify(packet_t* pkt);
    bool attemptOnce(packet_t* pkt, const PacketLink& link);
    void attempt(packet_t* pkt, const PacketLink& link);
    const void* transportOf(const PacketLink& link) const;
    void usbRecover();
    void feed(packet_t* pkt, const uint8_t* buf, int r, uint8_t linkMode, uint8_t netAddr);

    // the protocol thread holds it for each attempt; the USB open and close
    // borrow the USB transport, cutting the attempt on it short; a window's
    // own use of a socket borrows that socket; a rebind waits there for the
    // attempt on its socket only
    ExchangeGate exchangeLock;
    std::deque<Queued> queue;
    std::atomic<usb_com*> usb{nullptr};
    std::atomic<net_if*> net{nullptr};     // taken into each record's link at send
    std::vector<IProtocolEvent*> listeners;
    std::atomic<uint8_t> mode{1};
    // guards queue, active and current; held only to add, count, take or
    // withdraw a record
    std::mutex queueLock;
    net_if* const ownNet;
    bool active = false;                   // a run is going or being started
    packet_t* current = nullptr;           // the record in process
    std::atomic<bool> currentWithdrawn{false};
    // guards listeners
    std::mutex listenerLock;
    // serialises waiting for a finished run and starting the next
    std::mutex startLock;
};
