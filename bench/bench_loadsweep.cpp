// The load sweep at its real pacing: from the Test click on the load page
// of channel 2 to the end of the final load-status wait, against an emulator
// that answers at once, with the main window's 100 ms tick running. Reports
// the sweep's time beside its nominal pacing (1 s + 101 x 150 ms +
// 261 x 50 ms + 200 ms = 29.4 s), the longest gap between two ticks during
// it and the CPU the process used meanwhile.
//
//   unshare --net sh -c 'ip link set lo up; QT_QPA_PLATFORM=offscreen build/bench/bench_loadsweep'
#include "AmpState.h"
#include "CTOPRZM7.h"
#include "FontMapping.h"
#include "FormLoad.h"
#include "FormWave.h"
#include "IDEVICE.h"
#include "IDISPWIDGET.h"
#include "LoadSweep.h"
#include "MainWindow.h"
#include "RefreshCode.h"
#include "ShellHarness.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>
#include <QPushButton>
#include <QTest>
#include <benchmark/benchmark.h>
#include <sys/resource.h>

namespace {
ShellHarness* harness = nullptr;

// A display that notes when each tick reaches it, and when the load page
// starts the sweep.
class TickProbe : public IDISPWIDGET {
public:
    void refresh(int code, int, int) override
    {
        if (code == cmd_start_testload && startedAt < 0)
            startedAt = clock.elapsed();
    }
    void timeOut() override
    {
        const qint64 now = clock.elapsed();
        if (counting && last >= 0)
            longestGap = std::max(longestGap, now - last);
        if (counting)
            ++ticks;
        last = now;
    }
    void begin()
    {
        startedAt = -1;
        counting = true;
        ticks = 0;
        longestGap = 0;
    }
    QElapsedTimer clock;
    qint64 last = -1;
    qint64 startedAt = -1;
    qint64 longestGap = 0;
    int ticks = 0;
    bool counting = false;
};

double cpuSeconds()
{
    rusage u {};
    getrusage(RUSAGE_SELF, &u);
    return u.ru_utime.tv_sec + u.ru_stime.tv_sec + (u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

double nominalMs()
{
    const int slow = LoadSweep::lastSlowStep - LoadSweep::firstStep + 1;
    return LoadSweep::leadMs + slow * LoadSweep::slowPauseMs
           + (LoadSweep::points - slow) * LoadSweep::fastPauseMs + LoadSweep::closingMs;
}

void BM_LoadSweepRealPacing(benchmark::State& state)
{
    MainWindow* w = harness->window();
    auto* opener = w->findChild<QPushButton*>(QStringLiteral("pushButton_Load2"));
    QTest::mouseClick(opener, Qt::LeftButton);
    auto* page = qobject_cast<FormLoad*>(ShellHarness::topLevel(QStringLiteral("FormLoad")));
    if (!page || !QTest::qWaitForWindowActive(page)) {
        state.SkipWithError("the load page did not open");
        return;
    }
    TickProbe probe;
    probe.clock.start();
    g_top->device->attachWidget(&probe);
    int finished = 0;
    LoadSweep::Outcome outcome;
    QObject::connect(page->widget_wave, &FormWave::sweepFinished, page,
                     [&](const LoadSweep::Outcome& o) { ++finished; outcome = o; });
    double clickMs = 0, sweepMs = 0, cpu = 0;
    for (auto _ : state) {
        const int before = finished;
        const double cpuBefore = cpuSeconds();
        QElapsedTimer t;
        t.start();
        probe.begin();
        QTest::mouseClick(page->btn_TestEnable, Qt::LeftButton);
        // the event loop as the program runs it (QTest's waits sleep 10 ms a pass)
        QEventLoop loop;
        QTimer::singleShot(60000, &loop, &QEventLoop::quit);
        QObject::connect(page->widget_wave, &FormWave::sweepFinished, &loop, &QEventLoop::quit);
        loop.exec();
        if (finished == before || !outcome.complete()) {
            state.SkipWithError("the sweep did not finish whole");
            break;
        }
        clickMs = t.nsecsElapsed() / 1e6;
        sweepMs = double(probe.clock.elapsed() - probe.startedAt);
        cpu = cpuSeconds() - cpuBefore;
        probe.counting = false;
        state.SetIterationTime(clickMs / 1000.0);
    }
    g_top->device->detachWidget(&probe);
    state.counters["click_to_end_ms"] = clickMs;
    state.counters["sweep_ms"] = sweepMs;
    state.counters["nominal_pacing_ms"] = nominalMs();
    // 362 impedance answers and the final load status
    state.counters["answers_ms"] = sweepMs - nominalMs();
    state.counters["ticks"] = probe.ticks;
    state.counters["longest_tick_gap_ms"] = double(probe.longestGap);
    state.counters["cpu_s"] = cpu;
    state.counters["cpu_percent_of_core"] = clickMs > 0 ? cpu * 100000.0 / clickMs : 0;
}
}

BENCHMARK(BM_LoadSweepRealPacing)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    FontMapping::install();
    ShellHarness shared;
    harness = &shared;
    for (int s = LoadSweep::firstStep; s <= LoadSweep::lastStep; ++s)
        harness->amplifier().setImpedance(uint16_t(s), uint8_t(s / 10), uint8_t(s % 10));
    harness->window()->show();
    if (!QTest::qWaitForWindowExposed(harness->window()))
        return 1;
    harness->goOnline();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
