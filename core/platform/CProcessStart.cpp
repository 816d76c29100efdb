/*
 * Ignores SIGXFSZ process-wide, so an oversized write returns EFBIG instead.
 */
#include "CProcessStart.h"
#include <csignal>

void CProcessStart::prepare()
{
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    sigaction(SIGXFSZ, &ignore, nullptr);
}
