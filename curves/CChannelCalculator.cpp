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

// Summed in member order from 0.0, as the frequency form does, so both give
// the same bits.
double CChannelCalculator::responseAt(int index) const
{
    double sum = 0.0;
    for (const CCoordinateCalculator* member : m_members)
        sum += member->responseAt(index);
    return sum;
}

double CChannelCalculator::bandResponseAt(int index, int band) const
{
    double sum = 0.0;
    for (const CCoordinateCalculator* member : m_members)
        sum += member->bandResponseAt(index, band);
    return sum;
}

void CChannelCalculator::addCalculator(CCoordinateCalculator* calculator)
{
    if (calculator)
        m_members.push_back(calculator);
}
