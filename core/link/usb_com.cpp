/*
 * Carries protocol frames over a hidapi device, cut into pieces of up to 64 bytes behind a zero
 * report number. Writing sends one or two reports under a single hold of the lock; reading loops
 * over short locked slices until a frame answers the caller's match, the deadline passes or the
 * cut stops it. A frame is a three-byte head, a data count in byte 6 and a three-byte tail, 11
 * bytes more than its data in all. The device must be open first, else reads and writes return -1.
 */
#include "usb_com.h"
#include "AttemptCut.h"
#include "LinkLog.h"
#include "ReplyMatch.h"
#include <hidapi/hidapi.h>
#include <chrono>
#include <cstring>

namespace {
constexpr int frameBytesPerReport = 64;
constexpr int maxFrame = 128;
constexpr int nothingYet = -2;   // a slice of the read passed without a report

bool hasHead(const uint8_t* b) { return b[0] == 0xF4 && b[1] == 0xF5 && b[2] == 0xF6; }
bool hasTail(const uint8_t* b, int n) { return b[n + 8] == 0xF1 && b[n + 9] == 0xF2 && b[n + 10] == 0xF3; }

int msLeft(std::chrono::steady_clock::time_point end)
{
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
    return left.count() > 0 ? int(left.count()) : 0;
}
}

usb_com::usb_com(uint16_t vendor, uint16_t product, QObject* parent)
    : QObject(parent), vendorId(vendor), productId(product)
{
}

usb_com::~usb_com()
{
    close();
}

bool usb_com::open()
{
    std::lock_guard<std::mutex> hold(deviceLock);
    if (!hidReady)
        hidReady = hid_init() == 0;
    if (!hidReady)
        return false;
    if (device)
        hid_close(device);
    device = hid_open(vendorId, productId, nullptr);
    opened.store(device != nullptr, std::memory_order_release);
    if (!device)
        return false;
    hid_set_nonblocking(device, 1);
    return true;
}

void usb_com::close()
{
    std::lock_guard<std::mutex> hold(deviceLock);
    if (!device)
        return;
    hid_close(device);
    device = nullptr;
    opened.store(false, std::memory_order_release);
}

void usb_com::setReadTimeout(int ms) { readTimeoutMs.store(ms, std::memory_order_release); }
int usb_com::readTimeout() const { return readTimeoutMs.load(std::memory_order_acquire); }

int usb_com::writeOne()
{
    // Byte 0 of the buffer stays 0 as the report number, so the frame bytes start at index 1.
    return hid_write(device, reportBuffer, reportSize) == reportSize ? 0 : -1;
}

int usb_com::writeReport(const uint8_t* frame, int length)
{
    std::lock_guard<std::mutex> hold(deviceLock);
    std::memset(reportBuffer, 0, sizeof reportBuffer);
    if (!device || length < 1 || length > maxFrame)
        return -1;
    const int first = length < frameBytesPerReport ? length : frameBytesPerReport;
    std::memcpy(reportBuffer + 1, frame, size_t(first));
    if (writeOne() < 0)
        return -1;
    if (length <= frameBytesPerReport)
        return length;
    std::memset(reportBuffer, 0, sizeof reportBuffer);
    // A 100-byte frame sends 64 bytes first and 36 here; if this report fails the result is -1
    // although the first has gone out.
    std::memcpy(reportBuffer + 1, frame + frameBytesPerReport, size_t(length - frameBytesPerReport));
    return writeOne() < 0 ? -1 : length;
}

// The rest of a long frame; a moment late is fine, so it is waited for
// briefly instead of being taken only when it is already there.
int usb_com::readContinuation(uint8_t* dest, int n)
{
    std::memset(readBuffer, 0, sizeof readBuffer);
    const int got = hid_read_timeout(device, readBuffer, reportSize, secondReportWaitMs);
    if (got < 0)
        return -1;
    // With 60 data bytes the frame is 71 bytes long, so 7 are still due here.
    const int rest = n + 11 - frameBytesPerReport;
    if (got < rest)
        return 0;
    std::memcpy(dest + frameBytesPerReport, readBuffer, size_t(rest));
    // The tail is checked only after joining, since it can straddle both reports: with 54 data
    // bytes it lies at 62 to 64.
    return hasTail(dest, n) ? n + 11 : 0;
}

int usb_com::readOneFrame(uint8_t* dest, int waitMs)
{
    // Clearing first keeps a short report from being completed by bytes of the one before.
    std::memset(readBuffer, 0, sizeof readBuffer);
    const int got = hid_read_timeout(device, readBuffer, reportSize, waitMs);
    if (got < 0)
        return -1;
    if (got == 0)
        return nothingYet;
    if (!hasHead(readBuffer))
        return 0;
    const int n = readBuffer[6];
    if (n + 11 > maxFrame)
        return 0;
    // Up to 53 data bytes fit one report; 117 is the most a 128-byte frame can hold.
    if (n + 11 <= frameBytesPerReport) {
        if (!hasTail(readBuffer, n))
            return 0;
        std::memcpy(dest, readBuffer, size_t(n + 11));
        return n + 11;
    }
    std::memcpy(dest, readBuffer, frameBytesPerReport);
    return readContinuation(dest, n);
}

int usb_com::readSlice(uint8_t* dest, int waitMs)
{
    std::lock_guard<std::mutex> hold(deviceLock);
    if (!device)
        return -1;
    return readOneFrame(dest, waitMs);
}

int usb_com::readFrame(uint8_t* dest)
{
    return readFrame(dest, ReplyMatch());
}

int usb_com::readFrame(uint8_t* dest, const ReplyMatch& match, const AttemptCut* cut)
{
    if (!isOpen())
        return -1;
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(readTimeout());
    for (;;) {
        const int left = msLeft(end);
        const int r = readSlice(dest, AttemptCut::slice(left));
        // The lock is free between slices; with no time left, one read has still been made before
        // giving up.
        if (r == nothingYet) {
            if (left == 0 || isCut(cut))
                return 0;
            continue;
        }
        // A malformed report or a read error ends the call at once, while a valid frame that
        // answers something else is dropped and the wait goes on.
        if (r <= 0 || match.answeredBy(dest))
            return r;
        qCDebug(lcUsb) << "dropped a reply to command" << Qt::hex << dest[5] << "echoing" << dest[7] << dest[8];
        std::memset(dest, 0, maxFrame);
        if (msLeft(end) == 0 || isCut(cut))
            return 0;
    }
}
