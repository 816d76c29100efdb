#pragma once
#include <QThread>
#include <atomic>
#include <cstdint>

// Waits for the sweep's capture thread to finish, so that the transport's
// slot on the GUI thread learns of the end through finished().
class CDetectHostThread : public QThread {
    Q_OBJECT
    Q_DISABLE_COPY(CDetectHostThread)
public:
    explicit CDetectHostThread(const std::atomic<uint8_t>* sweepDone, QObject* parent = nullptr);

protected:
    void run() override;

private:
    const std::atomic<uint8_t>* sweepDone;
};
