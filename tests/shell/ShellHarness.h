#pragma once
#include "AmpHarness.h"

class MainWindow;
class QString;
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
