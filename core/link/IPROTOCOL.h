#pragma once
#include <cstdint>
#include <functional>

struct packet_t;
class usb_com;
class net_if;

// Receives every processed transaction record on the protocol thread; the
// record belongs to the protocol object and is freed after the call.
class IProtocolEvent {
public:
    virtual void onPacket(packet_t* pkt) = 0;
protected:
    ~IProtocolEvent() = default;
};

class IPROTOCOL {
public:
    virtual void addListener(IProtocolEvent* listener) = 0;
    virtual void removeListener(IProtocolEvent* listener) = 0;
    virtual void setUsb(usb_com* usb) = 0;
    virtual void setNet(net_if* net) = 0;
    virtual void setMode(uint8_t mode) = 0;   // 1 USB, 0 network
    virtual uint8_t getMode() = 0;
    // Drains the current network transport's socket and binds it again;
    // never under an attempt on it, and without cutting or waiting for any.
    virtual void reopen(bool really) = 0;
    // Takes ownership; false when the record was refused (and freed unsent):
    // no listener will hear of it.
    virtual bool send(packet_t* pkt) = 0;

    // The main link's USB device opened or closed from the GUI thread
    // without waiting out an exchange: the attempt in progress on it is cut
    // short.
    virtual bool openUsb() = 0;
    virtual void closeUsb() = 0;
    // Takes requests back: every queued record `which` picks is dropped
    // unsent, `dropped` seeing it just before it is freed (no listener hears
    // of it); the record in process, when picked, has its attempt cut short
    // and no further one, and reaches its listeners failed. Both functions
    // run at once on the caller's thread, under the queue's lock: they read
    // only the request's fields and call nothing that queues.
    using RecordFilter = std::function<bool(const packet_t&)>;
    using RecordSink = std::function<void(const packet_t&)>;
    virtual void withdraw(const RecordFilter& which, const RecordSink& dropped) = 0;
    // The longest one attempt of `pkt` can take on the current link: its
    // wait before the read, the reply's time-out and the recovery after a
    // failed one.
    virtual int attemptMs(const packet_t& pkt) = 0;
    // As withdraw, but only records still waiting in the queue are taken
    // back; the record in process is left to its attempts.
    virtual void withdrawQueued(const RecordFilter& which, const RecordSink& dropped) = 0;
    // Changes requests still waiting in the queue (none in process): every
    // record `which` picks is handed to `change`, which may rewrite its
    // payload. Both run at once on the caller's thread, under the queue's
    // lock, as for withdraw. Returns how many records were changed.
    using RecordChange = std::function<void(packet_t&)>;
    virtual int amend(const RecordFilter& which, const RecordChange& change) = 0;
protected:
    ~IPROTOCOL() = default;
};
