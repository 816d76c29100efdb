#pragma once
#include "IPROTOCOL.h"
#include "packet_t.h"
#include <QByteArray>
#include <cstring>
#include <memory>
#include <set>
#include <vector>

// Stands in for the protocol object: keeps every queued record and lets a
// test play a reply (or a failure) into the listener, as the protocol thread
// would after the last attempt.
class FakeProtocol : public IPROTOCOL {
public:
    virtual ~FakeProtocol() = default;
    void addListener(IProtocolEvent* l) override { listener = l; }
    void removeListener(IProtocolEvent*) override { listener = nullptr; }
    void setUsb(usb_com*) override {}
    void setNet(net_if*) override {}
    void setMode(uint8_t m) override { mode = m; }
    uint8_t getMode() override { return mode; }
    void reopen(bool) override {}
    bool send(packet_t* pkt) override
    {
        if (refuse) {
            delete pkt;
            return false;
        }
        sent.emplace_back(pkt);
        return true;
    }

    bool openUsb() override { return true; }
    void closeUsb() override {}
    // Queued records are those not yet answered or taken; a taken one is
    // left for the test to finish, as the protocol cuts its attempt short.
    void withdraw(const RecordFilter& which, const RecordSink& dropped) override
    {
        for (size_t i = 0; i < sent.size();) {
            if (taken.count(sent[i].get()) || !which(*sent[i])) {
                ++i;
                continue;
            }
            if (dropped)
                dropped(*sent[i]);
            sent.erase(sent.begin() + long(i));
        }
    }
    int attemptMs(const packet_t&) override { return attemptTimeMs; }
    void withdrawQueued(const RecordFilter& which, const RecordSink& dropped) override { withdraw(which, dropped); }
    // Only records not taken (see take) are still waiting.
    int amend(const RecordFilter& which, const RecordChange& change) override
    {
        int n = 0;
        for (const auto& p : sent) {
            if (taken.count(p.get()) || !which(*p))
                continue;
            change(*p);
            ++n;
        }
        return n;
    }
    // Record i leaves the queue for the wire, as the protocol thread takes it.
    void take(int i) { taken.insert(sent.at(size_t(i)).get()); }

    int count() const { return int(sent.size()); }
    const packet_t& at(int i) const { return *sent.at(size_t(i)); }
    const packet_t& last() const { return *sent.back(); }
    QByteArray payload(int i) const
    {
        return QByteArray(reinterpret_cast<const char*>(at(i).data), at(i).len);
    }

    // Completes record i with `data` (as a reply to `rcmd`, by default the
    // request's command) and hands it to the listener; the record is freed
    // afterwards, as the protocol object does.
    void answer(int i, const QByteArray& data, uint32_t state = 14, uint8_t error = 0, int rcmd = -1)
    {
        std::unique_ptr<packet_t> p = std::move(sent.at(size_t(i)));
        sent.erase(sent.begin() + i);
        taken.erase(p.get());
        p->rlen = uint8_t(data.size());
        std::memcpy(p->rdata, data.constData(), size_t(data.size()));
        p->rcmd = rcmd < 0 ? p->cmd : uint8_t(rcmd);
        p->state = state;
        p->error = error;
        if (listener)
            listener->onPacket(p.get());
    }
    void answerLast(const QByteArray& data, uint32_t state = 14, uint8_t error = 0, int rcmd = -1)
    {
        answer(count() - 1, data, state, error, rcmd);
    }

    std::vector<std::unique_ptr<packet_t>> sent;
    std::set<const packet_t*> taken;   // on the wire: no longer amended
    IProtocolEvent* listener = nullptr;
    uint8_t mode = 1;
    bool refuse = false;   // refuse every record, as a full queue does
    int attemptTimeMs = 2000;
};
