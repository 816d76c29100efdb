#pragma once
#include <QByteArray>
#include <QList>

// The test stand-in for hidapi: the hid_* functions the USB transport calls,
// carrying 65-byte output reports to an endpoint (the emulator's USB side)
// and 64-byte input reports back, plus the knobs a test turns.
//
//   HidStub::reset();                    // present, plugged, no faults
//   HidStub::setAbsent(true);            // hid_open fails
//   HidStub::unplug();                   // open handles fail with -1
//   HidStub::setSilent(true);            // no input report is delivered
//   HidStub::setWriteShort(true);        // hid_write reports 64 of 65 bytes
//   HidStub::setSecondReportDelay(150);  // second report of a reply comes late
//   HidStub::setDropSecondReport(true);
//   HidStub::written();                  // every output report, in order
namespace HidStub {

class Endpoint {
public:
    virtual ~Endpoint() = default;
    // One output report as written (report number first, 65 bytes);
    // called on the writer's thread without the stub's lock held.
    virtual void onReport(const QByteArray& report) = 0;
};

void setEndpoint(Endpoint* e);
void reset();
void setAbsent(bool absent);
void unplug();
void plug();
void setSilent(bool silent);
void setWriteShort(bool shortWrite);
void setSecondReportDelay(int ms);
void setDropSecondReport(bool drop);

// Queues the input reports of one reply (64 bytes each); the first becomes
// readable `afterMs` from now, the others `gapMs` after the one before.
void queueReply(const QList<QByteArray>& reports, int afterMs, int gapMs = 0);

QList<QByteArray> written();
void clearWritten();
int openCount();
int closeCount();
bool lastOpenNonblocking();
int pendingInput();
// Reads inside hid_read or hid_read_timeout right now.
int readersWaiting();
}
