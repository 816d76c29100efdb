#pragma once
#include "AmpHarness.h"
#include "AmpState.h"
#include "CTOPRZM7.h"
#include "CWidgetGraph.h"
#include "GraphLook.h"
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
#include <functional>

// What the EQ page tests add to PageDriver: the page's 500 ms step driven
// by the test, so a test says when changes turn into sends, every band
// back at its default, a marker dragged with the mouse in real time (on
// the crossover graph too), and the band frames it sent and the band the
// amplifier keeps.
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

// A drag on a graph's drawing surface with the mouse, as the user makes it:
// pressed at `from`, moved by `by` every 40 ms `moves` times while the
// page's own step and the main window's 100 ms tick run, held still for
// `holdMs`, then released. The ticks and steps go on until `sent` tells
// that the graph has sent the drag and a step and a tick more have passed,
// so whatever the page would send after it is on the wire too. Returns
// where the mouse let go.
inline QPoint drag(QWidget* page, QWidget* surface, QPoint from, QPoint by, int moves, AmpHarness& harness,
                   const std::function<bool()>& sent, int holdMs = 0)
{
    QPoint at = from;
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
    if (holdMs > 0)
        QTest::qWait(holdMs);
    QTest::mouseRelease(surface, Qt::LeftButton, {}, at);
    if (!QTest::qWaitFor(sent, 3000))
        qWarning("the graph still owed the drag 3 s after the release");
    QTest::qWait(700);
    tick.stop();
    pageStep->stop();
    return at;
}

// A drag of a band's marker on the EQ graph (see drag).
inline QPoint dragMarker(QWidget* page, CWidgetGraph* graph, int band, QPoint by, int moves, AmpHarness& harness,
                         int holdMs = 0)
{
    const int ch = g_top->device->getCurChannel();
    const QPoint from(graph->marker(band).x, graph->marker(band).y);
    return drag(page, graph->widgetCurve, from, by, moves, harness,
                [graph, ch, band] { return !graph->dragPending(ch, band); }, holdMs);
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

// A band's seven bytes (type with the enable in bit 7, frequency index,
// gain code, Q index, each low byte first), as a band frame carries them
// after its channel and band and as the amplifier keeps them.
inline QByteArray bandRecord(int typeEnable, int freq, int gain, int q)
{
    const char r[] = {char(typeEnable), char(freq & 0xFF), char(freq >> 8), char(gain & 0xFF), char(gain >> 8),
                      char(q & 0xFF), char(q >> 8)};
    return QByteArray(r, int(sizeof r));
}

// The record of the last band frame sent for one channel and band, or
// nothing when none was.
inline QByteArray lastBandRecord(AmpHarness& harness, uint8_t chcode, int band)
{
    harness.waitIdle();
    QByteArray last;
    for (const QByteArray& p : harness.payloads(0x20))
        if (p.size() >= 9 && uint8_t(p[0]) == chcode && p[1] == band)
            last = p.mid(2, 7);
    return last;
}

// The band as the amplifier keeps it: an input channel's in block 1 of its
// amplifier index, an amplifier channel's in block 2.
inline QByteArray amplifierBand(AmpHarness& harness, int channel, int band)
{
    const bool input = channel < 4;
    return harness.amplifier().block(0, input ? channel : channel - 4, input ? 1 : 2).mid(band * 7, 7);
}

// Empty when a drag of a band that let go at frequency index `freq` and
// gain code `gain` (an enabled peaking band at Q index 32) is what the
// band's last frame carried, what the amplifier and the model keep and
// what its marker shows; else the first that differs.
inline QString bandEndsAt(AmpHarness& harness, const CWidgetGraph* graph, int channel, int band, int freq,
                          int gain)
{
    const QByteArray dragged = bandRecord(0x80, freq, gain, 32).toHex();
    const uint8_t chcode = uint8_t(channel < 4 ? channel : 0x10 + channel - 4);
    const QByteArray last = lastBandRecord(harness, chcode, band).toHex();
    if (last != dragged)
        return QStringLiteral("last frame %1, the drag %2").arg(QLatin1String(last), QLatin1String(dragged));
    const QByteArray kept = amplifierBand(harness, channel, band).toHex();
    if (kept != dragged)
        return QStringLiteral("the amplifier %1, the drag %2").arg(QLatin1String(kept), QLatin1String(dragged));
    const int modelFreq = g_top->device->getBandFreq(channel, band);
    const int modelGain = g_top->device->getBandGain(channel, band);
    if (modelFreq != freq || modelGain != gain)
        return QStringLiteral("the model %1/%2").arg(modelFreq).arg(modelGain);
    const QString info = GraphLook::valueText(graph->locale(), ValueCodes::indexToFreq(freq),
                                              ValueCodes::gainCodeToDb(gain));
    const QString& marker = graph->marker(band).info;
    return marker.startsWith(info) ? QString() : QStringLiteral("the marker %1").arg(marker);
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
