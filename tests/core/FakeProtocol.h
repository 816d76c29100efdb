#pragma once
#include "IPROTOCOL.h"
#include "packet_t.h"
#include <QByteArray>
#include <cstring>
#include <memory>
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
    // Queued records are those not yet answered; none is in process.
    void withdraw(const RecordFilter& which, const RecordSink& dropped) override
    {
        for (size_t i = 0; i < sent.size();) {
            if (!which(*sent[i])) {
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
    IProtocolEvent* listener = nullptr;
    uint8_t mode = 1;
    bool refuse = false;   // refuse every record, as a full queue does
    int attemptTimeMs = 2000;
};
