/*
 * Turns frequencies, table indices and levels into pixels by giving ValueCodes the graph area's
 * size and the dB range held here. The area is asked at each call, so a new size takes effect at
 * the next mapping. Responses are 0 dB until a subclass overrides them.
 */
#include "CCoordinateCalculator.h"

#include "CFixedGraphArea.h"
#include "ValueCodes.h"

#include <cmath>

namespace {

const IGraphArea* startArea()
{
    // Shared by the calculators given no area, so m_area is never null and the mappings need no
    // check.
    static const CFixedGraphArea area;
    return &area;
}

} // namespace

CCoordinateCalculator::CCoordinateCalculator(const IGraphArea* area)
    : m_area(area ? area : startArea())
{
}

CCoordinateCalculator::~CCoordinateCalculator() = default;

void CCoordinateCalculator::setGraphArea(const IGraphArea* area)
{
    m_area = area ? area : startArea();
}

int CCoordinateCalculator::freqToX(double hz) const
{
    return ValueCodes::freqToX(hz, m_area->graphWidth());
}

int CCoordinateCalculator::dbToY(double dB) const
{
    return ValueCodes::dbToY(dB, m_area->graphHeight(), m_ymin, m_ymax);
}

int CCoordinateCalculator::indexToX(int index) const
{
    return freqToX(indexToFreq(index));
}

double CCoordinateCalculator::indexToFreq(int index) const
{
    return ValueCodes::indexToFreq(index);
}

double CCoordinateCalculator::gainCodeToDb(int code) const
{
    return ValueCodes::gainCodeToDb(code);
}

int CCoordinateCalculator::freqToIndex(double hz) const
{
    return ValueCodes::freqToIndex(hz);
}

double CCoordinateCalculator::response(double) const
{
    return 0.0;
}

double CCoordinateCalculator::bandResponse(double, int) const
{
    return 0.0;
}

double CCoordinateCalculator::responseAt(int index) const
{
    // A subclass whose response calls responseAt must override this too, or the two would call
    // each other without end.
    return response(indexToFreq(index));
}

double CCoordinateCalculator::bandResponseAt(int index, int band) const
{
    return bandResponse(indexToFreq(index), band);
}

void CCoordinateCalculator::setYRange(double min, double max)
{
    // Equal limits are refused as well, so the range never has zero height; a refused pair leaves
    // both old limits in place.
    if (!(min < max) || !std::isfinite(min) || !std::isfinite(max))
        return;
    m_ymin = min;
    m_ymax = max;
}
