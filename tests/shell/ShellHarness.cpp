#include "ShellHarness.h"

#include "MainWindow.h"

#include <QApplication>
#include <QTest>

MainWindow* ShellHarness::window()
{
    if (!main)
        main = new MainWindow;
    return main;
}

MainWindow* ShellHarness::shownWindow()
{
    MainWindow* w = window();
    w->show();
    if (!QTest::qWaitForWindowActive(w))
        qWarning("the main window did not become active");
    return w;
}

QWidget* ShellHarness::topLevel(const QString& objectName)
{
    for (QWidget* top : QApplication::topLevelWidgets())
        if (top->objectName() == objectName)
            return top;
    return nullptr;
}

void ShellHarness::goOffline()
{
    if (main)
        main->updateLinkIcon(false);
    AmpHarness::goOffline();
}
