#include "GraphImages.h"

#include "DrawKit.h"

#include <QPainter>
#include <QRadialGradient>

using namespace DrawKit;

namespace {

// A marker is drawn centred on its point with its 24 x 24 image placed 12
// pixels up and left of it, and the white label centred on the point; the
// inactive image is placed one pixel further left, so its disc is drawn one
// pixel right of the image's centre to stay under the label.
const QSize markerSize{24, 24};
// Two-character labels ("LF", "H1") need most of the 20 pixel label square.
constexpr qreal discRadius = 10.5;

void activeMarker(QPainter &p, const QSize &)
{
    const QPointF c(12, 12);
    QRadialGradient glow(c, 12);
    glow.setColorAt(0.6, QColor(118, 214, 0, 120));
    glow.setColorAt(1.0, QColor(118, 214, 0, 0));
    p.setPen(Qt::NoPen);
    p.setBrush(glow);
    p.drawEllipse(c, 12, 12);
    QRadialGradient fill(c - QPointF(3, 3), discRadius * 1.6);
    fill.setColorAt(0.0, QColor(62, 88, 30));
    fill.setColorAt(1.0, QColor(18, 30, 6));
    p.setPen(QPen(Palette::green.lighter(120), 1.6));
    p.setBrush(fill);
    p.drawEllipse(c, discRadius, discRadius);
}

void inactiveMarker(QPainter &p, const QSize &)
{
    const QPointF c(13, 12);
    QRadialGradient fill(c - QPointF(3, 3), discRadius * 1.6);
    fill.setColorAt(0.0, QColor(78, 78, 82, 220));
    fill.setColorAt(1.0, QColor(30, 30, 32, 220));
    p.setPen(QPen(QColor(170, 170, 170, 200), 1.2));
    p.setBrush(fill);
    p.drawEllipse(c, discRadius - 0.5, discRadius - 0.5);
}

}  // namespace

void GraphImages::append(std::vector<ImageEntry> &out)
{
    out.insert(out.end(), {
        {"graph/Image/HoverPoint_active.png", markerSize, activeMarker},
        {"graph/Image/HoverPoint_inactive.png", markerSize, inactiveMarker},
    });
}
