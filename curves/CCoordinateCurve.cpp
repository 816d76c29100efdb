/*
 * Draws the frequency and level grid and keeps it as an image until something in its Key differs.
 * The marker setters only store their level; the next paint builds a Key, compares it with the one
 * last drawn and calls draw if they differ. Without a calculator nothing is painted.
 */
#include "CCoordinateCurve.h"

#include "CCoordinateCalculator.h"
#include "IGraphArea.h"

#include <QLineF>
#include <QPainter>

namespace {

const double kMinorLines[] = {10, 30, 40, 60, 70, 80, 90, 300, 400, 600,
                              700, 800, 900, 3000, 4000, 6000, 7000, 8000, 9000};
const double kMajorLines[] = {20, 50, 100, 200, 500, 1000, 2000, 5000, 10000, 20000};
const double kLevelLines[] = {-15, -12, -9, -6, -3, 0, 3, 6, 9, 12, 15};
constexpr double kTopFreq = 20200.0;

} // namespace

void CCoordinateCurve::render()
{
    // The grid is drawn at every paint; it keeps no images.
}

void CCoordinateCurve::setUpperLine(double dB) { m_upper = dB; }
void CCoordinateCurve::setLowerLine(double dB) { m_lower = dB; }

bool CCoordinateCurve::Key::operator==(const Key& o) const
{
    return device == o.device && ratio == o.ratio && area == o.area && pen == o.pen && upper == o.upper
           && lower == o.lower;
}

void CCoordinateCurve::paint(QPainter& painter)
{
    QPaintDevice* device = painter.device();
    if (!calculator() || !device)
        return;
    const IGraphArea& area = calculator()->graphArea();
    const Key key{QSize(device->width(), device->height()), device->devicePixelRatioF(),
                  QSize(int(area.graphWidth()), int(area.graphHeight())), penColor(), m_upper, m_lower};
    if (m_image.isNull() || !(key == m_drawn)) {
        // At the screen's pixel density, so the lines stay sharp.
        m_image = QImage(key.device * key.ratio, QImage::Format_RGB32);
        // A device without width or height gives a null image. m_drawn is left alone, and the
        // isNull test above makes the next paint try again.
        if (m_image.isNull())
            return;
        // Set before the painter opens, so draw works in logical units: at ratio 2 an 800 by 210
        // widget gets a 1600 by 420 image but keeps its 800 by 210 coordinates.
        m_image.setDevicePixelRatio(key.ratio);
        m_drawn = key;
        QPainter grid(&m_image);
        draw(grid);
    }
    painter.drawImage(0, 0, m_image);
}

void CCoordinateCurve::draw(QPainter& painter) const
{
    painter.setRenderHint(QPainter::Antialiasing, false);
    // A new QImage has undefined pixels, so the ground must come first. The corners are inclusive,
    // which makes it 4000 by 3000 units, clipped to the image.
    painter.fillRect(QRect(QPoint(0, 0), QPoint(3999, 2999)), Qt::black);
    QColor grid = penColor();
    grid.setAlphaF(0.8f);
    QPen pen(grid, 1.0, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin);
    painter.setPen(pen);
    verticalLines(painter, kMinorLines, int(std::size(kMinorLines)));
    // The painter holds its own copy of the pen, so a changed width counts only after another
    // setPen.
    pen.setWidthF(2.5);
    painter.setPen(pen);
    verticalLines(painter, kMajorLines, int(std::size(kMajorLines)));
    pen.setWidthF(1.0);
    painter.setPen(pen);
    for (double dB : kLevelLines)
        levelLine(painter, dB);
    QColor marker(250, 20, 0);
    marker.setAlphaF(0.3f);
    // Setting a plain colour replaces the grid pen with a solid one of width 1.
    painter.setPen(marker);
    levelLine(painter, m_upper);
    levelLine(painter, m_lower);
}

void CCoordinateCurve::verticalLines(QPainter& painter, const double* freqs, int count) const
{
    const CCoordinateCalculator* calc = calculator();
    // The vertical lines span -18 to 18 dB, the calculator's starting range, and so reach past the
    // outermost level lines at -15 and 15.
    const int top = calc->dbToY(18.0);
    const int bottom = calc->dbToY(-18.0);
    for (int i = 0; i < count; ++i) {
        const int x = calc->freqToX(freqs[i]);
        painter.drawLine(QLineF(x, bottom, x, top));
    }
}

void CCoordinateCurve::levelLine(QPainter& painter, double dB) const
{
    const CCoordinateCalculator* calc = calculator();
    const int y = calc->dbToY(dB);
    painter.drawLine(QLineF(calc->freqToX(0.0), y, calc->freqToX(kTopFreq), y));
}
