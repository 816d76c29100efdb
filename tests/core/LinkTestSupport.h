#pragma once
#include "AmpBehaviour.h"
#include "EmuCodec.h"
#include "IPROTOCOL.h"
#include "packet_t.h"
#include <QByteArray>
#include <QList>
#include <condition_variable>
#include <cstring>
#include <limits>
#include <mutex>

// Shared pieces of the link tests: records as the command operations make
// them, a listener that keeps copies, and an amplifier answering with as
// many bytes as the request's first payload byte asks for (a program read's
// reply beginning with the bytes it echoes).
inline packet_t* makePacket(uint8_t cmd, const QByteArray& payload = {}, uint8_t retry = 1, uint32_t delay = 0)
{
    auto* p = new packet_t();
    p->cmd = cmd;
    p->addr = 1;
    p->len = uint8_t(payload.size());
    std::memcpy(p->data, payload.constData(), size_t(std::min<qsizetype>(payload.size(), 256)));
    p->retry = retry;
    p->delay = delay;
    p->flag = 1;
    return p;
}

class RecordingListener : public IProtocolEvent {
public:
    void onPacket(packet_t* pkt) override
    {
        std::unique_lock<std::mutex> h(lock);
        seen.append(*pkt);
        // a test may hold the protocol thread here
        released.wait(h, [this] { return budget > 0; });
        --budget;
    }
    int count() { std::lock_guard<std::mutex> h(lock); return int(seen.size()); }
    packet_t at(int i) { std::lock_guard<std::mutex> h(lock); return seen.at(i); }
    QList<packet_t> all() { std::lock_guard<std::mutex> h(lock); return seen; }
    // From now on the protocol thread waits in onPacket ...
    void hold() { std::lock_guard<std::mutex> h(lock); budget = 0; }
    // ... until this lets `n` more calls return.
    void allow(int n)
    {
        {
            std::lock_guard<std::mutex> h(lock);
            // saturates: a release before any call was let through must not wrap
            budget = budget > std::numeric_limits<int>::max() - n ? std::numeric_limits<int>::max() : budget + n;
        }
        released.notify_all();
    }
    void release() { allow(1 << 30); }

private:
    // guards seen and budget
    std::mutex lock;
    std::condition_variable released;
    int budget = 1 << 30;
    QList<packet_t> seen;
};

class LengthBehaviour : public AmpBehaviour {
public:
    Answer answer(uint8_t cmd, const QByteArray& payload) override
    {
        Answer a;
        const int n = payload.isEmpty() ? 1 : uint8_t(payload[0]);
        const int echoed = EmuCodec::echoBytes(cmd);
        for (int i = 0; i < n; ++i)
            a.data.append(i < echoed && i < payload.size() ? payload[i] : char(i + 1));
        return a;
    }
};
