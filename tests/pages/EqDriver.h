#pragma once
#include "CTOPRZM7.h"
#include "IDEVICE.h"

#include <QMetaObject>
#include <QTimer>
#include <QWidget>

// What the EQ page tests add to PageDriver: the page's 500 ms step driven
// by the test, so a test says when changes turn into sends, and every band
// back at its default.
namespace EqDriver {

// The page's own step timer (the graph's redraw timer is the graph's).
inline void holdStep(QWidget* page)
{
    for (QTimer* t : page->findChildren<QTimer*>(QString(), Qt::FindDirectChildrenOnly))
        t->stop();
}

inline void step(QWidget* page)
{
    QMetaObject::invokeMethod(page, "timera_run", Qt::DirectConnection);
}

// 1000 Hz, 0 dB, Q index 32, peaking, enabled, no bypass, on every band of
// every channel; band 0 current.
inline void resetBands()
{
    IDEVICE* dev = g_top->device;
    for (int ch = 0; ch < 8; ++ch) {
        for (int b = 0; b < 8; ++b) {
            dev->setBand(ch, b, 238, 30, 32);
            dev->setBandType(ch, b, 0);
            dev->setBandEnable(ch, b, 1);
        }
        dev->setEqBypass(ch, 0);
    }
    dev->setCurBand(0);
}

} // namespace EqDriver
