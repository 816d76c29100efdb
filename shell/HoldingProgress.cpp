/*
 * Neither override calls the base class, which would dismiss the window.
 */
#include "HoldingProgress.h"

#include <QCloseEvent>

void HoldingProgress::reject()
{
}

void HoldingProgress::closeEvent(QCloseEvent* event)
{
    event->ignore();
}
