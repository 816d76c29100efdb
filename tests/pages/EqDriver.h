#pragma once
#include "AmpHarness.h"
#include "CTOPRZM7.h"
#include "CWidgetGraph.h"
#include "IDEVICE.h"
#include "StepTimer.h"
#include "ValueCodes.h"

#include <QAbstractSpinBox>
#include <QStringList>
#include <QMetaObject>
#include <QTest>
#include <QTimer>
#include <QWidget>
#include <algorithm>

// What the EQ page tests add to PageDriver: the page's 500 ms step driven
// by the test, so a test says when changes turn into sends, every band
// back at its default, and a marker dragged with the mouse in real time
// with the band frames it sent.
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

// A drag of a band's marker with the mouse, as the user makes it: pressed
// on the marker, moved by `by` every 40 ms `moves` times while the page's
// own step and the main window's 100 ms tick run, then released. The ticks
// and steps go on until the graph has sent the drag and a step and a tick
// more have passed, so whatever the page would send after it is on the
// wire too. Returns where the mouse let go.
inline QPoint dragMarker(QWidget* page, CWidgetGraph* graph, int band, QPoint by, int moves, AmpHarness& harness)
{
    QWidget* surface = graph->widgetCurve;
    const int ch = g_top->device->getCurChannel();
    QPoint at(graph->marker(band).x, graph->marker(band).y);
    QTimer* pageStep = StepTimer::of(page);
    QTimer tick;
    QObject::connect(&tick, &QTimer::timeout, [&harness] { harness.tick(); });
    pageStep->start();
    tick.start(100);
    QTest::mousePress(surface, Qt::LeftButton, {}, at);
    for (int i = 0; i < moves; ++i) {
        at += by;
        QTest::mouseMove(surface, at);
        QTest::qWait(40);
    }
    QTest::mouseRelease(surface, Qt::LeftButton, {}, at);
    if (!QTest::qWaitFor([&] { return !graph->dragPending(ch, band); }, 3000))
        qWarning("the graph still owed the drag 3 s after the release");
    QTest::qWait(700);
    tick.stop();
    pageStep->stop();
    return at;
}

// The frequency index and the gain code of a band whose marker the mouse
// let go at `at` on the graph's drawing surface: the index by the x over
// the surface's width less 30, the level by the y from the middle.
inline int freqAt(const QWidget* surface, QPoint at)
{
    return std::clamp(ValueCodes::truncToInt(at.x() * 394.0 / (surface->width() - 30)), 35, 394);
}
inline int gainAt(const QWidget* surface, QPoint at)
{
    const int h = surface->height();
    return ValueCodes::dbToGainCode(std::clamp((at.y() - h / 2) * 36.0 / (1 - h), -15.0, 15.0));
}

// The band fields of the band frames (0x20) sent for one channel and band.
struct BandFrame {
    int freq;
    int gain;
};
inline QList<BandFrame> bandFrames(AmpHarness& harness, uint8_t chcode, int band)
{
    harness.waitIdle();
    QList<BandFrame> frames;
    for (const QByteArray& p : harness.payloads(0x20)) {
        if (p.size() < 9 || uint8_t(p[0]) != chcode || p[1] != band)
            continue;
        frames.append({uint8_t(p[3]) | uint8_t(p[4]) << 8, uint8_t(p[5]) | uint8_t(p[6]) << 8});
    }
    return frames;
}

inline QString shown(const QList<BandFrame>& frames)
{
    QStringList parts;
    for (const BandFrame& f : frames)
        parts << QStringLiteral("%1/%2").arg(f.freq).arg(f.gain);
    return parts.join(QLatin1Char(' '));
}

// Empty when the frames of a drag up and to the right carry at least two
// sends, never go back in frequency or gain, and end at `freq` and `gain`;
// else the frames as frequency/gain.
inline QString followTheDrag(const QList<BandFrame>& frames, int freq, int gain)
{
    bool ok = frames.size() >= 2 && frames.last().freq == freq && frames.last().gain == gain;
    for (int i = 1; ok && i < frames.size(); ++i)
        ok = frames[i].freq >= frames[i - 1].freq && frames[i].gain >= frames[i - 1].gain;
    return ok ? QString() : QStringLiteral("frames %1, expected to end at %2/%3").arg(shown(frames)).arg(freq).arg(gain);
}

// As the user puts the focus there: a click into a box, a grip of the
// slider's handle.
inline void focusAsUser(QWidget* w)
{
    if (qobject_cast<QAbstractSpinBox*>(w))
        QTest::mouseClick(w, Qt::LeftButton);
    else
        w->setFocus(Qt::MouseFocusReason);
}

} // namespace EqDriver
