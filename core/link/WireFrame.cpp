#include "WireFrame.h"
#include "Edition.h"
#include "packet_t.h"

int WireFrame::build(packet_t& p, uint8_t addr, uint8_t* buf)
{
    if (p.len > maxPayload)
        return -1;
    buf[0] = 0xF1; buf[1] = 0xF2; buf[2] = 0xF3;
    buf[3] = Edition::deviceType;
    buf[4] = addr;
    buf[5] = p.cmd;
    buf[6] = p.len;
    p.state = 0;
    p.sum = uint32_t(addr) + p.cmd + p.len;
    p.pos = 7;
    while (p.pos < p.len + 7) {
        buf[p.pos] = p.data[p.pos - 7];
        p.sum += buf[p.pos];
        ++p.pos;
    }
    p.sum &= 0x7F;
    const int at = 7 + p.len;
    buf[at] = uint8_t(p.sum);
    buf[at + 1] = 0xF4; buf[at + 2] = 0xF5; buf[at + 3] = 0xF6;
    return p.len + 11;
}

uint8_t WireFrame::checksum(uint8_t addr, uint8_t cmd, uint8_t len, const uint8_t* data)
{
    uint32_t sum = uint32_t(addr) + cmd + len;
    for (int i = 0; i < len; ++i)
        sum += data[i];
    return uint8_t(sum & 0x7F);
}

namespace {
// A byte that breaks the frame being read ends it: the search for a head
// starts again with that byte, since it may open the next frame. Bytes of a
// broken frame are never read as the type, address or command of another.
void searchHead(packet_t& p, uint8_t b)
{
    p.state = 0;
    if (b == 0xF4) {
        p.pos = 0;
        p.sum = 0;
        p.state = 3;
    }
}

// Head bytes restart the accumulators, so a frame is summed from its address.
void headByte(packet_t& p, uint8_t b, uint8_t want, uint32_t next)
{
    if (b != want) {
        searchHead(p, b);
        return;
    }
    p.pos = 0;
    p.sum = 0;
    p.state = next;
}

void typeByte(packet_t& p, uint8_t b)
{
    if (b == Edition::deviceType)
        p.state = 6;
    else
        searchHead(p, b);
}

void addressByte(packet_t& p, uint8_t b, uint8_t mode, uint8_t netAddr)
{
    const bool take = mode == 1 || (mode == 0 && b == netAddr);
    if (!take) {
        searchHead(p, b);
        return;
    }
    p.sum += b;
    p.state = 7;
}

void dataByte(packet_t& p, uint8_t b)
{
    p.sum += b;
    p.rdata[p.pos] = b;
    ++p.pos;
    if (p.pos >= p.rlen)
        p.state = 10;
}

void checksumByte(packet_t& p, uint8_t b)
{
    p.sum &= 0x7F;
    if (b == p.sum)
        p.state = 11;
    else
        searchHead(p, b);
}

void tailByte(packet_t& p, uint8_t b, uint8_t want)
{
    if (b == want)
        ++p.state;
    else
        searchHead(p, b);
}
}

void WireFrame::parse(packet_t& p, uint8_t b, uint8_t mode, uint8_t netAddr)
{
    switch (p.state) {
    case 0:
    case 2:
        if (b == 0xF4)
            searchHead(p, b);
        break;
    case 3: headByte(p, b, 0xF5, 4); break;
    case 4: headByte(p, b, 0xF6, 5); break;
    case 5: typeByte(p, b); break;
    case 6: addressByte(p, b, mode, netAddr); break;
    case 7: p.sum += b; p.rcmd = b; p.state = 8; break;
    case 8:
        p.sum += b;
        p.pos = 0;
        p.rlen = b;
        p.state = b == 0 ? 10 : 9;
        break;
    case 9: dataByte(p, b); break;
    case 10: checksumByte(p, b); break;
    case 11: tailByte(p, b, 0xF1); break;
    case 12: tailByte(p, b, 0xF2); break;
    case 13: tailByte(p, b, 0xF3); break;
    default: p.state = 0; break;
    }
}
