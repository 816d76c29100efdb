/*
 * Runs the band columns of an equalizer page. A control's signal passes beginEdit, which selects
 * the band, and is then kept in one of four pending stores under its channel and band. timera_run
 * steps the stores of drags and typing; the send methods write owed values into the model, get the
 * band sent and note its channel, and flushRedraw turns that note into one curve update.
 * handleRefresh goes the other way and loads the model into the controls, with pending edits laid
 * over it.
 */
#include "EqPage.h"

#include "CHubGraphArea.h"
#include "CTOPRZM7.h"
#include "CWidgetGraph.h"
#include "CurveTables.h"
#include "IDEVICE.h"
#include "RefreshCode.h"
#include "ValueCodes.h"

#include <QAbstractButton>
#include <QAbstractSlider>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QSpinBox>

namespace {

// Drags and held arrows are counted up to this; the step folds any number
// of them into one send.
constexpr uint8_t kChangeCap = 2;
// Wide enough for "0dB" and "100Hz" in the labels' 10 pt font.
constexpr int kLevelLabelWidth = 24;
constexpr int kFreqLabelWidth = 40;

} // namespace

EqPage::EqPage(int firstChannel, int lastChannel)
    : enable(firstChannel, lastChannel, BandCounts[std::size_t(boundChannel(firstChannel))]),
      freq(firstChannel, lastChannel, BandCounts[std::size_t(boundChannel(firstChannel))]),
      gain(firstChannel, lastChannel, BandCounts[std::size_t(boundChannel(firstChannel))]),
      q(firstChannel, lastChannel, BandCounts[std::size_t(boundChannel(firstChannel))])
{
    startStep();
}

// The two roundings part only below 0 dB and between steps; 1.3 dB gives 32 either way (2.6 + 30 =
// 32.6, cut to 32).
int EqPage::gainCode(double dB, Rounding rounding)
{
    if (rounding == Rounding::TowardZeroCode)
        return ValueCodes::truncToInt(2.0 * dB + 30.0);
    return ValueCodes::dbToGainCode(dB);
}

int EqPage::curChannel()
{
    return dev()->getCurChannel();
}

// No signal is connected here, so the column's widgets make no edits. loadColumns still fills
// them, while captionColumns passes them by.
void EqPage::addShownColumn(const Column& column)
{
    columns.push_back({column, false});
}

// The lambdas hold their own copy of the column, so the caller's may be a temporary. The slider
// and the dB box may be null; the enable button, frequency box and Q box are used unchecked and
// must exist.
void EqPage::addColumn(const Column& c)
{
    columns.push_back({c, true});
    // clicked is not emitted by setChecked, so loading a column does not come back through here as
    // an edit.
    connect(c.enableButton, &QAbstractButton::clicked, this, [this, c] {
        if (beginEdit(c.enableButton, c.band))
            enable.edit(curChannel(), c.band, c.enableButton->isChecked() ? 1 : 0);
    });
    connect(c.freqBox, &QSpinBox::valueChanged, this, [this, c](int v) {
        if (beginEdit(c.freqBox, c.band))
            freq.change(curChannel(), c.band, v, kChangeCap);
    });
    if (c.slider)
        connect(c.slider, &QAbstractSlider::valueChanged, this, [this, c](int v) { gainFromSlider(c, v); });
    if (c.gainBox) {
        connect(c.gainBox, &QDoubleSpinBox::valueChanged, this, [this, c](double x) { gainFromBox(c, x); });
        revertUntakenTyping(c.gainBox);
    }
    connect(c.qBox, &QSpinBox::valueChanged, this, [this, c](int v) {
        if (beginEdit(c.qBox, c.band))
            q.change(curChannel(), c.band, v, kChangeCap);
    });
    revertUntakenTyping(c.freqBox);
}

// Returns false without touching the model when the signal is not the user's; callers must then
// keep nothing. On true the band is already current.
bool EqPage::beginEdit(const QWidget* widget, int band)
{
    if (!byUser(widget))
        return false;
    if (dev()->getCurBand() != band)
        dev()->setCurBand(uint8_t(band));
    return true;
}

// The slider and the dB box of a column show each other's edits; the
// program writes the other one, so its signal is no edit.
void EqPage::gainFromSlider(const Column& c, int code)
{
    if (!beginEdit(c.slider, c.band))
        return;
    gain.change(curChannel(), c.band, code, kChangeCap);
    if (c.gainBox) {
        // setValue emits valueChanged before it returns, which enters gainFromBox while this guard
        // is alive, and beginEdit refuses it there. The guard must therefore stay in scope across
        // the write. Code 27 shows as (27 - 30) * 0.5 = -1.5 dB.
        const FocusGate::ProgramWrite sibling;
        c.gainBox->setValue((code - 30) * 0.5);
    }
}

void EqPage::gainFromBox(const Column& c, double dB)
{
    if (!beginEdit(c.gainBox, c.band))
        return;
    // The box keeps what was typed while the slider goes to the code: -1.3 dB under TowardZeroDb
    // puts the slider at 28, and the next load writes that code back into the box as -1.0 dB.
    const int code = gainCode(dB, c.rounding);
    gain.change(curChannel(), c.band, code, kChangeCap);
    if (c.slider) {
        const FocusGate::ProgramWrite sibling;
        c.slider->setValue(code);
    }
}

// The enable store needs no step, since clicks are kept with edit() and not with the counted
// change().
void EqPage::timera_run()
{
    freq.step();
    gain.step();
    q.step();
}

void EqPage::handleRefresh(int code, int, int)
{
    if (code != cmd_reload && code != cmd_eq_bypass && code != cmd_curve_update)
        return;
    // Taken from the model before anything is shown, because loadColumn reads this member and not
    // the model's current channel. Other refresh codes have returned above and leave it as it was.
    channel = curChannel();
    if (code == cmd_reload)
        showChannelStrip();
    loadValues();
}

int EqPage::shownType(int ch, int band) const
{
    return dev()->getBandType(ch, band);
}

void EqPage::loadColumns()
{
    for (const Entry& e : columns)
        loadColumn(e.column);
}

// A value whose edit is still pending shows as the user left it.
void EqPage::loadColumn(const Column& c)
{
    const int ch = channel;
    const int b = c.band;
    c.enableButton->setChecked(enable.shown(ch, b, dev()->getBandEnable(ch, b)) != 0);
    c.freqBox->setValue(freq.shown(ch, b, dev()->getBandFreq(ch, b)));
    // One code feeds both gain controls, so they agree after a load: 30 shows as 0 dB, 40 as 5 dB.
    const int code = gain.shown(ch, b, dev()->getBandGain(ch, b));
    if (c.slider && c.slider->value() != code)
        c.slider->setValue(code);
    if (c.gainBox)
        c.gainBox->setValue((code - 30) * 0.5);
    c.qBox->setValue(q.shown(ch, b, dev()->getBandQ(ch, b)));
    // The Q value is loaded even for types that hide the box, so it is up to date when type 0
    // brings the box back.
    c.qBox->setVisible(shownType(ch, b) == 0);
}

// The long English caption does not fit the narrow captions of the peaking columns; those keep the short one.
QString EqPage::fitted(const QLabel* label, const QString& caption, const QString& shortCaption)
{
    // Measures with the label's present font and width, so the choice holds for that layout and
    // has to be made again when either changes.
    return label->fontMetrics().horizontalAdvance(caption) <= label->contentsRect().width() ? caption : shortCaption;
}

void EqPage::captionColumns(const char* freqEnglish)
{
    for (const Entry& e : columns) {
        if (!e.editable)
            continue;
        const Column& c = e.column;
        c.enableButton->setText(text("Bypass", "直通"));
        if (c.gainCaption)
            c.gainCaption->setText(text("Gain", "增益"));
        if (c.bwCaption)
            c.bwCaption->setText(text("BW", "带宽"));
        if (c.freqCaption)
            c.freqCaption->setText(fitted(c.freqCaption, text(freqEnglish, "频率"), QStringLiteral("Freq")));
    }
}

// The record is read back from the model, so the caller must have written the new value there
// first; otherwise the old band goes out.
void EqPage::sendBand(int ch, int band)
{
    dev()->sendEqBand(uint8_t(ch), uint8_t(band), dev()->getBandRecord(uint8_t(ch), uint8_t(band)));
    redrawChannel = ch;
}

void EqPage::flushRedraw()
{
    if (redrawChannel < 0)
        return;
    const int ch = redrawChannel;
    // Cleared before the broadcast, which can lead back into this page's handleRefresh; a flush
    // reached from there finds -1 and does nothing.
    redrawChannel = -1;
    dev()->broadcastRefresh(cmd_curve_update, ch, 0);
}

// A value equal to the model's is not sent: the band already carries it,
// unless the amplifier has not taken it yet.
void EqPage::sendEnables()
{
    // The getter serves the comparison with the model, the setter writes the new value, and
    // bandSender then calls sendBand for the whole record.
    enable.sendEach(bandSender(&IDEVICE::getBandEnable, &IDEVICE::setBandEnable));
}

void EqPage::sendFreqs()
{
    freq.sendEachOnce(bandSender(&IDEVICE::getBandFreq, &IDEVICE::setBandFreq));
}

// The remote device sends the band itself when its gain is set.
void EqPage::sendGain(int ch, int b, int code)
{
    if (code == dev()->getBandGain(ch, b) && !g_top->owesBand(ch, b))
        return;
    // sendBand is left out on purpose, as it would send the band a second time; the redraw it
    // would have noted is noted here instead.
    dev()->setBandGain(ch, b, code, 0);
    redrawChannel = ch;
}

void EqPage::sendQs()
{
    q.sendEachOnce(bandSender(&IDEVICE::getBandQ, &IDEVICE::setBandQ));
}

void EqPage::followDrags(CWidgetGraph* graph)
{
    connect(graph, &CWidgetGraph::bandDragged, this, &EqPage::dragTookOver);
}

void EqPage::dragTookOver(int ch, int band)
{
    // Pending Q and enable edits stay, because a marker drag writes neither of them.
    freq.drop(ch, band);
    gain.drop(ch, band);
}

// Must run before showChannelButtons, switchChannel or restyleChannelButtons, which use both
// pointers without a null check.
void EqPage::setChannelButtons(QAbstractButton* first, QAbstractButton* second)
{
    channelButtons[0] = first;
    channelButtons[1] = second;
}

void EqPage::showChannelButtons(const QString& first, const QString& second, bool firstChecked, bool shown)
{
    channelButtons[0]->setText(first);
    channelButtons[1]->setText(second);
    channelButtons[0]->setChecked(firstChecked);
    channelButtons[1]->setChecked(!firstChecked);
    for (QAbstractButton* b : channelButtons)
        b->setVisible(shown);
}

// second is 0 or 1 and is added to the pair's first channel: with a first of 4, the second button
// selects 5. The model has to move before the broadcast, since handleRefresh takes its channel
// from there. Edits already pending keep the channel they were made on.
void EqPage::switchChannel(int second)
{
    channelButtons[0]->setChecked(second == 0);
    channelButtons[1]->setChecked(second != 0);
    dev()->setCurChannel(uint8_t(firstOfPair() + second));
    dev()->broadcastRefresh(cmd_reload, 0, 0);
}

void EqPage::restyleChannelButtons()
{
    const QString style =
        QStringLiteral("QPushButton { color: black; font: bold %1pt \"Ebrima\"; border: none; "
                       "border-image: url(\":/btn/Image/key(ch1).png\"); } "
                       "QPushButton:checked { border-image: url(\":/btn/Image/key(ch1)-1.png\"); } "
                       "QPushButton:hover { color: rgb(0, 170, 0); }")
            .arg(chinese() ? 7 : 9);
    for (QAbstractButton* b : channelButtons)
        b->setStyleSheet(style);
}

void EqPage::placeGraph(CWidgetGraph* graph)
{
    CHubGraphArea::usePageSize();
    // Thirteen slices of the height, in whole pixels. For a height of 260, a is 20: label_9 stands
    // at y 30, label_15 at 213 and the frequency row at 11 * 22 = 242, which with its 16 pixels
    // ends at 258, inside the graph.
    const int a = graph->height() / 13;
    const struct {
        QLabel* label;
        int x;
        int y;
    } levels[] = {
        {graph->label_23, 0, 5},          {graph->label_9, 0, a + 10},  {graph->label_12, 3, 3 * a + 10},
        {graph->label_10, 0, 5 * a + 10}, {graph->label_13, 3, 7 * a + 10}, {graph->label_14, 0, 9 * a + 10},
        {graph->label_15, 0, 10 * a + 13},
    };
    for (const auto& l : levels)
        l.label->setGeometry(l.x, l.y, kLevelLabelWidth, 16);
    const struct {
        QLabel* label;
        double hz;
    } freqs[] = {
        {graph->label_16, 20},   {graph->label_24, 50},   {graph->label_20, 100},  {graph->label_17, 200},
        {graph->label_25, 500},  {graph->label_21, 1000}, {graph->label_18, 2000}, {graph->label_26, 5000},
        {graph->label_22, 10000}, {graph->label_19, 20000},
    };
    for (const auto& f : freqs) {
        // The nominal frequency goes to an index and back, so the label stands at a frequency of
        // the index grid and not at the nominal value between two of its points.
        const double onGrid = ValueCodes::indexToFreq(ValueCodes::freqToIndex(f.hz));
        f.label->setGeometry(freqToLabelX(onGrid, unsigned(g_top->graphWidth)), 11 * (a + 2), kFreqLabelWidth, 16);
    }
}
