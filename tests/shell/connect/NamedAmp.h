#pragma once
#include "AmpBehaviour.h"

#include <QByteArray>
#include <QSet>
#include <mutex>

// An amplifier on the network as the connection dialog meets it: it
// answers the identity request with its device address and 20-byte name and
// takes a rename (0x11); everything else goes to the amplifier it wraps.
// With renames ignored it neither answers a rename nor carries it out, while
// it goes on answering everything else; so with any command it ignores.
class NamedAmp : public AmpBehaviour {
public:
    NamedAmp(AmpBehaviour& rest, uint8_t id, const QByteArray& name);
    Answer answer(uint8_t cmd, const QByteArray& payload) override;

    void setName(const QByteArray& name);   // padded or cut to 20 bytes
    QByteArray name() const;
    void ignoreRenames(bool ignore) { ignoreCommand(0x11, ignore); }
    void ignoreCommand(uint8_t cmd, bool ignore);

private:
    AmpBehaviour& rest;
    const uint8_t id;
    bool ignores(uint8_t cmd) const;

    // guards nameBytes and ignored (the emulator's threads answer)
    mutable std::mutex lock;
    QByteArray nameBytes;
    QSet<uint8_t> ignored;
};
