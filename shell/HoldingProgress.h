#pragma once
#include <QProgressDialog>

// A progress window that holds the user until its operation ends: neither
// Escape nor the close button takes it away (it has no cancel button); the
// operation hides or destroys it.
class HoldingProgress : public QProgressDialog {
    Q_OBJECT
    Q_DISABLE_COPY(HoldingProgress)
public:
    HoldingProgress() = default;
    // Escape
    void reject() override;

protected:
    void closeEvent(QCloseEvent* event) override;
};
