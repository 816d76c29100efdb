#include "CWidgetGraph.h"

#include "CTOPRZM7.h"
#include "GraphLook.h"
#include "IDEVICE.h"
#include "RefreshCode.h"
#include "ValueCodes.h"

#include <QTimer>
#include <algorithm>

namespace {

constexpr int kRedrawMs = 3;
constexpr int kSendEveryTicks = 5;
constexpr unsigned kTickWrap = 10000;
constexpr double kMarkerDbLimit = 15.0;

IDEVICE* dev()
{
    return g_top->device;
}

} // namespace

bool CWidgetGraph::BandInputs::operator==(const BandInputs& o) const
{
    return freq == o.freq && gain == o.gain && q == o.q && type == o.type && enabled == o.enabled
           && bypass == o.bypass;
}

CWidgetGraph::CWidgetGraph(QWidget* parent)
    : QWidget(parent)
{
    setupUi(this);
    GraphLook::widenAxisLabels(*this);
    std::vector<CAudioCurve*> curves;
    for (int ch = 0; ch < kChannelCount; ++ch) {
        buildChannel(ch);
        curves.push_back(&channels[std::size_t(ch)].curve);
    }
    upperLines.fill(15.0);
    ground.install(*widgetCurve, curves);
    for (CHoverPoint& m : markers)
        widgetCurve->appendHoverPoint(&m);

    connect(widgetCurve, &CCurveWidget::hoverMoved, this, &CWidgetGraph::hoverPointMoved);
    connect(widgetCurve, &CCurveWidget::hoverActived, this, &CWidgetGraph::hoverPointActived);
    connect(widgetCurve, &CCurveWidget::hoverWheelUp, this, &CWidgetGraph::hoverWheelUp);
    connect(widgetCurve, &CCurveWidget::hoverWheelDown, this, &CWidgetGraph::hoverWheelDown);
    dragTimer = new QTimer(this);
    dragTimer->setInterval(kRedrawMs);
    dragTimer->setTimerType(Qt::PreciseTimer);
    connect(dragTimer, &QTimer::timeout, this, &CWidgetGraph::timera_run);
    THR_cur->hide();
    THR_cur_2->hide();
    link.attach();
    dev()->setCurChannel(0);
}

CWidgetGraph::~CWidgetGraph()
{
    link.detach();
}

void CWidgetGraph::buildChannel(int ch)
{
    Channel& c = channels[std::size_t(ch)];
    c.calculator.setGraphArea(ground.area());
    for (int b = 0; b < CPEQCalculator::kBandSlots; ++b)
        c.bands[std::size_t(b)].setGraphArea(ground.area());
    for (int b = 0; b < bandCount(ch); ++b) {
        c.bands[std::size_t(b)].setYRange(-18.0, 18.0);
        c.calculator.addCalculator(&c.bands[std::size_t(b)]);
    }
    c.curve.setVisible(true);
    c.curve.setCalculator(&c.calculator);
    GraphLook::styleCurve(c.curve, ch, false);
    // A band's fill follows the type its shape was computed with.
    c.curve.setPassBandTest([&c](int b) {
        return b >= 0 && b < CPEQCalculator::kBandSlots && CAudioCurve::isPassType(c.bands[std::size_t(b)].type());
    });
}

int CWidgetGraph::bandCount(int ch)
{
    return BandCounts[std::size_t(boundChannel(ch))];
}

void CWidgetGraph::onRefresh(int code, int, int)
{
    const int ch = dev()->getCurChannel();
    for (int j = 0; j < kChannelCount; ++j)
        channels[std::size_t(j)].curve.setVisible(j == ch);
    showBandMarkers(ch);
    if (code == cmd_reload)
        loadMarkers(ch);
    switch (code) {
    case cmd_eq_bypass:
    case cmd_reload:
    case cmd_curve_update:
        fullUpdate(ch);
        break;
    case cmd_band_select:
        selectBand(ch);
        break;
    default:
        break;
    }
}

void CWidgetGraph::showBandMarkers(int ch)
{
    const int count = bandCount(ch);
    for (int i = 0; i < kMarkers; ++i)
        markers[std::size_t(i)].visible = i < count ? 1 : 0;
    widgetCurve->setEnabled(true);
}

void CWidgetGraph::loadMarkers(int ch)
{
    for (int i = 0; i < kMarkers; ++i) {
        CHoverPoint& m = markers[std::size_t(i)];
        if (!m.hasActiveImage())   // the images are decoded once
            GraphLook::dressMarker(m);
        m.label = QString::number(i + 1);
    }
    if (ch > 3)
        return;
    // An input channel: the two shelves, then its peaking bands from 1.
    markers[0].label = QStringLiteral("LF");
    markers[1].selected = 0;
    markers[1].label = QStringLiteral("HF");
    for (int i = 2; i < kMarkers; ++i)
        markers[std::size_t(i)].label = QString::number(i - 1);
}

void CWidgetGraph::fullUpdate(int ch)
{
    if (ch < 0 || ch >= kChannelCount)
        return;
    Channel& c = channels[std::size_t(ch)];
    ground.curve().setUpperLine(upperLines[std::size_t(ch)]);
    for (int b = 0; b < bandCount(ch); ++b)
        updateBand(ch, b);
    widgetCurve->bringCurveToFront(&c.curve);
    c.curve.renderChannel();   // the band images are up to date from updateBand
    widgetCurve->update();
}

void CWidgetGraph::updateBand(int ch, int b)
{
    Channel& c = channels[std::size_t(ch)];
    CPEQCalculator& p = c.bands[std::size_t(b)];
    BandInputs in;
    in.freq = ValueCodes::indexToFreq(dev()->getBandFreq(ch, b));
    in.gain = ValueCodes::gainCodeToDb(dev()->getBandGain(ch, b));
    const int qIndex = dev()->getBandQ(ch, b);
    in.q = qForQIndex(qIndex);
    in.enabled = dev()->getBandEnable(ch, b);
    in.type = dev()->getBandType(ch, b);
    in.bypass = (dev()->getEqBypass(ch) != 0 || dev()->getBandBypass(ch, b) > 0) ? 1 : 0;
    if (!(in == c.computed[std::size_t(b)])) {
        p.setBypass(in.bypass);
        p.setType(in.type);
        p.setEnabled(in.enabled);
        p.updateResponse(in.freq, in.enabled ? in.gain : 0.0, in.q);
        p.updateBandShape(in.freq, in.gain, in.q, b);
        c.computed[std::size_t(b)] = in;
    }
    if (b < kMarkers)
        placeMarker(b, in.freq, in.gain, in.type, double(float(bwForQIndex(qIndex))));
    c.curve.setBandIndex(b);
    // Every band's image follows its shape; the curve draws again only
    // the images whose drawing changed.
    c.curve.renderBand(b);
}

void CWidgetGraph::placeMarker(int band, double freq, double gain, int type, double bw)
{
    // The markers sit on the range the editors offer: 19.7 Hz to 20200 Hz
    // and -15 to +15 dB; the curves show the values as they are.
    const double shownFreq = freq > 20200.0 ? 20200.0 : (freq < double(19.8f) ? double(19.7f) : freq);
    const double shownGain = std::clamp(gain, -kMarkerDbLimit, kMarkerDbLimit);
    QString info = GraphLook::valueText(locale(), shownFreq, shownGain);
    if (type == 0)
        info += QStringLiteral("\nBW:") + locale().toString(bw, 'f', 3);
    CHoverPoint& m = markers[std::size_t(band)];
    m.info = info;
    m.x = ground.x(shownFreq);
    m.y = ground.y(shownGain);
    placedY[std::size_t(band)] = m.y;
}

void CWidgetGraph::selectBand(int ch)
{
    if (ch < 0 || ch >= kChannelCount)
        return;
    Channel& c = channels[std::size_t(ch)];
    const int band = dev()->getCurBand();
    widgetCurve->bringCurveToFront(&c.curve);
    if (band < kMarkers)
        widgetCurve->selectHoverPoint(&markers[std::size_t(band)]);
    c.curve.setBandIndex(band);
    c.curve.render();
    widgetCurve->update();
}

int CWidgetGraph::bandOf(const CHoverPoint* point, int ch) const
{
    for (int b = 0; b < bandCount(ch) && b < kMarkers; ++b)
        if (&markers[std::size_t(b)] == point)
            return b;
    return -1;
}

void CWidgetGraph::hoverPointActived(CHoverPoint* point)
{
    const int ch = dev()->getCurChannel();
    const int b = bandOf(point, ch);
    if (ch >= kChannelCount || b < 0)
        return;
    press = {point, widgetCurve->pressPosition().y(), dev()->getBandGain(ch, b)};
    dev()->setCurBand(uint8_t(b));
}

void CWidgetGraph::hoverPointMoved(CHoverPoint* point)
{
    const int ch = dev()->getCurChannel();
    const int b = bandOf(point, ch);
    if (ch >= kChannelCount || b < 0)
        return;
    const int w = widgetCurve->width();
    const int index = std::clamp(ValueCodes::truncToInt(point->x * 394.0 / (w - 30)), kLowestEditFreqIndex,
                                 kFreqCount - 1);
    const int gain = draggedGain(point, ch, b);
    if (b != dev()->getCurBand())
        dev()->setCurBand(uint8_t(b));
    drags.change(ch, b, index);
    emit bandDragged(ch, b);
    dev()->setBand(ch, b, uint16_t(index), uint16_t(gain), dev()->getBandQ(ch, b));
    moveToShow = true;
    if (!dragTimer->isActive())
        dragTimer->start();
}

// The gain code a drag puts the band on. Mapping a pixel back to a level
// truncates, which would move a negative gain up a step; so a drag at the
// height it was pressed at keeps the gain it had then, and a marker on the
// height it was put at keeps the stored gain.
int CWidgetGraph::draggedGain(const CHoverPoint* point, int ch, int band) const
{
    if (point == press.point && point->y == press.y)
        return press.gain;
    if (point->y == placedY[std::size_t(band)])
        return dev()->getBandGain(ch, band);
    const int h = widgetCurve->height();
    const double dB = std::clamp((point->y - h / 2) * 36.0 / (1 - h), -kMarkerDbLimit, kMarkerDbLimit);
    return ValueCodes::dbToGainCode(dB);
}

void CWidgetGraph::hoverWheelUp(CHoverPoint*)
{
    dev()->broadcastRefresh(cmd_curve_update, 0, 0);
}

void CWidgetGraph::hoverWheelDown(CHoverPoint* point)
{
    const int ch = dev()->getCurChannel();
    const int b = bandOf(point, ch);
    if (ch < kChannelCount && b >= 0 && b != dev()->getCurBand())
        dev()->setCurBand(uint8_t(b));
}

// While a drag of the shown channel waits to be sent, every display
// redraws at this rate; one broadcast serves all its bands. The last move
// is shown even when its send went out first.
void CWidgetGraph::timera_run()
{
    const int ch = dev()->getCurChannel();
    bool due = moveToShow;
    for (int b = 0; b < bandCount(ch) && !due; ++b)
        due = drags.pending(ch, b);
    moveToShow = false;
    if (due)
        dev()->broadcastRefresh(cmd_curve_update, ch, 0);
    else if (!drags.anyPending())
        dragTimer->stop();
}

void CWidgetGraph::onTimeOut()
{
    link.languageChanged();
    if (++tickCount > kTickWrap)
        tickCount = 0;
    if (tickCount % kSendEveryTicks == 0)
        sendDrags();
}

void CWidgetGraph::sendDrags()
{
    drags.step();
    // Each band to the channel it was dragged on, with what the model holds
    // for it now, so a later edit of the same band on the page is not undone.
    drags.sendEachOnce([](int ch, int band, int) {
        dev()->setBandGain(ch, band, dev()->getBandGain(ch, band), 0);
    });
}

void CWidgetGraph::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    dev()->broadcastRefresh(cmd_curve_update, 0, 0);
}
