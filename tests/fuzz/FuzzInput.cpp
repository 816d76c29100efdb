/*
 * Hands out the input through one advancing position that every reader shares, so the order of
 * calls decides which bytes each gets.
 */
#include "FuzzInput.h"
#include "ReferenceFrame.h"
#include "packet_t.h"
#include <algorithm>

FuzzInput::FuzzInput(const uint8_t* d, size_t n) : data(d), size(n) {}

uint8_t FuzzInput::byte()
{
    return at < size ? data[at++] : 0;
}

QByteArray FuzzInput::take(int n)
{
    // Clamped to what is left, and a negative n to 0: at position 8 of 10, take(5) returns 2
    // bytes.
    const size_t count = std::min(size - std::min(at, size), size_t(std::max(n, 0)));
    const QByteArray out(reinterpret_cast<const char*>(data + at), int(count));
    at += count;
    return out;
}

packet_t FuzzInput::readRequest(uint8_t cmd)
{
    packet_t p{};
    p.cmd = cmd;
    p.len = uint8_t(ReferenceFrame::echoBytes(cmd));
    for (int i = 0; i < p.len; ++i)
        p.data[i] = byte();
    return p;
}

QByteArray FuzzInput::rest()
{
    return take(int(size - std::min(at, size)));
}
