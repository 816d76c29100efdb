#pragma once
#include "AmpHarness.h"

#include <QElapsedTimer>
#include <QString>
#include <QTest>
#include <QTimer>
#include <QWidget>
#include <functional>

// The 500 ms step of the crossover and EQ pages as the page's own timer
// takes it. The page tests otherwise hold that timer and take each step by
// hand; these helpers look at the timer itself and let it run once.
namespace StepTimer {

// The one timer the page owns itself (its graph's timers are the graph's).
inline QTimer* of(QWidget* page)
{
    const QList<QTimer*> timers = page->findChildren<QTimer*>(QString(), Qt::FindDirectChildrenOnly);
    return timers.size() == 1 ? timers.first() : nullptr;
}

// The period the page's timer repeats at, or 0 when it is not running or
// runs once only.
inline int runningPeriod(QWidget* page)
{
    const QTimer* t = of(page);
    return t && t->isActive() && !t->isSingleShot() ? t->interval() : 0;
}

// Milliseconds from the restart of the page's timer to its first step and to
// the first frame `arrived` sees; -1 for what did not come within `limitMs`.
// A coarse timer fires up to 5 % early, so a step of 500 ms comes after 450
// ms at the earliest as the tests count it.
struct Timing {
    qint64 firstStep = -1;
    qint64 firstFrame = -1;
};

// With an edit pending: restarts the page's timer and ticks every 100 ms as
// the main window does until the edit reached the amplifier, then holds the
// timer again.
inline Timing untilSent(QWidget* page, AmpHarness& harness, const std::function<bool()>& arrived,
                        int limitMs = 5000)
{
    Timing t;
    QTimer* step = of(page);
    if (!step)
        return t;
    QElapsedTimer clock;
    QObject watch;   // the connections end with the call
    QObject::connect(step, &QTimer::timeout, &watch, [&] {
        if (t.firstStep < 0)
            t.firstStep = clock.elapsed();
    });
    QTimer tick;
    QObject::connect(&tick, &QTimer::timeout, &watch, [&] { harness.tick(); });
    clock.start();
    step->start();
    tick.start(100);
    if (QTest::qWaitFor(arrived, limitMs))
        t.firstFrame = clock.elapsed();
    tick.stop();
    step->stop();
    return t;
}

// Empty when the first step came no sooner than a 500 ms step can (450 ms,
// see above) and the first frame no sooner than that step; else what came.
inline QString stepThenFrame(const Timing& t)
{
    if (t.firstStep < 450)
        return QStringLiteral("step at %1 ms").arg(t.firstStep);
    if (t.firstFrame < t.firstStep)
        return QStringLiteral("frame at %1 ms, step at %2 ms").arg(t.firstFrame).arg(t.firstStep);
    return QString();
}

} // namespace StepTimer
