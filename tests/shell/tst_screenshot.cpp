// Renders the main window of this edition to a PNG (English and Chinese),
// under a real X server, so anyone can look at the picture.
#include "FontMapping.h"
#include "IDEVICE.h"
#include "CTOPRZM7.h"
#include "MainWindow.h"
#include "ShellHarness.h"

#include <QApplication>
#include <QFileInfo>
#include <QTest>
#include <cstdio>

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s out.png\n", argv[0]);
        return 2;
    }
    const QString out = QString::fromLocal8Bit(argv[1]);
    FontMapping::install();
    ShellHarness harness;
    MainWindow* w = harness.window();
    w->show();
    if (!QTest::qWaitForWindowExposed(w))
        return 1;
    QTest::qWait(300);
    if (!w->grab().save(out))
        return 1;
    g_top->device->setLanguage(1);
    QTest::qWait(300);
    const QFileInfo info(out);
    const QString zh = info.path() + QLatin1Char('/') + info.completeBaseName() + QStringLiteral("_zh.png");
    if (!w->grab().save(zh))
        return 1;
    std::printf("wrote %s and %s\n", qPrintable(out), qPrintable(zh));
    return 0;
}
