/*
 * Converts between QString and fixed-size byte fields, using the system encoding both ways; a full
 * field carries no closing zero, so readers pass its size and stop there.
 */
#include "AmpText.h"
#include <QStringConverter>
#include <cstring>

QByteArray AmpText::encode(const QString& text)
{
    QStringEncoder encoder(QStringConverter::System);
    return encoder.encode(text);
}

QString AmpText::decode(const char* bytes, int maxLen)
{
    if (!bytes || maxLen <= 0)
        return QString();
    const int n = int(strnlen(bytes, size_t(maxLen)));
    QStringDecoder decoder(QStringConverter::System);
    return decoder.decode(QByteArrayView(bytes, n));
}

QByteArray AmpText::toFixed(const QString& text, int size)
{
    QByteArray out;
    QStringEncoder encoder(QStringConverter::System);
    for (int i = 0; i < text.size();) {
        // a surrogate pair is one character and must not be split
        const int n = (text.at(i).isHighSurrogate() && i + 1 < text.size()) ? 2 : 1;
        // Encoding one character at a time shows its byte count before it is added: with size 8,
        // two three-byte characters fit and two zero bytes follow.
        const QByteArray ch = encoder.encode(QStringView(text).mid(i, n));
        if (out.size() + ch.size() > size)
            break;
        out += ch;
        i += n;
    }
    out.append(QByteArray(size - out.size(), '\0'));
    return out;
}

void AmpText::copyFixed(char* dest, const char* src, int size)
{
    if (!dest || size <= 0)
        return;
    // A null src leaves dest all zeros.
    const size_t n = src ? strnlen(src, size_t(size)) : 0;
    if (n)
        std::memcpy(dest, src, n);
    std::memset(dest + n, 0, size_t(size) - n);
}
