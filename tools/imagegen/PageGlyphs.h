#pragma once

#include <QColor>
#include <QRectF>

class QPainter;

// The symbols on the main window's page buttons, one per page kind:
// 1 input, 2 output mode, 3 EQ, 4 crossover, 5 delay, 6 limiter,
// 7 amplifier protection, 8 load. Drawn in a 20 by 20 design box scaled
// into `box`.
class PageGlyphs
{
public:
    static void draw(QPainter &p, int page, const QRectF &box, const QColor &colour);
};
