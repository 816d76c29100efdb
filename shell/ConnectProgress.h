#pragma once
#include "HoldingProgress.h"

// The progress window over a connect: frameless and on top, no cancel
// button, its top-left corner at the centre of the main window; it holds
// the user until the connect has ended. Lives on the connect routine's
// stack.
class ConnectProgress {
public:
    explicit ConnectProgress(bool chinese);
    ConnectProgress(const ConnectProgress&) = delete;
    ConnectProgress& operator=(const ConnectProgress&) = delete;

    void prepare();                   // modality, window type, title and label
    void showOver(const QWidget* mainWindow);
    void setValue(int value);
    void setMaximum(int maximum);
    void runClosingSteps();           // 40 to 98 in steps of 2, 50 ms apart
    QProgressDialog& dialog() { return progress; }

private:
    HoldingProgress progress;
    bool chinese;
};
