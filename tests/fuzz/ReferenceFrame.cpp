/*
 * Parses reply frames by index over the whole buffer and reports the state a byte-wise parser
 * should end in. scan() looks for a head byte and lets attempt() judge the frame from there as
 * whole, broken or short, which decides whether to stop or go on.
 */
#include "ReferenceFrame.h"
#include "Edition.h"

namespace {
enum class Outcome { Whole, Broken, Short };

struct Attempt {
    Outcome outcome;
    int index;              // the byte that broke the frame, or the first missing one
    ReferenceFrame::Frame frame;
};

// Reads the frame that starts at `i` field by field.
class Reader {
public:
    Reader(const QByteArray& b, int i) : bytes(b), start(i) {}
    bool has(int k) const { return start + k < bytes.size(); }
    uint8_t at(int k) const { return uint8_t(bytes[start + k]); }
    // A missing byte means the frame is short, a present one that it is wrong.
    Attempt broken(int k) const { return {has(k) ? Outcome::Broken : Outcome::Short, start + k, {}}; }

private:
    const QByteArray& bytes;
    int start;
};

Attempt attempt(const QByteArray& b, int i, uint8_t mode, uint8_t netAddr)
{
    const Reader r(b, i);
    const uint8_t fixed[] = {0xF4, 0xF5, 0xF6, Edition::deviceType};
    for (int k = 0; k < 4; ++k)
        if (!r.has(k) || r.at(k) != fixed[k])
            return r.broken(k);
    // Mode 1 takes any address, mode 0 only netAddr, and other modes none.
    if (!r.has(4) || !(mode == 1 || (mode == 0 && r.at(4) == netAddr)))
        return r.broken(4);
    if (!r.has(6))
        return r.broken(r.has(5) ? 6 : 5);
    const int len = r.at(6);
    unsigned sum = unsigned(r.at(4)) + r.at(5) + unsigned(len);
    for (int k = 0; k < len; ++k) {
        if (!r.has(7 + k))
            return r.broken(7 + k);
        sum += r.at(7 + k);
    }
    const uint8_t after[] = {uint8_t(sum % 128), 0xF1, 0xF2, 0xF3};
    for (int k = 0; k < 4; ++k)
        if (!r.has(7 + len + k) || r.at(7 + len + k) != after[k])
            return r.broken(7 + len + k);
    ReferenceFrame::Frame f{true, r.at(5), b.mid(i + 7, len), i + 11 + len};
    return {Outcome::Whole, f.end, f};
}

// The parser state after `k` bytes of a frame whose length byte is `len`.
int stateAfter(int k, int len)
{
    // With len 2, k = 6 gives 8, the data bytes 9, the checksum 10 and the first tail byte 11.
    if (k <= 6)
        return k + 2;
    if (k < 7 + len)
        return 9;
    if (k == 7 + len)
        return 10;
    return k - len + 3;
}
}

ReferenceFrame::Frame ReferenceFrame::atStart(const QByteArray& bytes, uint8_t mode, uint8_t netAddr)
{
    return attempt(bytes, 0, mode, netAddr).frame;
}

ReferenceFrame::Frame ReferenceFrame::scan(const QByteArray& bytes, uint8_t mode, uint8_t netAddr, int* endState)
{
    int i = 0;
    while (i < bytes.size()) {
        if (uint8_t(bytes[i]) != 0xF4) {
            ++i;
            continue;
        }
        const Attempt a = attempt(bytes, i, mode, netAddr);
        if (a.outcome == Outcome::Whole) {
            *endState = 14;
            return a.frame;
        }
        if (a.outcome == Outcome::Short) {
            // The length byte is known only if the frame got past offset 6.
            const int len = a.index - i > 6 ? uint8_t(bytes[i + 6]) : 0;
            *endState = stateAfter(a.index - i, len);
            return {};
        }
        // Resumes at the offending byte, which may itself be a head: in F4 F4 F5 F6 the second F4
        // starts a new attempt. The index always moves on, because the byte at i already matched.
        i = a.index;
    }
    *endState = 0;
    return {};
}
