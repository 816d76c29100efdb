/*
 * Answers the identity and rename commands from its own 20-byte name and hands other commands to
 * the wrapped amplifier. The ignore set is consulted first, so an ignored rename leaves the name
 * as it was.
 */
#include "NamedAmp.h"

namespace {
constexpr int kNameBytes = 20;
// A 6-byte name gains 14 zeros; a 25-byte one loses its last 5.
QByteArray fixed(const QByteArray& name) { return name.left(kNameBytes).leftJustified(kNameBytes, '\0'); }
}

NamedAmp::NamedAmp(AmpBehaviour& r, uint8_t i, const QByteArray& name)
    : rest(r), id(i), nameBytes(fixed(name))
{
}

void NamedAmp::setName(const QByteArray& name)
{
    std::lock_guard<std::mutex> hold(lock);
    nameBytes = fixed(name);
}

QByteArray NamedAmp::name() const
{
    std::lock_guard<std::mutex> hold(lock);
    return nameBytes;
}

void NamedAmp::ignoreCommand(uint8_t cmd, bool ignore)
{
    std::lock_guard<std::mutex> hold(lock);
    if (ignore)
        ignored.insert(cmd);
    else
        ignored.remove(cmd);
}

bool NamedAmp::ignores(uint8_t cmd) const
{
    std::lock_guard<std::mutex> hold(lock);
    return ignored.contains(cmd);
}

AmpBehaviour::Answer NamedAmp::answer(uint8_t cmd, const QByteArray& payload)
{
    // No lock is held here: the mutex is not recursive, and ignores(), name() and setName() each
    // take it themselves.
    Answer a;
    a.silent = ignores(cmd);
    if (a.silent)
        return a;
    if (cmd == 0x01) {
        // two bytes the dialog does not read, then the name
        a.data = QByteArray::fromHex("0000") + name();
        a.addr = id;
        return a;
    }
    if (cmd == 0x11) {
        setName(payload);
        a.data = QByteArray(1, '\1');
        return a;
    }
    return rest.answer(cmd, payload);
}
