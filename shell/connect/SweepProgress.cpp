#include "SweepProgress.h"

#include "CNetSweep.h"
#include "MessageBoxes.h"
#include <climits>

SweepProgress::SweepProgress(QObject* parent) : QObject(parent)
{
    progress.setCancelButton(nullptr);
    // window-modal first: setModal alone would make it application-modal
    progress.setWindowModality(Qt::WindowModal);
    progress.setModal(true);
    progress.setWindowFlags(Qt::WindowTitleHint | Qt::CustomizeWindowHint);
    progress.setRange(0, CNetSweep::sweepCount);
    // Shown and hidden by the sweep's signals only: the dialog must neither
    // pop up by itself nor come back after the sender has ended.
    progress.setMinimumDuration(INT_MAX);
    progress.reset();
    MessageBoxes::makeReadable(&progress);
}

SweepProgress::~SweepProgress() = default;

void SweepProgress::attach(CNetSweep* sweep)
{
    connect(sweep, &CNetSweep::sig_sweepStarted, this, &SweepProgress::onStarted, Qt::QueuedConnection);
    connect(sweep, &CNetSweep::sig_sweepProgress, this, &SweepProgress::onProgress, Qt::QueuedConnection);
    connect(sweep, &CNetSweep::sig_sweepSent, this, &SweepProgress::onEnded, Qt::QueuedConnection);
    // A transport destroyed mid-sweep never reports the end; a modal window
    // without any button must not outlive it.
    connect(sweep, &QObject::destroyed, this, &SweepProgress::onEnded);
}

void SweepProgress::onStarted()
{
    progress.reset();
    progress.show();
}

void SweepProgress::onProgress(int i)
{
    progress.setValue(i);
}

void SweepProgress::onEnded()
{
    // hide, not close: closing a progress dialog counts as a cancel
    progress.hide();
    progress.reset();
}
