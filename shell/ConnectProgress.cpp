/*
 * Wraps the progress dialog shown during a connect. The constructor turns off its automatic
 * behaviour, prepare() sets window type and texts, showOver() places and shows it, and the caller
 * then moves the value. prepare() belongs before showOver(), because changing window flags hides a
 * visible widget.
 */
#include "ConnectProgress.h"

#include "CTOPRZM7.h"
#include "LanguageTable.h"
#include "MessageBoxes.h"

ConnectProgress::ConnectProgress(bool chinese) : chinese(chinese)
{
    progress.setRange(0, 100);
    progress.setValue(0);
    progress.setCancelButton(nullptr);
    // Otherwise reaching the maximum would reset and hide the dialog while the connect still runs.
    progress.setAutoClose(false);
    progress.setAutoReset(false);
    // never let the dialog show itself before the routine places it
    progress.setMinimumDuration(INT_MAX);
    MessageBoxes::makeReadable(&progress);
}

void ConnectProgress::prepare()
{
    progress.setWindowModality(Qt::ApplicationModal);
    progress.setModal(true);
    progress.setWindowFlags(Qt::ToolTip);
    progress.setWindowTitle(LanguageTable::pick("Online", "连机操作", chinese));
    progress.setLabelText(LanguageTable::pick("Read parameters...", "读取参数...", chinese));
}

void ConnectProgress::showOver(const QWidget* mainWindow)
{
    progress.move(mainWindow->x() + mainWindow->width() / 2, mainWindow->y() + mainWindow->height() / 2);
    progress.show();
}

void ConnectProgress::setValue(int value)
{
    progress.setValue(value);
}

void ConnectProgress::setMaximum(int maximum)
{
    progress.setMaximum(maximum);
}

void ConnectProgress::runClosingSteps()
{
    // Thirty values with a 50 ms wait after each, so this takes about 1.5 s.
    for (int value = 40; value <= 98; value += 2) {
        progress.setValue(value);
        waitMs(50);
    }
}
