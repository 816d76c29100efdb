/*
 * Turns the overflows held in a TextOverflow into readable edge names, and its glyph rects into
 * their visible extent.
 */
#include "TextOverflow.h"

QStringList TextOverflow::edges(qreal atLeast) const
{
    QStringList out;
    const std::pair<const char*, qreal> all[] = {{"left", left}, {"top", top}, {"right", right}, {"bottom", bottom}};
    // The by > 0 test keeps uncut edges out even when atLeast is 0.
    for (const auto& [name, by] : all)
        if (by >= atLeast && by > 0)
            out << QStringLiteral("%1 %2 px").arg(QLatin1String(name)).arg(by, 0, 'f', 1);
    return out;
}

QRectF TextOverflow::shown() const
{
    QRectF out;
    for (const QRectF& glyph : glyphs)
        if (const QRectF part = glyph & space; !part.isEmpty())
            out |= part;
    return out;
}
