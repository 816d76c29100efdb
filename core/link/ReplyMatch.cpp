/*
 * Derives from a request the test its reply must pass: the same command and, for some commands,
 * the same leading payload bytes.
 */
#include "ReplyMatch.h"
#include "packet_t.h"
#include <algorithm>

ReplyMatch ReplyMatch::command(int cmd)
{
    ReplyMatch m;
    m.cmd_ = cmd;
    return m;
}

int ReplyMatch::echoBytes(uint8_t cmd)
{
    if (cmd == 0xE0)
        return 1;
    return cmd >= 0xE1 && cmd <= 0xE7 ? 2 : 0;
}

ReplyMatch ReplyMatch::of(const packet_t& p)
{
    ReplyMatch m = command(p.cmd);
    // A payload shorter than the echo limits the comparison: 0xE1 with one byte checks one, not
    // two.
    m.echoLen = std::min<int>(echoBytes(p.cmd), p.len);
    for (int i = 0; i < m.echoLen; ++i)
        m.echo[i] = p.data[i];
    return m;
}

bool ReplyMatch::echoedBy(const uint8_t* rdata, int rlen) const
{
    if (rlen < echoLen)
        return false;
    return std::equal(echo, echo + echoLen, rdata);
}

bool ReplyMatch::answeredBy(const uint8_t* frame) const
{
    return commandIs(frame[5]) && echoedBy(frame + 7, frame[6]);
}
