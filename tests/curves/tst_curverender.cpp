// Curves render ahead of time into images of the graph size; the grid is
// painted straight onto the widget. Checked by pixels.
#include "CAudioCurve.h"
#include "CChannelCalculator.h"
#include "CCoordinateCalculator.h"
#include "CCoordinateCurve.h"
#include "CFixedGraphArea.h"
#include "CPEQCalculator.h"
#include "ValueCodes.h"

#include <QPainter>
#include <QtTest>

namespace {

constexpr int W = 800;
constexpr int H = 210;

// One channel of one band, drawn like the EQ graph draws it.
struct EqFixture {
    CFixedGraphArea area{W, H};
    CPEQCalculator band{&area};
    CChannelCalculator channel{&area};
    CAudioCurve curve;

    EqFixture(int type, double f0, double gain)
    {
        band.setType(type);
        band.setEnabled(1);
        band.updateResponse(f0, gain, 1.2021);
        band.updateBandShape(f0, gain, 1.2021, 0);
        channel.addCalculator(&band);
        curve.setCalculator(&channel);
        curve.setPenColor(Qt::blue);
        curve.setFillColor(Qt::blue);
        curve.setPenWidth(2);
        curve.setFillUnder(true);
        curve.setPassBandTest([this](int) { return CAudioCurve::isPassType(band.type()); });
    }
    int x(double hz) const { return channel.freqToX(hz); }
    int y(double dB) const { return channel.dbToY(dB); }
};

QImage canvas(QColor fill = QColor(7, 8, 9))
{
    QImage image(W, H, QImage::Format_ARGB32);
    image.fill(fill);
    return image;
}

QImage painted(IAUDIOCURVE& curve)
{
    QImage image = canvas();
    QPainter painter(&image);
    curve.paint(painter);
    return image;
}

bool drawn(const QImage& image, int x, int y)
{
    return qAlpha(image.pixel(x, y)) > 0;
}

} // namespace

class TestCurveRender : public QObject {
    Q_OBJECT
private slots:
    void paintsNothingWithoutCalculatorOrWhenHidden_data();
    void paintsNothingWithoutCalculatorOrWhenHidden();
    void renderFollowsTheGraphSize();
    void singleCurveLeavesBandImagesAlone();
    void bandFillReachesItsBaseline_data();
    void bandFillReachesItsBaseline();
    void unchangedDrawingIsNotRedrawn();
    void gridLines();
};

void TestCurveRender::paintsNothingWithoutCalculatorOrWhenHidden_data()
{
    QTest::addColumn<bool>("grid");
    QTest::addColumn<bool>("calculator");
    QTest::addColumn<bool>("visible");
    QTest::newRow("curve without calculator") << false << false << true;
    QTest::newRow("hidden curve") << false << true << false;
    QTest::newRow("grid without calculator") << true << false << true;
}

void TestCurveRender::paintsNothingWithoutCalculatorOrWhenHidden()
{
    QFETCH(bool, grid);
    QFETCH(bool, calculator);
    QFETCH(bool, visible);
    EqFixture eq(0, 1000.0, 12.0);
    CCoordinateCurve gridCurve;
    CAudioCurve& curve = grid ? gridCurve : eq.curve;
    curve.setCalculator(&eq.channel);
    curve.render();
    curve.setCalculator(calculator ? &eq.channel : nullptr);
    curve.setVisible(visible);
    QCOMPARE(painted(curve), canvas());
    // ...and the same curve shown with its calculator does paint.
    curve.setCalculator(&eq.channel);
    curve.setVisible(true);
    QVERIFY(painted(curve) != canvas());
}

void TestCurveRender::renderFollowsTheGraphSize()
{
    EqFixture eq(0, 1000.0, 6.0);
    eq.curve.render();
    QCOMPARE(eq.curve.channelImage().size(), QSize(W, H));
    QCOMPARE(eq.curve.bandImage(0).size(), QSize(W, H));
    QCOMPARE(eq.curve.channelImage().format(), QImage::Format_ARGB32_Premultiplied);
    eq.area.setSize(878, 202);
    eq.curve.render();
    QCOMPARE(eq.curve.channelImage().size(), QSize(878, 202));
    QCOMPARE(eq.curve.bandImage(0).size(), QSize(878, 202));
    // Drawn on the new scale: the peak's top at +6 dB of a 202 high graph.
    const int x = eq.x(1000.0);
    QVERIFY(drawn(eq.curve.bandImage(0), x, eq.y(3.0)));
    QVERIFY(!drawn(eq.curve.bandImage(0), x, eq.y(9.0)));
}

void TestCurveRender::singleCurveLeavesBandImagesAlone()
{
    EqFixture eq(0, 1000.0, 6.0);
    eq.curve.setSingleCurve(true);
    eq.curve.render();
    QVERIFY(!eq.curve.channelImage().isNull());
    for (int b = 0; b < CAudioCurve::kBandImages; ++b)
        QVERIFY(eq.curve.bandImage(b).isNull());
    // Filled down out of the picture, in the fill colour at alpha 0.6.
    const QColor bottom = eq.curve.channelImage().pixelColor(eq.x(1000.0), H - 1);
    QCOMPARE(bottom, QColor(0, 0, 255, 153));
}

void TestCurveRender::bandFillReachesItsBaseline_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<double>("gain");
    QTest::addColumn<double>("flatHz");
    QTest::addColumn<bool>("toBottom");
    QTest::newRow("peaking +12") << 0 << 12.0 << 40.0 << false;
    QTest::newRow("peaking -12") << 0 << -12.0 << 40.0 << false;
    QTest::newRow("low shelf 2nd order") << 5 << 12.0 << 15000.0 << false;
    QTest::newRow("low-pass 1st order") << 3 << 0.0 << 20.0 << true;
    QTest::newRow("low-pass 2nd order") << 7 << 0.0 << 40.0 << true;
    QTest::newRow("high-pass 2nd order") << 8 << 0.0 << 15000.0 << true;
    QTest::newRow("fixed low-pass is not a pass type") << 9 << 0.0 << 40.0 << false;
}

void TestCurveRender::bandFillReachesItsBaseline()
{
    QFETCH(int, type);
    QFETCH(double, gain);
    QFETCH(double, flatHz);
    QFETCH(bool, toBottom);
    EqFixture eq(type, 1000.0, gain);
    eq.curve.renderBand(0);
    const QImage& image = eq.curve.bandImage(0);
    const int zero = eq.y(0.0);
    // At the corner: a pass band is filled below its shape and empty above
    // it; any other band between its shape and the 0 dB line only.
    const int x = eq.x(1000.0);
    const int shape = eq.y(eq.band.bandResponseAt(ValueCodes::freqToIndex(1000.0), 0));
    if (toBottom) {
        QVERIFY(drawn(image, x, shape + 4));
        QVERIFY(drawn(image, x, H - 1));
        QVERIFY(!drawn(image, x, shape - 4));
    } else if (std::abs(shape - zero) > 8) {
        QVERIFY(drawn(image, x, (shape + zero) / 2));
        QVERIFY(!drawn(image, x, shape < zero ? shape - 4 : shape + 4));
        QVERIFY(!drawn(image, x, shape < zero ? zero + 4 : zero - 4));
    }
    // Where the band is flat, a pass band still fills down out of the
    // picture and any other band leaves everything below 0 dB empty.
    const int flat = eq.x(flatHz);
    QCOMPARE(drawn(image, flat, H - 1), toBottom);
    QCOMPARE(drawn(image, flat, zero + 10), toBottom);
    QVERIFY(!drawn(image, flat, zero - 10));
}

void TestCurveRender::unchangedDrawingIsNotRedrawn()
{
    EqFixture eq(0, 1000.0, 6.0);
    eq.curve.render();
    const qint64 channelKey = eq.curve.channelImage().cacheKey();
    const qint64 bandKey = eq.curve.bandImage(0).cacheKey();
    eq.curve.render();
    QCOMPARE(eq.curve.channelImage().cacheKey(), channelKey);
    QCOMPARE(eq.curve.bandImage(0).cacheKey(), bandKey);

    // Whatever changes the drawing redraws it: the strength...
    eq.curve.setPenAlpha(0.15);
    eq.curve.render();
    QVERIFY(eq.curve.channelImage().cacheKey() != channelKey);
    QVERIFY(eq.curve.bandImage(0).cacheKey() != bandKey);
    // ...and the shape.
    const qint64 again = eq.curve.bandImage(0).cacheKey();
    eq.band.updateBandShape(1000.0, 7.0, 1.2021, 0);
    eq.curve.render();
    QVERIFY(eq.curve.bandImage(0).cacheKey() != again);
    QVERIFY(drawn(eq.curve.bandImage(0), eq.x(1000.0), eq.y(6.6)));
}

void TestCurveRender::gridLines()
{
    CFixedGraphArea area(W, H);
    CCoordinateCalculator calc(&area);
    CCoordinateCurve grid;
    grid.setCalculator(&calc);
    grid.setPenColor(QColor(49, 103, 103));
    const QImage image = painted(grid);
    const auto black = [&](int x, int y) { return image.pixel(x, y) == qRgb(0, 0, 0); };
    const int between = calc.dbToY(1.5);   // on no level line
    // The 10 Hz line lies on x 0, in the grid colour at alpha 0.8.
    QCOMPARE(image.pixel(0, between), qRgb(39, 82, 82));
    QVERIFY(black(1, between));
    // The 20000 Hz line lies left of where the level lines end (20200 Hz).
    const int x20k = calc.freqToX(20000.0);
    const int end = calc.freqToX(20200.0);
    QVERIFY(x20k < end);
    QVERIFY(!black(x20k, between));
    QVERIFY(!black(end, calc.dbToY(0.0)));
    QVERIFY(black(end + 3, calc.dbToY(0.0)));
    QVERIFY(black(end + 3, between));
    // The ground is opaque black beyond the lines too.
    QVERIFY(black(W - 1, H - 1));

    // The upper marker line, at +13 dB until a graph moves it.
    const int x = calc.freqToX(150.0);   // between two vertical lines
    QVERIFY(!black(x, calc.dbToY(13.0)));
    grid.setUpperLine(10.5);
    const QImage moved = painted(grid);
    QCOMPARE(moved.pixel(x, calc.dbToY(13.0)), qRgb(0, 0, 0));
    QVERIFY(moved.pixel(x, calc.dbToY(10.5)) != qRgb(0, 0, 0));
}

QTEST_MAIN(TestCurveRender)
#include "tst_curverender.moc"
