/*
 * Polls a single descriptor; time-out and poll failure both give false.
 */
#include "CFdWait.h"
#include <poll.h>

bool CFdWait::readable(int fd, int ms)
{
    if (fd < 0)
        return false;
    pollfd p{};
    p.fd = fd;
    p.events = POLLIN;
    return ::poll(&p, 1, ms) > 0;
}
