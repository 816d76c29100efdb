#pragma once
#include <QByteArray>
#include <cstdint>

// Frames the connection dialog sends and reads itself, straight over its
// own socket and outside the protocol thread: the identity request, the
// rename and their answers. Plain code, no widgets: it is tested alone.
class DirectFrame {
public:
    static constexpr int framing = 11;   // head, type, address, command, length, checksum, tail

    // A request frame of this edition: F1 F2 F3, type, address, command,
    // length, payload, checksum, F4 F5 F6.
    static QByteArray request(uint8_t address, uint8_t command, const QByteArray& payload = QByteArray());

    // True when the `len` bytes at `b` begin with a whole reply frame of
    // this edition carrying `command`, with its checksum right.
    static bool isReply(const uint8_t* b, int len, uint8_t command);
    // True when the datagram is exactly one such reply frame.
    static bool isWholeReply(const QByteArray& datagram, uint8_t command);
};
