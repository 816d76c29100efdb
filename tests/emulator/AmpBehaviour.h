#pragma once
#include <QByteArray>
#include <cstdint>

// What the emulated amplifier answers: given the command and payload of a
// request, the reply's data bytes. The emulator's codec frames the answer;
// faults are injected around it. An empty optional-style answer (`silent`)
// means the amplifier does not reply at all.
class AmpBehaviour {
public:
    virtual ~AmpBehaviour() = default;
    struct Answer {
        QByteArray data;
        bool silent = false;
        int addr = -1;   // the reply's address byte; -1: the request's
        int lateMs = 0;  // the reply at least this long after the request
    };
    virtual Answer answer(uint8_t cmd, const QByteArray& payload) = 0;
};
