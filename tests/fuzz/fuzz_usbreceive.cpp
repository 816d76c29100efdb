#include "CProtocol.h"
#include "FuzzCheck.h"
#include "FuzzInput.h"
#include "HidStub.h"
#include "ReferenceFrame.h"
#include "packet_t.h"
#include "usb_com.h"
#include <QList>
#include <cstring>

// The USB receive path: input reports through the hidapi stand-in into the
// protocol object's receive operation. A receive is answered only by a
// whole frame to the request that starts a report (continued in the next
// one when longer than a report) and echoes what a program read names;
// when the first report starts one, it is taken. Any address byte counts
// on USB. Input: request command, the bytes a program read echoes (one for
// 0xE0, two for 0xE1 to 0xE7), then up to four reports of [length, bytes].
namespace {
constexpr int maxReports = 4;
constexpr int reportBytes = 64;

struct Rig {
    Rig()
    {
        usb.setReadTimeout(20);
        proto.setUsb(&usb);
        proto.setMode(1);
    }
    usb_com usb;
    CProtocol proto;
};

Rig& rig()
{
    static Rig r;
    return r;
}

QByteArray report(const QByteArray& bytes)
{
    return bytes.left(reportBytes) + QByteArray(reportBytes - int(std::min<qsizetype>(bytes.size(), reportBytes)), '\0');
}

// The data of every frame for `cmd` that starts a report and echoes `echo`.
QList<QByteArray> answers(const QList<QByteArray>& reports, uint8_t cmd, const QByteArray& echo)
{
    QList<QByteArray> out;
    for (int i = 0; i + 1 < reports.size(); ++i) {
        const ReferenceFrame::Frame f = ReferenceFrame::atStart(reports[i] + reports[i + 1], 1, 0);
        if (f.whole && f.cmd == cmd && f.data.startsWith(echo))
            out << f.data;
    }
    return out;
}
}

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzzQuiet();
    rig();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Rig& r = rig();
    FuzzInput in(data, size);
    const uint8_t cmd = in.byte();
    packet_t p = in.readRequest(cmd);
    const QByteArray echo(reinterpret_cast<const char*>(p.data), p.len);
    QList<QByteArray> reports;
    for (int i = 0; i < maxReports && !in.atEnd(); ++i)
        reports << report(in.take(in.byte() % (reportBytes + 1)));
    // A last empty report: a reader looking for more never waits.
    reports << report({});
    HidStub::reset();
    fuzzCheck(r.usb.open(), "the stand-in device does not open");
    HidStub::queueReply(reports, 0);

    std::memset(p.rdata, 0xEE, sizeof p.rdata);
    auto lock = r.proto.lockExchange();
    const bool ok = r.proto.UsbrcvRpl(&p);
    const QByteArray got(reinterpret_cast<const char*>(p.rdata), p.rlen);
    if (!ok) {
        fuzzCheck(p.state == 0 && p.error == 1, "a failed receive left a state");
    } else {
        fuzzCheck(packetAnswered(p) && p.rcmd == cmd, "an answer that is no whole reply to the request");
        fuzzCheck(answers(reports, cmd, echo).contains(got), "answered by bytes that start no report as a frame");
    }
    const ReferenceFrame::Frame first = ReferenceFrame::atStart(reports[0] + reports.value(1), 1, 0);
    if (first.whole && first.cmd == cmd && first.data.startsWith(echo))
        fuzzCheck(ok && got == first.data, "a whole reply in the first report was not taken");
    return 0;
}
