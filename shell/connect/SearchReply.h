#pragma once
#include <QByteArray>
#include <QString>
#include <cstdint>

// The identity request every host found by the sweep is asked, and the
// amplifier's answer: a 33-byte reply frame of command 0x01 whose 22 data
// bytes end in its 20-byte name, zero-padded. Plain code, no widgets: bytes
// in, answer out, tested alone.
class SearchReply {
public:
    static constexpr uint8_t command = 0x01;
    static constexpr int size = 33;
    static constexpr int idOffset = 4;
    static constexpr int nameOffset = 9;
    static constexpr int nameBytes = 20;

    // F1 F2 F3, type, 01, 01, 00, 02, F4 F5 F6.
    static QByteArray request();

    // Looks at every offset of `bytes` where 33 bytes fit, from 0 upwards,
    // for F4 F5 F6, this edition's type and command 0x01 (byte 5), with
    // F1 F2 F3 30 bytes on; nothing else of the answer is checked. The
    // offset of the first one, or -1.
    static int find(const QByteArray& bytes, SearchReply* out);

    uint8_t id = 0;   // the amplifier's device address
    QString name;     // up to the first zero byte
};
