// The EQ graph (an amplifier channel, an input channel, one wide peak) and
// the crossover graph (dual and bridged) with a few bands set, rendered
// under a real X server. Each picture is written to DOVAN_SHOTS_DIR (the
// current directory without it) beside the main window's, for anyone to
// look at, and checked where the graph's geometry puts its curves and its
// markers.
//
// The geometry, in the graph's 800 x 210 drawing area: x = ln(f / 10) * 800
// / 7.7052627 and y = 210 - 210 / 36 * (dB + 18), both truncated; the curve
// widget lies at (20, 0) in both forms, so picture x is graph x + 20.
#include "CHubGraphArea.h"
#include "CTOPRZM7.h"
#include "CWidgetGraph.h"
#include "IDEVICE.h"
#include "RefreshCode.h"
#include "widgetGraphXover.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QMap>
#include <QTest>
#include <algorithm>
#include <memory>

namespace {

struct Band {
    int band;
    int freq;
    int gain;
    int q;
    int type;
};

void setBands(IDEVICE* dev, int ch, std::initializer_list<Band> bands)
{
    for (int b = 0; b < 8; ++b) {
        dev->setBand(ch, b, uint16_t(150 + b * 30), 30, 32);
        dev->setBandType(ch, b, 0);
        dev->setBandEnable(ch, b, 1);
    }
    for (const Band& s : bands) {
        dev->setBand(ch, s.band, uint16_t(s.freq), uint16_t(s.gain), uint8_t(s.q));
        dev->setBandType(ch, s.band, uint8_t(s.type));
    }
}

void setCrossover(IDEVICE* dev, int ch, int hp, int hpType, int lp, int lpType, int gain)
{
    dev->setHpFreq(ch, uint16_t(hp));
    dev->setHpType(ch, uint8_t(hpType));
    dev->setHpEnable(ch, 1);
    dev->setLpFreq(ch, uint16_t(lp));
    dev->setLpType(ch, uint8_t(lpType));
    dev->setLpEnable(ch, 1);
    dev->setBandPassGain(ch, uint16_t(gain));
}

// The page button's reload of a channel, then the band it selects.
void show(int ch, int band)
{
    g_top->device->setCurChannel(uint8_t(ch));
    g_top->device->broadcastRefresh(cmd_reload, 0, 0);
    if (band >= 0)
        g_top->device->setCurBand(uint8_t(band));
}

constexpr int curveLeft = 20;   // the curve widget's x in both graph forms

// The curves' colours as they show over the black grid: the channel's
// colour, from its stroke down to its faintest fill. The grid (49, 103,
// 103), its orange marker lines at +15 and -15 dB, the markers' greys and
// the white lines are none of them.
enum class Shade { Blue, Red, Cyan };

bool hasShade(QRgb c, Shade s)
{
    const int r = qRed(c), g = qGreen(c), b = qBlue(c);
    switch (s) {
    case Shade::Blue:
        return b >= 100 && r <= 90 && g <= 90;
    case Shade::Red:
        return r >= 130 && g <= 90 && b <= 90;
    case Shade::Cyan:
        return g >= 100 && b >= 100 && r <= 90;
    }
    return false;
}

// The rows of graph column x that show the shade.
QList<int> shadedRows(const QImage& shot, int x, Shade s)
{
    QList<int> rows;
    for (int y = 0; y < 210; ++y)
        if (hasShade(shot.pixel(curveLeft + x, y), s))
            rows.append(y);
    return rows;
}

// A marker's label is drawn in white, centred on the marker's point in its
// 20 x 20 label square: the box of the white pixels within 10 pixels of the
// point, relative to it.
struct Label {
    bool shown = false;
    int left = 10, right = -10, top = 10, bottom = -10;
};

Label labelAround(const QImage& shot, int x, int y)
{
    Label l;
    for (int dy = -10; dy <= 10; ++dy)
        for (int dx = -10; dx <= 10; ++dx) {
            const QRgb c = shot.pixel(curveLeft + x + dx, y + dy);
            if (qRed(c) < 230 || qGreen(c) < 230 || qBlue(c) < 230)
                continue;
            l.shown = true;
            l.left = std::min(l.left, dx);
            l.right = std::max(l.right, dx);
            l.top = std::min(l.top, dy);
            l.bottom = std::max(l.bottom, dy);
        }
    return l;
}

QString rowsText(const QList<int>& rows)
{
    QStringList parts;
    for (int r : rows)
        parts.append(QString::number(r));
    return parts.join(QLatin1Char(' '));
}

} // namespace

class TestGraphShots : public QObject {
    Q_OBJECT
private:
    QString dir;
    QMap<QString, QImage> shots;
    // the graphs stay attached to the model as long as the test runs
    std::unique_ptr<CWidgetGraph> eq;
    std::unique_ptr<widgetGraphXover> xover;

    bool save(QWidget* w, const char* name)
    {
        const QPixmap picture = w->grab();
        shots.insert(QLatin1String(name), picture.toImage());
        const QString file = dir + QLatin1Char('/') + QLatin1String(name) + QStringLiteral(".png");
        if (!picture.save(file))
            return false;
        qInfo("wrote %s", qPrintable(file));
        return true;
    }
    const QImage& shot(const QString& name) const
    {
        static const QImage none;
        const auto it = shots.constFind(name);
        return it == shots.constEnd() ? none : *it;
    }

private slots:
    void initTestCase()
    {
        dir = qEnvironmentVariable("DOVAN_SHOTS_DIR", QStringLiteral("."));
        QVERIFY(QDir().mkpath(dir));
        QVERIFY(QFile::exists(QStringLiteral(":/graph/Image/HoverPoint_active.png")));
        g_top = new CTOPRZM7;
        CHubGraphArea::usePageSize();
        IDEVICE* dev = g_top->device;
        setBands(dev, 4, {{0, 60, 42, 28, 0}, {1, 150, 21, 32, 0}, {2, 238, 48, 20, 0}, {3, 300, 18, 34, 0},
                          {5, 360, 36, 38, 0}});
        setBands(dev, 0, {{0, 100, 42, 32, 5}, {1, 340, 22, 32, 6}, {2, 180, 20, 24, 0}, {3, 260, 40, 30, 0}});
        // one peak of +9 dB at 1000 Hz, 3.595 octaves wide; the other bands flat
        setBands(dev, 7, {{2, 238, 48, 39, 0}});
        setCrossover(dev, 4, 80, 6, 260, 7, 30);
        setCrossover(dev, 5, 260, 7, 394, 1, 24);
        dev->setOutputMode(0, 0);

        eq = std::make_unique<CWidgetGraph>();
        eq->show();
        QVERIFY(QTest::qWaitForWindowExposed(eq.get()));
        show(4, 2);
        QVERIFY(save(eq.get(), "WidgetGraph_output"));
        show(0, 3);
        QVERIFY(save(eq.get(), "WidgetGraph_input"));
        show(7, 0);
        QVERIFY(save(eq.get(), "WidgetGraph_peak"));
        eq->hide();

        xover = std::make_unique<widgetGraphXover>();
        xover->show();
        QVERIFY(QTest::qWaitForWindowExposed(xover.get()));
        g_top->channelPair = 0;
        show(4, -1);
        QVERIFY(save(xover.get(), "widgetGraphXover"));
        dev->setOutputMode(0, 1);
        show(4, -1);
        QVERIFY(save(xover.get(), "widgetGraphXover_bridged"));
    }

    // picture, graph column -> the curve's shade, the rows its top may lie
    // on, a row that shows it below the top (the fill) and one above that
    // does not
    void curveInItsPlace_data()
    {
        QTest::addColumn<QString>("shot");
        QTest::addColumn<int>("x");
        QTest::addColumn<int>("shade");
        QTest::addColumn<int>("topFrom");
        QTest::addColumn<int>("topTo");
        QTest::addColumn<int>("filled");
        QTest::addColumn<int>("clear");
        const int blue = int(Shade::Blue), red = int(Shade::Red), cyan = int(Shade::Cyan);
        // 841 Hz and 1190 Hz, either side of the peak's marker: +8.9 dB, y 53
        QTest::newRow("peak, 841 Hz") << "WidgetGraph_peak" << 460 << cyan << 51 << 53 << 80 << 40;
        QTest::newRow("peak, 1190 Hz") << "WidgetGraph_peak" << 496 << cyan << 51 << 53 << 80 << 40;
        // 327 Hz: channel 1 between its filters, at its level of 0 dB
        QTest::newRow("crossover, channel 1 at 0 dB") << "widgetGraphXover" << 362 << blue << 103 << 105 << 150
                                                      << 60;
        QTest::newRow("bridged, channel 1 at 0 dB") << "widgetGraphXover_bridged" << 362 << blue << 103 << 105
                                                    << 150 << 60;
        // 5880 Hz: channel 2 at -3 dB less 1.4 dB of its high-pass, y 130
        QTest::newRow("crossover, channel 2 at -4.4 dB") << "widgetGraphXover" << 662 << red << 129 << 131 << 170
                                                         << 110;
    }
    void curveInItsPlace()
    {
        QFETCH(QString, shot);
        QFETCH(int, x);
        QFETCH(int, shade);
        const QList<int> rows = shadedRows(this->shot(shot), x, Shade(shade));
        QVERIFY2(!rows.isEmpty(), "no curve in the column");
        QFETCH(int, topFrom);
        QFETCH(int, topTo);
        QVERIFY2(rows.first() >= topFrom && rows.first() <= topTo, qPrintable(rowsText(rows)));
        QFETCH(int, filled);
        QFETCH(int, clear);
        QVERIFY2(rows.contains(filled), qPrintable(rowsText(rows)));
        QVERIFY2(!rows.contains(clear), qPrintable(rowsText(rows)));
    }

    // Far from the peak the summed curve lies on the 0 dB row, 105: at 14.7
    // Hz the wide band adds 0.02 dB. Nothing else in the column is lit but
    // the grid and its lines.
    void flatCurveOnTheZeroRow()
    {
        const QImage& s = shot(QStringLiteral("WidgetGraph_peak"));
        const QList<int> rows = shadedRows(s, 40, Shade::Cyan);
        QVERIFY2(!rows.isEmpty(), "no curve in the column");
        QVERIFY2(rows.first() >= 102 && rows.last() <= 106, qPrintable(rowsText(rows)));
        for (int y = 0; y < 210; ++y) {
            const QRgb c = s.pixel(curveLeft + 40, y);
            const bool lit = std::max({qRed(c), qGreen(c), qBlue(c)}) >= 120;
            QVERIFY2(!lit || (y >= 102 && y <= 106), qPrintable(QStringLiteral("row %1").arg(y)));
        }
    }

    // The second channel's curve is hidden with the pair bridged: none of
    // its red anywhere.
    void bridgedPairHidesTheSecondCurve()
    {
        const QImage& dual = shot(QStringLiteral("widgetGraphXover"));
        const QImage& bridged = shot(QStringLiteral("widgetGraphXover_bridged"));
        QVERIFY(!shadedRows(dual, 662, Shade::Red).isEmpty());
        for (int x = 0; x < 800; ++x)
            QVERIFY2(shadedRows(bridged, x, Shade::Red).isEmpty(), qPrintable(QString::number(x)));
    }

    // picture, marker's point -> shown
    void markerInItsPlace_data()
    {
        QTest::addColumn<QString>("shot");
        QTest::addColumn<int>("x");
        QTest::addColumn<int>("y");
        QTest::addColumn<bool>("shown");
        // amplifier channel 1: 31.9 Hz +6 dB, 184 Hz -4.5 dB, 1000 Hz +9 dB,
        // 3300 Hz -6 dB, 10500 Hz +3 dB; bands 7 and 8 flat at 5880 and 10500 Hz
        QTest::newRow("output, band 1") << "WidgetGraph_output" << 120 << 70 << true;
        QTest::newRow("output, band 2") << "WidgetGraph_output" << 302 << 131 << true;
        QTest::newRow("output, band 3") << "WidgetGraph_output" << 478 << 52 << true;
        QTest::newRow("output, band 4") << "WidgetGraph_output" << 602 << 140 << true;
        QTest::newRow("output, band 6") << "WidgetGraph_output" << 722 << 87 << true;
        QTest::newRow("output, band 7") << "WidgetGraph_output" << 662 << 105 << true;
        QTest::newRow("output, band 8") << "WidgetGraph_output" << 722 << 105 << true;
        // input channel 1: LF 68.8 Hz +6 dB, HF 7130 Hz -4 dB, PEQ 1 327 Hz
        // -5 dB, PEQ 2 1530 Hz +5 dB; its six bands only
        QTest::newRow("input, LF") << "WidgetGraph_input" << 200 << 70 << true;
        QTest::newRow("input, HF") << "WidgetGraph_input" << 682 << 128 << true;
        QTest::newRow("input, PEQ 1") << "WidgetGraph_input" << 362 << 134 << true;
        QTest::newRow("input, PEQ 2") << "WidgetGraph_input" << 522 << 75 << true;
        QTest::newRow("input, no seventh band") << "WidgetGraph_input" << 662 << 105 << false;
        QTest::newRow("input, no eighth band") << "WidgetGraph_input" << 722 << 105 << false;
        // the peak and two flat bands on the 0 dB row
        QTest::newRow("peak") << "WidgetGraph_peak" << 478 << 52 << true;
        QTest::newRow("peak, flat band 1") << "WidgetGraph_peak" << 302 << 105 << true;
        QTest::newRow("peak, flat band 8") << "WidgetGraph_peak" << 722 << 105 << true;
        // H1 46.8 Hz and L1 1530 Hz at 0 dB, H2 1530 Hz and L2 20200 Hz at -3 dB
        QTest::newRow("crossover, H1") << "widgetGraphXover" << 160 << 105 << true;
        QTest::newRow("crossover, L1") << "widgetGraphXover" << 522 << 105 << true;
        QTest::newRow("crossover, H2") << "widgetGraphXover" << 522 << 122 << true;
        QTest::newRow("crossover, L2") << "widgetGraphXover" << 790 << 122 << true;
        QTest::newRow("bridged, H1") << "widgetGraphXover_bridged" << 160 << 105 << true;
        QTest::newRow("bridged, L1") << "widgetGraphXover_bridged" << 522 << 105 << true;
        QTest::newRow("bridged, no H2") << "widgetGraphXover_bridged" << 522 << 122 << false;
        QTest::newRow("bridged, no L2") << "widgetGraphXover_bridged" << 790 << 122 << false;
    }
    void markerInItsPlace()
    {
        QFETCH(QString, shot);
        QFETCH(int, x);
        QFETCH(int, y);
        QFETCH(bool, shown);
        const Label l = labelAround(this->shot(shot), x, y);
        QCOMPARE(l.shown, shown);
        if (!shown)
            return;
        // the glyphs' tops stand 5 above the point and their feet up to 3
        // below it (thin strokes between two pixels show no pure white),
        // and they sit across the point within a pixel or two
        const QString box = QStringLiteral("%1..%2 x %3..%4").arg(l.left).arg(l.right).arg(l.top).arg(l.bottom);
        QVERIFY2(l.top >= -6 && l.top <= -4 && l.bottom >= -2 && l.bottom <= 4, qPrintable(box));
        QVERIFY2(l.left + l.right >= -4 && l.left + l.right <= 2, qPrintable(box));
    }
};

QTEST_MAIN(TestGraphShots)
#include "tst_graphshots.moc"
