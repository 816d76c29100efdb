/*
 * Draws one of eight line symbols into a given rectangle. The entry point scales the painter, sets
 * a round-capped pen and an empty brush, then calls the drawing function that a table holds for
 * the page number. Those functions rely on this state: they outline with the current pen and
 * borrow its colour as the brush for solid parts, restoring the painter afterwards.
 */
#include "PageGlyphs.h"

#include <QPainter>
#include <QPainterPath>

namespace {

void inputJack(QPainter &p)
{
    p.drawEllipse(QPointF(10, 10), 8, 8);
    p.drawLine(QPointF(10, 2), QPointF(10, 4));
    p.save();
    // The colour must be read before the pen is switched off, since setPen(Qt::NoPen) replaces the
    // pen and its colour.
    p.setBrush(p.pen().color());
    p.setPen(Qt::NoPen);
    for (const QPointF &pin : {QPointF(6.5, 8.5), QPointF(13.5, 8.5), QPointF(10, 13.8)})
        p.drawEllipse(pin, 1.4, 1.4);
    p.restore();
}

void outputBridge(QPainter &p)
{
    p.drawEllipse(QPointF(5, 15), 2.4, 2.4);
    p.drawEllipse(QPointF(15, 15), 2.4, 2.4);
    p.drawPolyline(QPolygonF({QPointF(5, 12.6), QPointF(5, 7), QPointF(15, 7), QPointF(15, 12.6)}));
    p.drawLine(QPointF(10, 7), QPointF(10, 2));
    p.drawPolyline(QPolygonF({QPointF(7.8, 4.2), QPointF(10, 2), QPointF(12.2, 4.2)}));
}

void equaliser(QPainter &p)
{
    const qreal xs[] = {4, 10, 16};
    // Knob centres; y grows downwards, so 6 is the highest setting.
    const qreal knobs[] = {12, 6, 10};
    for (int i = 0; i < 3; ++i) {
        p.drawLine(QPointF(xs[i], 2), QPointF(xs[i], 18));
        p.save();
        p.setBrush(p.pen().color());
        p.drawRect(QRectF(xs[i] - 2.5, knobs[i] - 1.5, 5, 3));
        p.restore();
    }
}

void crossover(QPainter &p)
{
    QPainterPath low;
    low.moveTo(1, 5);
    low.lineTo(5, 5);
    low.cubicTo(10, 5, 12, 11, 14.5, 17);
    QPainterPath high;
    // Mirrors the low curve about x = 10: its end at 14.5 becomes the start at 5.5.
    high.moveTo(5.5, 17);
    high.cubicTo(8, 11, 10, 5, 15, 5);
    high.lineTo(19, 5);
    p.save();
    p.setPen(QPen(p.pen().color(), 1.0));
    p.drawLine(QPointF(1, 18.5), QPointF(19, 18.5));
    p.restore();
    p.drawPath(low);
    p.drawPath(high);
}

void delayClock(QPainter &p)
{
    p.drawEllipse(QPointF(10, 10), 8, 8);
    p.drawLine(QPointF(10, 10), QPointF(10, 4.5));
    p.drawLine(QPointF(10, 10), QPointF(14, 12.5));
    for (int i = 0; i < 4; ++i) {
        p.save();
        p.translate(10, 10);
        p.rotate(90 * i);
        p.drawLine(QPointF(0, -8), QPointF(0, -6.6));
        p.restore();
    }
}

void limiterCurve(QPainter &p)
{
    p.drawPolyline(QPolygonF({QPointF(2, 2), QPointF(2, 18), QPointF(18, 18)}));
    QPainterPath curve;
    curve.moveTo(2, 18);
    curve.lineTo(9, 11);
    curve.quadTo(11, 9, 14, 8.5);
    curve.lineTo(18.5, 8.2);
    p.drawPath(curve);
    QPen dotted = p.pen();
    dotted.setWidthF(0.9);
    // Dash lengths count in pen widths: 1.5 * 0.9 gives 1.35 units.
    dotted.setDashPattern({1.5, 1.5});
    p.save();
    p.setPen(dotted);
    p.drawLine(QPointF(4, 5.5), QPointF(18, 5.5));
    p.restore();
}

void protection(QPainter &p)
{
    QPainterPath tube;
    tube.addRoundedRect(QRectF(4.5, 1.5, 4, 12), 2, 2);
    p.drawPath(tube);
    p.save();
    // The pen stays on, so its half width of 0.8 thickens the bulb's radius from 3 to 3.8.
    p.setBrush(p.pen().color());
    p.drawEllipse(QPointF(6.5, 15.5), 3, 3);
    p.drawPolygon(QPolygonF({QPointF(16.5, 1.5), QPointF(12, 10), QPointF(15, 10), QPointF(13, 18.5),
                             QPointF(18.5, 8), QPointF(15.5, 8)}));
    p.restore();
}

void loudspeaker(QPainter &p)
{
    p.drawRect(QRectF(2, 7, 3.5, 6));
    p.drawPolygon(QPolygonF({QPointF(5.5, 7), QPointF(10.5, 3), QPointF(10.5, 17), QPointF(5.5, 13)}));
    // Angles are sixteenths of a degree from three o'clock, so this runs from -50 to +50 degrees.
    p.drawArc(QRectF(9, 6, 8, 8), -50 * 16, 100 * 16);
    p.drawArc(QRectF(7, 2.5, 15, 15), -45 * 16, 90 * 16);
}

}  // namespace

void PageGlyphs::draw(QPainter &p, int page, const QRectF &box, const QColor &colour)
{
    using Glyph = void (*)(QPainter &);
    // Table order is page order, and the range check below must match its length.
    static const Glyph glyphs[] = {inputJack, outputBridge, equaliser, crossover,
                                   delayClock, limiterCurve, protection, loudspeaker};
    if (page < 1 || page > 8)
        return;
    p.save();
    p.translate(box.topLeft());
    // Pen width scales too: a 40 by 40 box doubles 1.6 to 3.2.
    p.scale(box.width() / 20.0, box.height() / 20.0);
    QPen pen(colour, 1.6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    p.setPen(pen);
    p.setBrush(Qt::NoBrush);
    glyphs[page - 1](p);
    p.restore();
}
