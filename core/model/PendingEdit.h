#pragma once
#include <cstdint>

// One value a window owes the amplifier for one channel (and band): the
// value as the user left it and how many sends are still owed. Counters
// saturate, so a long burst never wraps to "nothing owed".
class PendingEdit {
public:
    // An edit the tick sends (a click): one more send owed.
    void edit(int value);
    // An edit behind a 500 ms step (a drag, a spin): counted up to `cap`,
    // and turned into one owed send by step().
    void change(int value, uint8_t cap = 0xFF);
    void step();

    // The tick's rule for edits: a burst goes out at most twice, each time
    // with the value current at that tick.
    bool takeSend();
    // The tick's rule behind a step: one send, then nothing is owed.
    bool takeOnce();

    bool pending() const { return sendCount > 0 || changeCount > 0; }
    int value() const { return current; }
    uint8_t sends() const { return sendCount; }
    uint8_t changes() const { return changeCount; }
    void clear();

private:
    int current = 0;
    uint8_t sendCount = 0;
    uint8_t changeCount = 0;
};
