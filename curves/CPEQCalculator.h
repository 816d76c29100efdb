#pragma once
#include "CCoordinateCalculator.h"
#include "CurveTables.h"

#include <array>
#include <cstdint>
#include <vector>

// One EQ band: its own response (what it adds to the channel's sum, zero
// while disabled or bypassed) and its shape, which the graph shows for every
// band whatever its state.
class CPEQCalculator : public CCoordinateCalculator {
public:
    static constexpr int kBandSlots = 15;
    // Gains beyond this are drawn as this; real codes give -15..+15 dB.
    static constexpr double kDesignGainLimit = 120.0;

    using CCoordinateCalculator::CCoordinateCalculator;

    double response(double hz) const override;
    double bandResponse(double hz, int band) const override;
    double responseAt(int index) const override;
    double bandResponseAt(int index, int band) const override;

    void updateResponse(double f0, double gainDb, double q);
    void updateBandShape(double f0, double gainDb, double q, int band);

    void setEnabled(int enabled) { m_enabled = enabled; }
    void setType(int type) { m_type = type; }
    void setBypass(uint8_t bypass) { m_bypass = bypass; }
    int enabled() const { return m_enabled; }
    int type() const { return m_type; }
    uint8_t bypass() const { return m_bypass; }
    double f0() const { return m_f0; }
    double gain() const { return m_gain; }
    double q() const { return m_q; }

private:
    using Table = std::array<double, kFreqCount>;
    void store(double f0, double gainDb, double q);
    void fill(Table& table) const;

    int m_enabled = 0;
    double m_f0 = 1000.0;
    double m_gain = 0.0;
    double m_q = 1.2021;
    int m_type = 0;
    uint8_t m_bypass = 0;
    Table m_response{};
    // A band's shape table is made when it is first filled; until then it
    // answers 0 dB like a table of zeros.
    std::array<std::vector<double>, kBandSlots> m_bandShapes;
};
