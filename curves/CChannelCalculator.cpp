/*
 * Adds up the answers of the member calculators, so that a channel gets one combined curve in dB.
 * The four queries differ only in the member query they hand to sumOf; adding decibels matches
 * filters in series, so +6 and -2 dB give 4 dB. Without members the sum is 0 dB.
 */
#include "CChannelCalculator.h"

namespace {

// In member order from 0.0, so the frequency and the index forms give the
// same bits.
template <class Answer>
double sumOf(const std::vector<CCoordinateCalculator*>& members, Answer answer)
{
    double sum = 0.0;
    for (const CCoordinateCalculator* member : members)
        sum += answer(*member);
    return sum;
}

} // namespace

double CChannelCalculator::response(double hz) const
{
    return sumOf(m_members, [hz](const CCoordinateCalculator& c) { return c.response(hz); });
}

double CChannelCalculator::bandResponse(double hz, int band) const
{
    return sumOf(m_members, [hz, band](const CCoordinateCalculator& c) { return c.bandResponse(hz, band); });
}

double CChannelCalculator::responseAt(int index) const
{
    return sumOf(m_members, [index](const CCoordinateCalculator& c) { return c.responseAt(index); });
}

double CChannelCalculator::bandResponseAt(int index, int band) const
{
    return sumOf(m_members, [index, band](const CCoordinateCalculator& c) { return c.bandResponseAt(index, band); });
}

void CChannelCalculator::addCalculator(CCoordinateCalculator* calculator)
{
    // Null is dropped here because sumOf dereferences its members unchecked; a calculator added
    // twice counts twice.
    if (calculator)
        m_members.push_back(calculator);
}
