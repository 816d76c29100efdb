#include "InputPageImages.h"

#include "DrawKit.h"

#include <QPainter>

using namespace DrawKit;

namespace {

// ---- surfaces --------------------------------------------------------------

// The output-mode page (209 x 232) shows this background too, cut to its
// size; its heading (31 rows) and its group (from y 50) fit the same band.
void inputBackground(QPainter &p, const QSize &s)
{
    headedSurface(p, s, 44);
}

// ---- input-mode pictures ---------------------------------------------------
//
// Each picture shows the two inputs of the pair on top and the pair's two
// amplifier channels below, joined as the mode routes them, under the mode's
// name. The Y input's picture serves both pairs and both languages, so it
// names no channel and says only "Y".

enum class Route { Stereo, Sum, Y };

struct ModePicture {
    Route route;
    int firstChannel;  // 1 or 3; 0 for the Y input, which names none
    QString title;
    bool chinese;
};

constexpr qreal leftX = 15.5, rightX = 34.5, middleX = 25.0;
constexpr qreal jackY = 23.0, nodeY = 33.0, outputTop = 45.0;
const QColor signal(118, 214, 0);

void title(QPainter &p, const QSize &s, const ModePicture &m)
{
    p.setFont(m.chinese ? chineseFont(12) : labelFont(11));
    p.setPen(QColor(226, 226, 226));
    p.drawText(QRectF(1, 1, s.width() - 2, 16), Qt::AlignCenter, m.title);
}

void jack(QPainter &p, const QPointF &c)
{
    p.setPen(QPen(signal, 1.4));
    p.setBrush(QColor(20, 20, 20));
    p.drawEllipse(c, 3.6, 3.6);
    p.setPen(Qt::NoPen);
    p.setBrush(signal.lighter(130));
    p.drawEllipse(c, 1.2, 1.2);
}

// A signal line ending in an arrowhead at `to`.
void feed(QPainter &p, const QPointF &from, const QPointF &to)
{
    QLineF shaft(to, from);
    shaft.setLength(4.5);
    const QPointF base = shaft.p2();
    const QLineF side = shaft.normalVector();
    const QPointF wing(side.dx() * 0.6, side.dy() * 0.6);
    p.setPen(QPen(signal, 1.4, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(from, base);
    p.setPen(Qt::NoPen);
    p.setBrush(signal);
    p.drawPolygon(QPolygonF({to, base + wing, base - wing}));
}

// An amplifier's triangle, for outputs that have no channel number.
void amplifierMark(QPainter &p, const QRectF &box)
{
    const QPointF c = box.center();
    p.setPen(QPen(QColor(236, 236, 236), 1.1, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Qt::NoBrush);
    p.drawPolygon(QPolygonF({QPointF(c.x() - 4, c.y() - 2.5), QPointF(c.x() + 4, c.y() - 2.5), QPointF(c.x(), c.y() + 3)}));
}

void outputs(QPainter &p, const QSize &s, int firstChannel)
{
    p.setFont(labelFont(10));
    for (int i = 0; i < 2; ++i) {
        const QRectF box(i == 0 ? 6 : 25, outputTop, 18, s.height() - outputTop - 3);
        buttonFace(p, box, 2, false);
        if (firstChannel == 0) {
            amplifierMark(p, box);
            continue;
        }
        p.setPen(QColor(236, 236, 236));
        p.drawText(box, Qt::AlignCenter, QString::number(firstChannel + i));
    }
}

void summingNode(QPainter &p)
{
    p.setPen(QPen(signal, 1.2));
    p.setBrush(QColor(20, 20, 20));
    p.drawEllipse(QPointF(middleX, nodeY), 4.6, 4.6);
    p.drawLine(QPointF(middleX - 2.6, nodeY), QPointF(middleX + 2.6, nodeY));
    p.drawLine(QPointF(middleX, nodeY - 2.6), QPointF(middleX, nodeY + 2.6));
}

void routes(QPainter &p, Route route)
{
    const QPointF outLeft(leftX, outputTop - 1), outRight(rightX, outputTop - 1);
    if (route == Route::Stereo) {
        feed(p, QPointF(leftX, jackY + 4), outLeft);
        feed(p, QPointF(rightX, jackY + 4), outRight);
        return;
    }
    const QPointF node(middleX, nodeY);
    p.setPen(QPen(signal, 1.4, Qt::SolidLine, Qt::RoundCap));
    if (route == Route::Sum) {
        p.drawLine(QPointF(leftX + 2, jackY + 3), node);
        p.drawLine(QPointF(rightX - 2, jackY + 3), node);
    } else {
        p.drawLine(QPointF(middleX, jackY + 4), node);
    }
    feed(p, node, outLeft);
    feed(p, node, outRight);
    if (route == Route::Sum) {
        summingNode(p);
        return;
    }
    p.setPen(Qt::NoPen);
    p.setBrush(signal);
    p.drawEllipse(node, 1.8, 1.8);
}

void modePicture(QPainter &p, const QSize &s, const ModePicture &m)
{
    glassWell(p, QRectF(0, 0, s.width() - 1, s.height() - 1), 3);
    title(p, s, m);
    if (m.route == Route::Y) {
        jack(p, QPointF(middleX, jackY));
    } else {
        jack(p, QPointF(leftX, jackY));
        jack(p, QPointF(rightX, jackY));
    }
    routes(p, m.route);
    outputs(p, s, m.firstChannel);
}

void addModePictures(std::vector<ImageEntry> &out)
{
    // The page's picture widget is 50 x 60.
    const QSize size(50, 60);
    const QString folder = QStringLiteral("MoLaTi/Image/Image/");
    const std::vector<std::pair<QString, ModePicture>> pictures = {
        {"StereoCH1.png", {Route::Stereo, 1, "Stereo", false}},
        {"StereoCH1_ch.png", {Route::Stereo, 1, "立体声", true}},
        {"StereoCH3.png", {Route::Stereo, 3, "Stereo", false}},
        {"StereoCH3_ch.png", {Route::Stereo, 3, "立体声", true}},
        {"SumCH1.png", {Route::Sum, 1, "Sum", false}},
        {"SumCH1_ch.png", {Route::Sum, 1, "叠加", true}},
        {"SumCH3.png", {Route::Sum, 3, "Sum", false}},
        {"SumCH3_ch.png", {Route::Sum, 3, "叠加", true}},
        {"InputY.png", {Route::Y, 0, "Y", false}},
    };
    for (const auto &[name, picture] : pictures)
        out.push_back({folder + name, size, [m = picture](QPainter &p, const QSize &s) { modePicture(p, s, m); }});
}

}  // namespace

void InputPageImages::append(std::vector<ImageEntry> &out)
{
    out.insert(out.end(), {
        {"background/Image/backgroup_PIS.png", {631, 253}, inputBackground},
        // The body below the heading band, 8 pixels in from the window's edges.
        {"background/Image/kuang_PIS.png", {615, 201}, framePanel},
    });
    addModePictures(out);
}
