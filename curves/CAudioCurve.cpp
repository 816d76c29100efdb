/*
 * Draws response curves into cached images, one for the channel and one per band, which paint()
 * merely copies to its painter. render() refreshes the channel and then, unless a single curve is
 * shown, the current band. Both go through points(), which samples the calculator at each
 * frequency index, and draw(), which repaints only when size, look or points differ from last
 * time. Without a calculator nothing is rendered or painted.
 */
#include "CAudioCurve.h"

#include "CCoordinateCalculator.h"
#include "CurveTables.h"
#include "IGraphArea.h"

#include <QLineF>
#include <QPainter>
#include <QPainterPath>

namespace {

// The fills reach this level, far below the bottom of any graph.
constexpr double kFloorDb = -50.0;
constexpr double kTopFreq = 20200.0;

const QImage& noImage()
{
    static const QImage none;
    return none;
}

} // namespace

bool CAudioCurve::Look::operator==(const Look& o) const
{
    // draw() keeps the old image when this holds, so a look field that affects the picture but is
    // missing here would leave it stale.
    return pen == o.pen && penWidth == o.penWidth && fill == o.fill && filled == o.filled
           && baseline == o.baseline && zeroLineWidth == o.zeroLineWidth;
}

CAudioCurve::CAudioCurve() = default;
CAudioCurve::~CAudioCurve() = default;

void CAudioCurve::paint(QPainter& painter)
{
    if (!m_calculator || !m_visible)
        return;
    if (!m_singleCurve) {
        for (int b = 0; b < kPaintedBands; ++b)
            if (!m_bands[b].image.isNull())
                painter.drawImage(0, 0, m_bands[b].image);
    }
    // Drawn after the bands, so the channel curve lies on top of them.
    if (!m_channel.image.isNull())
        painter.drawImage(0, 0, m_channel.image);
}

void CAudioCurve::setVisible(bool visible) { m_visible = visible ? 1 : 0; }
bool CAudioCurve::isVisible() const { return m_visible != 0; }
// The pen and fill setters only store their value; the images show it after the next render.
void CAudioCurve::setPenAlpha(double alpha) { m_penAlpha = alpha; }
void CAudioCurve::setUpperLine(double) {}
void CAudioCurve::setLowerLine(double) {}
void CAudioCurve::setPenColor(const QColor& color) { m_penColor = color; }
void CAudioCurve::setPenWidth(int width) { m_penWidth = width; }
void CAudioCurve::setFillColor(const QColor& color) { m_fillColor = color; }
void CAudioCurve::setFillUnder(bool fillUnder) { m_fillUnder = fillUnder ? 1 : 0; }

const QImage& CAudioCurve::bandImage(int band) const
{
    // A band out of range gets a shared null image, so the returned reference stays valid.
    return band >= 0 && band < kBandImages ? m_bands[band].image : noImage();
}

bool CAudioCurve::isPassType(int peqType)
{
    return peqType == 3 || peqType == 4 || peqType == 7 || peqType == 8;
}

void CAudioCurve::render()
{
    renderChannel();
    if (!m_singleCurve)
        renderBand(m_bandIndex);
}

void CAudioCurve::renderChannel()
{
    if (!m_calculator)
        return;
    Look look;
    look.pen = withAlpha(m_penColor, m_penAlpha);
    look.filled = m_fillUnder != 0;
    if (m_singleCurve) {
        look.penWidth = m_penWidth;
        look.fill = withAlpha(m_fillColor, 0.6);
        // A single curve is filled down to -50 dB, while the channel curve among bands is filled
        // only towards the 0 dB line.
        look.baseline = m_calculator->dbToY(kFloorDb);
        look.zeroLineWidth = 0.5;
    } else {
        look.penWidth = 2.5;
        look.fill = withAlpha(m_fillColor, 0.1);
        look.baseline = m_calculator->dbToY(0.0);
    }
    draw(m_channel, look, points(false, 0));
}

void CAudioCurve::renderBand(int band)
{
    if (!m_calculator || band < 0 || band >= kBandImages)
        return;
    // This outlasts the call: a later renderChannel() fills its curve too, unless the flag is
    // changed in between.
    m_fillUnder = 1;
    // Without a callback the band counts as no pass band and is filled towards 0 dB instead of the
    // floor.
    const bool pass = m_isPassBand && m_isPassBand(band);
    Look look;
    look.pen = withAlpha(m_fillColor, m_penAlpha);
    look.penWidth = m_penWidth;
    look.fill = withAlpha(m_fillColor, 0.6);
    look.filled = true;
    look.baseline = m_calculator->dbToY(pass ? kFloorDb : 0.0);
    draw(m_bands[band], look, points(true, band));
}

QColor CAudioCurve::withAlpha(const QColor& color, double alpha) const
{
    QColor c = color;
    // Clamped to the range Qt accepts: 1.4 becomes 1.0, and -0.2 becomes 0.
    c.setAlphaF(float(qBound(0.0, alpha, 1.0)));
    return c;
}

std::vector<QPoint> CAudioCurve::points(bool band, int bandIndex) const
{
    std::vector<QPoint> pts(kFreqCount);
    for (int i = 0; i < kFreqCount; ++i) {
        const double v = band ? m_calculator->bandResponseAt(i, bandIndex) : m_calculator->responseAt(i);
        // Points are whole pixels, so a response change too small to move one leaves the list
        // equal and draw() skips the repaint.
        pts[std::size_t(i)] = QPoint(m_calculator->indexToX(i), m_calculator->dbToY(v));
    }
    return pts;
}

void CAudioCurve::draw(Layer& layer, const Look& look, std::vector<QPoint> pts) const
{
    const IGraphArea& area = m_calculator->graphArea();
    const QSize size(int(area.graphWidth()), int(area.graphHeight()));
    if (layer.image.size() == size && layer.look == look && layer.points == pts)
        return;
    // An empty area gives a null image, which paint() passes over.
    if (layer.image.size() != size)
        layer.image = size.isEmpty() ? QImage() : QImage(size, QImage::Format_ARGB32_Premultiplied);
    layer.look = look;
    layer.points = std::move(pts);
    if (layer.image.isNull())
        return;
    // Alpha 0 makes the whole image transparent, removing the previous curve before the new one is
    // drawn.
    layer.image.fill(QColor(20, 20, 20, 0));
    paintLayer(layer.image, look, layer.points, m_calculator->dbToY(0.0), m_calculator->freqToX(kTopFreq));
}

void CAudioCurve::paintLayer(QImage& image, const Look& look, const std::vector<QPoint>& pts, int zeroY,
                             int rightX)
{
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    // Outline and area both depend on this; otherwise only the 0 dB line is drawn.
    if (look.filled) {
        QPainterPath path(QPointF(pts.front().x(), look.baseline));
        for (const QPoint& p : pts)
            path.lineTo(p);
        // Stroked before the closing line is added, so the outline has the left edge and the curve
        // but no edge down the right side.
        painter.strokePath(path, QPen(look.pen, look.penWidth, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        path.lineTo(pts.back().x(), look.baseline);
        // A gradient whose only stop is this colour paints it everywhere.
        painter.fillPath(path, look.fill);
    }
    QColor white(255, 255, 255);
    white.setAlphaF(0.8f);
    painter.setPen(QPen(white, look.zeroLineWidth, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
    // Drawn last, so the 0 dB line stays visible over the fill; it ends at 20200 Hz.
    painter.drawLine(QLineF(0, zeroY, rightX, zeroY));
}
