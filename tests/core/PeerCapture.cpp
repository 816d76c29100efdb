/*
 * Runs a pcap capture on a worker thread and shares its results under a mutex. run() opens the
 * handle, reports the outcome through state, then alternates between storing arrived frames and
 * sending queued ones until the destructor sets stop and joins. The pcap handle is used by the
 * worker alone.
 */
#include "PeerCapture.h"
#include <fcntl.h>
#include <pcap/pcap.h>
#include <poll.h>
#include <sched.h>
#include <unistd.h>

PeerCapture::PeerCapture(const QString& netns, const QString& iface)
    : worker([this, netns, iface] { run(netns, iface); })
{
}

PeerCapture::~PeerCapture()
{
    stop.store(true);
    worker.join();
}

QString PeerCapture::error() const
{
    std::lock_guard<std::mutex> hold(lock);
    return why;
}

// Deep copies: Qt's implicit sharing is invisible to ThreadSanitizer, which
// would report every shared copy that crosses the thread.
QList<QByteArray> PeerCapture::frames() const
{
    std::lock_guard<std::mutex> hold(lock);
    QList<QByteArray> out;
    out.reserve(captured.size());
    for (const QByteArray& f : captured)
        out << QByteArray(f.constData(), f.size());
    return out;
}

QList<qint64> PeerCapture::arrivalsUs() const
{
    std::lock_guard<std::mutex> hold(lock);
    return QList<qint64>(arrivals.cbegin(), arrivals.cend());
}

void PeerCapture::inject(const QByteArray& frame)
{
    std::lock_guard<std::mutex> hold(lock);
    outbox << QByteArray(frame.constData(), frame.size());
}

void PeerCapture::fail(const QString& reason)
{
    {
        std::lock_guard<std::mutex> hold(lock);
        why = reason;
    }
    // Set after why, so a caller that sees failed() finds the reason in place.
    state.store(2);
}

bool PeerCapture::open(const QString& netns, const QString& iface)
{
    const int ns = ::open(("/run/netns/" + netns).toLocal8Bit().constData(), O_RDONLY | O_CLOEXEC);
    // setns() moves the calling thread only, so this must run on the worker; the test's other
    // threads stay in their namespace.
    const bool entered = ns >= 0 && ::setns(ns, CLONE_NEWNET) == 0;
    if (ns >= 0)
        ::close(ns);
    if (!entered) {
        fail("cannot enter namespace " + netns);
        return false;
    }
    char err[PCAP_ERRBUF_SIZE] = {};
    handle = pcap_create(iface.toLocal8Bit().constData(), err);
    // Immediate mode and snapshot length have to be set before activation, direction and
    // non-blocking mode after it. Positive results of pcap_activate() are warnings and are let
    // through.
    if (!handle || pcap_set_immediate_mode(handle, 1) != 0 || pcap_set_snaplen(handle, 65536) != 0
        || pcap_activate(handle) < 0 || pcap_setdirection(handle, PCAP_D_IN) != 0
        || pcap_setnonblock(handle, 1, err) != 0) {
        fail("cannot capture on " + iface + ": " + (handle ? pcap_geterr(handle) : err));
        return false;
    }
    return true;
}

void PeerCapture::run(const QString& netns, const QString& iface)
{
    if (!open(netns, iface)) {
        if (handle)
            pcap_close(handle);
        return;
    }
    state.store(1);
    pollfd p{pcap_get_selectable_fd(handle), POLLIN, 0};
    while (!stop.load()) {
        ::poll(&p, 1, 5);
        pcap_pkthdr* hdr = nullptr;
        const u_char* data = nullptr;
        // The handle is non-blocking, so 0 ends the loop once nothing is waiting. The data must be
        // copied, as the next call may overwrite it.
        while (pcap_next_ex(handle, &hdr, &data) > 0) {
            std::lock_guard<std::mutex> hold(lock);
            captured << QByteArray(reinterpret_cast<const char*>(data), int(hdr->caplen));
            // Appended under the same lock as the frame, so equal indexes belong together. A time
            // of 12 s and 345 us becomes 12000345.
            arrivals << qint64(hdr->ts.tv_sec) * 1000000 + hdr->ts.tv_usec;
        }
        // Swapped out under the lock so that inject() and the readers need not wait while frames
        // are sent.
        QList<QByteArray> out;
        {
            std::lock_guard<std::mutex> hold(lock);
            out.swap(outbox);
        }
        for (const QByteArray& f : out)
            pcap_sendpacket(handle, reinterpret_cast<const u_char*>(f.constData()), f.size());
    }
    pcap_close(handle);
}
