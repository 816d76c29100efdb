/*
 * Measures, checks and builds frames; requests and replies share the checksum but swap their head
 * and tail markers.
 */
#include "EmuCodec.h"

int EmuCodec::requestLength(const QByteArray& b)
{
    if (b.size() < 7 || !b.startsWith(QByteArray::fromHex("F1F2F3")))
        return -1;
    // Seven bytes precede the payload and four follow it (checksum and tail), so a length byte of
    // 2 means 13 bytes.
    return uint8_t(b[6]) + 11;
}

uint8_t EmuCodec::sum(uint8_t addr, uint8_t cmd, const QByteArray& data)
{
    // The length counts too: address 0, command 0x20 and data 11 03 give 0 + 32 + 2 + 20 = 54.
    unsigned s = addr + cmd + unsigned(data.size());
    for (char c : data)
        s += uint8_t(c);
    return uint8_t(s % 128);
}

EmuCodec::Request EmuCodec::parseRequest(const QByteArray& b)
{
    Request r;
    const int total = requestLength(b);
    // A short or headless request returns with valid still false.
    if (total < 0 || b.size() < total)
        return r;
    r.type = uint8_t(b[3]);
    r.addr = uint8_t(b[4]);
    r.cmd = uint8_t(b[5]);
    r.payload = b.mid(7, total - 11);
    const bool sumOk = uint8_t(b[total - 4]) == sum(r.addr, r.cmd, r.payload);
    r.valid = sumOk && b.mid(total - 3, 3) == QByteArray::fromHex("F4F5F6");
    return r;
}

QByteArray EmuCodec::reply(uint8_t type, uint8_t addr, uint8_t cmd, const QByteArray& data, int sumDelta)
{
    QByteArray f = QByteArray::fromHex("F4F5F6");
    f.append(char(type)).append(char(addr)).append(char(cmd)).append(char(data.size()));
    f.append(data);
    f.append(char((sum(addr, cmd, data) + sumDelta) & 0x7F));
    f.append(QByteArray::fromHex("F1F2F3"));
    return f;
}
