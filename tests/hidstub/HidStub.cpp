#include "HidStub.h"
#include <hidapi/hidapi.h>
#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <mutex>

using Clock = std::chrono::steady_clock;

struct hid_device_ {
    int generation;
    bool nonblocking;
};

namespace {
struct Input {
    Clock::time_point due;
    QByteArray bytes;
};

struct State {
    // guards every field below and the devices' fields
    std::mutex lock;
    std::condition_variable arrived;
    HidStub::Endpoint* endpoint = nullptr;
    bool absent = false;
    bool plugged = true;
    bool silent = false;
    bool writeShort = false;
    int secondDelayMs = 0;
    bool dropSecond = false;
    int generation = 0;
    int opens = 0;
    int closes = 0;
    int readers = 0;            // reads waiting for a report
    bool nonblocking = false;
    std::deque<Input> input;
    QList<QByteArray> written;
};

State& st()
{
    static State s;
    return s;
}

// The caller must hold the lock. A handle opened in generation 3 is dead once the counter reads 4,
// even with the device plugged in.
bool alive(const hid_device* d) { return d && st().plugged && d->generation == st().generation; }

int waitForReport(std::unique_lock<std::mutex>& hold, hid_device* dev, unsigned char* data, size_t length, int ms);

int readLocked(std::unique_lock<std::mutex>& hold, hid_device* dev, unsigned char* data, size_t length, int ms)
{
    // The wait releases the lock, so readersWaiting can see this count while a read is blocked.
    ++st().readers;
    const int r = waitForReport(hold, dev, data, length, ms);
    --st().readers;
    return r;
}

int waitForReport(std::unique_lock<std::mutex>& hold, hid_device* dev, unsigned char* data, size_t length, int ms)
{
    State& s = st();
    // A negative time means no deadline; 0 looks at the queue once and returns.
    const auto end = ms < 0 ? Clock::time_point::max() : Clock::now() + std::chrono::milliseconds(ms);
    for (;;) {
        // Checked again after each wake-up, so that unplug or reset ends a blocked read with -1
        // and not with a timeout.
        if (!alive(dev))
            return -1;
        const auto now = Clock::now();
        if (!s.input.empty() && s.input.front().due <= now) {
            const QByteArray r = s.input.front().bytes;
            // The whole report leaves the queue even when the buffer is shorter; the bytes that do
            // not fit are lost.
            s.input.pop_front();
            const size_t n = std::min(length, size_t(r.size()));
            std::memcpy(data, r.constData(), n);
            return int(n);
        }
        if (now >= end)
            return 0;
        // Sleep until the deadline or the front report's due time, whichever is earlier. Only the
        // front counts, so a late one holds back those queued behind it.
        auto until = end;
        if (!s.input.empty() && s.input.front().due < until)
            until = s.input.front().due;
        s.arrived.wait_until(hold, until);
    }
}
}

namespace HidStub {
void setEndpoint(Endpoint* e) { std::lock_guard<std::mutex> h(st().lock); st().endpoint = e; }

void reset()
{
    std::lock_guard<std::mutex> h(st().lock);
    State& s = st();
    s.absent = s.silent = s.writeShort = s.dropSecond = false;
    s.plugged = true;
    s.secondDelayMs = s.opens = s.closes = 0;
    s.input.clear();
    s.written.clear();
    // Handles from before the reset stay dead and readers blocked on them return. The endpoint is
    // left as it was set.
    ++s.generation;
    s.arrived.notify_all();
}

void setAbsent(bool a) { std::lock_guard<std::mutex> h(st().lock); st().absent = a; }
void unplug() { std::lock_guard<std::mutex> h(st().lock); st().plugged = false; st().input.clear(); st().arrived.notify_all(); }
// The new generation keeps handles from before the unplugging dead; the device has to be opened
// again.
void plug() { std::lock_guard<std::mutex> h(st().lock); st().plugged = true; ++st().generation; }
void setSilent(bool s) { std::lock_guard<std::mutex> h(st().lock); st().silent = s; }
void setWriteShort(bool w) { std::lock_guard<std::mutex> h(st().lock); st().writeShort = w; }
void setSecondReportDelay(int ms) { std::lock_guard<std::mutex> h(st().lock); st().secondDelayMs = ms; }
void setDropSecondReport(bool d) { std::lock_guard<std::mutex> h(st().lock); st().dropSecond = d; }

void queueReply(const QList<QByteArray>& reports, int afterMs, int gapMs)
{
    std::lock_guard<std::mutex> h(st().lock);
    State& s = st();
    if (s.silent || !s.plugged)
        return;
    auto due = Clock::now() + std::chrono::milliseconds(afterMs);
    for (int i = 0; i < reports.size(); ++i) {
        if (i > 0) {
            if (s.dropSecond)
                break;
            // Times add up from report to report: afterMs 10, gapMs 5 and a second delay of 20
            // make three reports due at 10, 35 and 60 ms.
            due += std::chrono::milliseconds(gapMs + s.secondDelayMs);
        }
        s.input.push_back({due, reports[i]});
    }
    s.arrived.notify_all();
}

QList<QByteArray> written() { std::lock_guard<std::mutex> h(st().lock); return st().written; }
void clearWritten() { std::lock_guard<std::mutex> h(st().lock); st().written.clear(); }
int openCount() { std::lock_guard<std::mutex> h(st().lock); return st().opens; }
int closeCount() { std::lock_guard<std::mutex> h(st().lock); return st().closes; }
bool lastOpenNonblocking() { std::lock_guard<std::mutex> h(st().lock); return st().nonblocking; }
int pendingInput() { std::lock_guard<std::mutex> h(st().lock); return int(st().input.size()); }
int readersWaiting() { std::lock_guard<std::mutex> h(st().lock); return st().readers; }
}

extern "C" {
int hid_init(void) { return 0; }
int hid_exit(void) { return 0; }

hid_device* hid_open(unsigned short vendor, unsigned short product, const wchar_t*)
{
    std::lock_guard<std::mutex> h(st().lock);
    State& s = st();
    if (s.absent || !s.plugged || vendor != 0x0416 || product != 0x511B)
        return nullptr;
    ++s.opens;
    s.nonblocking = false;
    // Reports that arrived before this open belonged to the handle that was
    // closed; those the device sends later reach this one.
    const auto now = Clock::now();
    s.input.erase(std::remove_if(s.input.begin(), s.input.end(), [now](const Input& in) { return in.due <= now; }),
                  s.input.end());
    return new hid_device{s.generation, false};
}

int hid_set_nonblocking(hid_device* dev, int nonblock)
{
    std::lock_guard<std::mutex> h(st().lock);
    if (!dev)
        return -1;
    dev->nonblocking = nonblock != 0;
    // Kept in the shared state too, so that lastOpenNonblocking can answer after the handle is
    // deleted.
    st().nonblocking = dev->nonblocking;
    return 0;
}

int hid_write(hid_device* dev, const unsigned char* data, size_t length)
{
    HidStub::Endpoint* e = nullptr;
    QByteArray report(reinterpret_cast<const char*>(data), int(length));
    {
        std::lock_guard<std::mutex> h(st().lock);
        if (!alive(dev))
            return -1;
        st().written.append(report);
        // A short write is recorded but does not reach the endpoint, so it brings no reply.
        if (st().writeShort)
            return int(length) - 1;
        e = st().endpoint;
    }
    // Called with the lock released: an endpoint that answers through queueReply takes the same
    // mutex, which is not recursive, and would deadlock.
    if (e)
        e->onReport(report);
    return int(length);
}

int hid_read_timeout(hid_device* dev, unsigned char* data, size_t length, int ms)
{
    std::unique_lock<std::mutex> h(st().lock);
    return readLocked(h, dev, data, length, ms);
}

int hid_read(hid_device* dev, unsigned char* data, size_t length)
{
    std::unique_lock<std::mutex> h(st().lock);
    // A blocking handle waits without limit. A null one also gets -1 here, but the alive test
    // fails it at once.
    return readLocked(h, dev, data, length, dev && dev->nonblocking ? 0 : -1);
}

void hid_close(hid_device* dev)
{
    std::lock_guard<std::mutex> h(st().lock);
    ++st().closes;
    delete dev;
}
}
