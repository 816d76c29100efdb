// The EQ graph against the model and the emulated amplifier over UDP:
// drags driven by mouse events on the real widget, the band values it
// stores and the exact band frames it sends, its markers' texts and places,
// bypass and the input channels' bands.
#include "CTOPRZM7.h"
#include "CWidgetGraph.h"
#include "GraphHarness.h"
#include "IDEVICE.h"
#include "RefreshCode.h"
#include "ValueCodes.h"

#include <QTest>

namespace {

constexpr int kBand = 2;

// Bands 25 steps apart, band 2 on 1000 Hz, so no two markers overlap.
int spreadFreq(int band)
{
    return 238 + (band - kBand) * 25;
}

// Builds the payload expected for one band: channel, band, type with flags, then frequency and
// gain with the low byte first, Q and a closing zero. Channels 4 to 7 go out as 0x10 to 0x13.
// Channel 4, band 2 as init sets it is 10 02 80 EE 00 1E 00 20 00.
QByteArray bandFrame(int ch, int band, int freq, int gain, int q = 32, int typeFlags = 0x80)
{
    const char p[] = {char(ch >= 4 ? 0x10 + ch - 4 : ch), char(band), char(typeFlags), char(freq & 0xFF),
                      char(freq >> 8), char(gain & 0xFF), char(gain >> 8), char(q), 0};
    // The length must be given: the payload holds zero bytes, at which a string constructor would
    // stop.
    return QByteArray(p, int(sizeof p));
}

} // namespace

class TestWidgetGraph : public QObject {
    Q_OBJECT
private:
    // Declared before graph so that it is destroyed after it.
    std::unique_ptr<GraphHarness> harness;
    std::unique_ptr<CWidgetGraph> graph;
    IDEVICE* dev = nullptr;

    QWidget* surface() { return graph->widgetCurve; }
    QPoint at(int band) { return QPoint(graph->marker(band).x, graph->marker(band).y); }
    // Switches channels the way the graph learns of it: model first, then a refresh broadcast.
    void open(int ch)
    {
        dev->setCurChannel(uint8_t(ch));
        dev->broadcastRefresh(cmd_reload, 0, 0);
    }
    // Writes the model; the tests broadcast a refresh afterwards, before they read a marker or a
    // curve.
    void setBand(int ch, int band, int freq, int gain, int q = 32, int type = 0, int enabled = 1)
    {
        dev->setBand(ch, band, uint16_t(freq), uint16_t(gain), uint8_t(q));
        dev->setBandType(ch, band, uint8_t(type));
        dev->setBandEnable(ch, band, uint8_t(enabled));
    }
    void drag(int band, QPoint to) { GraphHarness::drag(surface(), at(band), to); }
    bool waitBandFrames(int n) { return harness->waitFrames(0x20, n); }
    int framesAfterQuiet() { return harness->framesAfterQuiet(0x20); }

private slots:
    void initTestCase()
    {
        // The harness is made first; the device is then reached through g_top. Harness and graph
        // serve all the tests, so init resets the model and not the widgets.
        harness = std::make_unique<GraphHarness>();
        dev = g_top->device;
        graph = std::make_unique<CWidgetGraph>();
        graph->show();
        QVERIFY(QTest::qWaitForWindowActive(graph.get()));
    }

    void init()
    {
        harness->goOnline();
        for (int ch = 0; ch < 8; ++ch) {
            dev->setEqBypass(ch, 0);
            for (int b = 0; b < 8; ++b)
                setBand(ch, b, spreadFreq(b), 30);
        }
        // Band 0 is current at the start, so that selecting band 2 or 5 is a visible change.
        dev->setCurBand(0);
        open(4);
        // Last, so that frames caused by the setup are not counted as the test's own.
        harness->clearFrames();
    }

    void cleanup()
    {
        // A failed check returns from the test at once and may leave the button down; releasing it
        // here ends the drag, and the wait lets a send still due go out before the next test
        // counts.
        QTest::mouseRelease(surface(), Qt::LeftButton);
        harness->tick(10);
        harness->waitIdle();
    }

    void dragStoresAndSends_data();
    void dragStoresAndSends();
    void sidewaysDragKeepsTheGain_data();
    void sidewaysDragKeepsTheGain();
    void dragIsSentToItsChannelAndBand();
    void pressSelectsTheBand();
    void markerTextAndPlace_data();
    void markerTextAndPlace();
    void bypassFlattensTheSumOnly();
    void inputChannelShowsItsSixBands();
    void otherCodesStillUpdateVisibility();
};

void TestWidgetGraph::dragStoresAndSends_data()
{
    QTest::addColumn<QPoint>("to");
    QTest::addColumn<int>("freq");
    QTest::addColumn<int>("gain");
    // The 1000 Hz marker sits at x 478; a drag maps x over 791 pixels.
    QTest::newRow("to x 0") << QPoint(0, 105) << 35 << 30;
    // The frequency stops at the ends of the drag's range, 35 and 394, while y 105 leaves the gain
    // at 0 dB.
    QTest::newRow("past the right end") << QPoint(1200, 105) << 394 << 30;
    QTest::newRow("to the top") << QPoint(478, -50) << 238 << 60;
    QTest::newRow("to the bottom") << QPoint(478, 400) << 238 << 0;
    // 9 pixels up from 105 are 9 * 36 / 210 = 1.54 dB, three half-dB steps above code 30.
    QTest::newRow("up a little") << QPoint(478, 96) << 238 << 33;
}

void TestWidgetGraph::dragStoresAndSends()
{
    QFETCH(QPoint, to);
    QFETCH(int, freq);
    QFETCH(int, gain);
    drag(kBand, to);
    QCOMPARE(int(dev->getBandFreq(4, kBand)), freq);
    QCOMPARE(int(dev->getBandGain(4, kBand)), gain);
    QCOMPARE(int(dev->getCurBand()), kBand);
    QCOMPARE(harness->count(0x20), 0);   // nothing goes out on the move itself
    QVERIFY(waitBandFrames(1));
    QCOMPARE(harness->payloads(0x20).first(), bandFrame(4, kBand, freq, gain));
    // Still one: a late second frame for the same drag would show here.
    QCOMPARE(framesAfterQuiet(), 1);
    // The marker went back onto the stored values.
    QTRY_COMPARE(at(kBand), QPoint(ValueCodes::indexToX(freq, 800),
                                   ValueCodes::dbToY(ValueCodes::gainCodeToDb(gain), 210, -18, 18)));
}

// A marker sits on a whole pixel, so its y is not its exact gain: -0.5 dB belongs at 107.9, is
// drawn at 107, and read back gives about -0.34 dB. The stored gain must survive a purely
// horizontal drag for all that, with refreshes in between.
void TestWidgetGraph::sidewaysDragKeepsTheGain_data()
{
    QTest::addColumn<int>("gain");
    QTest::addColumn<int>("gripY");
    QTest::newRow("-3 dB") << 24 << 0;
    QTest::newRow("-0.5 dB") << 29 << 0;
    QTest::newRow("-15 dB") << 0 << 0;
    QTest::newRow("+0.5 dB") << 31 << 0;
    QTest::newRow("+15 dB") << 60 << 0;
    // 4 pixels are 0.69 dB, more than one gain step, so taking the pointer's own y for the
    // marker's would change the code.
    QTest::newRow("-3 dB, gripped below the centre") << 24 << 4;
    QTest::newRow("-7.5 dB, gripped above the centre") << 15 << -6;
}

void TestWidgetGraph::sidewaysDragKeepsTheGain()
{
    QFETCH(int, gain);
    QFETCH(int, gripY);
    setBand(4, kBand, 200, gain);
    // Moves the marker to the new values before at() reads its position.
    open(4);
    const QPoint grip(2, gripY);
    const QPoint from = at(kBand) + grip;
    // Spelled out instead of calling drag(), because a refresh has to fall between the moves.
    QTest::mousePress(surface(), Qt::LeftButton, {}, from);
    for (int dx = 10; dx <= 60; dx += 10) {
        QTest::mouseMove(surface(), from + QPoint(dx, 0));
        dev->broadcastRefresh(cmd_curve_update, 4, 0);   // the redraw between moves
    }
    QTest::mouseRelease(surface(), Qt::LeftButton, {}, from + QPoint(60, 0));
    QCOMPARE(int(dev->getBandGain(4, kBand)), gain);
    QVERIFY(dev->getBandFreq(4, kBand) > 200);
}

void TestWidgetGraph::dragIsSentToItsChannelAndBand()
{
    drag(3, at(3) + QPoint(-100, 0));
    const int freq = dev->getBandFreq(4, 3);
    QVERIFY(freq < spreadFreq(3));
    // Another channel and band are made current before the send is due.
    open(5);
    dev->setCurBand(6);
    QVERIFY(waitBandFrames(1));
    QCOMPARE(harness->payloads(0x20).first(), bandFrame(4, 3, freq, 30));
    QCOMPARE(framesAfterQuiet(), 1);
    QCOMPARE(int(dev->getBandFreq(5, 3)), spreadFreq(3));
}

void TestWidgetGraph::pressSelectsTheBand()
{
    QTest::mousePress(surface(), Qt::LeftButton, {}, at(5));
    QCOMPARE(int(dev->getCurBand()), 5);
    QCOMPARE(graph->widgetCurve->hoverPoints().first(), &graph->marker(5));
    QCOMPARE(graph->marker(5).selected, uint8_t(1));
    QCOMPARE(graph->marker(0).selected, uint8_t(0));
    QTest::mouseRelease(surface(), Qt::LeftButton, {}, at(5));
    QCOMPARE(harness->count(0x20), 0);
    QCOMPARE(framesAfterQuiet(), 0);   // a press alone sends nothing
}

void TestWidgetGraph::markerTextAndPlace_data()
{
    QTest::addColumn<int>("freq");
    QTest::addColumn<int>("gain");
    QTest::addColumn<int>("q");
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("info");
    QTest::addColumn<double>("shownHz");
    QTest::addColumn<double>("shownDb");
    const double low = double(19.7f);
    QTest::newRow("default band") << 238 << 30 << 32 << 0 << "1000.0Hz\n0.0dB\nBW:1.168" << 1000.0 << 0.0;
    // Index 0 is 10 Hz in the table, but a marker shows nothing below 19.7 Hz, the entry at 35.
    QTest::newRow("index 0") << 0 << 30 << 32 << 0 << "19.7Hz\n0.0dB\nBW:1.168" << low << 0.0;
    QTest::newRow("index 35") << 35 << 30 << 32 << 0 << "19.7Hz\n0.0dB\nBW:1.168" << low << 0.0;
    QTest::newRow("index 36") << 36 << 30 << 32 << 0 << "20.1Hz\n0.0dB\nBW:1.168" << 20.1 << 0.0;
    QTest::newRow("gain code 60") << 238 << 60 << 39 << 0 << "1000.0Hz\n15.0dB\nBW:3.595" << 1000.0 << 15.0;
    QTest::newRow("shelf ends with its gain") << 394 << 0 << 32 << 5 << "20200.0Hz\n-15.0dB" << 20200.0 << -15.0;
    // The marker is held at 20200 Hz, 15 dB and the last bandwidth row, although the gain code
    // itself stands for (65535 - 30) / 2 = 32752.5 dB.
    QTest::newRow("codes beyond the wire's range") << 65535 << 65535 << 255 << 0 << "20200.0Hz\n15.0dB\nBW:3.595"
                                                  << 20200.0 << 15.0;
}

void TestWidgetGraph::markerTextAndPlace()
{
    QFETCH(int, freq);
    QFETCH(int, gain);
    QFETCH(int, q);
    QFETCH(int, type);
    QFETCH(QString, info);
    QFETCH(double, shownHz);
    QFETCH(double, shownDb);
    setBand(4, kBand, freq, gain, q, type);
    dev->broadcastRefresh(cmd_curve_update, 4, 0);
    QCOMPARE(graph->marker(kBand).info, info);
    QCOMPARE(at(kBand), QPoint(ValueCodes::freqToX(shownHz, 800), ValueCodes::dbToY(shownDb, 210, -18, 18)));
    QVERIFY(graph->widgetCurve->rect().contains(at(kBand)));
    // The curve takes the values as they are, bounded to finite pixels.
    const QImage& image = graph->curve(4).channelImage();
    QCOMPARE(image.size(), QSize(800, 210));
    for (int i = 0; i < kFreqCount; ++i)
        QVERIFY(std::isfinite(graph->channelCalculator(4).responseAt(i)));
}

void TestWidgetGraph::bypassFlattensTheSumOnly()
{
    setBand(4, 1, 238, 54);   // +12 dB at 1000 Hz
    dev->setEqBypass(4, 1);
    dev->broadcastRefresh(cmd_eq_bypass, 0, 0);
    const int i1k = ValueCodes::freqToIndex(1000.0);
    for (int i = 0; i < kFreqCount; ++i)
        QCOMPARE(graph->channelCalculator(4).responseAt(i), 0.0);
    QVERIFY(graph->channelCalculator(4).bandResponseAt(i1k, 1) > 11.9);
    // The probe lies at the 1000 Hz peak on the +6 dB line, y = (18 - 6) / 36 * 210 = 70. That is
    // between the +12 dB top at 35 and the 0 dB line at 105, so a flat curve does not reach it.
    const int x = ValueCodes::freqToX(1000.0, 800);
    const int y6 = ValueCodes::dbToY(6.0, 210, -18, 18);
    QVERIFY(qAlpha(graph->curve(4).bandImage(1).pixel(x, y6)) > 0);     // the shape stays
    QCOMPARE(qAlpha(graph->curve(4).channelImage().pixel(x, y6)), 0);  // the sum is flat
    dev->setEqBypass(4, 0);
    dev->broadcastRefresh(cmd_eq_bypass, 0, 0);
    QVERIFY(graph->channelCalculator(4).responseAt(i1k) > 11.9);
    QVERIFY(qAlpha(graph->curve(4).channelImage().pixel(x, y6)) > 0);
}

void TestWidgetGraph::inputChannelShowsItsSixBands()
{
    setBand(0, 6, 238, 54);   // bands the input EQ does not have
    setBand(0, 7, 238, 54);
    setBand(0, 2, 238, 42);   // PEQ 1, +6 dB
    open(0);
    const char* const labels[] = {"LF", "HF", "1", "2", "3", "4"};
    for (int b = 0; b < 8; ++b) {
        QCOMPARE(graph->marker(b).visible, uint8_t(b < 6 ? 1 : 0));
        if (b < 6)
            QCOMPARE(graph->marker(b).label, QString::fromLatin1(labels[b]));
    }
    // Bands 6 and 7 hold +12 dB each at the same frequency; were they summed, this would be 30 and
    // not 6.
    QCOMPARE(graph->channelCalculator(0).responseAt(ValueCodes::freqToIndex(1000.0)), 6.0);
    QVERIFY(graph->curve(0).isVisible());
    QVERIFY(!graph->curve(4).isVisible());
    // A drag of a band the channel does not have does nothing.
    drag(7, QPoint(10, 10));
    QCOMPARE(int(dev->getBandFreq(0, 7)), 238);
    QCOMPARE(int(dev->getBandGain(0, 7)), 54);
    // Going back must undo both the hiding and the input labels.
    open(4);
    for (int b = 0; b < 8; ++b) {
        QCOMPARE(graph->marker(b).visible, uint8_t(1));
        QCOMPARE(graph->marker(b).label, QString::number(b + 1));
    }
}

void TestWidgetGraph::otherCodesStillUpdateVisibility()
{
    // open() is not used here: the channel changes without cmd_reload, and a refresh with another
    // code must still bring the graph to channel 1.
    dev->setCurChannel(1);
    dev->broadcastRefresh(cmd_read_level, 0, 0);
    QVERIFY(graph->curve(1).isVisible());
    QVERIFY(!graph->curve(4).isVisible());
    QCOMPARE(graph->marker(6).visible, uint8_t(0));
}

QTEST_MAIN(TestWidgetGraph)
#include "tst_widgetgraph.moc"
