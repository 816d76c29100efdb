#pragma once
#include "HidStub.h"
#include <QByteArray>
#include <mutex>

class AmpEmulator;

// The emulator's USB side: joins the output reports written through the
// hidapi stand-in into request frames and queues the reply as 64-byte input
// reports. One at a time (the stand-in has one endpoint).
class AmpUsbLink : public HidStub::Endpoint {
public:
    explicit AmpUsbLink(AmpEmulator& emu);
    ~AmpUsbLink() override;
    AmpUsbLink(const AmpUsbLink&) = delete;
    AmpUsbLink& operator=(const AmpUsbLink&) = delete;

    void onReport(const QByteArray& report) override;
    static QList<QByteArray> toReports(const QByteArray& frame);

private:
    AmpEmulator& emu;
    // guards assembly
    std::mutex lock;
    QByteArray assembly;
};
