// The graphs' figures, offscreen at the pages' graph size (800 by 210):
//  - one drag step of the busiest channel (eight bands) end to end: the
//    mouse move, the band's recompute, the sum, the render of the changed
//    images and one paint of the curve widget; median and 99th percentile
//    over 1000 steps;
//  - the sum of that channel over the 395 points, by frequency look-up and
//    by index, and one band's recompute plus the sum;
//  - a whole EQ graph from scratch: built, reloaded (every image) and
//    painted.
//
//   unshare --net sh -c 'ip link set lo up; QT_QPA_PLATFORM=offscreen build/bench/bench_graphs'
#include "CChannelCalculator.h"
#include "CPEQCalculator.h"
#include "CHubGraphArea.h"
#include "CTOPRZM7.h"
#include "CWidgetGraph.h"
#include "IDEVICE.h"
#include "RefreshCode.h"
#include "ValueCodes.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLoggingCategory>
#include <QTest>
#include <algorithm>
#include <memory>
#include <array>
#include <benchmark/benchmark.h>
#include <vector>

namespace {

constexpr int kChannel = 4;
constexpr int kSteps = 1000;

struct BandSetting {
    int freq;
    int gain;
    int q;
    int type;
};
// Every band on and shaped, so none is flat.
const std::array<BandSetting, 8> kBands = {{
    {60, 48, 20, 0}, {120, 18, 32, 1}, {170, 40, 28, 5}, {238, 12, 30, 0},
    {280, 52, 35, 0}, {320, 24, 25, 6}, {350, 36, 32, 2}, {380, 30, 32, 7},
}};

void setChannel(IDEVICE* dev)
{
    for (int b = 0; b < 8; ++b) {
        const BandSetting& s = kBands[std::size_t(b)];
        dev->setBand(kChannel, b, uint16_t(s.freq), uint16_t(s.gain), uint8_t(s.q));
        dev->setBandType(kChannel, b, uint8_t(s.type));
        dev->setBandEnable(kChannel, b, 1);
    }
    dev->setEqBypass(kChannel, 0);
    dev->setCurChannel(kChannel);
    dev->setCurBand(3);
}

double percentile(std::vector<double> v, double p)
{
    std::sort(v.begin(), v.end());
    return v[std::min(v.size() - 1, std::size_t(p * double(v.size() - 1) + 0.5))];
}

void BM_DragStep(benchmark::State& state)
{
    IDEVICE* dev = g_top->device;
    setChannel(dev);
    // With 1: the other EQ page's graph too, hidden but attached, as in
    // the program.
    std::unique_ptr<CWidgetGraph> other;
    if (state.range(0))
        other = std::make_unique<CWidgetGraph>();
    CWidgetGraph graph;
    graph.show();
    if (!QTest::qWaitForWindowExposed(&graph)) {
        state.SkipWithError("graph not shown");
        return;
    }
    dev->broadcastRefresh(cmd_reload, 0, 0);
    QWidget* surface = graph.widgetCurve;
    const QPoint from(graph.marker(3).x, graph.marker(3).y);
    std::vector<double> ms, mv, up, pt;
    ms.reserve(kSteps);
    for (auto _ : state) {
        QTest::mousePress(surface, Qt::LeftButton, {}, from);
        for (int i = 0; i < kSteps; ++i) {
            QElapsedTimer t;
            t.start();
            // A move, the redraw it is due (the graph's broadcast), a paint.
            QTest::mouseMove(surface, from + QPoint(i % 2 ? 12 : -12, i % 3 - 1));
            const qint64 a = t.nsecsElapsed();
            dev->broadcastRefresh(cmd_curve_update, kChannel, 0);
            const qint64 b = t.nsecsElapsed();
            surface->repaint();
            ms.push_back(t.nsecsElapsed() / 1e6);
            mv.push_back(a / 1e6);
            up.push_back((b - a) / 1e6);
            pt.push_back(ms.back() - b / 1e6);
        }
        QTest::mouseRelease(surface, Qt::LeftButton, {}, from);
    }
    state.counters["median_ms"] = percentile(ms, 0.5);
    state.counters["p99_ms"] = percentile(ms, 0.99);
    state.counters["max_ms"] = percentile(ms, 1.0);
    state.counters["move_ms"] = percentile(mv, 0.5);
    state.counters["update_ms"] = percentile(up, 0.5);
    state.counters["paint_ms"] = percentile(pt, 0.5);
}
BENCHMARK(BM_DragStep)->Arg(0)->Arg(1)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

// The channel calculator of the busiest channel, filled as the graph fills it.
struct SumFixture {
    CChannelCalculator channel;
    std::array<CPEQCalculator, 8> bands;
    SumFixture()
    {
        for (int b = 0; b < 8; ++b) {
            const BandSetting& s = kBands[std::size_t(b)];
            CPEQCalculator& p = bands[std::size_t(b)];
            p.setType(s.type);
            p.setEnabled(1);
            const double f = ValueCodes::indexToFreq(s.freq);
            const double g = ValueCodes::gainCodeToDb(s.gain);
            p.updateResponse(f, g, qForQIndex(s.q));
            p.updateBandShape(f, g, qForQIndex(s.q), b);
            channel.addCalculator(&p);
        }
    }
};

void BM_SumByFrequency(benchmark::State& state)
{
    SumFixture f;
    for (auto _ : state) {
        double s = 0;
        for (int i = 0; i < kFreqCount; ++i)
            s += f.channel.response(ValueCodes::indexToFreq(i));
        benchmark::DoNotOptimize(s);
    }
}
BENCHMARK(BM_SumByFrequency)->Unit(benchmark::kMicrosecond);

void BM_SumByIndex(benchmark::State& state)
{
    SumFixture f;
    for (auto _ : state) {
        double s = 0;
        for (int i = 0; i < kFreqCount; ++i)
            s += f.channel.responseAt(i);
        benchmark::DoNotOptimize(s);
    }
}
BENCHMARK(BM_SumByIndex)->Unit(benchmark::kMicrosecond);

void BM_BandRecomputeAndSum(benchmark::State& state)
{
    SumFixture f;
    int n = 0;
    for (auto _ : state) {
        CPEQCalculator& p = f.bands[3];
        const double hz = ValueCodes::indexToFreq(220 + (n++ % 30));
        p.updateResponse(hz, 3.0, 1.2021);
        p.updateBandShape(hz, 3.0, 1.2021, 3);
        double s = 0;
        for (int i = 0; i < kFreqCount; ++i)
            s += f.channel.responseAt(i);
        benchmark::DoNotOptimize(s);
    }
}
BENCHMARK(BM_BandRecomputeAndSum)->Unit(benchmark::kMicrosecond);

void BM_GraphFromScratch(benchmark::State& state)
{
    setChannel(g_top->device);
    std::vector<double> built;
    for (auto _ : state) {
        QElapsedTimer t;
        t.start();
        CWidgetGraph graph;
        built.push_back(t.nsecsElapsed() / 1e6);
        graph.show();
        if (!QTest::qWaitForWindowExposed(&graph))
            state.SkipWithError("graph not shown");
        // Every band's image, the sum and one paint.
        t.restart();
        g_top->device->broadcastRefresh(cmd_reload, 0, 0);
        graph.widgetCurve->repaint();
        state.SetIterationTime(t.nsecsElapsed() / 1e9);
    }
    state.counters["build_ms"] = percentile(built, 0.5);
}
BENCHMARK(BM_GraphFromScratch)->Iterations(50)->Unit(benchmark::kMillisecond)->UseManualTime();

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QLoggingCategory::setFilterRules(QStringLiteral("dovan.*.debug=false"));
    g_top = new CTOPRZM7;
    CHubGraphArea::usePageSize();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
