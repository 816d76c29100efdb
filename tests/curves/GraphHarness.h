#pragma once
#include "AmpHarness.h"

#include <QPoint>
#include <cstdint>

class QWidget;

// The hub and the emulated amplifier as the graph tests use them: the
// graph size the graph pages set, drags by mouse events, and the frames a
// drag sends.
class GraphHarness : public AmpHarness {
public:
    GraphHarness();

    // Ticks as the main window does until n frames of `cmd` arrived.
    bool waitFrames(uint8_t cmd, int n);
    // Ticks on for two send periods, then counts the frames of `cmd`.
    int framesAfterQuiet(uint8_t cmd);

    static void drag(QWidget* surface, QPoint from, QPoint to);
};
