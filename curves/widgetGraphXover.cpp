/*
 * Draws the crossover curves and keeps four draggable markers in step with the model. Refresh
 * codes enter at onRefresh, which sets what is visible and then reloads either the whole pair or
 * one filter through setFilter. A drag takes the other direction: hoverPointMoved turns the
 * marker's x into a frequency index, writes it to the model, notes it in hpMoves or lpMoves and
 * redraws. The step timer advances those notes, and onTimeOut sends what they owe, low-pass moves
 * first. Most drawing follows the model's current channel, while drags and sends carry the channel
 * of the marker.
 */
#include "widgetGraphXover.h"

#include "CTOPRZM7.h"
#include "GraphLook.h"
#include "IDEVICE.h"
#include "RefreshCode.h"
#include "ValueCodes.h"

#include <QTimer>
#include <algorithm>

namespace {

constexpr int kStepMs = 500;
constexpr uint8_t kWhichHighPass = 0;
constexpr uint8_t kWhichLowPass = 1;

IDEVICE* dev()
{
    return g_top->device;
}

} // namespace

widgetGraphXover::widgetGraphXover(QWidget* parent)
    : QWidget(parent)
{
    setupUi(this);
    GraphLook::widenAxisLabels(*this);
    std::vector<CAudioCurve*> curves;
    for (int ch = 0; ch < kChannelCount; ++ch) {
        buildChannel(ch);
        // Curves are handed over by address; the fixed-size array and the disabled copying keep
        // those addresses unchanged for the widget's life.
        curves.push_back(&channels[std::size_t(ch)].curve);
    }
    upperLines.fill(15.0);
    ground.install(*widgetCurve, curves);
    const char* const labels[] = {"H1", "L1", "H2", "L2"};
    for (int i = 0; i < 4; ++i) {
        CHoverPoint& m = *markerList[std::size_t(i)];
        GraphLook::dressMarker(m);
        m.label = QLatin1String(labels[i]);
        m.selected = i == 0 ? 1 : 0;
        widgetCurve->appendHoverPoint(&m);
    }
    connect(widgetCurve, &CCurveWidget::hoverMoved, this, &widgetGraphXover::hoverPointMoved);
    connect(widgetCurve, &CCurveWidget::hoverActived, this, &widgetGraphXover::hoverPointActived);
    connect(widgetCurve, &CCurveWidget::hoverWheelUp, this, &widgetGraphXover::hoverWheelUp);
    connect(widgetCurve, &CCurveWidget::hoverWheelDown, this, &widgetGraphXover::hoverWheelDown);
    // Attached after the curves, markers and signal connections are set up, because onRefresh
    // works on them as soon as a broadcast arrives.
    link.attach();
    dev()->setCurChannel(0);
    stepTimer = new QTimer(this);
    connect(stepTimer, &QTimer::timeout, this, &widgetGraphXover::timera_run);
    stepTimer->start(kStepMs);
}

widgetGraphXover::~widgetGraphXover()
{
    // Detached before the members are destroyed, so that no refresh runs on curves or markers that
    // are already gone.
    link.detach();
}

// Chains one channel: the curve asks the channel calculator, which combines the high-pass and
// low-pass calculators added to it. All parts get the same graph area, so their pixels agree.
void widgetGraphXover::buildChannel(int ch)
{
    Channel& c = channels[std::size_t(ch)];
    c.calculator.setGraphArea(ground.area());
    c.highPass.setGraphArea(ground.area());
    c.lowPass.setGraphArea(ground.area());
    c.calculator.addCalculator(&c.highPass);
    c.calculator.addCalculator(&c.lowPass);
    c.curve.setCalculator(&c.calculator);
    GraphLook::styleCurve(c.curve, ch, true);
}

// The shown pair: channels 4 and 5 for channelPair 0, 6 and 7 otherwise.
int widgetGraphXover::firstChannel()
{
    return g_top->channelPair == 0 ? 4 : 6;
}

bool widgetGraphXover::bridged()
{
    return dev()->getOutputMode(g_top->channelPair == 0 ? 0 : 2) != 0;
}

void widgetGraphXover::onRefresh(int code, int, int)
{
    const int ch = dev()->getCurChannel();
    showCurves(ch);
    // Has to follow showCurves, since it overrides the visibility of the pair's second curve:
    // shown when the outputs are separate, hidden when they are bridged.
    showMarkers();
    switch (code) {
    case cmd_eq_bypass:
    case cmd_reload:
    case cmd_crossover:
        fullUpdate(ch);
        break;
    case cmd_hp_freq:
    case cmd_hp_type:
        passUpdate(ch, true);
        break;
    case cmd_lp_freq:
    case cmd_lp_type:
        passUpdate(ch, false);
        break;
    default:
        break;
    }
    widgetCurve->update();
}

void widgetGraphXover::showCurves(int ch)
{
    for (int j = 0; j < kChannelCount; ++j) {
        // Channels 0 to 3 show alone. From 4 up, clearing the lowest bit compares pairs, so with
        // ch 5 both curve 4 and curve 5 are visible.
        const bool visible = j < 4 ? j == ch : (ch >= 4 && ch < kChannelCount && (j & ~1) == (ch & ~1));
        channels[std::size_t(j)].curve.setVisible(visible);
    }
}

void widgetGraphXover::showMarkers()
{
    for (CHoverPoint* m : markerList)
        m->visible = 1;
    widgetCurve->setEnabled(true);
    const bool dual = !bridged();
    h2.visible = dual ? 1 : 0;
    l2.visible = dual ? 1 : 0;
    channels[std::size_t(firstChannel() + 1)].curve.setVisible(dual);
}

// Copies one filter from the model into its calculator, then puts the marker at the filter's
// frequency and the band-pass level; gain code 36, for example, gives +3 dB. It does not render,
// so the caller has to render the curve afterwards.
void widgetGraphXover::setFilter(int ch, bool highPass, CHoverPoint& point)
{
    Channel& c = channels[std::size_t(boundChannel(ch))];
    const double level = ValueCodes::gainCodeToDb(dev()->getBandPassGain(ch));
    double freq = 0.0;
    if (highPass) {
        c.highPass.setHighPassOn(dev()->getHpEnable(ch));
        c.highPass.setLevel(level);
        freq = ValueCodes::indexToFreq(dev()->getHpFreq(ch));
        c.highPass.setHighPass(freq, dev()->getHpType(ch));
    } else {
        c.lowPass.setLowPassOn(dev()->getLpEnable(ch));
        c.lowPass.setLevel(level);
        freq = ValueCodes::indexToFreq(dev()->getLpFreq(ch));
        c.lowPass.setLowPass(freq, dev()->getLpType(ch));
    }
    point.info = GraphLook::valueText(locale(), freq, level);
    point.x = ground.x(freq);
    point.y = ground.y(level);
}

void widgetGraphXover::fullUpdate(int ch)
{
    ground.curve().setUpperLine(upperLines[std::size_t(boundChannel(ch))]);
    const bool second = g_top->channelPair != 0;
    h1.label = second ? QStringLiteral("H3") : QStringLiteral("H1");
    l1.label = second ? QStringLiteral("L3") : QStringLiteral("L1");
    h2.label = second ? QStringLiteral("H4") : QStringLiteral("H2");
    l2.label = second ? QStringLiteral("L4") : QStringLiteral("L2");
    const int a = firstChannel();
    setFilter(a, true, h1);
    setFilter(a + 1, true, h2);
    setFilter(a, false, l1);
    setFilter(a + 1, false, l2);
    widgetCurve->bringCurveToFront(&channels[std::size_t(a)].curve);
    widgetCurve->bringCurveToFront(&channels[std::size_t(a + 1)].curve);
    // Raised last so that the current channel's curve ends up above the other two.
    if (ch >= 0 && ch < kChannelCount)
        widgetCurve->bringCurveToFront(&channels[std::size_t(ch)].curve);
    // For the second pair the first marker is the fallback when the current channel lies outside
    // the pair. The tests below can replace it: channel 7 ends with H4 selected. For the first
    // pair an outside channel leaves the selection as it was.
    if (second)
        widgetCurve->selectHoverPoint(&h1);
    if (ch == a)
        widgetCurve->selectHoverPoint(&h1);
    else if (ch == a + 1)
        widgetCurve->selectHoverPoint(&h2);
    channels[std::size_t(a)].curve.render();
    channels[std::size_t(a + 1)].curve.render();
}

// cmd_hp_freq / cmd_hp_type (or the low-pass codes): one filter of the
// current channel. Its calculator keeps the level it had for the other half.
void widgetGraphXover::passUpdate(int ch, bool highPass)
{
    if (ch < 0 || ch >= kChannelCount)
        return;
    const bool first = ch == firstChannel();
    CHoverPoint& point = highPass ? (first ? h1 : h2) : (first ? l1 : l2);
    widgetCurve->selectHoverPoint(&point);
    setFilter(ch, highPass, point);
    CAudioCurve& curve = channels[std::size_t(ch)].curve;
    widgetCurve->bringCurveToFront(&curve);
    curve.render();
}

// Returns -1 for a pointer that is none of the four markers; both hover slots then do nothing.
int widgetGraphXover::channelOf(const CHoverPoint* point) const
{
    if (point == &h1 || point == &l1)
        return firstChannel();
    if (point == &h2 || point == &l2)
        return firstChannel() + 1;
    return -1;
}

void widgetGraphXover::hoverPointActived(CHoverPoint* point)
{
    const int ch = channelOf(point);
    if (ch < 0)
        return;
    dev()->setCurChannel(uint8_t(ch));
    widgetCurve->selectHoverPoint(point);
    widgetCurve->update();
}

// A move sets the frequency of the marker's own channel: the page's sends
// may make another channel current while the drag goes on.
void widgetGraphXover::hoverPointMoved(CHoverPoint* point)
{
    const int ch = channelOf(point);
    if (ch < 0)
        return;
    const int w = widgetCurve->width();
    // Spreads the width evenly over the table indexes: at width 878, x 438 gives 196.8 and so
    // index 196. Even a width of 1, which divides by zero in floating point, ends in a valid index
    // through truncToInt and the clamp.
    const int index = std::clamp(ValueCodes::truncToInt(point->x * 394.0 / (w - 1)), kLowestEditFreqIndex,
                                 kFreqCount - 1);
    emit filterDragged(ch, isHighPass(point));
    if (isHighPass(point)) {
        // The model is written before the redraw because setFilter reads the frequency back from
        // it; hpMoves only remembers that this channel still owes a send.
        dev()->setHpFreq(ch, uint16_t(index));
        hpMoves.change(ch, index);
        onRefresh(cmd_hp_freq, ch, 0);
    } else {
        dev()->setLpFreq(ch, uint16_t(index));
        lpMoves.change(ch, index);
        onRefresh(cmd_lp_freq, ch, 0);
    }
    // In this widget's own onRefresh the code matches no case, so it updates visibility and
    // repaints without loading any filter again.
    dev()->broadcastRefresh(cmd_curve_update, ch, 0);
}

void widgetGraphXover::hoverWheelUp(CHoverPoint*)
{
    dev()->broadcastRefresh(cmd_curve_update, 0, 0);
}

void widgetGraphXover::hoverWheelDown(CHoverPoint*)
{
}

void widgetGraphXover::timera_run()
{
    // Only advances the pending moves; sending is left to onTimeOut.
    lpMoves.step();
    hpMoves.step();
}

void widgetGraphXover::onTimeOut()
{
    link.languageChanged();
    sendMoves(lpMoves, false);
    sendMoves(hpMoves, true);
}

// Each move goes to the channel it was made on, with the whole filter the
// model holds for it.
void widgetGraphXover::sendMoves(PendingEdits& moves, bool highPass)
{
    // The stored index is ignored. Frequency, type and enable state are read from the model at
    // send time, so a value changed since the drag goes out in its latest form.
    moves.sendEachOnce([this, highPass](int ch, int, int) {
        if (highPass)
            dev()->sendCrossover(uint8_t(ch), kWhichHighPass, dev()->getHpType(ch), dev()->getHpFreq(ch),
                                 dev()->getHpEnable(ch));
        else
            dev()->sendCrossover(uint8_t(ch), kWhichLowPass, dev()->getLpType(ch), dev()->getLpFreq(ch),
                                 dev()->getLpEnable(ch));
        onRefresh(highPass ? cmd_hp_freq : cmd_lp_freq, ch, 0);
    });
}

void widgetGraphXover::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    dev()->broadcastRefresh(cmd_curve_update, 0, 0);
}
