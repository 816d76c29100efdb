#pragma once
#include <QByteArray>
#include <cstdint>

// Frames the connection dialog sends and reads itself, straight over its
// own socket and outside the protocol thread: the identity request, the
// rename and its answer. Plain code, no widgets: it is tested alone.
class DirectFrame {
public:
    static constexpr uint16_t amplifierPort = 5000;   // where the amplifier takes them
    static constexpr uint8_t renameCommand = 0x11;
    static constexpr int commandOffset = 5;
    static constexpr int framingBytes = 11;   // head, type, address, command, length, checksum, tail
    // A request frame of this edition: F1 F2 F3, type, address, command,
    // length, payload, checksum, F4 F5 F6.
    static QByteArray request(uint8_t address, uint8_t command, const QByteArray& payload = QByteArray());

    // The rename's answer: the datagram (as read, at most 128 bytes) is a
    // whole frame that begins with F4 F5 F6 and ends with F1 F2 F3, and its
    // command byte (byte 5) is the rename's, 0x11. Nothing else between is
    // looked at.
    static bool isRenameAnswer(const QByteArray& datagram);
};
