#include "DrawKit.h"

#include <QLinearGradient>
#include <QPainterPath>
#include <QRadialGradient>

namespace DrawKit {

namespace {
QPainterPath rounded(const QRectF &r, qreal radius)
{
    QPainterPath path;
    path.addRoundedRect(r, radius, radius);
    return path;
}
}  // namespace

QColor mix(const QColor &a, const QColor &b, qreal t)
{
    return QColor::fromRgbF(a.redF() + (b.redF() - a.redF()) * t,
                            a.greenF() + (b.greenF() - a.greenF()) * t,
                            a.blueF() + (b.blueF() - a.blueF()) * t,
                            a.alphaF() + (b.alphaF() - a.alphaF()) * t);
}

QFont labelFont(int pixelSize)
{
    QFont font(QStringLiteral("Liberation Sans"));
    font.setPixelSize(pixelSize);
    font.setBold(true);
    font.setStyleStrategy(QFont::PreferAntialias);
    return font;
}

void panel(QPainter &p, const QRectF &r, qreal radius)
{
    QLinearGradient fill(r.topLeft(), r.bottomLeft());
    fill.setColorAt(0.0, Palette::panelTop);
    fill.setColorAt(1.0, Palette::panelBottom);
    p.setPen(QPen(Palette::edgeDark, 1.0));
    p.setBrush(fill);
    p.drawPath(rounded(r.adjusted(0.5, 0.5, -0.5, -0.5), radius));
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(Palette::edgeLight, 1.0));
    p.drawPath(rounded(r.adjusted(1.5, 1.5, -1.5, -1.5), qMax<qreal>(0, radius - 1)));
}

void well(QPainter &p, const QRectF &r, qreal radius)
{
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(255, 255, 255, 22));
    p.drawPath(rounded(r.adjusted(0, 0, 1, 1), radius));
    p.setBrush(Palette::edgeDark);
    p.drawPath(rounded(r, radius));
    p.setBrush(Palette::wellFill);
    p.drawPath(rounded(r.adjusted(1, 1, 0, 0), radius));
}

void face(QPainter &p, const QRectF &r, qreal radius, const FaceShade &shade)
{
    QLinearGradient fill(r.topLeft(), r.bottomLeft());
    fill.setColorAt(0.0, shade.top);
    fill.setColorAt(0.5, shade.middle);
    fill.setColorAt(1.0, shade.bottom);
    p.setPen(QPen(QColor(0, 0, 0, 220), 1.0));
    p.setBrush(fill);
    p.drawPath(rounded(r.adjusted(0.5, 0.5, -0.5, -0.5), radius));
    if (shade.highlight <= 0)
        return;
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(QColor(255, 255, 255, shade.highlight), 1.0));
    p.drawLine(QPointF(r.left() + radius, r.top() + 1.5), QPointF(r.right() - radius, r.top() + 1.5));
}

void buttonFace(QPainter &p, const QRectF &r, qreal radius, bool bright)
{
    if (bright)
        face(p, r, radius, {QColor(92, 92, 96), QColor(60, 60, 63), QColor(44, 44, 46), 70});
    else
        face(p, r, radius, {QColor(74, 74, 78), QColor(44, 44, 47), QColor(28, 28, 30), 45});
}

void lightFace(QPainter &p, const QRectF &r, qreal radius, bool bright)
{
    if (bright)
        face(p, r, radius, {QColor(236, 236, 240), QColor(204, 204, 209), QColor(168, 168, 174), 160});
    else
        face(p, r, radius, {QColor(210, 210, 214), QColor(176, 176, 181), QColor(136, 136, 142), 120});
    brushed(p, r.adjusted(2, 3, -2, -2), 14);
}

void pressedFace(QPainter &p, const QRectF &r, qreal radius)
{
    face(p, r, radius, {QColor(18, 18, 20), QColor(36, 36, 39), QColor(54, 54, 58), 0});
    p.setPen(QPen(QColor(0, 0, 0, 150), 1.0));
    p.drawLine(QPointF(r.left() + radius, r.top() + 1.5), QPointF(r.right() - radius, r.top() + 1.5));
}

void accentRim(QPainter &p, const QRectF &r, qreal radius)
{
    p.setPen(QPen(QColor(231, 120, 23, 200), 1));
    p.setBrush(Qt::NoBrush);
    p.drawRoundedRect(r.adjusted(1.5, 1.5, -1.5, -1.5), radius - 1, radius - 1);
}

void lamp(QPainter &p, const QPointF &centre, qreal radius, const QColor &colour, bool lit)
{
    if (lit) {
        QRadialGradient glow(centre, radius * 1.6);
        QColor halo = colour;
        halo.setAlpha(110);
        glow.setColorAt(0.0, halo);
        glow.setColorAt(1.0, QColor(0, 0, 0, 0));
        p.setPen(Qt::NoPen);
        p.setBrush(glow);
        p.drawEllipse(centre, radius * 1.6, radius * 1.6);
    }
    QRadialGradient lens(centre - QPointF(radius * 0.35, radius * 0.35), radius * 1.3);
    const QColor core = lit ? colour.lighter(150) : mix(colour, QColor(20, 20, 20), 0.78);
    const QColor rim = lit ? colour.darker(130) : mix(colour, QColor(8, 8, 8), 0.9);
    lens.setColorAt(0.0, core);
    lens.setColorAt(1.0, rim);
    p.setPen(QPen(QColor(0, 0, 0, 200), 1.0));
    p.setBrush(lens);
    p.drawEllipse(centre, radius, radius);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(255, 255, 255, lit ? 150 : 40));
    p.drawEllipse(centre - QPointF(radius * 0.35, radius * 0.38), radius * 0.3, radius * 0.22);
}

void windowSurface(QPainter &p, const QSize &s)
{
    QLinearGradient fill(0, 0, 0, s.height());
    fill.setColorAt(0.0, Palette::windowTop);
    fill.setColorAt(1.0, Palette::windowBottom);
    p.fillRect(QRect(QPoint(0, 0), s), fill);
    brushed(p, QRectF(0, 0, s.width(), s.height()), 7);
}

void displayGlass(QPainter &p, const QSize &s)
{
    p.fillRect(QRect(QPoint(0, 0), s), Palette::wellFill);
    QLinearGradient sheen(0, 0, 0, s.height());
    sheen.setColorAt(0.0, QColor(255, 255, 255, 16));
    sheen.setColorAt(0.5, QColor(255, 255, 255, 4));
    sheen.setColorAt(0.5, QColor(0, 0, 0, 0));
    p.fillRect(QRect(QPoint(0, 0), s), sheen);
    p.setPen(QColor(0, 0, 0, 200));
    p.drawLine(QPointF(0, 0.5), QPointF(s.width(), 0.5));
}

void lightButton(QPainter &p, const QRectF &r, qreal radius, Look look)
{
    if (look == Look::Pressed) {
        pressedFace(p, r, radius);
        return;
    }
    lightFace(p, r, radius, look == Look::Hover);
    if (look == Look::Hover)
        accentRim(p, r, radius);
}

void brushed(QPainter &p, const QRectF &r, int alpha)
{
    // A fixed sequence keeps the images identical from build to build.
    quint32 seed = 0x2545F491u;
    for (int y = int(r.top()); y < int(r.bottom()); ++y) {
        seed = seed * 1664525u + 1013904223u;
        const int a = int((seed >> 24) % quint32(alpha + 1));
        p.setPen(QColor(255, 255, 255, a));
        p.drawLine(QPointF(r.left(), y + 0.5), QPointF(r.right(), y + 0.5));
    }
}

}  // namespace DrawKit
