#pragma once
#include <QByteArray>
#include <cstdint>

// The emulator's own reading of the wire format, written apart from the
// program's frame code so that a wrong byte there shows up here.
class EmuCodec {
public:
    struct Request {
        bool valid = false;     // head, length, checksum and tail all right
        uint8_t type = 0;
        uint8_t addr = 0;
        uint8_t cmd = 0;
        QByteArray payload;
    };
    // Length of a request that starts at `bytes` (head and length byte
    // present), else -1.
    static int requestLength(const QByteArray& bytes);
    static Request parseRequest(const QByteArray& bytes);
    // A reply frame F4 F5 F6 type addr cmd m data sum F1 F2 F3; `sumDelta`
    // spoils the checksum.
    static QByteArray reply(uint8_t type, uint8_t addr, uint8_t cmd, const QByteArray& data, int sumDelta = 0);
    static uint8_t sum(uint8_t addr, uint8_t cmd, const QByteArray& data);
    // The leading payload bytes a reply to `cmd` echoes: a program read's
    // program number, a block read's channel code too.
    static int echoBytes(uint8_t cmd) { return cmd == 0xE0 ? 1 : (cmd > 0xE0 && cmd <= 0xE7 ? 2 : 0); }
};
