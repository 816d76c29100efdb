#pragma once
#include "CHubFlags.h"
#include <cstdint>
#include <functional>
#include <limits>
#include <thread>

class IDEVICE;
class IPROTOCOL;
class usb_com;
class CRemoteDevice;
class CProtocol;
struct packet_t;

// The program-wide hub: creates and joins the device model and the link
// layer, and carries the few values several windows share. One instance,
// made first in main and reached through g_top. The busy flags (batchMode,
// waitReply, progWriting, readingAll, levelErrors) come from CHubFlags.
class CTOPRZM7 : public CHubFlags {
public:
    CTOPRZM7();
    virtual ~CTOPRZM7();
    CTOPRZM7(const CTOPRZM7&) = delete;
    CTOPRZM7& operator=(const CTOPRZM7&) = delete;

    // GUI thread only
    uint32_t waveCurve[4][362] = {};   // last load sweep, per amplifier index
    uint8_t channelPair = 0;           // 0: channels 1-2, 1: channels 3-4
    int graphWidth = 878;
    int graphHeight = 202;

    // Takes back the requests of `cmd` still queued or on the wire (see
    // CRemoteDevice::withdraw).
    void withdraw(uint8_t cmd);
    // The same for the requests `which` picks by their whole record.
    void withdrawRequests(const std::function<bool(const packet_t&)>& which);
    // Fails the wait on `flag` (waitReply or progWriting) whose request is
    // still queued past the time its attempts and those of the requests
    // ahead of it could take (see CRemoteDevice::expireWait).
    void expireWait(const WaitFlag& flag);
    // The amplifier has not yet taken the band's newest write, which failed
    // or was refused once (see CRemoteDevice::owesBand).
    bool owesBand(int ch, int band) const;

    IDEVICE* device = nullptr;         // the remote device
    IPROTOCOL* protocol = nullptr;     // the main link's protocol object
    usb_com* usb = nullptr;            // the HID transport

private:
    CRemoteDevice* m_remote = nullptr;
    CProtocol* m_protocol = nullptr;
};

extern CTOPRZM7* g_top;

// Waits at least ms milliseconds (any value) while Qt events are processed;
// sleeps in the event loop between events instead of spinning.
void waitMs(unsigned ms);

// The flag a wait is on: a flag's single wait, or a Wait of its own.
inline const WaitFlag& flagOf(const WaitFlag& flag) { return flag; }
inline const WaitFlag& flagOf(const WaitFlag::Wait& wait) { return wait.flag(); }

// Waits while a request's reply still owes `wait` (a WaitFlag::Wait, or a
// flag's single wait) its clear: at most
// `polls` steps of `pollMs` (0: a bare yield), not past the request's known
// failure, and no further once `goOn()` is false; `afterStep(k)` runs after
// step k. Returns the steps taken.
template <class W, class GoOn, class AfterStep>
int waitForClear(const W& wait, int polls, unsigned pollMs, GoOn goOn, AfterStep afterStep)
{
    int k = 0;
    for (; !wait.settled() && k < polls && goOn(); ++k) {
        if (pollMs)
            waitMs(pollMs);
        else
            std::this_thread::yield();
        afterStep(k);
    }
    return k;
}

template <class W>
int waitForClear(const W& wait, int polls, unsigned pollMs)
{
    return waitForClear(wait, polls, pollMs, [] { return true; }, [](int) {});
}

// Waits for the request's own outcome: until it is answered or has failed
// after its last attempt, or `goOn()` turns false. A request that has not
// gone out once its attempts and those of the requests ahead of it could
// all be over is taken back, and the wait ends failed.
template <class W, class GoOn>
int waitForOutcome(const W& wait, unsigned pollMs, GoOn goOn)
{
    return waitForClear(wait, std::numeric_limits<int>::max(), pollMs, goOn, [&wait](int) {
        if (g_top)
            g_top->expireWait(flagOf(wait));
    });
}

template <class W>
int waitForOutcome(const W& wait, unsigned pollMs)
{
    return waitForOutcome(wait, pollMs, [] { return true; });
}
