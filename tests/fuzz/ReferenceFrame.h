#pragma once
#include <QByteArray>
#include <cstdint>

// The reply frame as the fuzz targets read it, written apart from the
// program's parser so that the two can be held against each other. The
// address rule is the link mode's: 1 (USB) any byte, 0 (network) only
// `netAddr`, any other mode none.
class ReferenceFrame {
public:
    struct Frame {
        bool whole = false;
        uint8_t cmd = 0;
        QByteArray data;
        int end = 0;            // index after the last tail byte
    };

    // The frame that starts at bytes[0], when it is whole and right there.
    static Frame atStart(const QByteArray& bytes, uint8_t mode, uint8_t netAddr);

    // What a reader that takes one byte at a time finds: the first whole
    // frame, where a byte that breaks a frame is looked at again as the
    // possible start of the next one. Without a whole frame, `endState` is
    // the parser state the bytes leave (0 to 13); with one, 14.
    static Frame scan(const QByteArray& bytes, uint8_t mode, uint8_t netAddr, int* endState);

    // The leading payload bytes the reply to `cmd` echoes: the program
    // number of an information read, and a block read's channel code.
    static int echoBytes(uint8_t cmd) { return cmd == 0xE0 ? 1 : (cmd > 0xE0 && cmd <= 0xE7 ? 2 : 0); }
};
