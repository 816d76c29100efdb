/*
 * Finds hosts on the local subnet by sending ARP requests through pcap and collecting the replies.
 * The constructor picks an adapter and opens the capture; DetectActiveHost() starts a sending, a
 * capturing and a watching thread. The sender clears running when it is through, the capture
 * thread then sets sweepDone, the watcher ends, and its finished() brings DetectActiveHost_End()
 * onto the owner's thread to hand out the list. Progress travels separately, as one-byte codes
 * through a pipe. The list belongs to the capture thread until that thread has been joined.
 */
#include "CNetSweep.h"
#include "CArpFrame.h"
#include "CDetectHostThread.h"
#include "CFdWait.h"
#include "CNetInterface.h"
#include "CRouteChoice.h"
#include "CSleep.h"
#include "CWakePipe.h"
#include "arp_scan_t.h"
#include <QLoggingCategory>
#include <QMetaMethod>
#include <QSocketNotifier>
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <pcap/pcap.h>
#include <system_error>

namespace {
Q_LOGGING_CATEGORY(lcSweep, "dovan.sweep", QtWarningMsg)

// Any public address will do: its route picks the adapter, nothing is
// ever sent to it.
const uint32_t routeProbe = CNetInterface::fromDotted("8.8.8.8");

constexpr int snapshotLength = 65536;
constexpr int readTimeoutMs = 10;
constexpr int recvPauseMs = 5;
constexpr uint8_t senderEnded = 0xFF;   // progress codes 0..254 are request numbers

void copyDotted(char (&buf)[16], uint32_t ip)
{
    // Dotted text has at most 15 characters, so the cleared buffer keeps its terminating zero.
    const std::string text = CNetInterface::toDotted(ip);
    std::memset(buf, 0, sizeof buf);
    std::memcpy(buf, text.data(), std::min(text.size(), sizeof buf - 1));
}
}

CNetSweep::CNetSweep(QObject* parent)
    : QObject(parent)
    , arpScan(new arp_scan_t)
{
    openArpScan(arpScan);
    sweepDone.store(0, std::memory_order_release);
    detectThread = new CDetectHostThread(&sweepDone, this);
    connect(detectThread, &QThread::finished, this, &CNetSweep::DetectActiveHost_End);
    progressPipe = new CWakePipe;
}

CNetSweep::~CNetSweep()
{
    // A sweep under way ends early rather than outliving its transport,
    // and its end is no longer reported.
    disconnect(detectThread, nullptr, this, nullptr);
    // Clearing running ends both loops; the capture thread then sets sweepDone, which releases
    // detectThread. Only after all three have ended may the pipe, the list and the capture go.
    arpScan->running.store(0, std::memory_order_release);
    joinSweepThreads();
    detectThread->wait();
    delete detectThread;
    delete progressNotifier;
    delete progressPipe;
    freeHostList(hostList);
    closeArpScan(arpScan);
    delete arpScan;
}

int CNetSweep::DetectActiveHost()
{
    if (busy)
        return 0;
    if (!arpScan->capture) {
        qCDebug(lcSweep) << "can't find any adapter";
        return -1;
    }
    joinSweepThreads();
    // finished() is emitted shortly before the thread has really ended, and start() does nothing
    // on a thread still running.
    detectThread->wait();
    // The last sweep's progress may still wait in the pipe; relayed later,
    // its end would close the progress window of this one.
    relayProgress();
    watchProgress();
    hostList = new host_list_t;
    // Must be reset before detectThread starts, or the 1 left by the previous sweep would end its
    // wait at once.
    sweepDone.store(0, std::memory_order_release);
    if (!startSweepThreads()) {
        freeHostList(hostList);
        hostList = nullptr;
        return -1;
    }
    busy = true;
    detectThread->start();
    emit sig_sweepStarted();
    return 0;
}

bool CNetSweep::startSweepThreads()
{
    // Set before either thread exists, since both loops test it and would leave immediately on 0.
    arpScan->running.store(1, std::memory_order_release);
    try {
        arpScan->senderThread = std::thread(&CNetSweep::arpSendThread, this);
        arpScan->receiverThread = std::thread(&CNetSweep::arpRecvThread, arpScan, hostList, &sweepDone);
    } catch (const std::system_error& e) {
        qCWarning(lcSweep) << "cannot start the sweep:" << e.what();
        // The sender may already be running when the second thread fails to start; clearing the
        // flag lets the join return.
        arpScan->running.store(0, std::memory_order_release);
        joinSweepThreads();
        return false;
    }
    return true;
}

void CNetSweep::DetectActiveHost_End()
{
    // As a public slot this may be called at any time; without a finished sweep to report it does
    // nothing.
    if (!busy || sweepDone.load(std::memory_order_acquire) == 0)
        return;
    joinSweepThreads();
    host_list_t* list = hostList;
    // The member lets go of the list before it is handed out, so the destructor cannot free what
    // the receiver now owns.
    hostList = nullptr;
    uniqueHosts(list);
    // With no slot connected nobody would take ownership, so the list is freed here.
    if (isSignalConnected(QMetaMethod::fromSignal(&CNetSweep::sig_detectActiveHost_Done)))
        emit sig_detectActiveHost_Done(list);
    else
        freeHostList(list);
    // Cleared after the emit: a directly connected slot that calls DetectActiveHost() still gets 0
    // and starts no new sweep.
    busy = false;
}

void CNetSweep::freeHostList(host_list_t* list)
{
    if (!list)
        return;
    for (net_info_t* host : *list)
        delete host;
    delete list;
}

void CNetSweep::uniqueHosts(host_list_t* list)
{
    if (!list)
        return;
    for (auto it = list->begin(); it != list->end(); ++it) {
        // Each surviving entry is compared with all later ones, so the earliest answer wins. From
        // (.5, A), (.5, B), (.7, B) the second goes for its ip; the third stays, because the entry
        // sharing its mac is already gone.
        const net_info_t* first = *it;
        for (auto later = std::next(it); later != list->end();) {
            if ((*later)->ip == first->ip || std::memcmp((*later)->mac, first->mac, 6) == 0) {
                delete *later;
                later = list->erase(later);
            } else {
                ++later;
            }
        }
    }
}

net_info_t* CNetSweep::hostFromFrame(const arp_scan_t& scan, const uint8_t* data, size_t len)
{
    net_info_t host{};
    if (!CArpFrame::parseReply(data, len, host))
        return nullptr;
    // The scan keeps its own address as text, so the answer's address is converted for the
    // comparison.
    if (CNetInterface::toDotted(host.ip) == scan.ownIp) {
        qCDebug(lcSweep) << "ip same";
        return nullptr;
    }
    if (std::memcmp(host.mac, scan.ownMac, 6) == 0) {
        qCDebug(lcSweep) << "mac same";
        return nullptr;
    }
    return new net_info_t(host);
}

void CNetSweep::openArpScan(arp_scan_t* scan)
{
    char err[PCAP_ERRBUF_SIZE] = {};
    if (pcap_findalldevs(&scan->devices, err) != 0) {
        qCCritical(lcSweep, "Error in pcap_findalldevs: %s", err);
        scan->devices = nullptr;
        return;
    }
    for (pcap_if_t* d = scan->devices; d; d = d->next)
        ++scan->deviceCount;
    if (scan->deviceCount == 0)
        return;
    CNetInterface nic;
    // Returning here leaves capture null, which is how DetectActiveHost() knows that no sweep is
    // possible.
    if (!findAdapter(scan, nic)) {
        qCDebug(lcSweep) << "no interface is suitable";
        return;
    }
    scan->capture = openCapture(scan->adapter->name);
    copyDotted(scan->ownIp, nic.ip);
    copyDotted(scan->ownMask, nic.mask);
    // The adapter's own address comes from the interface list: a probe with
    // a made-up sender would forge a host and goes unanswered here anyway.
    std::memcpy(scan->ownMac, nic.mac, 6);
}

bool CNetSweep::findAdapter(arp_scan_t* scan, CNetInterface& nic)
{
    const std::string name = CRouteChoice::interfaceFor(routeProbe);
    // The fallback serves only when no route names an interface; a routed interface that proves
    // unfit ends the search instead.
    if (name.empty())
        return findLanAdapter(scan, nic);
    if (!CNetInterface::lookup(name, nic) || nic.loopback || !nic.hasIpv4 || nic.mask == 0) {
        qCDebug(lcSweep) << "Can not find appropriate system adapter";
        return false;
    }
    scan->adapter = captureDevice(scan, name);
    if (!scan->adapter)
        qCDebug(lcSweep) << "Can not find appropriate winpcap adapter";
    return scan->adapter != nullptr;
}

// An amplifier network of its own often has no gateway, so no route to a
// public address: then the first adapter that can reach a subnet serves.
bool CNetSweep::findLanAdapter(arp_scan_t* scan, CNetInterface& nic)
{
    std::vector<CNetInterface> usable;
    // An adapter counts only when pcap lists a device of the same name, since the capture is
    // opened by that name.
    for (const CNetInterface& n : CNetInterface::all())
        if (n.lanAdapter() && captureDevice(scan, n.name))
            usable.push_back(n);
    if (usable.empty()) {
        qCDebug(lcSweep) << "no route to a public address and no adapter on an IPv4 subnet with other hosts";
        return false;
    }
    nic = usable.front();
    scan->adapter = captureDevice(scan, nic.name);
    qCDebug(lcSweep, "no route to a public address: sweeping through %s (%s/%s), the first of %d adapter(s)",
           nic.name.c_str(), CNetInterface::toDotted(nic.ip).c_str(), CNetInterface::toDotted(nic.mask).c_str(),
           int(usable.size()));
    return true;
}

pcap_if* CNetSweep::captureDevice(arp_scan_t* scan, const std::string& name)
{
    for (pcap_if_t* d = scan->devices; d; d = d->next)
        if (d->name && name == d->name)
            return d;
    return nullptr;
}

pcap* CNetSweep::openCapture(const char* name)
{
    char err[PCAP_ERRBUF_SIZE] = {};
    // These options can be set only between pcap_create and pcap_activate; the chain stops at the
    // first one refused.
    pcap_t* p = pcap_create(name, err);
    bool ok = p && pcap_set_snaplen(p, snapshotLength) == 0 && pcap_set_promisc(p, 1) == 0
        && pcap_set_timeout(p, readTimeoutMs) == 0 && pcap_set_immediate_mode(p, 1) == 0;
    // Positive results are warnings with a working handle; only negative ones are errors.
    if (ok && pcap_activate(p) < 0) {
        qCWarning(lcSweep) << pcap_geterr(p);
        ok = false;
    }
    // The requests are Ethernet frames, and the reader must never block.
    ok = ok && pcap_datalink(p) == DLT_EN10MB && pcap_setnonblock(p, 1, err) == 0;
    if (!ok) {
        qCCritical(lcSweep, "\nUnable to open the adapter. %s is not supported by WinPcap", name);
        if (p)
            pcap_close(p);
        return nullptr;
    }
    return p;
}

// Both sweep threads must have been joined, as they use the capture handle without a lock.
void CNetSweep::closeArpScan(arp_scan_t* scan)
{
    if (scan->capture)
        pcap_close(scan->capture);
    if (scan->devices)
        pcap_freealldevs(scan->devices);
    scan->capture = nullptr;
    scan->devices = nullptr;
    // The adapter pointed into the device list just freed.
    scan->adapter = nullptr;
    scan->deviceCount = 0;
}

void CNetSweep::arpSendThread(CNetSweep* self)
{
    arp_scan_t* scan = self->arpScan;
    const uint32_t ip = CNetInterface::fromDotted(scan->ownIp);
    const uint32_t mask = CNetInterface::fromDotted(scan->ownMask);
    // The 255 requests take at least 2.55 seconds; clearing running from outside ends the loop
    // within one gap.
    for (int i = 0; i < sweepCount && scan->running.load(std::memory_order_acquire); ++i) {
        const CArpFrame::Frame f = CArpFrame::request(scan->ownMac, ip, CArpFrame::target(ip, mask, i));
        // A request that cannot be sent is logged and the sweep goes on with the next address.
        if (pcap_sendpacket(scan->capture, f.data(), int(f.size())) != 0)
            qCDebug(lcSweep, "PacketSendPacket in getmine Error: %d", errno);
        CSleep::ms(requestGapMs);
        self->progressPipe->post(uint8_t(i));
    }
    // One more gap gives the last address asked time to answer before the capture is told to stop.
    CSleep::ms(requestGapMs);
    scan->running.store(0, std::memory_order_release);
    self->progressPipe->post(senderEnded);
}

void CNetSweep::arpRecvThread(arp_scan_t* scan, host_list_t* list, std::atomic<uint8_t>* done)
{
    const int fd = pcap_get_selectable_fd(scan->capture);
    while (scan->running.load(std::memory_order_acquire) == 1) {
        // Waiting at most 10 ms, then pausing 5, the loop soon notices that running was cleared
        // even on a silent link.
        if (CFdWait::readable(fd, readTimeoutMs))
            takeWaiting(scan, list);
        CSleep::ms(recvPauseMs);
    }
    // The thread's last act, after its last use of the list; the release pairs with the acquire
    // loads of those who wait for the end.
    done->store(1, std::memory_order_release);
}

void CNetSweep::takeWaiting(arp_scan_t* scan, host_list_t* list)
{
    // Everything waiting is taken, so that a busy link cannot leave answers
    // unread when the sweep ends.
    pcap_pkthdr* hdr = nullptr;
    const u_char* data = nullptr;
    // In non-blocking mode the result is 0 when nothing waits and negative on an error, and both
    // end the loop. The frame data holds only until the next call, so hostFromFrame() copies what
    // it keeps.
    while (pcap_next_ex(scan->capture, &hdr, &data) > 0)
        if (net_info_t* host = hostFromFrame(*scan, data, hdr->caplen))
            list->push_back(host);
}

void CNetSweep::joinSweepThreads()
{
    // A std::thread that is still joinable ends the program when assigned to or destroyed, so this
    // runs before each new sweep and in the destructor. The test makes repeated calls harmless.
    if (arpScan->senderThread.joinable())
        arpScan->senderThread.join();
    if (arpScan->receiverThread.joinable())
        arpScan->receiverThread.join();
}

// Made on the first sweep, not at construction: the protocol object's
// transport is built before the application's event loop exists.
void CNetSweep::watchProgress()
{
    // One notifier serves all sweeps; without an open pipe a sweep still runs, but reports no
    // progress.
    if (progressNotifier || !progressPipe->isOpen())
        return;
    progressNotifier = new QSocketNotifier(progressPipe->readEnd(), QSocketNotifier::Read, this);
    connect(progressNotifier, &QSocketNotifier::activated, this, &CNetSweep::relayProgress);
}

void CNetSweep::relayProgress()
{
    uint8_t codes[64];
    // Reads up to 64 codes at a time until the pipe is empty, raising one signal per code in the
    // order they were posted.
    for (size_t n; (n = progressPipe->take(codes, sizeof codes)) > 0;)
        for (size_t k = 0; k < n; ++k) {
            if (codes[k] == senderEnded)
                emit sig_sweepSent();
            else
                emit sig_sweepProgress(codes[k]);
        }
}
