#include "AmpUsbLink.h"
#include "AmpEmulator.h"

AmpUsbLink::AmpUsbLink(AmpEmulator& e) : emu(e)
{
    HidStub::setEndpoint(this);
}

AmpUsbLink::~AmpUsbLink()
{
    HidStub::setEndpoint(nullptr);
}

QList<QByteArray> AmpUsbLink::toReports(const QByteArray& frame)
{
    QList<QByteArray> out;
    for (int at = 0; at < frame.size(); at += 64) {
        QByteArray r = frame.mid(at, 64);
        // Pads the last report with zeros: a 70-byte frame gives two reports, the second with 6
        // frame bytes.
        r.append(QByteArray(64 - r.size(), '\0'));
        out.append(r);
    }
    return out;
}

void AmpUsbLink::onReport(const QByteArray& report)
{
    QByteArray frame;
    {
        std::lock_guard<std::mutex> h(lock);
        // The first byte of a report is not part of the frame.
        assembly.append(report.mid(1));
        const int total = EmuCodec::requestLength(assembly);
        // A wrong head, or fewer than 7 bytes so far, discards what was collected.
        if (total < 0) {
            assembly.clear();
            return;
        }
        if (assembly.size() < total)
            return;
        // Bytes beyond the request's length are report padding and are dropped.
        frame = assembly.left(total);
        assembly.clear();
    }
    const AmpEmulator::Plan plan = emu.respond(frame, AmpEmulator::Via::Usb);
    for (const AmpEmulator::Send& s : plan.sends)
        HidStub::queueReply(toReports(s.bytes), s.atMs, s.foreign ? 0 : plan.gapMs);
}
