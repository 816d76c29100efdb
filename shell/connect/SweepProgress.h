#pragma once
#include <QObject>
#include <QProgressDialog>

class CNetSweep;

// The progress window over a network sweep: parentless, modal, no cancel
// button and a title bar without buttons, one step per request sent. The
// sweep's sender never touches it; it follows the sweep's signals, queued
// on the GUI thread.
class SweepProgress : public QObject {
    Q_OBJECT
    Q_DISABLE_COPY(SweepProgress)
public:
    explicit SweepProgress(QObject* parent = nullptr);
    ~SweepProgress() override;

    // Follows this transport's sweeps from now on.
    void attach(CNetSweep* sweep);
    const QProgressDialog& dialog() const { return progress; }

private:
    void onStarted();
    void onProgress(int i);
    void onEnded();

    QProgressDialog progress;
};
