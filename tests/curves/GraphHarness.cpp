/*
 * Runs the hub by ticks and synthetic mouse events, so that graph tests can wait for the frames a
 * drag sends.
 */
#include "GraphHarness.h"

#include "CHubGraphArea.h"
#include "CTOPRZM7.h"

#include <QTest>

GraphHarness::GraphHarness()
{
    CHubGraphArea::usePageSize();
}

bool GraphHarness::waitFrames(uint8_t cmd, int n)
{
    return QTest::qWaitFor([&] {
        tick();
        return count(cmd) >= n;
    }, 3000);
}

int GraphHarness::framesAfterQuiet(uint8_t cmd)
{
    // 12 rounds of 100 ms, about 1.2 s, before waitIdle().
    for (int i = 0; i < 12; ++i) {
        tick();
        QTest::qWait(100);
    }
    waitIdle();
    return count(cmd);
}

void GraphHarness::drag(QWidget* surface, QPoint from, QPoint to)
{
    QTest::mousePress(surface, Qt::LeftButton, {}, from);
    QTest::mouseMove(surface, to);
    QTest::mouseRelease(surface, Qt::LeftButton, {}, to);
}
