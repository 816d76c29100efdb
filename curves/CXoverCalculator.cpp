/*
 * Keeps one table of decibel offsets, an entry per frequency index, and answers a response query
 * by adding half the level to the entry. The corner setters refill the whole table, while the on
 * switches are just stored, so a switch must be set before the corner call that is to honour it.
 */
#include "CXoverCalculator.h"

#include "XoverShape.h"

double CXoverCalculator::response(double hz) const
{
    return responseAt(freqToIndex(hz));
}

double CXoverCalculator::responseAt(int index) const
{
    // The level is read at query time and needs no refill: 6 dB lifts the curve by 3.
    return m_level * 0.5 + m_shape[boundFreqIndex(index)];
}

double CXoverCalculator::bandResponse(double, int) const
{
    return 0.0;
}

double CXoverCalculator::bandResponseAt(int, int) const
{
    return 0.0;
}

int CXoverCalculator::referenceIndex(double hz) const
{
    // Half the corner frequency plus 35 steps lands about on the corner.
    return freqToIndex(hz * 0.5) + 35;
}

void CXoverCalculator::setHighPass(double hz, int type)
{
    m_hpFreq = hz;
    m_hpType = type;
    fillShape(hz, type, m_hpOn, &XoverShape::highPass);
}

void CXoverCalculator::setLowPass(double hz, int type)
{
    m_lpFreq = hz;
    m_lpType = type;
    fillShape(hz, type, m_lpOn, &XoverShape::lowPass);
}

void CXoverCalculator::fillShape(double hz, int type, int on, ShapeFn shape)
{
    // One table for both: the last of the two settings drawn wins.
    m_shape.fill(0.0);
    if (on == 0)
        return;
    const XoverShape::Row row = XoverShape::row(type);
    const int r = referenceIndex(hz);
    // The shape receives its signed distance from the reference in table steps, not in hertz.
    for (int i = 0; i < kFreqCount; ++i)
        m_shape[i] = shape(row, i - r);
}

void CXoverCalculator::setHighPassOn(int on)
{
    m_hpOn = on;
}

void CXoverCalculator::setLowPassOn(int on)
{
    m_lpOn = on;
}

void CXoverCalculator::setLevel(double dB)
{
    m_level = dB;
}
