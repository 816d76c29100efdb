#pragma once
#include <cstdint>

class IDEVICE;
struct CHubFlags;

// The full read of the current program: blocks 1 to 7 of amplifier channels
// 4 to 7, block-major, each request awaited on waitReply for its own
// outcome. The connect routines, the preset recall, the tests and the
// benchmark all run this one loop. readingAll is set meanwhile, which
// pauses the level poll.
class FullRead {
public:
    static constexpr int requests = 28;

    struct Pacing {
        unsigned pollMs = 10;   // waitMs between two looks at the flag; 0 only yields
    };

    // Returns how many requests were answered. A failed block read takes the
    // link offline; the read ends there, since the remaining requests could
    // only fail in turn.
    static int run(IDEVICE& device, CHubFlags& flags, Pacing pacing);
    static int run(IDEVICE& device, CHubFlags& flags) { return run(device, flags, Pacing()); }
    // As run, but the replies are stored and kept from the running setup
    // and the windows (its requests are a batch's) until apply.
    static int runKept(IDEVICE& device, CHubFlags& flags);
    // The blocks a kept read stored, applied and told to the windows in the
    // order read, as their replies would have been.
    static void apply(IDEVICE& device);

private:
    static int read(IDEVICE& device, CHubFlags& flags, Pacing pacing, bool kept);
};
