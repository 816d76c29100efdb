#include "PageImages.h"

#include "DrawKit.h"

#include <QLinearGradient>
#include <QPainter>

using namespace DrawKit;

namespace {

const QColor ruleDark(0, 0, 0, 160);
const QColor ruleLight(255, 255, 255, 28);

// The body of the delay and limiter pages: two channel groups side by side,
// 168 wide each, with a groove between them.
void pairPanel(QPainter &p, const QSize &s)
{
    framePanel(p, s);
    rule(p, QLineF(167.5, 10, 167.5, s.height() - 10), ruleDark, ruleLight);
}

// The protection page's body: voltage on the left, temperature from x 321.
void protectionPanel(QPainter &p, const QSize &s)
{
    framePanel(p, s);
    rule(p, QLineF(320.5, 10, 320.5, s.height() - 10), ruleDark, ruleLight);
}

// The output-mode group: a heading over the top 26 rows (label_2 at y 5) and
// the Apply button below the note, from y 140.
void outputModePanel(QPainter &p, const QSize &s)
{
    framePanel(p, s);
    rule(p, QLineF(8, 27.5, s.width() - 8, 27.5), ruleDark, ruleLight);
    rule(p, QLineF(8, 134.5, s.width() - 8, 134.5), ruleDark, ruleLight);
}

// The load page's controls: Test and Record on top, then the status line,
// which is a borderless button without an image and so gets its bezel here
// (150, 60, 101 x 21).
void loadPanel(QPainter &p, const QSize &s)
{
    framePanel(p, s);
    rule(p, QLineF(8, 50.5, s.width() - 8, 50.5), ruleDark, ruleLight);
    well(p, QRectF(147, 57, 107, 27), 3);
}

// The plate under a channel caption: dark glass for the light caption text,
// with a green line under it.
void captionPlate(QPainter &p, const QSize &s)
{
    glassWell(p, QRectF(0, 0, s.width() - 1, s.height() - 1), 3);
    QLinearGradient line(10, 0, s.width() - 10, 0);
    line.setColorAt(0.0, QColor(118, 214, 0, 0));
    line.setColorAt(0.5, QColor(118, 214, 0, 170));
    line.setColorAt(1.0, QColor(118, 214, 0, 0));
    p.setPen(QPen(QBrush(line), 1));
    p.drawLine(QPointF(10, s.height() - 5.5), QPointF(s.width() - 10, s.height() - 5.5));
}

void applyKey(QPainter &p, const QSize &s, bool pressed)
{
    const QRectF r(0, 0, s.width(), s.height());
    if (pressed)
        sunkenLightFace(p, r, 3);
    else
        lightFace(p, r, 3, false);
}

// The handle of the horizontal sliders: a cap lit from above with grip lines
// along the travel and a white centre line across it.
void sliderCap(QPainter &p, const QSize &s)
{
    const QRectF r(0.5, 0.5, s.width() - 1, s.height() - 1);
    face(p, r, 3, {QColor(150, 150, 154), QColor(74, 74, 78), QColor(34, 34, 36), 60});
    const qreal mid = s.width() / 2.0;
    for (qreal dx : {-7.0, -4.5, 4.5, 7.0}) {
        p.setPen(QColor(0, 0, 0, 120));
        p.drawLine(QPointF(mid + dx, 5), QPointF(mid + dx, s.height() - 5));
        p.setPen(QColor(255, 255, 255, 40));
        p.drawLine(QPointF(mid + dx + 1, 5), QPointF(mid + dx + 1, s.height() - 5));
    }
    p.setPen(QPen(QColor(240, 240, 240), 1));
    p.drawLine(QPointF(mid, 2), QPointF(mid, s.height() - 2));
}

// The delay slider's groove, a vertical groove turned on its side: the slot
// along the middle and a mark every tenth of the range below it, over the
// travel of the 25 pixel wide handle.
void delayGroove(QPainter &p, const QSize &s)
{
    p.translate(0, s.height());
    p.rotate(-90);
    const qreal top = 12.5, travel = s.width() - 25.0;
    verticalGroove(p, s.transposed(), {top, travel, 10, 5, true, false});
}

void addSurfaces(std::vector<ImageEntry> &out)
{
    // Each page's heading sits in the band at the top: delay and limiter
    // 36 rows, protection 38, the load page's caption and heading 87.
    out.insert(out.end(), {
        {"background/Image/backgroup_POD.png", {352, 301}, [](QPainter &p, const QSize &s) { headedSurface(p, s, 40); }},
        {"background/Image/kuang_POD.png", {337, 253}, pairPanel},
        {"background/Image/backgroup_PAMP.png", {657, 290}, [](QPainter &p, const QSize &s) { headedSurface(p, s, 41); }},
        {"background/Image/kuang1_PAMP.png", {641, 241}, protectionPanel},
        {"background/Image/backgroup_POL.png", {281, 343}, [](QPainter &p, const QSize &s) { headedSurface(p, s, 84); }},
        {"background/Image/kuang_POL.png", {267, 252}, loadPanel},
        {"background/Image/kuang_POS.png", {186, 169}, outputModePanel},
    });
}

void addControls(std::vector<ImageEntry> &out)
{
    out.insert(out.end(), {
        {"btn/Image/1_POD.png", {127, 35}, captionPlate},
        {"btn/Image/key(apply).png", {67, 18}, [](QPainter &p, const QSize &s) { applyKey(p, s, false); }},
        {"btn/Image/key(apply)-1.png", {67, 18}, [](QPainter &p, const QSize &s) { applyKey(p, s, true); }},
        {"btn/Image/huankuai_POD.png", {25, 26}, sliderCap},
        {"background/Image/tiao_POD.png", {128, 23}, delayGroove},
    });
}

}  // namespace

void PageImages::append(std::vector<ImageEntry> &out)
{
    addSurfaces(out);
    addControls(out);
}
