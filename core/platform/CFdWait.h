#pragma once

// Bounded wait on a file descriptor. A packet capture's own read time-out
// does not end a read on a silent Linux link, so its reader polls instead.
class CFdWait {
public:
    // True when fd has data (or an error to report) within `ms`.
    static bool readable(int fd, int ms);
};
