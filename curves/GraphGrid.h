#pragma once
#include "CCoordinateCalculator.h"
#include "CCoordinateCurve.h"
#include "CHubGraphArea.h"

#include <vector>

class CAudioCurve;
class CCurveWidget;

// The ground both response graphs draw on: the graph area over the hub's
// size, which every calculator of the graph maps with, and the grid.
class GraphGrid {
public:
    GraphGrid();
    GraphGrid(const GraphGrid&) = delete;
    GraphGrid& operator=(const GraphGrid&) = delete;

    const IGraphArea* area() const { return &m_area; }
    CCoordinateCurve& curve() { return m_curve; }
    const CCoordinateCurve& curve() const { return m_curve; }
    // The pixel of a frequency or level on the graph.
    int x(double hz) const { return m_calculator.freqToX(hz); }
    int y(double dB) const { return m_calculator.dbToY(dB); }

    // The channels' curves in channel order with the first in front, then
    // the grid last: its black ground covers the curves until a graph's
    // first update brings the shown channel in front of it.
    void install(CCurveWidget& widget, const std::vector<CAudioCurve*>& curves);

private:
    CHubGraphArea m_area;
    CCoordinateCalculator m_calculator{&m_area};
    CCoordinateCurve m_curve;
};
