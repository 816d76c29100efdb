#pragma once
#include "CCoordinateCalculator.h"
#include "CurveTables.h"
#include "XoverShape.h"

#include <array>

// One crossover filter's drawn curve: a sin(u)/u transition with a straight
// tail per slope. These are drawn shapes, not analogue filter models; users
// know them as they are, so they stay as they are.
class CXoverCalculator : public CCoordinateCalculator {
public:
    using CCoordinateCalculator::CCoordinateCalculator;

    double response(double hz) const override;
    double bandResponse(double hz, int band) const override;
    double responseAt(int index) const override;
    double bandResponseAt(int index, int band) const override;

    virtual void setHighPass(double hz, int type);
    virtual void setLowPass(double hz, int type);
    virtual void setHighPassOn(int on);
    virtual void setLowPassOn(int on);
    virtual void setLevel(double dB);

    double highPassFreq() const { return m_hpFreq; }
    double lowPassFreq() const { return m_lpFreq; }
    int highPassType() const { return m_hpType; }
    int lowPassType() const { return m_lpType; }
    double level() const { return m_level; }

private:
    using ShapeFn = double (*)(const XoverShape::Row&, int);
    int referenceIndex(double hz) const;
    void fillShape(double hz, int type, int on, ShapeFn shape);

    double m_hpFreq = 10.1;
    int m_hpOn = 0;
    double m_level = 0.0;
    int m_hpType = 0;
    double m_lpFreq = 20200.0;
    int m_lpOn = 0;
    int m_lpType = 0;
    std::array<double, kFreqCount> m_shape{};
};
