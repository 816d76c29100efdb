#pragma once
#include "CAudioCurve.h"

// The grid: frequency and level lines and the two marker lines over an
// opaque black ground that covers the whole widget. Its calculator only
// maps. The grid is drawn once into an image of the widget's size and
// blitted from then on, because translucent vertical lines cost the
// raster engine a span per pixel row; it is drawn again when anything it
// shows changes.
class CCoordinateCurve : public CAudioCurve {
public:
    void paint(QPainter& painter) override;
    void render() override;
    void setUpperLine(double dB) override;
    void setLowerLine(double dB) override;

    double upperLine() const { return m_upper; }
    double lowerLine() const { return m_lower; }

private:
    struct Key {
        QSize device;
        qreal ratio = 1.0;
        QSize area;
        QColor pen;
        double upper = 0;
        double lower = 0;
        bool operator==(const Key& o) const;
    };
    void draw(QPainter& painter) const;
    void verticalLines(QPainter& painter, const double* freqs, int count) const;
    void levelLine(QPainter& painter, double dB) const;

    QImage m_image;
    Key m_drawn;

    double m_upper = 13.0;
    double m_lower = -15.0;
};
