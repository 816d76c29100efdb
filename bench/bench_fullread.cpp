// The full read of the current program (28 block requests) over UDP against
// the emulated amplifier answering at once, through the routine the windows
// run: the reply flag polled every 10 ms, or only yielded on. Run inside a
// network namespace:
//   unshare --net sh -c 'ip link set lo up; ./bench_fullread'
#include "AmpEmulator.h"
#include "AmpState.h"
#include "AmpUdpLink.h"
#include "CProtocol.h"
#include "CTOPRZM7.h"
#include "FullRead.h"
#include "IDEVICE.h"
#include "net_if.h"
#include <QCoreApplication>
#include <QLoggingCategory>
#include <benchmark/benchmark.h>

namespace {
bool connectAmp()
{
    g_top->waitReply = 1;
    g_top->device->sendConnect();
    for (int n = 0; g_top->waitReply && n < 200; ++n)
        waitMs(10);
    return !g_top->waitReply && g_top->device->isOnline();
}

int fullRead(unsigned pollMs)
{
    FullRead::Pacing pacing;
    pacing.pollMs = pollMs;
    return FullRead::run(*g_top->device, *g_top, pacing);
}

void BM_FullRead(benchmark::State& state)
{
    const unsigned pollMs = unsigned(state.range(0));
    for (auto _ : state) {
        const int n = fullRead(pollMs);
        if (n != FullRead::requests)
            state.SkipWithError("a block request was not answered");
    }
    state.counters["blocks"] = 28;
}
// 10 ms: the windows' pattern; 0: the link's own time, nothing slept.
BENCHMARK(BM_FullRead)->Arg(10)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(10);
}

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QLoggingCategory::setFilterRules(QStringLiteral("dovan.*.debug=false"));
    AmpEmulator emu;
    AmpState amp;
    amp.fillPattern(1);
    emu.setBehaviour(&amp);
    AmpUdpLink udp(emu, net_if::defaultRemotePort);
    if (!udp.isListening())
        return 1;
    g_top = new CTOPRZM7;
    static_cast<CProtocol*>(g_top->protocol)->getNet()->setAddress(QHostAddress::LocalHost);
    g_top->protocol->setMode(0);
    if (!connectAmp())
        return 2;
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    delete g_top;
    g_top = nullptr;
    return 0;
}
