/*
 * Carries one-byte codes through a pipe whose read end alone is non-blocking: take() returns at
 * once, while post() waits when the pipe is full.
 */
#include "CWakePipe.h"
#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

CWakePipe::CWakePipe()
{
    int fds[2];
    // On failure both descriptors stay -1, which the other methods check.
    if (::pipe2(fds, O_CLOEXEC) != 0)
        return;
    readFd = fds[0];
    writeFd = fds[1];
    ::fcntl(readFd, F_SETFL, ::fcntl(readFd, F_GETFL) | O_NONBLOCK);
}

CWakePipe::~CWakePipe()
{
    if (readFd >= 0)
        ::close(readFd);
    if (writeFd >= 0)
        ::close(writeFd);
}

bool CWakePipe::post(uint8_t code)
{
    if (writeFd < 0)
        return false;
    ssize_t n;
    do
        n = ::write(writeFd, &code, 1);
    while (n < 0 && errno == EINTR);
    return n == 1;
}

size_t CWakePipe::take(uint8_t* codes, size_t max)
{
    if (readFd < 0)
        return 0;
    const ssize_t n = ::read(readFd, codes, max);
    return n > 0 ? size_t(n) : 0;
}
