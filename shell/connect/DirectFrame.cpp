#include "DirectFrame.h"

#include "Edition.h"
#include "WireFrame.h"
#include "packet_t.h"

#include <cstring>

QByteArray DirectFrame::request(uint8_t address, uint8_t command, const QByteArray& payload)
{
    if (payload.size() > WireFrame::maxPayload)
        return QByteArray();
    packet_t pkt{};
    pkt.cmd = command;
    pkt.len = uint8_t(payload.size());
    std::memcpy(pkt.data, payload.constData(), size_t(payload.size()));
    uint8_t buf[WireFrame::bufferSize] = {};
    const int n = WireFrame::build(pkt, address, buf);
    return n > 0 ? QByteArray(reinterpret_cast<const char*>(buf), n) : QByteArray();
}

bool DirectFrame::isReply(const uint8_t* b, int len, uint8_t command)
{
    if (len < framing || b[0] != 0xF4 || b[1] != 0xF5 || b[2] != 0xF6)
        return false;
    const int n = b[6];
    if (len < n + framing || b[3] != Edition::deviceType || b[5] != command)
        return false;
    if (b[7 + n] != WireFrame::checksum(b[4], b[5], b[6], b + 7))
        return false;
    return b[n + 8] == 0xF1 && b[n + 9] == 0xF2 && b[n + 10] == 0xF3;
}

bool DirectFrame::isWholeReply(const QByteArray& datagram, uint8_t command)
{
    const auto* b = reinterpret_cast<const uint8_t*>(datagram.constData());
    return isReply(b, int(datagram.size()), command) && datagram.size() == b[6] + framing;
}
