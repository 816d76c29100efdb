// The shell's figures: the cost of one tick with every window built (idle and
// during a slider drag), start to main window shown (a fresh process each
// time), connect click to the end of the full read against an emulator that
// answers at once (UDP and USB stand-in), idle CPU, and peak memory.
//
//   unshare --net sh -c 'ip link set lo up; QT_QPA_PLATFORM=offscreen build/bench/bench_shell'
#include "CTOPRZM7.h"
#include "FontMapping.h"
#include "HidStub.h"
#include "IDEVICE.h"
#include "IPROTOCOL.h"
#include "MainWindow.h"
#include "ShellHarness.h"
#include "usb_com.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>
#include <QProcess>
#include <QPushButton>
#include <QSlider>
#include <QTest>
#include <QTimer>
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <algorithm>
#include <vector>

namespace {
// The event loop as the program runs it (QTest::qWait wakes every 10 ms).
void restFor(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

ShellHarness* harness = nullptr;

double peakMiB()
{
    rusage u {};
    getrusage(RUSAGE_SELF, &u);
    return u.ru_maxrss / 1024.0;
}

// The child: what main() does, then report when the window is on screen.
int startupProbe(int argc, char* argv[])
{
    g_top = new CTOPRZM7;
    QApplication app(argc, argv);
    FontMapping::install();
    MainWindow window;
    window.show();
    if (!QTest::qWaitForWindowExposed(&window))
        return 1;
    std::printf("shown %.1f\n", peakMiB());
    std::fflush(stdout);
    return 0;
}

void BM_StartToWindowShown(benchmark::State& state)
{
    double mem = 0;
    for (auto _ : state) {
        QProcess child;
        QElapsedTimer t;
        t.start();
        child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--startup-probe")});
        while (child.state() != QProcess::NotRunning && !child.canReadLine())
            child.waitForReadyRead(1000);
        const double ms = t.nsecsElapsed() / 1e6;
        const QByteArray line = child.readLine();
        child.waitForFinished();
        if (!line.startsWith("shown")) {
            state.SkipWithError("the child did not show its window");
            return;
        }
        mem = line.mid(6).trimmed().toDouble();
        state.SetIterationTime(ms / 1000.0);
    }
    state.counters["child_peak_MiB"] = mem;
}

// One connect by the button; the full read's end is when readingAll falls.
void BM_ConnectFullRead(benchmark::State& state)
{
    const bool usb = state.range(0) == 1;
    MainWindow* w = harness->window();
    auto* button = w->findChild<QPushButton*>(QStringLiteral("pushButton"));
    double fullReadMs = 0, routineMs = 0;
    for (auto _ : state) {
        usb ? harness->useUsb() : harness->useNetwork();
        QElapsedTimer t;
        qint64 readEnd = -1;
        bool sawReading = false;
        QTimer watch;
        QObject::connect(&watch, &QTimer::timeout, [&] {
            if (g_top->readingAll)
                sawReading = true;
            else if (sawReading && readEnd < 0)
                readEnd = t.nsecsElapsed();
        });
        watch.start(1);
        t.start();
        QTest::mouseClick(button, Qt::LeftButton);
        const qint64 routine = t.nsecsElapsed();
        watch.stop();
        if (g_top->device->isOnline() < 1 || readEnd < 0) {
            state.SkipWithError("connect failed");
            return;
        }
        state.SetIterationTime(readEnd / 1e9);
        fullReadMs += readEnd / 1e6;
        routineMs += routine / 1e6;
        state.PauseTiming();
        QTest::mouseClick(button, Qt::LeftButton);   // disconnect
        harness->waitIdle();
        QTest::qWait(50);
        state.ResumeTiming();
    }
    state.counters["click_to_read_end_ms"] = fullReadMs / state.iterations();
    state.counters["whole_routine_ms"] = routineMs / state.iterations();
    state.counters["peak_MiB"] = peakMiB();
}

void BM_IdleCpu(benchmark::State& state)
{
    const bool connected = state.range(0) == 1;
    auto* button = harness->window()->findChild<QPushButton*>(QStringLiteral("pushButton"));
    double share = 0;
    for (auto _ : state) {
        if (connected) {
            harness->useNetwork();
            QTest::mouseClick(button, Qt::LeftButton);
        }
        rusage a {}, b {};
        getrusage(RUSAGE_SELF, &a);
        QElapsedTimer t;
        t.start();
        restFor(5000);
        getrusage(RUSAGE_SELF, &b);
        auto sec = [](const rusage& u) {
            return u.ru_utime.tv_sec + u.ru_stime.tv_sec + (u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
        };
        share = (sec(b) - sec(a)) / (t.elapsed() / 1000.0);
        if (connected) {
            QTest::mouseClick(button, Qt::LeftButton);
            harness->waitIdle();
        }
    }
    state.counters["cpu_percent_of_core"] = share * 100;
}
}

// The slider a drag moves: the output EQ page's first gain slider once that
// page is built (the input EQ page has one of the same name), else the main
// window's first input gain.
QSlider* dragSlider()
{
    for (QWidget* top : QApplication::topLevelWidgets())
        if (top->objectName() == QLatin1String("FormOutEQ"))
            if (auto* s = top->findChild<QSlider*>(QStringLiteral("Slider_Gain_1")))
                return s;
    return harness->window()->findChild<QSlider*>(QStringLiteral("SlGainIn1"));
}

// One 100 ms tick with every window built and attached, connected to the
// emulator: what the main window's timer runs (every display's onTimeOut).
// While dragging, the slider moves before every tick, as a held mouse does.
void BM_Tick(benchmark::State& state)
{
    const bool drag = state.range(0) == 1;
    harness->goOnline();
    QSlider* slider = dragSlider();
    QWidget* page = slider->window();
    if (drag) {
        page->show();
        page->activateWindow();
        if (!QTest::qWaitForWindowActive(page))
            state.SkipWithError("the page did not become active");
        slider->setFocus();
    }
    std::vector<double> ms;
    int step = 0;
    for (auto _ : state) {
        if (drag)
            slider->setValue(slider->minimum() + (++step % (slider->maximum() - slider->minimum())));
        QElapsedTimer t;
        t.start();
        g_top->device->broadcastTimeOut();
        const double took = t.nsecsElapsed() / 1e6;
        state.SetIterationTime(took / 1000.0);
        ms.push_back(took);
        state.PauseTiming();
        QCoreApplication::processEvents();   // the replies' refreshes, the pages' own timers
        state.ResumeTiming();
    }
    if (page != harness->window())
        page->hide();
    harness->goOffline();
    std::sort(ms.begin(), ms.end());
    state.counters["median_ms"] = ms[ms.size() / 2];
    state.counters["worst_ms"] = ms.back();
}

BENCHMARK(BM_Tick)->Arg(0)->Arg(1)->ArgName("drag")->UseManualTime()->Unit(benchmark::kMicrosecond)
    ->Iterations(1000);
BENCHMARK(BM_StartToWindowShown)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_ConnectFullRead)->Arg(0)->Arg(1)->ArgName("usb")->UseManualTime()
    ->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_IdleCpu)->Arg(0)->Arg(1)->ArgName("connected")->Unit(benchmark::kMillisecond)->Iterations(1);

int main(int argc, char* argv[])
{
    if (argc > 1 && std::strcmp(argv[1], "--startup-probe") == 0)
        return startupProbe(argc, argv);
    QApplication app(argc, argv);
    FontMapping::install();
    ShellHarness shared;
    harness = &shared;
    harness->window()->show();
    if (!QTest::qWaitForWindowExposed(harness->window()))
        return 1;
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
