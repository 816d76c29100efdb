#pragma once
#include <cstddef>
#include <cstdint>

// A pipe through which a plain thread hands small codes to the thread that
// watches its read end (with a QSocketNotifier); the bytes arrive in order.
class CWakePipe {
public:
    CWakePipe();
    ~CWakePipe();
    CWakePipe(const CWakePipe&) = delete;
    CWakePipe& operator=(const CWakePipe&) = delete;

    bool isOpen() const { return readFd >= 0; }
    int readEnd() const { return readFd; }
    // From any thread; false when the code could not be written.
    bool post(uint8_t code);
    // Takes up to `max` waiting codes without blocking; the count taken.
    size_t take(uint8_t* codes, size_t max);

private:
    int readFd = -1;
    int writeFd = -1;
};
