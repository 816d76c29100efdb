// The crossover graph against the model and the emulated amplifier over
// UDP: drags of the four markers by mouse events on the real widget, the
// frequencies they store and the exact crossover frames they send, the
// bridged pair and which marker is selected after each kind of update.
#include "CTOPRZM7.h"
#include "GraphHarness.h"
#include "IDEVICE.h"
#include "RefreshCode.h"
#include "ValueCodes.h"
#include "widgetGraphXover.h"

#include <QTest>

namespace {

enum Marker { H1, L1, H2, L2 };

// Channel 4: high-pass at index 100, low-pass at 300; channel 5 at 150
// and 350 (the same for 6 and 7), Butterworth 12 dB/oct, both on.
int hpFreq(int ch) { return ch % 2 ? 150 : 100; }
int lpFreq(int ch) { return ch % 2 ? 350 : 300; }

QByteArray xoverFrame(int ch, int which, int freq, int type = 1, int enable = 1)
{
    const char p[] = {char(0x10 + ch - 4), char(which), char(type + 1), char(freq & 0xFF), char(freq >> 8),
                      char(enable)};
    return QByteArray(p, int(sizeof p));
}

} // namespace

class TestGraphXover : public QObject {
    Q_OBJECT
private:
    std::unique_ptr<GraphHarness> harness;
    std::unique_ptr<widgetGraphXover> graph;
    IDEVICE* dev = nullptr;

    QWidget* surface() { return graph->widgetCurve; }
    QPoint at(Marker m) { return QPoint(graph->marker(m).x, graph->marker(m).y); }
    const CHoverPoint* selected() { return graph->widgetCurve->hoverPoints().first(); }
    void open(int pair, int ch)
    {
        g_top->channelPair = uint8_t(pair);
        dev->setCurChannel(uint8_t(ch));
        dev->broadcastRefresh(cmd_reload, 0, 0);
    }
    void drag(Marker m, QPoint to) { GraphHarness::drag(surface(), at(m), to); }
    bool waitFrames(int n) { return harness->waitFrames(0x23, n); }
    int framesAfterQuiet() { return harness->framesAfterQuiet(0x23); }

private slots:
    void initTestCase()
    {
        harness = std::make_unique<GraphHarness>();
        dev = g_top->device;
        graph = std::make_unique<widgetGraphXover>();
        graph->show();
        QVERIFY(QTest::qWaitForWindowActive(graph.get()));
    }

    void init()
    {
        harness->goOnline();
        dev->setOutputMode(0, 0);
        dev->setOutputMode(2, 0);
        for (int ch = 4; ch < 8; ++ch) {
            dev->setHpFreq(ch, uint16_t(hpFreq(ch)));
            dev->setLpFreq(ch, uint16_t(lpFreq(ch)));
            dev->setHpType(ch, 1);
            dev->setLpType(ch, 1);
            dev->setHpEnable(ch, 1);
            dev->setLpEnable(ch, 1);
            dev->setBandPassGain(ch, 30);
        }
        open(0, 4);
        harness->clearFrames();
    }

    void cleanup()
    {
        QTest::mouseRelease(surface(), Qt::LeftButton);
        QTest::qWait(550);
        harness->tick(2);
        harness->waitIdle();
    }

    void highPassDrag_data();
    void highPassDrag();
    void lowPassDragOfTheSecondChannel();
    void moveIsSentToItsChannelAfterAPressOnAnother();
    void markerTexts();
    void bridgedPairShowsTheFirstChannelOnly();
    void selectionAfterUpdates();
    void levelFollowsTheBandPassGain();
};

void TestGraphXover::highPassDrag_data()
{
    QTest::addColumn<QPoint>("to");
    QTest::addColumn<int>("freq");
    // A drag maps x over w - 1 = 820 pixels; the vertical is not used.
    QTest::newRow("to x 0") << QPoint(0, 105) << 35;
    QTest::newRow("to x 820") << QPoint(820, 105) << 394;
    QTest::newRow("past x 820") << QPoint(1300, 105) << 394;
    QTest::newRow("to x 410, above the top") << QPoint(410, -40) << 197;
}

void TestGraphXover::highPassDrag()
{
    QFETCH(QPoint, to);
    QFETCH(int, freq);
    drag(H1, to);
    QCOMPARE(int(dev->getHpFreq(4)), freq);
    QCOMPARE(int(dev->getLpFreq(4)), lpFreq(4));
    QCOMPARE(int(dev->getHpFreq(5)), hpFreq(5));
    QCOMPARE(int(dev->getCurChannel()), 4);
    // Redrawn at once, on the level, at the stored frequency.
    QCOMPARE(at(H1), QPoint(ValueCodes::indexToX(freq, 800), 105));
    QCOMPARE(harness->count(0x23), 0);
    QVERIFY(waitFrames(1));
    QCOMPARE(harness->payloads(0x23), QList<QByteArray>{xoverFrame(4, 0, freq)});
    QCOMPARE(framesAfterQuiet(), 1);
}

void TestGraphXover::lowPassDragOfTheSecondChannel()
{
    const int x = at(L2).x() - 100;
    drag(L2, QPoint(x, 140));
    const int freq = dev->getLpFreq(5);
    QCOMPARE(freq, x * 394 / 820);
    QCOMPARE(int(dev->getCurChannel()), 5);
    QVERIFY(waitFrames(1));
    QCOMPARE(harness->payloads(0x23), QList<QByteArray>{xoverFrame(5, 1, freq)});
    QCOMPARE(framesAfterQuiet(), 1);
}

void TestGraphXover::moveIsSentToItsChannelAfterAPressOnAnother()
{
    drag(H1, QPoint(0, 105));
    QTest::mousePress(surface(), Qt::LeftButton, {}, at(H2));
    QTest::mouseRelease(surface(), Qt::LeftButton, {}, at(H2));
    QCOMPARE(int(dev->getCurChannel()), 5);
    QVERIFY(waitFrames(1));
    QCOMPARE(harness->payloads(0x23), QList<QByteArray>{xoverFrame(4, 0, 35)});
    QCOMPARE(framesAfterQuiet(), 1);
    QCOMPARE(int(dev->getHpFreq(5)), hpFreq(5));
}

void TestGraphXover::markerTexts()
{
    QCOMPARE(graph->marker(H1).info, QStringLiteral("68.8Hz\n0.0dB"));
    QCOMPARE(graph->marker(L2).info, QStringLiteral("8640.0Hz\n0.0dB"));
    QCOMPARE(graph->marker(H1).label, QStringLiteral("H1"));
    QCOMPARE(graph->marker(L2).label, QStringLiteral("L2"));
    open(1, 6);
    const char* const labels[] = {"H3", "L3", "H4", "L4"};
    for (int m = H1; m <= L2; ++m)
        QCOMPARE(graph->marker(m).label, QString::fromLatin1(labels[m]));
}

void TestGraphXover::bridgedPairShowsTheFirstChannelOnly()
{
    dev->setOutputMode(0, 1);
    open(0, 4);
    QVERIFY(graph->curve(4).isVisible());
    QVERIFY(!graph->curve(5).isVisible());
    QCOMPARE(graph->marker(H1).visible, uint8_t(1));
    QCOMPARE(graph->marker(L1).visible, uint8_t(1));
    QCOMPARE(graph->marker(H2).visible, uint8_t(0));
    QCOMPARE(graph->marker(L2).visible, uint8_t(0));
    // Hidden, they still answer a press at their place.
    QTest::mousePress(surface(), Qt::LeftButton, {}, at(H2));
    QCOMPARE(int(dev->getCurChannel()), 5);
    QTest::mouseRelease(surface(), Qt::LeftButton, {}, at(H2));
    dev->setOutputMode(0, 0);
    open(0, 4);
    QVERIFY(graph->curve(5).isVisible());
    QCOMPARE(graph->marker(H2).visible, uint8_t(1));
}

void TestGraphXover::selectionAfterUpdates()
{
    open(0, 5);
    QCOMPARE(selected(), &graph->marker(H2));
    open(0, 4);
    QCOMPARE(selected(), &graph->marker(H1));
    dev->setCurChannel(5);
    dev->broadcastRefresh(cmd_lp_type, 5, 0);
    QCOMPARE(selected(), &graph->marker(L2));
    // The second pair: a high-pass update of its second channel selects
    // H2 (shown as H4), a full update with the first channel H1.
    open(1, 7);
    dev->broadcastRefresh(cmd_hp_freq, 7, 0);
    QCOMPARE(selected(), &graph->marker(H2));
    QCOMPARE(graph->marker(H2).selected, uint8_t(1));
    open(1, 6);
    QCOMPARE(selected(), &graph->marker(H1));
    QCOMPARE(graph->marker(H2).selected, uint8_t(0));
}

void TestGraphXover::levelFollowsTheBandPassGain()
{
    const int mid = 200;   // between the high-pass and the low-pass
    QCOMPARE(graph->channelCalculator(4).responseAt(mid), 0.0);
    dev->setBandPassGain(4, 40);   // +5 dB
    dev->broadcastRefresh(cmd_hp_freq, 4, 0);
    // Only the high-pass half of the level has moved yet.
    QCOMPARE(graph->channelCalculator(4).responseAt(mid), 2.5);
    QCOMPARE(graph->marker(H1).info, QStringLiteral("68.8Hz\n5.0dB"));
    dev->broadcastRefresh(cmd_crossover, 0, 0);
    QCOMPARE(graph->channelCalculator(4).responseAt(mid), 5.0);
    QCOMPARE(at(L1).y(), ValueCodes::dbToY(5.0, 210, -18, 18));
}

QTEST_MAIN(TestGraphXover)
#include "tst_graphxover.moc"
