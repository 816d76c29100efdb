// Renders the main window of this edition and every page and dialog it
// opens to PNGs (English and Chinese), under a real X server, so anyone can
// look at the pictures: OUTDIR/mainwindow_4ch.png, OUTDIR/FormDelay_4ch.png,
// OUTDIR/FormDelay_4ch_zh.png and so on. Each window is opened the way a
// user opens it: a click on its button or its menu entry.
#include "CTOPRZM7.h"
#include "FontMapping.h"
#include "FormProg.h"
#include "IDEVICE.h"
#include "MainWindow.h"
#include "ProgramFileDialog.h"
#include "ShellHarness.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QDialog>
#include <QTimer>
#include <QPushButton>
#include <QTest>
#include <cstdio>

namespace {

QString suffix()
{
    return g_top->device->getMachineType() == 0xC2 ? QStringLiteral("_2ch") : QStringLiteral("_4ch");
}

bool save(QWidget* window, const QString& dir, const QString& name, bool chinese)
{
    const QString file = dir + QLatin1Char('/') + name + suffix() + (chinese ? QStringLiteral("_zh") : QString())
                         + QStringLiteral(".png");
    if (!window->grab().save(file))
        return false;
    std::printf("wrote %s\n", qPrintable(file));
    return true;
}

// The window shown after `open` ran, other than the main window; null when
// nothing opened (a window not built yet).
QWidget* opened(MainWindow* main, const std::function<void()>& open)
{
    open();
    QTest::qWait(200);
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w != main && w->isVisible() && !w->inherits("QMenu"))
            return w;
    return nullptr;
}

bool shootBothLanguages(QWidget* window, const QString& dir, const QString& name)
{
    g_top->device->setLanguage(0);
    QTest::qWait(300);
    bool ok = save(window, dir, name, false);
    g_top->device->setLanguage(1);
    QTest::qWait(300);   // the window follows on its next tick
    ok = save(window, dir, name, true) && ok;
    g_top->device->setLanguage(0);
    QTest::qWait(300);
    return ok;
}

// The modal dialog that `open` runs, pictured and closed: the style of the
// window it belongs to must not make its text unreadable.
bool shootModal(const std::function<void()>& open, const QString& dir, const QString& name, bool chinese)
{
    g_top->device->setLanguage(chinese ? 1 : 0);
    QTest::qWait(300);
    bool ok = false;
    QTimer::singleShot(500, [&] {
        if (auto* modal = qobject_cast<QDialog*>(QApplication::activeModalWidget())) {
            ok = save(modal, dir, name, chinese);
            modal->reject();
        }
    });
    open();
    g_top->device->setLanguage(0);
    QTest::qWait(300);
    return ok;
}

}  // namespace

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s OUTDIR\n", argv[0]);
        return 2;
    }
    const QString dir = QString::fromLocal8Bit(argv[1]);
    QDir().mkpath(dir);
    FontMapping::install();
    ShellHarness harness;
    MainWindow* w = harness.window();
    w->show();
    if (!QTest::qWaitForWindowExposed(w))
        return 1;
    bool ok = shootBothLanguages(w, dir, QStringLiteral("mainwindow"));

    const char* const buttons[] = {"pushButton_InputSet_1", "pushButton_OutputSet_1", "pushButton_EQ_1",
                                   "pushButton_Xover1", "pushButton_OutEQ1", "pushButton_Delay1",
                                   "pushButton_limiter1", "pushButton_AMP1", "pushButton_Load1",
                                   "pushButton_ProgRecall", "chbx_Lock"};
    std::vector<std::function<void()>> openers;
    for (const char* name : buttons)
        if (auto* b = w->findChild<QAbstractButton*>(QLatin1String(name)))
            openers.push_back([b] { QTest::mouseClick(b, Qt::LeftButton); });
    for (const char* name : {"actionConnect_mode", "actionAbout"})
        if (auto* a = w->findChild<QAction*>(QLatin1String(name)))
            openers.push_back([a] { a->trigger(); });
    for (const auto& open : openers) {
        QWidget* window = opened(w, open);
        if (!window)
            continue;
        if (!QTest::qWaitForWindowExposed(window))
            ok = false;
        ok = shootBothLanguages(window, dir, window->objectName()) && ok;
        window->hide();
        QTest::qWait(100);
    }
    // a message box of the main window (the help file is missing here) and
    // the presets dialog's save dialog
    const std::pair<QString, std::function<void()>> modals[] = {
        {QStringLiteral("QMessageBox"), [w] { w->findChild<QAction*>(QStringLiteral("actionHelp"))->trigger(); }},
        {QStringLiteral("QFileDialog"),
         [w] { ProgramFileDialog::askSave(w->presets(), g_top->device->isChinese()); }},
    };
    for (const auto& modal : modals)
        for (bool chinese : {false, true})
            ok = shootModal(modal.second, dir, modal.first, chinese) && ok;
    return ok ? 0 : 1;
}
