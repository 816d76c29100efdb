#include "ShellHarness.h"

#include "MainWindow.h"

MainWindow* ShellHarness::window()
{
    if (!main)
        main = new MainWindow;
    return main;
}
