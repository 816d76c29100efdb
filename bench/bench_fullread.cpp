// The full read of the current program (28 block requests) over UDP against
// the emulated amplifier answering at once, with the windows' waiting
// pattern: poll the reply flag every 10 ms. Run inside a network namespace:
//   unshare --net sh -c 'ip link set lo up; ./bench_fullread'
#include "AmpEmulator.h"
#include "AmpState.h"
#include "AmpUdpLink.h"
#include "CProtocol.h"
#include "CTOPRZM7.h"
#include "IDEVICE.h"
#include "net_if.h"
#include <QCoreApplication>
#include <QLoggingCategory>
#include <benchmark/benchmark.h>
#include <thread>

namespace {
// Polls the flag with waitMs(pollMs), or without sleeping for pollMs 0.
bool waitFor(WaitFlag& flag, unsigned pollMs, int polls)
{
    for (int n = 0; flag && n < polls; ++n) {
        if (pollMs)
            waitMs(pollMs);
        else
            std::this_thread::yield();
    }
    return !flag;
}

int fullRead(unsigned pollMs)
{
    int answered = 0;
    g_top->readingAll = 1;
    for (int block = 1; block <= 7; ++block) {
        for (int ch = 4; ch <= 7; ++ch) {
            g_top->waitReply = 1;
            g_top->device->readProgBlock(uint8_t(block), 0, uint8_t(ch));
            answered += waitFor(g_top->waitReply, pollMs, pollMs ? 1000 : 10000000) ? 1 : 0;
        }
    }
    g_top->readingAll = 0;
    return answered;
}

void BM_FullRead(benchmark::State& state)
{
    const unsigned pollMs = unsigned(state.range(0));
    for (auto _ : state) {
        const int n = fullRead(pollMs);
        if (n != 28)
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
    g_top->waitReply = 1;
    g_top->device->sendConnect();
    if (!waitFor(g_top->waitReply, 10, 200) || !g_top->device->isOnline())
        return 2;
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    delete g_top;
    g_top = nullptr;
    return 0;
}
