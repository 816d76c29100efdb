#include "ControlImages.h"

#include "DrawKit.h"

#include <QPainter>

using namespace DrawKit;

namespace {

// The spin boxes are 20 to 22 pixels high and split that between their two
// buttons, about 16 by 10 each in the default style.
const QSize arrowSize{16, 10};

// The enable keys are 41 by 25 wherever the pages give their size. The lit
// look is the "-1" image: on the pages that caption the key "Enable" it shows
// while the block is on, on those that caption it "Bypass" while the block is
// bypassed, so in both the lit key reads as its caption being in force.
const QSize enableSize{41, 25};

void arrow(QPainter &p, const QSize &s, bool up, bool hover)
{
    arrowKey(p, QRectF(0, 0, s.width(), s.height()), up, hover);
}

void enableKey(QPainter &p, const QSize &s, bool lit)
{
    keyFace(p, QRectF(0, 0, s.width(), s.height()), Palette::green, lit);
}

}  // namespace

void ControlImages::append(std::vector<ImageEntry> &out)
{
    out.insert(out.end(), {
        {"btn/Image/key(up).png", arrowSize, [](QPainter &p, const QSize &s) { arrow(p, s, true, false); }},
        {"btn/Image/key(up)-1.png", arrowSize, [](QPainter &p, const QSize &s) { arrow(p, s, true, true); }},
        {"btn/Image/key(down).png", arrowSize, [](QPainter &p, const QSize &s) { arrow(p, s, false, false); }},
        {"btn/Image/key(down)-1.png", arrowSize, [](QPainter &p, const QSize &s) { arrow(p, s, false, true); }},
        {"btn/Image/key(enable).png", enableSize, [](QPainter &p, const QSize &s) { enableKey(p, s, false); }},
        {"btn/Image/key(enable)-1.png", enableSize, [](QPainter &p, const QSize &s) { enableKey(p, s, true); }},
    });
}
