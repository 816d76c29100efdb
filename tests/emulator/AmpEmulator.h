#pragma once
#include "EmuCodec.h"
#include "EmuFaults.h"
#include <QList>
#include <memory>
#include <mutex>

#include "AmpBehaviour.h"
class DefaultBehaviour;

// The emulated amplifier, independent of any transport: it records each
// request frame, asks its behaviour for the answer, frames it with its own
// codec and plans the reply with the faults in force. AmpUdpLink and
// AmpUsbLink carry the frames.
//
//   AmpEmulator emu;                       // type byte Edition::deviceType
//   AmpUdpLink udp(emu, 7000);             // UDP on this namespace's loopback
//   AmpUsbLink usb(emu);                   // behind the hidapi stand-in
//   emu.setDeviceType(0xC2);
//   emu.setFault(Fault::SplitReply);
//   FaultSettings s; s.gapMs = 5; emu.setFaultSettings(s);
//   emu.setFaultCount(1);                  // only the next reply
//   emu.received();                        // every frame, with its time
class AmpEmulator {
public:
    enum class Via { Udp, Usb };
    struct ReceivedFrame {
        qint64 atMs;                // steady clock, ms; compare frames with each other
        QByteArray bytes;
        Via via;
        EmuCodec::Request request;
    };
    struct Send {
        QByteArray bytes;
        int atMs;                   // after the request arrived
        bool foreign;               // from another sender (UDP)
    };
    struct Plan {
        QList<Send> sends;          // in the order to send
        int splitAt = 0;            // UDP: cut the real reply after this many bytes
        int gapMs = 0;              // ... and send the rest this much later
    };

    AmpEmulator();
    ~AmpEmulator();

    void setDeviceType(uint8_t type);
    uint8_t deviceType() const;
    void setBehaviour(AmpBehaviour* b);     // not owned; nullptr: the default
    void setFault(Fault f, bool on = true);
    void setFaultCount(int n);
    void clearFaults();
    FaultSettings faultSettings() const;
    void setFaultSettings(const FaultSettings& s);

    QList<ReceivedFrame> received() const;
    int receivedCount() const;
    void clearReceived();

    static qint64 nowMs();

    // For the transports.
    Plan respond(const QByteArray& frame, Via via);

private:
    QByteArray realReply(const EmuCodec::Request& rq, const AmpBehaviour::Answer& a) const;
    void addDecoys(Plan& plan, const EmuCodec::Request& rq, int len) const;

    // guards every field below
    mutable std::mutex lock;
    uint8_t typeByte;
    std::unique_ptr<DefaultBehaviour> fallback;
    AmpBehaviour* behaviour;
    EmuFaults faults;
    QList<ReceivedFrame> record;
};
