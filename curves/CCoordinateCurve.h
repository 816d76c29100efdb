#pragma once
#include "CAudioCurve.h"

// The grid: frequency and level lines and the two marker lines, drawn
// straight onto the widget over an opaque black ground. Its calculator only
// maps; it has no images.
class CCoordinateCurve : public CAudioCurve {
public:
    void paint(QPainter& painter) override;
    void render() override;
    void setUpperLine(double dB) override;
    void setLowerLine(double dB) override;

    double upperLine() const { return m_upper; }
    double lowerLine() const { return m_lower; }

private:
    void verticalLines(QPainter& painter, const double* freqs, int count) const;
    void levelLine(QPainter& painter, double dB) const;

    double m_upper = 13.0;
    double m_lower = -15.0;
};
