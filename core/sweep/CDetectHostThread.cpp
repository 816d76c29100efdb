/*
 * Checks the flag about every millisecond and returns once it is set, which raises finished().
 */
#include "CDetectHostThread.h"
#include "CSleep.h"

CDetectHostThread::CDetectHostThread(const std::atomic<uint8_t>* done, QObject* parent)
    : QThread(parent)
    , sweepDone(done)
{
}

void CDetectHostThread::run()
{
    while (sweepDone->load(std::memory_order_acquire) == 0)
        CSleep::ms(1);
}
