/*
 * Gives curves, markers and axis labels a common look by changing the objects handed in, and
 * formats value texts; it keeps no state of its own.
 */
#include "GraphLook.h"

#include "CAudioCurve.h"
#include "CHoverPoint.h"
#include "CurveTables.h"

#include <QLabel>
#include <QLocale>

#include <algorithm>

namespace GraphLook {

void styleCurve(CAudioCurve& curve, int channel, bool singleCurve)
{
    const CurveColor& c = CurveColors[std::size_t(boundChannel(channel))];
    curve.setPenColor(QColor(c.r, c.g, c.b));
    curve.setFillColor(QColor(c.r, c.g, c.b));
    curve.setPenAlpha(0.15);
    curve.setPenWidth(2);
    curve.setFillUnder(true);
    curve.setSingleCurve(singleCurve);
}

void dressMarker(CHoverPoint& marker)
{
    marker.setActiveImage(QStringLiteral(":/graph/Image/HoverPoint_active.png"));
    marker.setInactiveImage(QStringLiteral(":/graph/Image/HoverPoint_inactive.png"));
    marker.textColor = Qt::white;
}

void widenAxisLabels(QWidget& graph)
{
    // findChildren also reaches nested labels. The larger of the two widths is taken, so no label
    // shrinks.
    for (QLabel* label : graph.findChildren<QLabel*>())
        label->resize(std::max(label->width(), label->sizeHint().width()), label->height());
}

QString valueText(const QLocale& locale, double hz, double dB)
{
    QLocale loc = locale;
    // Set on a copy, leaving the caller's locale alone; without it 1000 Hz could read 1,000.0Hz.
    loc.setNumberOptions(QLocale::OmitGroupSeparator);
    return loc.toString(hz, 'f', 1) + QStringLiteral("Hz\n") + loc.toString(dB, 'f', 1) + QStringLiteral("dB");
}

} // namespace GraphLook
