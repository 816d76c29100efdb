#pragma once
#include <cstdint>

struct packet_t;

// What a reply must carry to answer its request: the request's command and,
// where the reply echoes them, the request's first payload bytes: the
// program number of an information read (0xE0), the program number and
// channel code of a block read (0xE1 to 0xE7). Anything else that arrives
// meanwhile, a late reply to an earlier request among it, is not the answer.
class ReplyMatch {
public:
    ReplyMatch() = default;   // any reply answers
    static ReplyMatch command(int cmd);
    static ReplyMatch of(const packet_t& request);
    // How many leading payload bytes the reply to `cmd` echoes.
    static int echoBytes(uint8_t cmd);

    // A whole frame (head at 0, length byte at 6) that answers the request.
    bool answeredBy(const uint8_t* frame) const;
    // Parsed reply data that echoes the request.
    bool echoedBy(const uint8_t* rdata, int rlen) const;
    bool commandIs(uint8_t cmd) const { return cmd_ < 0 || cmd == cmd_; }

private:
    int cmd_ = -1;
    int echoLen = 0;
    uint8_t echo[2] = {};
};
