/*
 * Draws the main window's surfaces, faders, meters, lamps, link and page buttons, channel badges
 * and lock hatch. MainImages::append only fills the list: its helpers pair a path and a size with
 * a drawing function, and nothing is painted until an entry's draw is called. Where a picture
 * comes in variants, a small lambda fixes the variant, such as lit or hover, over one shared
 * drawing function. Much of the geometry is in fixed pixels matched to the sizes in the tables, so
 * the two have to change together.
 */
#include "MainImages.h"

#include "DrawKit.h"
#include "PageGlyphs.h"

#include <QLinearGradient>
#include <QPainter>

using namespace DrawKit;

namespace {

// ---- large surfaces --------------------------------------------------------

void windowBackground(QPainter &p, const QSize &s)
{
    // The transparent menu bar sits on the top 33 rows; a darker band with a
    // light edge under it keeps its white item texts readable.
    headedSurface(p, s, 33);
}

void topBar(QPainter &p, const QSize &s)
{
    // Laid down first because the panel covers the whole canvas and would hide the bezel.
    framePanel(p, s);
    // Bezel around the preset-name display (label_progname at 210, 25, 331 x 21).
    well(p, QRectF(207, 22, 337, 27), 3);
}

// Meter wells, the divider between the level part and the page part, and the
// bezels of the status and tip lines. Strips 3 and 4 sit one row lower.
void channelStrips(QPainter &p, const QSize &s, int dy)
{
    framePanel(p, s);
    // Only the two meter wells follow `dy`; the divider lines and the two bezels keep their rows.
    // With `dy` 1 the wells run from y 23 to 142, still clear of the line at 151.5.
    well(p, QRectF(146, 22 + dy, 47, 119), 2);
    well(p, QRectF(220, 22 + dy, 46, 119), 2);
    rule(p, QLineF(292.5, 8, 292.5, s.height() - 8), QColor(0, 0, 0, 190), QColor(255, 255, 255, 34));
    rule(p, QLineF(305, 151.5, 843, 151.5), QColor(0, 0, 0, 150), QColor(255, 255, 255, 24));
    well(p, QRectF(320, 157, 507, 27), 3);
    well(p, QRectF(320, 187, 507, 27), 3);
}

// ---- link button -----------------------------------------------------------

void usbGlyph(QPainter &p, const QColor &c)
{
    // The trunk runs along y 14.5, the middle of the 29 pixel high button, and the glyph ends
    // before x 41, clear of the lamp well that begins at x 47.
    p.setPen(QPen(c, 1.6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Qt::NoBrush);
    p.drawLine(QPointF(11, 14.5), QPointF(36, 14.5));
    p.drawPolyline(QPolygonF({QPointF(18, 14.5), QPointF(22, 8.5), QPointF(27, 8.5)}));
    p.drawPolyline(QPolygonF({QPointF(22, 14.5), QPointF(26, 20.5), QPointF(30, 20.5)}));
    p.setBrush(c);
    p.drawEllipse(QPointF(10, 14.5), 2.6, 2.6);
    p.drawEllipse(QPointF(28.5, 8.5), 1.7, 1.7);
    p.drawRect(QRectF(30, 19, 3, 3));
    p.drawPolygon(QPolygonF({QPointF(40, 14.5), QPointF(35, 11.5), QPointF(35, 17.5)}));
}

void netGlyph(QPainter &p, const QColor &c)
{
    p.setPen(QPen(c, 1.5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Qt::NoBrush);
    p.drawPolyline(QPolygonF({QPointF(24, 11), QPointF(24, 14.5)}));
    p.drawPolyline(QPolygonF({QPointF(13, 18), QPointF(13, 14.5), QPointF(35, 14.5), QPointF(35, 18)}));
    // The boxes come after the lines so that they cover the round caps of the line ends. Only the
    // fill is darkened, a channel of 228 falling to about 103; the outline keeps the full glyph
    // colour.
    p.setBrush(mix(c, QColor(0, 0, 0), 0.55));
    p.drawRect(QRectF(19, 4.5, 10, 6.5));
    p.drawRect(QRectF(8, 18, 10, 6.5));
    p.drawRect(QRectF(30, 18, 10, 6.5));
}

void linkButton(QPainter &p, const QSize &s, bool usb, bool online)
{
    buttonFace(p, QRectF(0, 0, s.width(), s.height()), 4, false);
    const QColor glyph = online ? QColor(228, 236, 220) : QColor(150, 150, 150);
    if (usb)
        usbGlyph(p, glyph);
    else
        netGlyph(p, glyph);
    // A corner radius of 5.5 makes the 11 pixel square a circle. Its centre is 47 + 5.5 = 52.5
    // across and 9 + 5.5 = 14.5 down, the same point as the lamp's, which leaves 1.5 pixels around
    // the lens.
    well(p, QRectF(47, 9, 11, 11), 5.5);
    // Offline passes red with `lit` false, so the lamp shows a dimmed red rather than a glowing
    // one.
    lamp(p, QPointF(52.5, 14.5), 4, online ? Palette::green : Palette::red, online);
}

// ---- small controls --------------------------------------------------------

void indicator(QPainter &p, const QSize &s, bool checked)
{
    well(p, QRectF(0, 0, s.width() - 1, s.height() - 1), 2);
    p.setPen(QPen(QColor(150, 150, 150, 150), 1));
    p.setBrush(Qt::NoBrush);
    p.drawRoundedRect(QRectF(0.5, 0.5, s.width() - 1, s.height() - 1), 2, 2);
    if (!checked)
        return;
    // The mark is inset by 3 pixels on each side, which leaves 7 x 6 pixels of green in the 13 x
    // 12 image.
    QLinearGradient fill(0, 3, 0, s.height() - 3);
    fill.setColorAt(0, Palette::green.lighter(130));
    fill.setColorAt(1, Palette::green.darker(130));
    p.setPen(Qt::NoPen);
    p.setBrush(fill);
    p.drawRoundedRect(QRectF(3, 3, s.width() - 6, s.height() - 6), 1.2, 1.2);
}

void textButton(QPainter &p, const QSize &s)
{
    buttonFace(p, QRectF(0, 0, s.width(), s.height()), 3, false);
}

// Gain fader groove: a recessed slot along the handle's travel with a tick
// every 10 dB, on the side facing the scale between the two faders.
void faderGroove(QPainter &p, const QSize &s, bool ticksRight)
{
    // The 19 pixel high cap moves its centre from 9.5 down to 134 - 9.5 = 124.5, so the marks span
    // 115 pixels: 10 steps of 11.5 pixels, with every fifth mark longer.
    verticalGroove(p, s, {9.5, s.height() - 19.0, 10, 5, !ticksRight, ticksRight});
}

// ---- meters and lamps ------------------------------------------------------

constexpr int meterSegments = 22;

// Counting from the top, segments 0 to 2 are red, 3 to 6 amber and the remaining 15 of the 22
// green.
QColor segmentColour(int fromTop)
{
    if (fromTop < 3)
        return Palette::red;
    if (fromTop < 7)
        return Palette::amber;
    return Palette::green;
}

void meterDark(QPainter &p, const QSize &s)
{
    p.fillRect(QRect(QPoint(0, 0), s), QColor(6, 6, 6));
    p.setPen(Qt::NoPen);
    for (int i = 0; i < meterSegments; ++i) {
        p.setBrush(mix(segmentColour(i), QColor(14, 14, 14), 0.8));
        // Segments are 4 pixels high at a pitch of 5. The last, i = 21, starts at y 106 and ends
        // at 110, so all 22 fit the 111 pixel image with one free row at the top and one at the
        // bottom.
        p.drawRect(QRectF(2, 1 + i * 5, s.width() - 4, 4));
    }
}

// The lit part is stretched from the handle down to the bottom, so it is a
// plain bar: any pattern in it would squeeze with the level.
void meterLit(QPainter &p, const QSize &s)
{
    // The shading runs across the width only, so vertical stretching leaves it unchanged. The 2
    // pixel side margins match those of the dark segments, which keeps the two images in line.
    QLinearGradient fill(2, 0, s.width() - 2, 0);
    fill.setColorAt(0.0, Palette::green.darker(160));
    fill.setColorAt(0.5, Palette::green.lighter(115));
    fill.setColorAt(1.0, Palette::green.darker(160));
    p.fillRect(QRectF(2, 0, s.width() - 4, s.height()), fill);
}

void meterCap(QPainter &p, const QSize &s)
{
    p.fillRect(QRectF(2, 0, s.width() - 4, s.height()), QColor(206, 255, 120));
}

void lampTile(QPainter &p, const QSize &s, bool lit)
{
    well(p, QRectF(0, 0, s.width() - 1, s.height() - 1), 2.5);
    lamp(p, QPointF(s.width() / 2.0, s.height() / 2.0), 4.3, Palette::green, lit);
}

// ---- page buttons, badges, lock overlay ------------------------------------

void pageButton(QPainter &p, const QSize &s, int page, bool hover)
{
    const QRectF r(0, 0, s.width(), s.height());
    buttonFace(p, r, 4, hover);
    if (hover)
        accentRim(p, r, 4);
    PageGlyphs::draw(p, page, QRectF(6, 6, 19, 19), hover ? Palette::accent : Palette::glyph);
}

void channelBadge(QPainter &p, const QSize &s, int channel)
{
    const QPointF c(s.width() / 2.0, s.height() / 2.0);
    QLinearGradient fill(0, 0, 0, s.height());
    fill.setColorAt(0, QColor(70, 70, 74));
    fill.setColorAt(1, QColor(22, 22, 24));
    p.setPen(QPen(Palette::accent, 1.5));
    p.setBrush(fill);
    p.drawEllipse(c, 11, 11);
    p.setFont(labelFont(14));
    p.setPen(QColor(236, 236, 236));
    p.drawText(QRectF(0, 0, s.width(), s.height()), Qt::AlignCenter, QString::number(channel));
}

// Tiled over every covered control, so it is a small seamless hatch.
void lockHatch(QPainter &p, const QSize &s)
{
    p.setCompositionMode(QPainter::CompositionMode_Source);
    for (int y = 0; y < s.height(); ++y) {
        for (int x = 0; x < s.width(); ++x) {
            // The diagonals repeat every s.width() pixels, so copies join seamlessly side by side;
            // they also join one above the other because the tile is square. In the 8 x 8 tile,
            // phase 0 is a light line, phase 1 a dark one beside it and the other six a dim fill.
            const int phase = (x + y) % s.width();
            const QColor c = phase == 0 ? QColor(120, 120, 120, 170)
                           : phase == 1 ? QColor(0, 0, 0, 190) : QColor(10, 10, 10, 150);
            p.fillRect(x, y, 1, 1, c);
        }
    }
}

// ---- the table -------------------------------------------------------------

void addPageButtons(std::vector<ImageEntry> &out)
{
    for (int page = 1; page <= 8; ++page) {
        // `page` is captured by value because the drawing function runs after the loop has ended.
        out.push_back({QStringLiteral("btn/Image/key%1.png").arg(page), {31, 31},
                       [page](QPainter &p, const QSize &s) { pageButton(p, s, page, false); }});
        out.push_back({QStringLiteral("btn/Image/key%1-1.png").arg(page), {31, 31},
                       [page](QPainter &p, const QSize &s) { pageButton(p, s, page, true); }});
    }
}

void addBadges(std::vector<ImageEntry> &out)
{
    for (int ch = 1; ch <= 4; ++ch)
        out.push_back({QStringLiteral("MoLaTi/Image/Image/%1(mix).png").arg(ch), {25, 25},
                       [ch](QPainter &p, const QSize &s) { channelBadge(p, s, ch); }});
}

void addSurfaces(std::vector<ImageEntry> &out)
{
    out.insert(out.end(), {
        {"background/Image/backgroup.png", {887, 578}, windowBackground},
        {"background/Image/gezi1.png", {853, 67}, topBar},
        {"background/Image/gezi2.png", {853, 223}, [](QPainter &p, const QSize &s) { channelStrips(p, s, 0); }},
        {"background/Image/gezi3.png", {853, 225}, [](QPainter &p, const QSize &s) { channelStrips(p, s, 1); }},
    });
}

void addControls(std::vector<ImageEntry> &out)
{
    // The suffix "-1" has no fixed meaning here: it is the dark lamp for greenkuang but the
    // checked state for the indicator. For the link buttons, 1 is offline and 2 online.
    out.insert(out.end(), {
        {"background/Image/tiao(left).png", {39, 134}, [](QPainter &p, const QSize &s) { faderGroove(p, s, true); }},
        {"background/Image/tiao(right).png", {39, 134}, [](QPainter &p, const QSize &s) { faderGroove(p, s, false); }},
        {"background/Image/greenkuang-1.png", {14, 14}, [](QPainter &p, const QSize &s) { lampTile(p, s, false); }},
        {"background/Image/greenkuang.png", {14, 14}, [](QPainter &p, const QSize &s) { lampTile(p, s, true); }},
        {"btn/Image/usb1.png", {63, 29}, [](QPainter &p, const QSize &s) { linkButton(p, s, true, false); }},
        {"btn/Image/usb2.png", {63, 29}, [](QPainter &p, const QSize &s) { linkButton(p, s, true, true); }},
        {"btn/Image/net1.png", {63, 29}, [](QPainter &p, const QSize &s) { linkButton(p, s, false, false); }},
        {"btn/Image/net2.png", {63, 29}, [](QPainter &p, const QSize &s) { linkButton(p, s, false, true); }},
        {"btn/Image/2.png", {13, 12}, [](QPainter &p, const QSize &s) { indicator(p, s, false); }},
        {"btn/Image/2-1.png", {13, 12}, [](QPainter &p, const QSize &s) { indicator(p, s, true); }},
        {"btn/Image/key(recall).png", {44, 21}, textButton},
        {"btn/Image/key(muted).png", {42, 18}, textButton},
        {"btn/Image/huakuai.png", {35, 19}, faderCap},
    });
}

void addMeters(std::vector<ImageEntry> &out)
{
    out.insert(out.end(), {
        {"MoLaTi/Image/Image/Level0.png", {13, 2}, meterCap},
        {"MoLaTi/Image/Image/Level1.png", {13, 111}, meterLit},
        {"MoLaTi/Image/Image/Level2.png", {13, 111}, meterDark},
        {"MoLaTi/Image/Image/tt.png", {8, 8}, lockHatch},
    });
}

}  // namespace

void MainImages::append(std::vector<ImageEntry> &out)
{
    addSurfaces(out);
    addControls(out);
    addMeters(out);
    addPageButtons(out);
    addBadges(out);
}
