/*
 * Sets up a progress dialog that its caller shows, steps and destroys.
 */
#include "PresetProgress.h"

#include "MessageBoxes.h"

#include <climits>

PresetProgress::PresetProgress(const QWidget* over, int maximum, const QString& title, const QString& label)
{
    setWindowModality(Qt::ApplicationModal);
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    setCancelButton(nullptr);
    // Without these two, reaching the maximum would reset and hide the window while its owner
    // still uses it.
    setAutoClose(false);
    setAutoReset(false);
    // shown by the caller, never by the dialog's own timer
    setMinimumDuration(INT_MAX);
    setRange(0, maximum);
    setValue(0);
    setWindowTitle(title);
    setLabelText(label);
    MessageBoxes::makeReadable(this);
    move(over->x() + over->width() / 2, over->y() + over->height() / 2);
}
