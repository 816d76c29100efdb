#pragma once
#include <QObject>
#include <cstdint>
#include <atomic>
#include <mutex>

struct hid_device_;
class AttemptCut;
class ReplyMatch;

// The amplifier's USB HID link: frames of up to 128 bytes carried in one or
// two 65-byte reports (report number 0 and 64 frame bytes). Every operation
// holds `deviceLock` from start to end, so `open`/`close` from the GUI
// thread never free the handle under a read or write of the protocol thread;
// a read holds it for one short slice at a time, so neither waits out the
// read's time-out.
class usb_com : public QObject {
    Q_OBJECT
    Q_DISABLE_COPY(usb_com)
public:
    static constexpr uint16_t defaultVendorId = 0x0416;
    static constexpr uint16_t defaultProductId = 0x511B;
    static constexpr int reportSize = 65;
    static constexpr int defaultReadTimeoutMs = 5000;
    static constexpr int secondReportWaitMs = 100;

    explicit usb_com(uint16_t vendorId = defaultVendorId,
                     uint16_t productId = defaultProductId,
                     QObject* parent = nullptr);
    ~usb_com() override;

    bool open();
    void close();
    // Lock-free: the GUI thread asks while a read may be going on.
    bool isOpen() const { return opened.load(std::memory_order_acquire); }

    // Writes `length` (1..128) frame bytes as one or two whole reports;
    // returns `length`, or -1 (no device, a report not written whole).
    int writeReport(const uint8_t* frame, int length);

    // Reads one reply frame into `dest` (128 bytes): its length, 0 when no
    // valid frame arrived within the read time-out (or before `cut`), -1
    // when no device is open or the read failed. A frame that does not
    // answer `match` is dropped and the read goes on within the same
    // time-out.
    int readFrame(uint8_t* dest);
    int readFrame(uint8_t* dest, const ReplyMatch& match, const AttemptCut* cut = nullptr);

    // The wait for the first report; tests shorten it.
    void setReadTimeout(int ms);
    int readTimeout() const;

    uint16_t vendor() const { return vendorId; }
    uint16_t product() const { return productId; }

private:
    int writeOne();
    int readSlice(uint8_t* dest, int waitMs);
    int readOneFrame(uint8_t* dest, int waitMs);
    int readContinuation(uint8_t* dest, int n);

    uint8_t reportBuffer[128] = {};
    uint8_t readBuffer[128] = {};
    hid_device_* device = nullptr;
    const uint16_t vendorId;
    const uint16_t productId;
    bool hidReady = false;
    std::atomic<int> readTimeoutMs{defaultReadTimeoutMs};
    std::atomic<bool> opened{false};   // device is set; written under deviceLock
    // guards device, hidReady and both buffers for the whole of each operation
    std::mutex deviceLock;
};
