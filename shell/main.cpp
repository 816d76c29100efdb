#include "CProcessStart.h"
#include "CTOPRZM7.h"
#include "FontMapping.h"
#include "MainWindow.h"
#include "WindowPlacement.h"

#include <QApplication>

#if __has_include("DovanResources.h")
#include "DovanResources.h"
#define DOVAN_REGISTER_RESOURCES registerDovanResources()
#else
#define DOVAN_REGISTER_RESOURCES ((void)0)
#endif

int main(int argc, char* argv[])
{
    CProcessStart::prepare();
    DOVAN_REGISTER_RESOURCES;
    g_top = new CTOPRZM7;
    QApplication app(argc, argv);
    // The program's own texts are UTF-8 literals, Qt 6's default for C
    // strings; bytes exchanged with the amplifier go through AmpText.
    FontMapping::install();
    MainWindow window;
    WindowPlacement::centreOnDesktop(&window);
    window.show();
    return app.exec();
}
