#pragma once
#include "AmpBehaviour.h"
#include <atomic>

// Answers every command with zeros of the command set's reply length; the
// device-information answer carries the device-type byte first.
class DefaultBehaviour : public AmpBehaviour {
public:
    explicit DefaultBehaviour(uint8_t type) : typeByte(type) {}
    Answer answer(uint8_t cmd, const QByteArray& payload) override;
    void setDeviceType(uint8_t type) { typeByte.store(type); }
    static int replyLength(uint8_t cmd);

private:
    std::atomic<uint8_t> typeByte;
};
