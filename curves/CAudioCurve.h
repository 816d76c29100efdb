#pragma once
#include "IAUDIOCURVE.h"

#include <QColor>
#include <QImage>
#include <QPoint>
#include <array>
#include <functional>
#include <vector>

class CCoordinateCalculator;

// One channel's response drawn over the 395 FreqTable points. Renders ahead
// of time into transparent images of the graph size, so a paint only blits:
// the channel image (the summed response, or in single-curve mode the only
// curve) and one image per band showing that band's shape. An image whose
// drawing would come out the same is not drawn again.
class CAudioCurve : public IAUDIOCURVE {
public:
    static constexpr int kBandImages = 15;
    // Bands beyond these are rendered but never painted.
    static constexpr int kPaintedBands = 8;
    // Whether band b is a low-pass or high-pass, whose fill runs to the
    // bottom instead of to the 0 dB line.
    using PassBandTest = std::function<bool(int band)>;

    CAudioCurve();
    ~CAudioCurve() override;

    void paint(QPainter& painter) override;
    void setVisible(bool visible) override;
    bool isVisible() const override;
    void setPenAlpha(double alpha) override;
    void render() override;
    void setUpperLine(double dB) override;
    void setLowerLine(double dB) override;
    void setPenColor(const QColor& color) override;
    void setPenWidth(int width) override;
    void setFillColor(const QColor& color) override;
    void setFillUnder(bool fillUnder) override;

    // The two halves of render outside single-curve mode.
    void renderChannel();
    void renderBand(int band);

    void setCalculator(CCoordinateCalculator* calculator) { m_calculator = calculator; }
    CCoordinateCalculator* calculator() const { return m_calculator; }
    void setSingleCurve(bool on) { m_singleCurve = on; }
    bool singleCurve() const { return m_singleCurve; }
    void setBandIndex(int band) { m_bandIndex = band; }
    int bandIndex() const { return m_bandIndex; }
    void setPassBandTest(PassBandTest test) { m_isPassBand = std::move(test); }
    double penAlpha() const { return m_penAlpha; }
    QColor penColor() const { return m_penColor; }
    bool fillUnder() const { return m_fillUnder != 0; }

    // Null while not rendered yet.
    const QImage& channelImage() const { return m_channel.image; }
    const QImage& bandImage(int band) const;

    static bool isPassType(int peqType);

private:
    // What one image shows: drawing the same look over the same points
    // gives the same pixels.
    struct Look {
        QColor pen;
        double penWidth = 1.0;
        QColor fill;
        bool filled = false;
        int baseline = 0;
        double zeroLineWidth = 1.0;
        bool operator==(const Look& o) const;
    };
    struct Layer {
        QImage image;
        Look look;
        std::vector<QPoint> points;
    };

    std::vector<QPoint> points(bool band, int bandIndex) const;
    void draw(Layer& layer, const Look& look, std::vector<QPoint> pts) const;
    static void paintLayer(QImage& image, const Look& look, const std::vector<QPoint>& pts, int zeroY, int rightX);
    QColor withAlpha(const QColor& color, double alpha) const;

    CCoordinateCalculator* m_calculator = nullptr;
    uint8_t m_visible = 1;
    uint8_t m_fillUnder = 0;
    bool m_singleCurve = false;
    int m_bandIndex = 0;
    QColor m_penColor = Qt::yellow;
    int m_penWidth = 1;
    double m_penAlpha = 1.0;
    QColor m_fillColor = Qt::blue;
    PassBandTest m_isPassBand;
    Layer m_channel;
    std::array<Layer, kBandImages> m_bands;
};
