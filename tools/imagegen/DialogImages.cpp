#include "DialogImages.h"

#include "DrawKit.h"

#include <QPainter>

using namespace DrawKit;

namespace {

// The connection dialog (647 x 348). Its right-hand column (x 455) gets a
// panel below the header row, whose name editor reaches into the column. The
// About box (400 x 300) shows the same image, cut to its size: left of the
// column the surface stays plain, so nothing is cut there.
void connectBackground(QPainter &p, const QSize &s)
{
    windowSurface(p, s);
    panel(p, QRectF(453, 42, s.width() - 455, s.height() - 46), 5);
}

// The frame of the mode choice (group box 130 x 91 with its title on top)
// and of the Sweep button below it (20, 110).
void modeFrame(QPainter &p, const QSize &s)
{
    framePanel(p, s);
    rule(p, QLineF(8, 21.5, s.width() - 8, 21.5), QColor(0, 0, 0, 150), QColor(255, 255, 255, 26));
    rule(p, QLineF(8, 99.5, s.width() - 8, 99.5), QColor(0, 0, 0, 150), QColor(255, 255, 255, 26));
}

// The lock dialog: its title over the top 39 rows, a bezel round the code
// editor (40, 60, 188 x 21), the two buttons below.
void lockBackground(QPainter &p, const QSize &s)
{
    headedSurface(p, s, 40);
    well(p, QRectF(37, 57, 194, 27), 3);
}

void button(QPainter &p, const QSize &s, qreal radius, Look look)
{
    lightButton(p, QRectF(0, 0, s.width(), s.height()), radius, look);
}

void addButtons(std::vector<ImageEntry> &out)
{
    // Sweep is 87 x 37; WRITE and READ are 52 x 24, and the load page shows
    // the same images on its 52 x 25 buttons: drawn 25 high, the shorter
    // buttons lose only the dark bottom line instead of repeating the top one.
    const QSize sweep(87, 37), test(52, 25);
    out.insert(out.end(), {
        {"btn/Image/3-1_PCM.png", sweep, [](QPainter &p, const QSize &s) { button(p, s, 4, Look::Normal); }},
        {"btn/Image/3-2_PCM.png", sweep, [](QPainter &p, const QSize &s) { button(p, s, 4, Look::Hover); }},
        {"btn/Image/3-3_PCM.png", sweep, [](QPainter &p, const QSize &s) { button(p, s, 4, Look::Pressed); }},
        {"btn/Image/key(test)_POL.png", test, [](QPainter &p, const QSize &s) { button(p, s, 3, Look::Normal); }},
        {"btn/Image/key(test)_POL-1.png", test, [](QPainter &p, const QSize &s) { button(p, s, 3, Look::Hover); }},
        {"btn/Image/key(test)_POL-2.png", test, [](QPainter &p, const QSize &s) { button(p, s, 3, Look::Pressed); }},
    });
}

}  // namespace

void DialogImages::append(std::vector<ImageEntry> &out)
{
    out.insert(out.end(), {
        {"background/Image/backgroup_PCM.png", {647, 348}, connectBackground},
        {"background/Image/kuang_PCM.png", {130, 164}, modeFrame},
        {"background/Image/2_PCM.png", {108, 21}, displayGlass},
        {"background/Image/backgroup_PL.png", {269, 128}, lockBackground},
    });
    addButtons(out);
}
