#include "CChannelCalculator.h"

double CChannelCalculator::response(double hz) const
{
    double sum = 0.0;
    for (const CCoordinateCalculator* member : m_members)
        sum += member->response(hz);
    return sum;
}

double CChannelCalculator::bandResponse(double hz, int band) const
{
    double sum = 0.0;
    for (const CCoordinateCalculator* member : m_members)
        sum += member->bandResponse(hz, band);
    return sum;
}

void CChannelCalculator::addCalculator(CCoordinateCalculator* calculator)
{
    if (calculator)
        m_members.push_back(calculator);
}
