// Saving one preset to a program file and loading it back, against the
// emulated amplifier answering at once over UDP, beside the waits the flows
// are paced by: a save polls each of its 13 reads every 400 ms and writes
// the file one byte per millisecond (at least 13 x 400 + 665 = 5865 ms); a
// load reads the file one byte per millisecond and polls each of its 13
// writes every 10 ms (at least 665 + 13 x 10 = 795 ms).
//
//   unshare --net sh -c 'ip link set lo up; QT_QPA_PLATFORM=offscreen build/bench/bench_programfile'
#include "AmpState.h"
#include "CTOPRZM7.h"
#include "FontMapping.h"
#include "FormProg.h"
#include "IDEVICE.h"
#include "PresetsHarness.h"
#include "ProgramFile.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QLoggingCategory>
#include <QMessageBox>
#include <QTest>
#include <QTimer>
#include <benchmark/benchmark.h>

namespace {
PresetsHarness* harness = nullptr;
constexpr double kSaveWaitsMs = 13 * 400 + 665;
constexpr double kLoadWaitsMs = 665 + 13 * 10;
constexpr double kReadWaitsMs = 13 * 400;
constexpr double kWriteWaitsMs = 13 * 10;

QString filePath()
{
    return QDir(harness->workDir()).filePath(QStringLiteral("bench") + ProgramFile::suffix());
}

// Runs `start`, then the event loop until `done` is called; returns the ms
// from the start to `done`, or -1 past 30 s.
double timeUntilDone(const std::function<void(const std::function<void()>&)>& start)
{
    QEventLoop loop;
    QElapsedTimer t;
    double ms = -1;
    QTimer::singleShot(30000, &loop, &QEventLoop::quit);
    t.start();
    start([&] {
        ms = t.nsecsElapsed() / 1e6;
        loop.quit();
    });
    if (ms < 0)
        loop.exec();
    return ms;
}

// A save from its start to its success message on screen.
void BM_SaveToFile(benchmark::State& state)
{
    FormProg* p = harness->presets();
    for (auto _ : state) {
        QTimer watch;
        const double ms = timeUntilDone([&](const std::function<void()>& done) {
            QObject::connect(&watch, &QTimer::timeout, [&watch, done] {
                if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
                    watch.stop();
                    done();
                    box->accept();
                }
            });
            watch.start(1);
            p->saveProgramTo(filePath());
        });
        if (ms < 0) {
            state.SkipWithError("the save did not end");
            return;
        }
        state.SetIterationTime(ms / 1000.0);
        QTest::qWait(20);
    }
    state.counters["prescribed_waits_ms"] = kSaveWaitsMs;
}

// A load from its start to its end (a load that works shows no message).
void BM_LoadFromFile(benchmark::State& state)
{
    FormProg* p = harness->presets();
    p->selectedProgram = 9;
    for (auto _ : state) {
        QMetaObject::Connection c;
        const double ms = timeUntilDone([&](const std::function<void()>& done) {
            c = QObject::connect(&p->programFiles(), &ProgramFileFlow::finished, [done](bool ok) {
                if (ok)
                    done();
            });
            p->loadProgramFrom(filePath());
        });
        QObject::disconnect(c);
        if (ms < 0) {
            state.SkipWithError("the load did not end");
            return;
        }
        state.SetIterationTime(ms / 1000.0);
        harness->waitIdle();
    }
    state.counters["prescribed_waits_ms"] = kLoadWaitsMs;
    p->selectedProgram = 3;
}

// The amplifier's part alone: the 13 reads, and the 13 writes.
void BM_BuildProgramFile(benchmark::State& state)
{
    FormProg* p = harness->presets();
    for (auto _ : state) {
        const double ms = timeUntilDone([&](const std::function<void()>& done) {
            p->buildProgramFile(3, [done](bool ok, const QByteArray&) {
                if (ok)
                    done();
            });
        });
        if (ms < 0) {
            state.SkipWithError("a read was not answered");
            return;
        }
        state.SetIterationTime(ms / 1000.0);
    }
    state.counters["prescribed_waits_ms"] = kReadWaitsMs;
}

void BM_SendProgramFile(benchmark::State& state)
{
    FormProg* p = harness->presets();
    const QByteArray image(ProgramFile::size, '\x11');
    for (auto _ : state) {
        const double ms = timeUntilDone([&](const std::function<void()>& done) {
            p->sendProgramFile(9, image, [done](bool ok) {
                if (ok)
                    done();
            });
        });
        if (ms < 0) {
            state.SkipWithError("a write was not answered");
            return;
        }
        state.SetIterationTime(ms / 1000.0);
        harness->waitIdle();
    }
    state.counters["prescribed_waits_ms"] = kWriteWaitsMs;
}
}

BENCHMARK(BM_SaveToFile)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_LoadFromFile)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_BuildProgramFile)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_SendProgramFile)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    QLoggingCategory::setFilterRules(QStringLiteral("dovan.*.debug=false"));
    FontMapping::install();
    PresetsHarness shared;
    harness = &shared;
    harness->goOnline();
    harness->amplifier().setProgram(3, true, "Bench");
    harness->presets()->selectedProgram = 3;
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
