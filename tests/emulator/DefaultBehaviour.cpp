/*
 * Builds a zero-filled answer of the length set for the command, then overwrites the device type
 * or the echoed program and channel bytes at its front.
 */
#include "DefaultBehaviour.h"
#include "EmuCodec.h"

int DefaultBehaviour::replyLength(uint8_t cmd)
{
    static const int blockRead[8] = {22, 44, 58, 65, 102, 102, 102, 67};   // 0xE0..0xE7
    switch (cmd) {
    case 0x01: return 21;
    case 0x02: return 12;
    case 0x03: return 0;
    case 0xA0: return 8;
    case 0xA1:
    case 0xA2: return 12;
    case 0xA3: return 2;
    case 0x72: return 20;
    default: break;
    }
    if (cmd >= 0xE0 && cmd <= 0xE7)
        return blockRead[cmd - 0xE0];
    // Commands without a length of their own get a single byte.
    return 1;
}

AmpBehaviour::Answer DefaultBehaviour::answer(uint8_t cmd, const QByteArray& payload)
{
    Answer a;
    a.data = QByteArray(replyLength(cmd), '\0');
    if (cmd == 0x02)
        a.data[0] = char(typeByte.load());
    // The echo lies within the reply length, so 0xE1 still returns 44 bytes, the first two copied
    // from the payload; a shorter payload leaves zeros.
    for (int i = 0; i < EmuCodec::echoBytes(cmd) && i < payload.size(); ++i)
        a.data[i] = payload[i];
    return a;
}
