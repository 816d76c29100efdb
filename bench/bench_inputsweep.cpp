// The input page's figures: a sine sweep from the start frame to the stop
// frame at the emulated amplifier, with the page's own 20 ms clock and a
// 100 ms tick as the main window runs it (about 34 s at speed 1 and 6 s at
// speed 8), and what one tick costs with the page attached.
//
//   unshare --net sh -c 'ip link set lo up; QT_QPA_PLATFORM=offscreen build/bench/bench_inputsweep'
#include "AmpEmulator.h"
#include "AmpHarness.h"
#include "CTOPRZM7.h"
#include "FormInputSet.h"
#include "IDEVICE.h"
#include "RefreshCode.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <benchmark/benchmark.h>

namespace {

AmpHarness* harness = nullptr;
FormInputSet* page = nullptr;

// The emulator's arrival time of the sine-enable frame with this value.
qint64 sineFrameAt(uint8_t value)
{
    const QByteArray payload = QByteArray::fromHex("1014") + char(value);
    for (const AmpEmulator::ReceivedFrame& f : harness->emulator().received())
        if (f.request.cmd == 0x43 && f.request.payload == payload)
            return f.atMs;
    return -1;
}

void BM_SineSweep(benchmark::State& state)
{
    const int speed = int(state.range(0));
    IDEVICE* dev = g_top->device;
    auto* enable = page->findChild<QPushButton*>(QStringLiteral("btn_SineEnable"));
    QTimer tick;
    QObject::connect(&tick, &QTimer::timeout, [dev] { dev->broadcastTimeOut(); });
    tick.start(100);
    double seconds = 0;
    for (auto _ : state) {
        dev->setSineSpeed(4, uint16_t(speed - 1));
        dev->setSineEnable(4, 0);
        dev->broadcastRefresh(cmd_reload, 0, 0);
        harness->clearFrames();
        QTest::mouseClick(enable, Qt::LeftButton);
        const bool done = QTest::qWaitFor([] { return sineFrameAt(0) >= 0; }, 40000);
        const qint64 start = sineFrameAt(1), stop = sineFrameAt(0);
        if (!done || start < 0) {
            state.SkipWithError("no start and stop at the amplifier");
            return;
        }
        seconds = (stop - start) / 1000.0;
        state.SetIterationTime(seconds);
        QTest::qWait(300);   // the second stop
    }
    state.counters["start_to_stop_s"] = seconds;
    state.counters["described_s"] = FormInputSet::sineSweepSteps(speed) * 0.02;
}

void BM_TickWithInputPage(benchmark::State& state)
{
    for (auto _ : state)
        g_top->device->broadcastTimeOut();
}
}

BENCHMARK(BM_SineSweep)->Arg(1)->Arg(8)->ArgName("speed")->UseManualTime()->Unit(benchmark::kMillisecond)
    ->Iterations(1);
BENCHMARK(BM_TickWithInputPage)->Unit(benchmark::kMicrosecond);

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    AmpHarness shared;
    harness = &shared;
    harness->goOnline();
    FormInputSet inputPage;
    page = &inputPage;
    g_top->device->setCurChannel(4);
    g_top->channelPair = 0;
    page->show();
    if (!QTest::qWaitForWindowActive(page))
        return 1;
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
