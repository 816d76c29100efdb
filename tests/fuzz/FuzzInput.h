#pragma once
#include <QByteArray>
#include <cstddef>
#include <cstdint>

// Reads a fuzz input front to back; past its end every byte reads as 0 and
// every take as empty, so a target never needs to check the size.
class FuzzInput {
public:
    FuzzInput(const uint8_t* data, size_t size);
    uint8_t byte();
    QByteArray take(int n);
    QByteArray rest();
    bool atEnd() const { return at >= size; }

private:
    const uint8_t* data;
    size_t size;
    size_t at = 0;
};
