/*
 * Paints the parts that the generated interface images are put together from, layer over layer
 * from back to front, so the order of the calls decides what stays visible. face() draws the
 * shaded body for buttonFace(), lightFace(), pressedFace() and sunkenLightFace(), and
 * lightButton(), keyFace() and arrowKey() are built on these. The functions leave their last pen
 * and brush on the painter, so a caller must set its own before drawing further. None of them
 * turns antialiasing on; that is up to the caller.
 */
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
    // Alpha is blended like the colours. t runs from 0, which gives a, to 1, which gives b;
    // outside that range a channel can leave what fromRgbF accepts. With t 0.78, a channel of 200
    // mixed towards 20 comes out near 60.
    return QColor::fromRgbF(a.redF() + (b.redF() - a.redF()) * t,
                            a.greenF() + (b.greenF() - a.greenF()) * t,
                            a.blueF() + (b.blueF() - a.blueF()) * t,
                            a.alphaF() + (b.alphaF() - a.alphaF()) * t);
}

QFont labelFont(int pixelSize)
{
    QFont font(QStringLiteral("Liberation Sans"));
    // A size in pixels keeps the text equally high whatever resolution the paint device reports.
    font.setPixelSize(pixelSize);
    font.setBold(true);
    font.setStyleStrategy(QFont::PreferAntialias);
    return font;
}

QFont chineseFont(int pixelSize)
{
    // Regular weight: at the small sizes of the images, bold strokes of the
    // denser characters run together.
    QFont font(QStringLiteral("Noto Sans CJK SC"));
    font.setPixelSize(pixelSize);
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
    // The half-pixel inset puts the middle of the 1-pixel pen on pixel centres: an edge at 0 is
    // stroked from 0 to 1, sharp and inside r.
    p.drawPath(rounded(r.adjusted(0.5, 0.5, -0.5, -0.5), radius));
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(Palette::edgeLight, 1.0));
    // One pixel further in, the radius shrinks by one as well so both outlines keep the same
    // corner centres; the clamp covers square panels.
    p.drawPath(rounded(r.adjusted(1.5, 1.5, -1.5, -1.5), qMax<qreal>(0, radius - 1)));
}

void framePanel(QPainter &p, const QSize &s)
{
    panel(p, QRectF(0, 0, s.width(), s.height()), 5);
}

void well(QPainter &p, const QRectF &r, qreal radius)
{
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(255, 255, 255, 22));
    // Three shifted shapes make the sunken edge. This light one shows a pixel beyond r at the
    // right and bottom, so r needs that much room; the dark one covers r, and the fill leaves a
    // dark pixel at the top and left.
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
    // Sunken faces pass 0 here and draw a dark line of their own where the highlight would be.
    if (shade.highlight <= 0)
        return;
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(QColor(255, 255, 255, shade.highlight), 1.0));
    // Starts and ends one radius in, so the line stays clear of the rounded corners.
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
    // The grain begins three pixels down, below the outline and the highlight that face() has just
    // drawn.
    brushed(p, r.adjusted(2, 3, -2, -2), 14);
}

void pressedFace(QPainter &p, const QRectF &r, qreal radius)
{
    // Runs from dark to light, the reverse of the raised faces, which makes the key look pushed
    // in.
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
        // The glow goes under the lens and reaches 1.6 radii, so a lit lamp of radius 5 needs 8
        // pixels free on each side of its centre.
        QRadialGradient glow(centre, radius * 1.6);
        QColor halo = colour;
        halo.setAlpha(110);
        glow.setColorAt(0.0, halo);
        glow.setColorAt(1.0, QColor(0, 0, 0, 0));
        p.setPen(Qt::NoPen);
        p.setBrush(glow);
        p.drawEllipse(centre, radius * 1.6, radius * 1.6);
    }
    // The gradient is centred up and to the left, like the glint drawn last. The opposite edge of
    // the lens lies about 1.5 radii from there, beyond the gradient's 1.3, and so takes the plain
    // rim colour.
    QRadialGradient lens(centre - QPointF(radius * 0.35, radius * 0.35), radius * 1.3);
    // An unlit lamp keeps a trace of its colour, so it can still be told from lamps of other
    // colours.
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

void glassWell(QPainter &p, const QRectF &r, qreal radius)
{
    well(p, r, radius);
    QLinearGradient sheen(r.topLeft(), r.bottomLeft());
    sheen.setColorAt(0.0, QColor(255, 255, 255, 18));
    sheen.setColorAt(0.5, QColor(255, 255, 255, 5));
    sheen.setColorAt(0.5, QColor(0, 0, 0, 0));
    p.setPen(Qt::NoPen);
    p.setBrush(sheen);
    // The same rectangle as the fill in well(), so the dark edge at the top and left stays
    // uncovered.
    p.drawRoundedRect(r.adjusted(1, 1, 0, 0), radius, radius);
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

void headedSurface(QPainter &p, const QSize &s, int band)
{
    windowSurface(p, s);
    // For a band of 40 this darkens rows 0 to 39. The dark and light lines that follow lie at 40
    // and 41, so contents should start below them.
    p.fillRect(QRect(0, 0, s.width(), band), QColor(0, 0, 0, 110));
    p.setPen(QColor(0, 0, 0, 200));
    p.drawLine(0, band, s.width(), band);
    p.setPen(QColor(255, 255, 255, 30));
    p.drawLine(0, band + 1, s.width(), band + 1);
}

void rule(QPainter &p, const QLineF &line, const QColor &dark, const QColor &light)
{
    // The light line goes to the right of a vertical line and below any other, sloping ones
    // included. The pair together looks like an engraved groove.
    const QPointF beside = line.dx() == 0 ? QPointF(1, 0) : QPointF(0, 1);
    p.setPen(dark);
    p.drawLine(line);
    p.setPen(light);
    p.drawLine(line.translated(beside));
}

void keyFace(QPainter &p, const QRectF &r, const QColor &lampColour, bool lit)
{
    buttonFace(p, r, 3, lit);
    // Ends 6 pixels above the bottom to leave the darker face free for the lamp strip. On a 41 x
    // 25 key the light face stops at 19 and the strip fills 20.5 to 22.5, from 6 to 35 across.
    lightFace(p, r.adjusted(2, 2, -2, -6), 2, lit);
    const QRectF strip(r.left() + 6, r.bottom() - 4.5, r.width() - 12, 2);
    p.setPen(Qt::NoPen);
    if (lit) {
        QColor halo = lampColour;
        halo.setAlpha(90);
        p.setBrush(halo);
        // Even grown by 1.2 pixels the halo starts at r.bottom() - 5.7, so it does not spill onto
        // the light face.
        p.drawRoundedRect(strip.adjusted(-1.5, -1.2, 1.5, 1.2), 2, 2);
    }
    p.setBrush(lit ? lampColour.lighter(125) : mix(lampColour, QColor(16, 16, 16), 0.8));
    p.drawRoundedRect(strip, 1, 1);
}

void sunkenLightFace(QPainter &p, const QRectF &r, qreal radius)
{
    // Shaded like a pressed face, darkest at the top, but in light greys, with a dark line instead
    // of the highlight.
    face(p, r, radius, {QColor(132, 132, 138), QColor(168, 168, 173), QColor(196, 196, 200), 0});
    brushed(p, r.adjusted(2, 3, -2, -2), 10);
    p.setPen(QPen(QColor(0, 0, 0, 120), 1.0));
    p.drawLine(QPointF(r.left() + radius, r.top() + 1.5), QPointF(r.right() - radius, r.top() + 1.5));
}

void arrowKey(QPainter &p, const QRectF &r, bool up, bool hover)
{
    buttonFace(p, r, 2, hover);
    const QPointF c = r.center();
    // The tighter side sets the size, so the arrow fits flat keys: 16 x 10 gives the smaller of
    // 3.52 and 3, so 3.
    const qreal half = qMin(r.width() * 0.22, r.height() * 0.3);
    // The sign turns the whole triangle, as the base lies on the other side of the centre at three
    // quarters of this distance. For an up arrow on a 16 x 10 key the tip is at 2.6 and the base
    // at 6.8.
    const qreal tip = up ? -half * 0.8 : half * 0.8;
    p.setPen(Qt::NoPen);
    p.setBrush(hover ? Palette::green : Palette::glyph);
    p.drawPolygon(QPolygonF({QPointF(c.x() - half, c.y() - tip * 0.75), QPointF(c.x() + half, c.y() - tip * 0.75),
                             QPointF(c.x(), c.y() + tip)}));
}

void faderCap(QPainter &p, const QSize &s)
{
    const QRectF r(0.5, 0.5, s.width() - 1, s.height() - 1);
    QLinearGradient fill(r.topLeft(), r.bottomLeft());
    fill.setColorAt(0.0, QColor(150, 150, 154));
    // Most of the shading falls between 0.45 and 0.55, which gives the cap a ridge across its
    // middle.
    fill.setColorAt(0.45, QColor(88, 88, 92));
    fill.setColorAt(0.55, QColor(60, 60, 63));
    fill.setColorAt(1.0, QColor(34, 34, 36));
    p.setPen(QPen(QColor(0, 0, 0, 230), 1));
    p.setBrush(fill);
    p.drawRoundedRect(r, 2.5, 2.5);
    const qreal mid = s.height() / 2.0;
    // Grip lines in mirrored pairs, each dark with a light one below. The lowest lies 7 pixels
    // under the middle, so a cap much less than 16 high cannot hold them.
    for (qreal dy : {-6.0, -3.5, 3.5, 6.0}) {
        p.setPen(QColor(0, 0, 0, 120));
        p.drawLine(QPointF(4, mid + dy), QPointF(s.width() - 4, mid + dy));
        p.setPen(QColor(255, 255, 255, 40));
        p.drawLine(QPointF(4, mid + dy + 1), QPointF(s.width() - 4, mid + dy + 1));
    }
    p.setPen(QPen(QColor(240, 240, 240), 1));
    p.drawLine(QPointF(2, mid), QPointF(s.width() - 2, mid));
}

void verticalGroove(QPainter &p, const QSize &s, const GrooveScale &scale)
{
    const qreal cx = s.width() / 2.0;
    well(p, QRectF(cx - 2.5, 5, 5, s.height() - 10), 2.5);
    // Both ends get a tick, so there are steps + 1 of them. steps and majorEvery are used as
    // divisors and must not be zero.
    for (int i = 0; i <= scale.steps; ++i) {
        // Computed from the index, not summed up, so rounding does not add up along the scale.
        // With top 12, travel 100 and 10 steps, tick 3 is at 42.
        const qreal y = scale.top + scale.travel * i / scale.steps;
        const bool major = i % scale.majorEvery == 0;
        const qreal len = major ? 9 : 6;
        p.setPen(QPen(QColor(210, 210, 210, major ? 170 : 100), 1));
        // Ticks begin 6 pixels from the centre line, clear of the groove, which reaches 2.5 pixels
        // plus its light edge.
        if (scale.right)
            p.drawLine(QPointF(cx + 6, y), QPointF(cx + 6 + len, y));
        if (scale.left)
            p.drawLine(QPointF(cx - 6 - len, y), QPointF(cx - 6, y));
    }
}

void brushed(QPainter &p, const QRectF &r, int alpha)
{
    // A fixed sequence keeps the images identical from build to build.
    quint32 seed = 0x2545F491u;
    // The sequence advances once per row from the top of r, so areas of equal height and alpha get
    // the same grain wherever they lie.
    for (int y = int(r.top()); y < int(r.bottom()); ++y) {
        seed = seed * 1664525u + 1013904223u;
        // The high byte is used because the low bits of such a generator repeat after few steps.
        // The remainder gives 0 to alpha, so 14 allows 0 to 14; alpha must not be negative.
        const int a = int((seed >> 24) % quint32(alpha + 1));
        p.setPen(QColor(255, 255, 255, a));
        p.drawLine(QPointF(r.left(), y + 0.5), QPointF(r.right(), y + 0.5));
    }
}

}  // namespace DrawKit
