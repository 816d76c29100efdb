#include "SearchReply.h"

#include "AmpText.h"
#include "DirectFrame.h"
#include "Edition.h"

namespace {
// An answer is known by its marks, this edition's type and its command:
// the head with the type and the identity command, the tail 30 bytes on.
// Amplifiers differ in the length byte, the checksum and what follows the
// tail; the dialog needs none of them, and a stricter test would hide such
// an amplifier from the list for good. Without the command a late reply to
// another request, cut and gathered, could pass for an amplifier.
bool answerAt(const uint8_t* b)
{
    return b[0] == 0xF4 && b[1] == 0xF5 && b[2] == 0xF6 && b[3] == Edition::deviceType
        && b[5] == SearchReply::command && b[30] == 0xF1 && b[31] == 0xF2 && b[32] == 0xF3;
}
}

QByteArray SearchReply::request()
{
    return DirectFrame::request(0x01, command);
}

int SearchReply::find(const QByteArray& bytes, SearchReply* out)
{
    const auto* b = reinterpret_cast<const uint8_t*>(bytes.constData());
    for (int o = 0; o + size <= bytes.size(); ++o) {
        if (!answerAt(b + o))
            continue;
        if (out) {
            out->id = b[o + idOffset];
            out->name = AmpText::decode(bytes.constData() + o + nameOffset, nameBytes);
        }
        return o;
    }
    return -1;
}
