#pragma once

// Short blocking waits on the calling thread, in place of the sleeps the
// transports and the sweep threads need.
class CSleep {
public:
    static void ms(int milliseconds);
    static void us(int microseconds);
};
