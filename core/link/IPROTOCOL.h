#pragma once
#include <cstdint>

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
    virtual void reopen(bool really) = 0;
    // Takes ownership; false when the record was refused (and freed unsent):
    // no listener will hear of it.
    virtual bool send(packet_t* pkt) = 0;
protected:
    ~IPROTOCOL() = default;
};
