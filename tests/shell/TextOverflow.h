#pragma once
#include <QList>
#include <QRectF>
#include <QStringList>

// How far the glyphs of one drawn text reach past each edge of the room
// they can show in, in pixels (0 where they stay inside); `ink` is the
// glyphs' own extent, `space` that room, `box` the text's advance and line
// box.
struct TextOverflow {
    qreal left = 0;
    qreal top = 0;
    qreal right = 0;
    qreal bottom = 0;
    QRectF ink;
    QList<QRectF> glyphs;
    QRectF space;
    QRectF box;

    // "right 3 px, bottom 1 px" for every edge cut by at least `atLeast`
    // pixels; empty when the text fits.
    QStringList edges(qreal atLeast) const;
    bool fits(qreal atLeast) const { return edges(atLeast).isEmpty(); }
    // The extent of what shows of the glyphs.
    QRectF shown() const;
};
