#pragma once
#include "IDISPWIDGET.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <QList>
#include <QObject>
#include <QString>
#include <QTemporaryDir>
#include <QTimer>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>

class AmpEmulator;
class AmpState;
class AmpUdpLink;
class AmpUsbLink;

// What the widget tests share: the hub, an emulated amplifier on loopback
// UDP port 7000 and behind the hidapi stand-in, and a working directory of
// their own for "setting.ini".
class AmpHarness {
public:
    AmpHarness();
    virtual ~AmpHarness();
    AmpHarness(const AmpHarness&) = delete;
    AmpHarness& operator=(const AmpHarness&) = delete;

    AmpEmulator& emulator() { return *emu; }
    AmpState& amplifier() { return *amp; }
    // The type byte of the frames and of the device-information answer.
    void setDeviceType(uint8_t type);
    // Puts the whole emulated amplifier back behind the emulator.
    void restoreBehaviour();
    QString workDir() const { return dir.path(); }

    // The command bytes of every frame the emulator received, in order.
    QList<uint8_t> commands() const;
    // The payloads of the frames carrying `cmd`.
    QList<QByteArray> payloads(uint8_t cmd) const;
    int count(uint8_t cmd) const;

    void useNetwork();   // link mode 0 over the protocol's own UDP transport
    void useUsb();       // link mode 1 through the stand-in
    // Takes the model offline the way the connect button does and waits for
    // the protocol's queue to drain.
    void goOffline();
    // Over the network, with the model online, so the windows' sends reach
    // the emulator; its record of frames starts empty.
    void goOnline();
    bool waitIdle(int ms = 15000);
    // One tick of the main window's timer: every attached display's onTimeOut.
    void tick(int n = 1);
    // The frames received so far are forgotten.
    void clearFrames();

private:
    QTemporaryDir dir;
    std::unique_ptr<AmpState> amp;
    std::unique_ptr<AmpEmulator> emu;
    std::unique_ptr<AmpUdpLink> udp;
    std::unique_ptr<AmpUsbLink> usb;
};

// Closes the next modal message box as soon as it shows and keeps what it said.
class MessageBoxCloser : public QObject {
    Q_OBJECT
public:
    explicit MessageBoxCloser(int pollMs = 20);
    int shown = 0;
    QString title;
    QString text;
    QList<qint64> shownAtMs;   // on the emulator's clock, when each box was seen
private:
    void poll();
};

// The longest stretch the GUI thread's event loop did not run a 10 ms timer.
class Heartbeat : public QObject {
public:
    // A wait that holds the loop holds it for an attempt's time-out at least
    // (2 s over the network, 5 s over USB); a busy machine, with the window's
    // own work between, delays the timer by a few hundred ms.
    static constexpr qint64 blockedMs = 1000;

    Heartbeat();
    qint64 longest() const;

private:
    QTimer timer;
    QElapsedTimer clock;
    qint64 longestMs = 0;
};

// A display that keeps every refresh it is given, in order.
class RecordingDisplay : public IDISPWIDGET {
public:
    void refresh(int code, int a, int b) override;
    void timeOut() override {}
    QList<int> codes() const;
    void clear();
    std::function<void(int)> onCode;   // called on the caller's thread
private:
    // guards seen (refreshes come from both threads)
    mutable std::mutex lock;
    QList<int> seen;
};
