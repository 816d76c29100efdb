#include "PresetImages.h"

#include "DrawKit.h"

#include <QPainter>

using namespace DrawKit;

namespace {

// The presets dialog: the table covers the top-left 321 x 311; a panel holds
// the column of file buttons (x 337, 70 wide) and another the name row and
// OK / Cancel, with a bezel round the name editor (130, 330, 188 x 21).
void presetsBackground(QPainter &p, const QSize &s)
{
    windowSurface(p, s);
    panel(p, QRectF(326, 4, s.width() - 330, 307), 5);
    panel(p, QRectF(4, 318, s.width() - 8, s.height() - 322), 5);
    well(p, QRectF(127, 327, 194, 27), 3);
}

// The mark in the presets list beside every preset: a small dark key, and on
// the amplifier's current preset the same key lit with a closed padlock.
void presetMark(QPainter &p, const QSize &s, bool current)
{
    const QRectF key(1, 1, s.width() - 2, s.height() - 2);
    buttonFace(p, key, 3, current);
    if (!current) {
        lamp(p, key.center(), 2.2, Palette::green, false);
        return;
    }
    const QColor c = Palette::accent;
    p.setPen(QPen(c, 1.4, Qt::SolidLine, Qt::RoundCap));
    p.setBrush(Qt::NoBrush);
    p.drawArc(QRectF(5.2, 3.6, 5.6, 6.4), 0, 180 * 16);
    p.drawLine(QPointF(5.2, 6.8), QPointF(5.2, 7.6));
    p.drawLine(QPointF(10.8, 6.8), QPointF(10.8, 7.6));
    p.setPen(Qt::NoPen);
    p.setBrush(c);
    p.drawRoundedRect(QRectF(3.8, 7.4, 8.4, 5.6), 1, 1);
    p.setBrush(QColor(20, 20, 20));
    p.drawEllipse(QPointF(8, 9.8), 0.9, 0.9);
}

// The presets dialog's buttons carry black text on a light face.
void presetButton(QPainter &p, const QSize &s, Look look)
{
    lightButton(p, QRectF(0, 0, s.width(), s.height()), 3, look);
}

}  // namespace

void PresetImages::append(std::vector<ImageEntry> &out)
{
    out.insert(out.end(), {
        {"background/Image/backgroup_PP.png", {423, 395}, presetsBackground},
        {"background/Image/heitiao_PL.png", {188, 21}, displayGlass},
        {"btn/Image/1-1_PCM.png", {70, 22}, [](QPainter &p, const QSize &s) { presetButton(p, s, Look::Normal); }},
        {"btn/Image/1-2_PCM.png", {70, 22}, [](QPainter &p, const QSize &s) { presetButton(p, s, Look::Hover); }},
        {"btn/Image/1-3_PCM.png", {70, 22}, [](QPainter &p, const QSize &s) { presetButton(p, s, Look::Pressed); }},
        // List icons are shown at the style's small icon size.
        {"MoLaTi/Image/Image/proglock.png", {16, 16}, [](QPainter &p, const QSize &s) { presetMark(p, s, true); }},
        {"MoLaTi/Image/Image/key(up)-1.png", {16, 16}, [](QPainter &p, const QSize &s) { presetMark(p, s, false); }},
    });
}
