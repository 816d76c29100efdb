/*
 * Turns the texts of the configuration fields into a checked record, and the record into the bytes
 * written to the amplifier. fromTexts checks field by field and names the first bad one; payload
 * then lays the values out at fixed offsets, addresses with the highest byte first.
 */
#include "NetworkConfigRecord.h"

#include <QStringList>

namespace {
constexpr int kMaxId = 255;

// One part: 1 to 3 decimal digits, no leading zero (a part such as "010"
// reads as octal elsewhere), at most 255.
bool parsePart(const QString& part, uint32_t* value)
{
    if (part.isEmpty() || part.size() > 3 || (part.size() > 1 && part.at(0) == QLatin1Char('0')))
        return false;
    uint32_t v = 0;
    for (QChar c : part) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
        // At most three digits get here, so v cannot exceed 999 and the range test at the end is
        // enough.
        v = v * 10 + uint32_t(c.unicode() - '0');
    }
    *value = v;
    return v <= 255;
}

void putBe32(QByteArray& out, int at, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        out[at + i] = char((v >> (24 - 8 * i)) & 0xFF);
}
}

bool NetworkConfigRecord::parseDotted(const QString& text, uint32_t* out)
{
    const QStringList parts = text.trimmed().split(QLatin1Char('.'));
    if (parts.size() != 4)
        return false;
    uint32_t address = 0;
    for (const QString& part : parts) {
        uint32_t v = 0;
        if (!parsePart(part, &v))
            return false;
        // The first part ends up in the top byte: 1, 2, 3, 4 give 0x01020304.
        address = (address << 8) | v;
    }
    *out = address;
    return true;
}

QString NetworkConfigRecord::dotted(uint32_t a)
{
    return QStringLiteral("%1.%2.%3.%4").arg(a >> 24).arg((a >> 16) & 0xFF).arg((a >> 8) & 0xFF).arg(a & 0xFF);
}

bool NetworkConfigRecord::contiguousMask(uint32_t mask)
{
    // The host bits must be one run from bit 0. Mask 0xFFFFFF00 leaves 0xFF, and 0xFF & 0x100 is
    // 0; 0xFF00FF00 leaves 0x00FF00FF, which shares bits with 0x00FF0100. All zeros and all ones
    // pass too.
    const uint32_t hostBits = ~mask;
    return (hostBits & (hostBits + 1)) == 0;
}

NetworkConfigRecord::Field NetworkConfigRecord::fromTexts(const QString& deviceIp, const QString& mask,
                                                          const QString& remoteIp, const QString& deviceId,
                                                          bool dhcp, NetworkConfigRecord* out)
{
    // Filled locally, so *out stays untouched when a field is bad.
    NetworkConfigRecord r;
    if (!parseDotted(deviceIp.simplified(), &r.address))
        return Field::DeviceIp;
    if (!parseDotted(mask.simplified(), &r.mask) || !contiguousMask(r.mask))
        return Field::Mask;
    if (!parseDotted(remoteIp.simplified(), &r.remote))
        return Field::RemoteIp;
    bool ok = false;
    const int id = deviceId.simplified().toInt(&ok, 10);
    // the record has one byte for it: 300 must not go out as 44
    if (!ok || id < 1 || id > kMaxId)
        return Field::DeviceId;
    r.id = uint8_t(id);
    r.dhcp = dhcp ? 1 : 0;
    *out = r;
    return Field::None;
}

QByteArray NetworkConfigRecord::payload() const
{
    // Bytes 0-3 hold the address, 4-7 the mask, 8 the DHCP flag, 9 the ID and 10-13 the remote
    // address.
    QByteArray p(payloadSize, '\0');
    putBe32(p, 0, address);
    putBe32(p, 4, mask);
    p[8] = char(dhcp);
    p[9] = char(id);
    putBe32(p, 10, remote);
    return p;
}
