#pragma once
#include <QByteArray>
#include <cstddef>
#include <cstdint>

struct packet_t;

// Reads a fuzz input front to back; past its end every byte reads as 0 and
// every take as empty, so a target never needs to check the size.
class FuzzInput {
public:
    FuzzInput(const uint8_t* data, size_t size);
    uint8_t byte();
    QByteArray take(int n);
    QByteArray rest();
    // The record of a read of `cmd`; a program read names the program (and
    // channel) its reply must echo with the next bytes.
    packet_t readRequest(uint8_t cmd);
    bool atEnd() const { return at >= size; }

private:
    const uint8_t* data;
    size_t size;
    size_t at = 0;
};
