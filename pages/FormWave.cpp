/*
 * Draws impedance curves into an off-screen image that paintEvent copies to the widget. Model
 * refreshes arrive in onRefresh, which either rebuilds the whole image with redraw or starts a
 * sweep. During a sweep, drawPoint extends the image by one line per answer, relying on the frame
 * redraw left there and on the previous point.
 */
#include "FormWave.h"

#include "CTOPRZM7.h"
#include "IDEVICE.h"
#include "LoadLog.h"
#include "RefreshCode.h"

#include <QPainter>
#include <algorithm>

namespace {
constexpr int kAxisRow = 311;
// 3, 4, 6, 8, 10, 15, 20, 30 and 40 ohms
constexpr int kOhmRows[] = {301, 291, 271, 251, 231, 181, 131, 81, 31};
constexpr int kFrequencyColumns[] = {20, 85, 120, 180, 215, 250, 300, 335, 360};

QPen plotPen(Qt::GlobalColor colour, qreal width, Qt::PenStyle style, Qt::PenCapStyle cap)
{
    return QPen(QBrush(colour), width, style, cap, Qt::BevelJoin);
}

const QPen& lastSweepPen()
{
    static const QPen pen = plotPen(Qt::green, 1.0, Qt::SolidLine, Qt::RoundCap);
    return pen;
}

const QPen& referencePen()
{
    static const QPen pen = plotPen(Qt::red, 1.0, Qt::DotLine, Qt::RoundCap);
    return pen;
}

// This and referenceValue share one signature, so drawCurve can take either as its source of
// values.
uint32_t lastSweepValue(int amp, int point)
{
    return g_top->waveCurve[amp][point];
}

uint32_t referenceValue(int amp, int point)
{
    return g_top->device->getWaveValue(amp, point);
}

bool isAmpChannel(int ch)
{
    return ch >= 4 && ch <= 7;
}
}

FormWave::FormWave(QWidget* parent) : QWidget(parent), loadSweep(new LoadSweep(this))
{
    setupUi(this);
    for (auto& curve : g_top->waveCurve)
        std::fill(std::begin(curve), std::end(curve), 0u);
    connect(loadSweep, &LoadSweep::pointAnswered, this, &FormWave::drawPoint);
    connect(loadSweep, &LoadSweep::finished, this, [this](const LoadSweep::Outcome& outcome) {
        update();
        emit sweepFinished(outcome);
    });
    // Attached last, since onRefresh uses loadSweep and the curves prepared above.
    link.attach();
}

FormWave::~FormWave()
{
    link.detach();
}

// Values are tenths of an ohm on two scales: one row per tenth up to 20 ohms, then one row per two
// tenths up to 40. So 80 gives 331 - 80 = 251, the 8 ohm line, and 300 gives 131 - 50 = 81, the 30
// ohm line. Anything below 30 lies on the axis, anything above 400 on row 11. These formulas and
// kOhmRows must change together.
int FormWave::rowFor(uint32_t value)
{
    int row;
    if (value < 30)
        row = kAxisRow;
    else if (value <= 200)
        row = 331 - int(value);
    else if (value <= 400)
        row = 131 - int(value - 200) / 2;
    else
        row = 11;
    return std::clamp(row, 0, kAxisRow);
}

// Each sweep point takes one pixel column, held inside the widget.
QPointF FormWave::at(int point, uint32_t value) const
{
    return QPointF(std::clamp(point, 0, width() - 1), rowFor(value));
}

void FormWave::onRefresh(int code, int a, int)
{
    const int ch = g_top->device->getCurChannel();
    // While a sweep runs the plot stays on the channel being swept.
    if (isAmpChannel(ch) && !loadSweep->running())
        shown = uint8_t(ch - 4);
    // drawPoint and paintEvent need an image, and none exists before the first refresh.
    if (plot.isNull())
        clearImage();
    if (code == cmd_reload && isAmpChannel(ch))
        redraw();
    else if (code == cmd_start_testload)
        startSweep(a);
}

// The load page names the channel it sent the test mode for; without one
// the current channel is taken, and a sweep is never started for any but an
// amplifier channel.
void FormWave::startSweep(int channel)
{
    if (loadSweep->running())
        return;
    const int ch = isAmpChannel(channel) ? channel : g_top->device->getCurChannel();
    if (!isAmpChannel(ch)) {
        qCWarning(lcLoad) << "no load sweep for channel" << ch;
        return;
    }
    // The sweep has to be started before redraw, which asks it whether it is running and
    // recording. If start refuses, the old picture stays.
    if (!loadSweep->start(ch - 4, g_top->device->getLoadRecord() == 1))
        return;
    shown = uint8_t(ch - 4);
    redraw();
}

QPen FormWave::sweepPen() const
{
    return loadSweep->running() && loadSweep->outcome().record ? referencePen() : lastSweepPen();
}

void FormWave::clearImage()
{
    if (plot.size() != size())
        plot = QImage(size(), QImage::Format_ARGB32);
    // The alpha byte is 0, so the widget's background shows through wherever nothing is drawn.
    plot.fill(0x00141414u);
}

void FormWave::drawFrame(QPainter& p) const
{
    const int w = width();
    p.setPen(plotPen(Qt::gray, 3.0, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(0, 0, 0, kAxisRow);
    p.drawLine(0, kAxisRow, w, kAxisRow);
    p.setPen(plotPen(Qt::darkCyan, 1.0, Qt::SolidLine, Qt::SquareCap));
    for (int y : kOhmRows)
        p.drawLine(0, y, w, y);
    for (int x : kFrequencyColumns)
        p.drawLine(x, kAxisRow, x, 0);
}

void FormWave::drawCurve(QPainter& p, const QPen& pen, int count, uint32_t (*valueAt)(int, int)) const
{
    p.setPen(pen);
    QPointF before;
    for (int i = 0; i < count; ++i) {
        const QPointF here = at(i, valueAt(shown, i));
        // The first point has no predecessor and is joined to itself. A count of 0 draws nothing.
        p.drawLine(here, i == 0 ? here : before);
        before = here;
    }
}

void FormWave::redraw()
{
    clearImage();
    QPainter p(&plot);
    p.setRenderHint(QPainter::Antialiasing);
    drawFrame(p);
    const int swept = loadSweep->storedPoints(shown);
    if (loadSweep->running()) {
        // A record sweep is itself drawn with the reference pen, so the stored reference is left
        // out while it runs.
        if (!loadSweep->outcome().record)
            drawCurve(p, referencePen(), LoadSweep::points, referenceValue);
        // A redraw in mid-sweep brings back the points stored so far; drawPoint then continues
        // from previous.
        drawCurve(p, sweepPen(), swept, lastSweepValue);
    } else {
        drawCurve(p, lastSweepPen(), swept, lastSweepValue);
        drawCurve(p, referencePen(), LoadSweep::points, referenceValue);
    }
    p.end();
    update();
}

void FormWave::drawPoint(int point, uint32_t value)
{
    const QPointF here = at(point, value);
    // Starts a new line; otherwise point 0 would be joined to the end of the sweep before.
    if (point == 0)
        previous = here;
    QPainter p(&plot);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(sweepPen());
    p.drawLine(here, previous);
    p.end();
    previous = here;
    update();
}

void FormWave::paintEvent(QPaintEvent*)
{
    if (plot.isNull())
        return;
    QPainter p(this);
    p.drawImage(0, 0, plot);
}
