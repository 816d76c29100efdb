#pragma once
#include <QByteArray>
#include <QList>
#include <QString>
#include <atomic>
#include <mutex>
#include <thread>

// A capture on the far side of the test's link: a thread of its own enters
// the given namespace, records every frame arriving on `iface` from the
// link and sends the frames it is handed out of that interface.
class PeerCapture {
public:
    PeerCapture(const QString& netns, const QString& iface);
    ~PeerCapture();
    PeerCapture(const PeerCapture&) = delete;
    PeerCapture& operator=(const PeerCapture&) = delete;

    bool isReady() const { return state.load() == 1; }
    bool failed() const { return state.load() == 2; }
    QString error() const;
    QList<QByteArray> frames() const;
    // Capture time of each frame of frames(), in microseconds.
    QList<qint64> arrivalsUs() const;
    void inject(const QByteArray& frame);

private:
    void run(const QString& netns, const QString& iface);
    bool open(const QString& netns, const QString& iface);
    void fail(const QString& why);

    std::atomic<int> state{0};   // 0 opening, 1 capturing, 2 failed
    std::atomic<bool> stop{false};
    // guards captured, arrivals, outbox and why
    mutable std::mutex lock;
    QList<QByteArray> captured;
    QList<qint64> arrivals;
    QList<QByteArray> outbox;
    QString why;
    struct pcap* handle = nullptr;
    std::thread worker;
};
