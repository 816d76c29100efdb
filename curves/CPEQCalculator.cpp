/*
 * Keeps one band's dB values at the FreqTable points, computed when its settings are updated, so
 * that a query is only a table look-up. The type setter recomputes nothing, so it has to come
 * before updateResponse or updateBandShape. Both store the same three settings, and the later call
 * wins.
 */
#include "CPEQCalculator.h"

#include "PeqDesign.h"
#include "ValueCodes.h"

#include <algorithm>
#include <cmath>

namespace {

double single(double v)
{
    return static_cast<double>(static_cast<float>(v));
}

double finiteDb(double dB)
{
    // std::clamp would let NaN through, so it becomes 0 dB first; infinities end at the drawing
    // limit.
    if (std::isnan(dB))
        return 0.0;
    return std::clamp(dB, -ValueCodes::kDrawDbLimit, ValueCodes::kDrawDbLimit);
}

} // namespace

double CPEQCalculator::response(double hz) const
{
    return responseAt(freqToIndex(hz));
}

double CPEQCalculator::bandResponse(double hz, int band) const
{
    return bandResponseAt(freqToIndex(hz), band);
}

double CPEQCalculator::responseAt(int index) const
{
    // The state is tested at the query and the table is filled even while disabled, so enabling
    // the band needs no new computation.
    if (m_enabled == 0 || m_bypass != 0)
        return 0.0;
    return m_response[boundFreqIndex(index)];
}

double CPEQCalculator::bandResponseAt(int index, int band) const
{
    if (band < 0 || band >= kBandSlots || m_bandShapes[band].empty())
        return 0.0;
    return m_bandShapes[band][boundFreqIndex(index)];
}

void CPEQCalculator::updateResponse(double f0, double gainDb, double q)
{
    store(f0, gainDb, q);
    // While bypassed the table keeps its earlier values, hidden by responseAt; after bypass ends,
    // another updateResponse brings in the settings stored meanwhile.
    if (m_bypass != 0)
        return;
    fill(m_response);
}

void CPEQCalculator::updateBandShape(double f0, double gainDb, double q, int band)
{
    store(f0, gainDb, q);
    if (band < 0 || band >= kBandSlots)
        return;
    Table shape;
    fill(shape);
    m_bandShapes[band].assign(shape.begin(), shape.end());
}

void CPEQCalculator::store(double f0, double gainDb, double q)
{
    m_f0 = f0;
    m_gain = gainDb;
    m_q = q;
}

void CPEQCalculator::fill(Table& table) const
{
    // The amplifier designs its sections from single-precision settings.
    const double gain = std::isnan(m_gain) ? 0.0 : std::clamp(m_gain, -kDesignGainLimit, kDesignGainLimit);
    const PeqDesign::Section section = PeqDesign::design(m_type, single(m_f0), single(gain), single(m_q));
    for (int i = 0; i < kFreqCount; ++i)
        table[i] = finiteDb(PeqDesign::magnitudeDb(section, single(indexToFreq(i))));
}
