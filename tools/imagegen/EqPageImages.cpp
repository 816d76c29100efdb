#include "EqPageImages.h"

#include "DrawKit.h"

#include <QLinearGradient>
#include <QPainter>

using namespace DrawKit;

namespace {

// A vertical separator between band columns: a dark and a light line that
// fade out towards both ends.
void separator(QPainter &p, const QSize &s)
{
    auto fading = [&s](int alpha, int shade) {
        QLinearGradient g(0, 0, 0, s.height());
        g.setColorAt(0.0, QColor(shade, shade, shade, 0));
        g.setColorAt(0.12, QColor(shade, shade, shade, alpha));
        g.setColorAt(0.88, QColor(shade, shade, shade, alpha));
        g.setColorAt(1.0, QColor(shade, shade, shade, 0));
        return g;
    };
    p.fillRect(QRectF(0.5, 0, 1, s.height()), fading(190, 0));
    p.fillRect(QRectF(1.5, 0, 1, s.height()), fading(40, 255));
}

void key(QPainter &p, const QSize &s, const QColor &lamp, bool lit)
{
    keyFace(p, QRectF(0, 0, s.width(), s.height()), lamp, lit);
}

void dropDown(QPainter &p, const QSize &s, bool hover)
{
    arrowKey(p, QRectF(0, 0, s.width(), s.height()), false, hover);
}

// The groove of the band gain faders (51 x 123): the slot and a mark every
// 5 dB from +15 to -15 on both sides, over the travel of the 23 pixel high
// handle.
void gainGroove(QPainter &p, const QSize &s)
{
    verticalGroove(p, s, {11.5, s.height() - 23.0, 6, 3, true, true});
}

void addKeys(std::vector<ImageEntry> &out)
{
    // The crossover's large enable key has no size of its own in its page;
    // 71 x 31 stands beside the 15 pt crossover frequency box. Its lit look is
    // the "-1" image, as with the small enable keys: the page shows it while
    // the crossover is off, under the caption "Bypass".
    const QSize channel(37, 37), bypass(109, 37), big(71, 31);
    const QColor amber = Palette::amber, green = Palette::green;
    out.insert(out.end(), {
        {"btn/Image/key(ch1).png", channel, [green](QPainter &p, const QSize &s) { key(p, s, green, false); }},
        {"btn/Image/key(ch1)-1.png", channel, [green](QPainter &p, const QSize &s) { key(p, s, green, true); }},
        {"btn/Image/key(ch1 bypassed).png", bypass, [amber](QPainter &p, const QSize &s) { key(p, s, amber, false); }},
        {"btn/Image/key(ch1 bypassed)-1.png", bypass, [amber](QPainter &p, const QSize &s) { key(p, s, amber, true); }},
        {"btn/Image/key(enable)_big.png", big, [green](QPainter &p, const QSize &s) { key(p, s, green, false); }},
        {"btn/Image/key(enable)_big-1.png", big, [green](QPainter &p, const QSize &s) { key(p, s, green, true); }},
    });
}

void addBandControls(std::vector<ImageEntry> &out)
{
    // The drop-down button of the filter-type combo boxes, which are 20 high.
    const QSize combo(18, 20);
    out.insert(out.end(), {
        {"btn/Image/key(down)_S.png", combo, [](QPainter &p, const QSize &s) { dropDown(p, s, false); }},
        {"btn/Image/key(down)_S-1.png", combo, [](QPainter &p, const QSize &s) { dropDown(p, s, true); }},
        {"btn/Image/huakuai-1.png", {21, 23}, faderCap},
        {"background/Image/tiao(schedule).png", {51, 123}, gainGroove},
        {"MoLaTi/Image/Image/fenggexian.png", {3, 238}, separator},
    });
}

}  // namespace

void EqPageImages::append(std::vector<ImageEntry> &out)
{
    // The band panel of both EQ pages (853 x 269). The crossover page frames
    // its panels with it too; their sizes are its own, so it shows them cut
    // or, as a border image, stretched, and the panel keeps no inner marks
    // that would go astray either way.
    out.push_back({"background/Image/kuang.png", {853, 269}, framePanel});
    addKeys(out);
    addBandControls(out);
}
