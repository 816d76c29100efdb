#pragma once
#include "net_info_t.h"
#include <QObject>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <string>

struct arp_scan_t;
struct pcap;
struct pcap_if;
class CDetectHostThread;
class CNetInterface;
class CWakePipe;
class QSocketNotifier;

// The network sweep a transport carries: address-resolution requests to
// .0 to .254 of the adapter's subnet, 10 ms apart, sent by one thread while
// another captures the answers; the hosts found arrive on the owner's
// thread with sig_detectActiveHost_Done.
//
// Construction opens the capture and never blocks; without a usable adapter
// or without the capture capability the sweep is simply unavailable
// (DetectActiveHost returns -1).
class CNetSweep : public QObject {
    Q_OBJECT
    Q_DISABLE_COPY(CNetSweep)
public:
    static constexpr int sweepCount = 255;   // addresses .0 to .254
    static constexpr int requestGapMs = 10;

    explicit CNetSweep(QObject* parent = nullptr);
    ~CNetSweep() override;

    // Starts a sweep: 0 when it started or one is still under way (which
    // then goes on alone), -1 when no adapter is open.
    int DetectActiveHost();
    // True from a started sweep until its result has been emitted.
    bool sweepBusy() const { return busy; }

    static void freeHostList(host_list_t* list);
    // Drops every entry whose ip or mac an earlier entry already has.
    static void uniqueHosts(host_list_t* list);
    // The host an answer names, unless it is the adapter itself; nullptr
    // for anything else. The caller owns the record.
    static net_info_t* hostFromFrame(const arp_scan_t& scan, const uint8_t* data, size_t len);

    arp_scan_t* arpScan = nullptr;
    std::atomic<uint8_t> sweepDone{0};   // set by the capture thread when it ends
    host_list_t* hostList = nullptr;      // the list of the sweep under way
    CDetectHostThread* detectThread = nullptr;

signals:
    void sig_detectActiveHost_Done(host_list_t* list);
    // For the progress dialog: a sweep began, request i was sent, the
    // sender ended. All are emitted on this object's thread: the sender
    // thread only queues its count through a pipe.
    void sig_sweepStarted();
    void sig_sweepProgress(int i);
    void sig_sweepSent();

public slots:
    void DetectActiveHost_End();

private:
    static void openArpScan(arp_scan_t* scan);
    static void closeArpScan(arp_scan_t* scan);
    static bool findAdapter(arp_scan_t* scan, CNetInterface& nic);
    static bool findLanAdapter(arp_scan_t* scan, CNetInterface& nic);
    static pcap_if* captureDevice(arp_scan_t* scan, const std::string& name);
    static pcap* openCapture(const char* name);
    static void arpSendThread(CNetSweep* self);
    static void arpRecvThread(arp_scan_t* scan, host_list_t* list, std::atomic<uint8_t>* done);
    static void takeWaiting(arp_scan_t* scan, host_list_t* list);
    bool startSweepThreads();
    void joinSweepThreads();
    void watchProgress();
    void relayProgress();

    // GUI thread only: a sweep was started and its result not yet emitted
    bool busy = false;
    CWakePipe* progressPipe = nullptr;
    QSocketNotifier* progressNotifier = nullptr;
};
