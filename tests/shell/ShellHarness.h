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

private:
    MainWindow* main = nullptr;
};
