// Time per transaction of the link layer and the protocol thread's CPU time,
// against the emulator answering at once. Loopback only: run it as
//   unshare --net sh -c 'ip link set lo up; ./bench_link'
#include "AmpEmulator.h"
#include "AmpUdpLink.h"
#include "AmpUsbLink.h"
#include "CProtocol.h"
#include "HidStub.h"
#include "net_if.h"
#include "packet_t.h"
#include "usb_com.h"
#include <QCoreApplication>
#include <benchmark/benchmark.h>
#include <pthread.h>
#include <arpa/inet.h>
#include <condition_variable>
#include <ctime>
#include <mutex>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {
double threadCpuMs()
{
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return ts.tv_sec * 1e3 + ts.tv_nsec / 1e6;
}

// Counts finished records and the protocol thread's CPU time, read on that
// thread each time a record is done (a run starts per record when sends are
// spaced, so the figure is the sum over runs).
class Waiter : public IProtocolEvent {
public:
    void onPacket(packet_t* p) override
    {
        const double cpu = threadCpuMs();
        const pthread_t self = pthread_self();
        std::lock_guard<std::mutex> h(lock);
        ok += packetAnswered(*p);
        // a run that goes on over several records counts its time once
        cpuMs += (done > 0 && pthread_equal(self, lastThread)) ? cpu - lastCpu : cpu;
        lastThread = self;
        lastCpu = cpu;
        ++done;
        cv.notify_all();
    }
    void waitFor(int n)
    {
        std::unique_lock<std::mutex> h(lock);
        cv.wait(h, [&] { return done >= n; });
    }
    // guards the counters
    std::mutex lock;
    std::condition_variable cv;
    int done = 0;
    int ok = 0;
    double cpuMs = 0;
    pthread_t lastThread{};
    double lastCpu = 0;
};

packet_t* request(uint8_t cmd, uint8_t len)
{
    auto* p = new packet_t();
    p->cmd = cmd;
    p->len = len;
    p->retry = 1;
    return p;
}

// Sends one record at a time and waits for its listener call.
void runTransactions(benchmark::State& state, Waiter& w, CProtocol& proto, uint8_t cmd, uint8_t len)
{
    int n = 0;
    for (auto _ : state) {
        proto.send(request(cmd, len));
        w.waitFor(++n);
    }
}

void reportPerTransaction(benchmark::State& state, const Waiter& w)
{
    state.counters["answered"] = w.ok;
    state.counters["thread_cpu_us_per_txn"] = w.cpuMs * 1e3 / w.done;
}

// The protocol object on the network, to an emulator at port 7000.
struct NetRig {
    explicit NetRig(bool silent)
    {
        if (silent)
            emu.setFault(Fault::Silence);
        proto.addListener(&w);
        proto.setMode(0);
        proto.getNet()->setAddress(QHostAddress(QHostAddress::LocalHost));
    }
    AmpEmulator emu;
    AmpUdpLink udp{emu, 7000};
    CProtocol proto;
    Waiter w;
};

// The protocol object on USB, through the hidapi stand-in.
struct UsbRig {
    struct StubReset {
        explicit StubReset(bool silent)
        {
            HidStub::reset();
            HidStub::setSilent(silent);
        }
    };
    UsbRig(bool silent, int readTimeoutMs)
        : stub(silent)
    {
        if (readTimeoutMs > 0)
            usb.setReadTimeout(readTimeoutMs);
        usb.open();
        proto.addListener(&w);
        proto.setUsb(&usb);
    }
    StubReset stub;   // first: the stand-in is reset before the link attaches
    AmpEmulator emu;
    AmpUsbLink link{emu};
    usb_com usb;
    CProtocol proto;
    Waiter w;
};

void BM_NetTransaction(benchmark::State& state)
{
    NetRig rig(false);
    runTransactions(state, rig.w, rig.proto, 0xA0, 0);
    reportPerTransaction(state, rig.w);
}

void BM_UsbTransaction(benchmark::State& state)
{
    UsbRig rig(false, 0);
    runTransactions(state, rig.w, rig.proto, 0x20, 9);
    reportPerTransaction(state, rig.w);
}

// The emulator's own share: a bare datagram round trip to it.
void BM_EmulatorRoundTrip(benchmark::State& state)
{
    AmpEmulator emu;
    AmpUdpLink udp(emu, 7000);
    const int fd = ::socket(AF_INET, SOCK_DGRAM, 0);
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(7000);
    to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    const unsigned char req[] = {0xF1, 0xF2, 0xF3, 0xC4, 0x01, 0xA0, 0x00, 0x21, 0xF4, 0xF5, 0xF6};
    char buf[256];
    for (auto _ : state) {
        ::sendto(fd, req, sizeof req, 0, reinterpret_cast<sockaddr*>(&to), sizeof to);
        pollfd p{fd, POLLIN, 0};
        ::poll(&p, 1, 1000);
        benchmark::DoNotOptimize(::recv(fd, buf, sizeof buf, 0));
    }
    ::close(fd);
}

// A silent amplifier: the protocol thread waits out the time-out; its CPU
// time over that wait shows whether it sleeps or spins.
void BM_NetSilentWait(benchmark::State& state)
{
    NetRig rig(true);
    runTransactions(state, rig.w, rig.proto, 0xA0, 0);
    state.counters["thread_cpu_ms_per_wait"] = rig.w.cpuMs / rig.w.done;
}

void BM_UsbSilentWait(benchmark::State& state)
{
    UsbRig rig(true, 1000);
    runTransactions(state, rig.w, rig.proto, 0x20, 9);
    state.counters["thread_cpu_ms_per_wait"] = rig.w.cpuMs / rig.w.done;
}
}

BENCHMARK(BM_EmulatorRoundTrip)->Iterations(1000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_NetTransaction)->Iterations(1000)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(BM_UsbTransaction)->Iterations(1000)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(BM_NetSilentWait)->Iterations(2)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_UsbSilentWait)->Iterations(2)->Unit(benchmark::kMillisecond)->UseRealTime();
int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
