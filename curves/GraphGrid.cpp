/*
 * Hands the widget the area, the channel curves and a grid curve that maps through this object's
 * own calculator.
 */
#include "GraphGrid.h"

#include "CAudioCurve.h"
#include "CCurveWidget.h"

GraphGrid::GraphGrid()
{
    m_curve.setUpperLine(13.0);
    m_curve.setLowerLine(-15.0);
    m_curve.setPenColor(QColor(49, 103, 103));
    m_curve.setCalculator(&m_calculator);
}

void GraphGrid::install(CCurveWidget& widget, const std::vector<CAudioCurve*>& curves)
{
    widget.setGraphArea(&m_area);
    for (CAudioCurve* c : curves)
        widget.appendCurve(c);
    // An empty list has no front(), so it is tested first.
    if (!curves.empty())
        widget.bringCurveToFront(curves.front());
    widget.appendCurve(&m_curve);
}
