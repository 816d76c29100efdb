#pragma once
#include "AmpHarness.h"

class MainWindow;

// The shell's widget tests: the amplifier harness and the main window.
class ShellHarness : public AmpHarness {
public:
    // Builds the window (after the test has prepared "setting.ini").
    MainWindow* window();

private:
    MainWindow* main = nullptr;
};
