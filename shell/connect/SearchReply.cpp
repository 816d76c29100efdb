#include "SearchReply.h"

#include "AmpText.h"
#include "DirectFrame.h"

QByteArray SearchReply::request()
{
    return DirectFrame::request(0x01, command);
}

int SearchReply::find(const QByteArray& bytes, SearchReply* out)
{
    const auto* b = reinterpret_cast<const uint8_t*>(bytes.constData());
    for (int o = 0; o + size <= bytes.size(); ++o) {
        if (b[o + 6] != dataLength || !DirectFrame::isReply(b + o, int(bytes.size()) - o, command))
            continue;
        if (out) {
            out->id = b[o + 4];
            out->name = AmpText::decode(bytes.constData() + o + nameOffset, nameBytes);
        }
        return o;
    }
    return -1;
}
