#pragma once
#include "AmpHarness.h"

#include <QString>
#include <QTimer>
#include <cstdint>
#include <functional>

class AmpEmulator;
class MainWindow;
class QWidget;

// The shell's widget tests: the amplifier harness and the main window.
class ShellHarness : public AmpHarness {
public:
    // Builds the window (after the test has prepared "setting.ini").
    MainWindow* window();
    // The window shown and active, as a user meets it.
    MainWindow* shownWindow();
    // The top-level window of that object name (a page, a dialog), or null.
    static QWidget* topLevel(const QString& objectName);
    // Takes the model offline the way the connect button does: the link
    // icon goes offline with it, so no lost-link message follows.
    void goOffline();
    // A click on the connect button, as the user makes it.
    void clickConnect();
    // What the status line shows.
    QString status();
    // A click on the connect button over "usb" or "net"; true once the
    // model is online, the queue has drained (the emulator's record of
    // frames then starts empty) and the window has the input again.
    bool connectOver(const QString& link);
    // The event loop as the program runs it (QTest::qWait wakes every 10 ms).
    static void restFor(int ms);

private:
    MainWindow* main = nullptr;
};

// A click on the connect button `afterMs` after the first frame of `cmd`
// reached `emu`, made from a timer, so it lands inside whatever wait runs
// then; `first`, when given, runs just before, and the click follows it by
// 20 ms. Keeps how long the click's routine took and what the status line
// said then. A routine that has not ended a minute after the click aborts
// the test: it would never return to it.
class ConnectClickAfter : public QObject {
public:
    ConnectClickAfter(ShellHarness& harness, const AmpEmulator& emu, uint8_t cmd, int afterMs,
                      std::function<void()> first = {});
    bool ended() const { return took >= 0; }
    qint64 clickedAtMs = -1;   // on the emulator's clock
    qint64 took = -1;
    QString status;

private:
    void look();
    void click();

    ShellHarness& harness;
    const AmpEmulator& emu;
    const uint8_t cmd;
    const int afterMs;
    std::function<void()> first;
    QTimer watch;
};

// Escape, then the close message, on the progress window shown now (the
// active modal one, or else a visible one): its title, and whether it stayed
// after each, still holding the input where it held it.
struct ProgressDismissal {
    bool found = false;
    QString title;
    bool stayedEscape = false;
    bool stayedClose = false;
};
ProgressDismissal tryToDismissProgress();

// Runs `act` from a timer `afterMs` after the `nth` frame of `cmd` reached
// `emu`, so it lands inside whatever wait runs then (a click in it runs its
// whole routine there).
class WhenFrame : public QObject {
public:
    WhenFrame(const AmpEmulator& emu, uint8_t cmd, int afterMs, std::function<void()> act, int nth = 1);
    bool ran() const { return done; }

private:
    void look();

    const AmpEmulator& emu;
    const uint8_t cmd;
    const int afterMs;
    std::function<void()> act;
    const int nth;
    QTimer watch;
    bool done = false;
};
