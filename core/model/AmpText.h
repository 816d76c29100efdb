#pragma once
#include <QByteArray>
#include <QString>

// The one place where text becomes the bytes the amplifier keeps (program
// and device names, the lock code) and back, in the system encoding.
class AmpText {
public:
    static QByteArray encode(const QString& text);
    // At most maxLen bytes, ending at the first zero byte.
    static QString decode(const char* bytes, int maxLen);
    // Exactly `size` bytes: the encoded text cut after its last whole
    // character that fits, then zero bytes.
    static QByteArray toFixed(const QString& text, int size);
    // Copies src into dest[size]: src is read up to its first zero byte and
    // never beyond `size` bytes; the rest of dest is zero-filled.
    static void copyFixed(char* dest, const char* src, int size);
};
