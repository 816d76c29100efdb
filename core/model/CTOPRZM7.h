#pragma once
#include "CHubFlags.h"
#include <cstdint>
#include <functional>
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
    // Takes back the request whose outcome wait `token` on `flag` waits
    // for, queued or on the wire (see CRemoteDevice::withdrawWait).
    void withdrawWait(const WaitFlag& flag, uint32_t token);
    // Holds back the edits the amplifier owes while a recall's outcome is
    // not known; `moot` on release when it runs the recalled preset (see
    // CRemoteDevice::holdOwed).
    void holdOwedEdits();
    void releaseOwedEdits(bool moot);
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

// The flag a wait is on, and the wait's token: a flag's single wait, or a
// Wait of its own.
inline const WaitFlag& flagOf(const WaitFlag& flag) { return flag; }
inline const WaitFlag& flagOf(const WaitFlag::Wait& wait) { return wait.flag(); }
inline uint32_t tokenOf(const WaitFlag& flag) { return flag.token(); }
inline uint32_t tokenOf(const WaitFlag::Wait& wait) { return wait.token(); }

// One look at a wait for its request's outcome; true once it is in:
// answered, or failed after its last attempt. A request that has not gone
// out once its attempts and those of the requests ahead of it could all be
// over is taken back, and the wait fails: however long the requests queued
// ahead take, a wait lasts while its request can still go out. A wait that
// has failed leaves nothing of its request to go out afterwards.
template <class W>
bool outcomeIn(const W& wait)
{
    if (!g_top)
        return wait.settled();
    g_top->expireWait(flagOf(wait));
    if (!wait.settled())
        return false;
    if (wait.failed())
        g_top->withdrawWait(flagOf(wait), tokenOf(wait));
    return true;
}

// The one way a window waits in a loop of its own for a request: until its
// outcome is in (outcomeIn), or `goOn()` turns false; one step of `pollMs`
// (0: a bare yield) at a time, `afterStep(k)` after step k. Returns the
// steps taken.
template <class W, class GoOn, class AfterStep>
int waitForOutcome(const W& wait, unsigned pollMs, GoOn goOn, AfterStep afterStep)
{
    int k = 0;
    for (; !outcomeIn(wait) && goOn(); ++k) {
        if (pollMs)
            waitMs(pollMs);
        else
            std::this_thread::yield();
        afterStep(k);
    }
    return k;
}

template <class W, class GoOn>
int waitForOutcome(const W& wait, unsigned pollMs, GoOn goOn)
{
    return waitForOutcome(wait, pollMs, goOn, [](int) {});
}

template <class W>
int waitForOutcome(const W& wait, unsigned pollMs)
{
    return waitForOutcome(wait, pollMs, [] { return true; });
}
