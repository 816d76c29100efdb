#include "DirectFrame.h"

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

// The marks at both ends and the command: a test of any other byte the
// dialog has no use for would report a rename the amplifier did carry out
// as failed, while without the command any late reply to a poll passes.
bool DirectFrame::isRenameAnswer(const QByteArray& datagram)
{
    static const QByteArray head = QByteArray::fromHex("F4F5F6");
    static const QByteArray tail = QByteArray::fromHex("F1F2F3");
    return datagram.size() >= framingBytes && datagram.startsWith(head) && datagram.endsWith(tail)
        && uint8_t(datagram.at(commandOffset)) == renameCommand;
}
