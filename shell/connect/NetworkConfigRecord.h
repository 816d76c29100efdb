#pragma once
#include <QByteArray>
#include <QString>
#include <cstdint>

// The amplifier's own network configuration as the configuration group
// edits it and command 0x71 carries it: address, mask, DHCP or static,
// device ID and remote address, 14 bytes most significant first, sent with
// six zero bytes after them. Plain code, no widgets: it is tested alone.
class NetworkConfigRecord {
public:
    static constexpr int recordSize = 14;
    static constexpr int payloadSize = 20;

    // The fields in the order they are checked; None when all are valid.
    enum class Field { None, DeviceIp, Mask, RemoteIp, DeviceId };

    // Reads the four texts; the first field that is not valid, else None
    // with `out` filled.
    static Field fromTexts(const QString& deviceIp, const QString& mask, const QString& remoteIp,
                           const QString& deviceId, bool dhcp, NetworkConfigRecord* out);

    // Four decimal parts 0 to 255 without leading zeros, spaces around
    // allowed; false for anything else.
    static bool parseDotted(const QString& text, uint32_t* out);
    static QString dotted(uint32_t address);
    // Ones from the top, then only zeros.
    static bool contiguousMask(uint32_t mask);

    QByteArray payload() const;

    uint32_t address = 0;
    uint32_t mask = 0;
    uint8_t dhcp = 0;     // 1 DHCP, 0 static
    uint8_t id = 1;       // 1 to 255
    uint32_t remote = 0;
};
