/*
 * Binds the input EQ window's controls to device bands and turns what the user changes into device
 * commands. The constructor hands each group of controls to the EqPage base as a column. Changes
 * are kept in PendingEdits stores by channel, and by band where there is one, until sendPass
 * drains them. loadValues goes the other way: it shows a pending type or bypass ahead of the
 * model's value, so a reload doesn't undo a change that is still waiting to go out.
 */
#include "FormInputEQset.h"

#include "CTOPRZM7.h"
#include "Captions.h"
#include "IDEVICE.h"
#include "RefreshCode.h"

#include <QComboBox>

namespace {

constexpr int kTickWrap = 10000;
constexpr int kRepeatEveryTicks = 3;

} // namespace

FormInputEQset::FormInputEQset() : EqPage(0, 3)
{
    // Has to run first: the tables below copy the widget pointers that setupUi fills in.
    setupUi(this);
    placeGraph(widgetCurve);
    followDrags(widgetCurve);
    setChannelButtons(pushButton_channel1, pushButton_channel2);
    // The shelves have no gain slider, hence the null in the slider's place; their gain is set in
    // the spin box alone.
    const Column shelves[] = {
        {0, btn_LP_Enable, spinBox_LP_Freq, nullptr, spinBox_LP_Gain, spinBox_LP_Q, label_10, label_15, label_9},
        {1, btn_HP_Enable, spinBox_HP_Freq, nullptr, spinBox_HP_Gain, spinBox_HP_Q, label_12, label_16, label_13,
         Rounding::TowardZeroCode},
    };
    // peqBase is 2, so PEQ 1 to 4 take device bands 2 to 5, behind the shelves at 0 and 1. The
    // hidden PEQ 5 and 6 further down get bands 6 and 7.
    const Column peq[] = {
        {peqBase, btn_Q1_Enable, spinBox_Freq_1, Slider_Gain_1, spinBox_Gain_1, spinBox_Q_1, label_18, label_4, label_24},
        {peqBase + 1, btn_Q2_Enable, spinBox_Freq_2, Slider_Gain_2, spinBox_Gain_2, spinBox_Q_2, label_19, label_5,
         label_25},
        {peqBase + 2, btn_Q3_Enable, spinBox_Freq_3, Slider_Gain_3, spinBox_Gain_3, spinBox_Q_3, label_20, label_6,
         label_26},
        {peqBase + 3, btn_Q4_Enable, spinBox_Freq_4, Slider_Gain_4, spinBox_Gain_4, spinBox_Q_4, label_21, label_7,
         label_27},
    };
    for (const Column& c : shelves)
        addColumn(c);
    for (const Column& c : peq)
        addColumn(c);
    // The bands given here must match those of the shelf rows above, 0 and 1, or a type would be
    // stored for a different band than the shelf's other values.
    addTypeCombo(comboBox_LP_Type, 0);
    addTypeCombo(comboBox_HP_Type, 1);
    // PEQ 5 and 6 lie beyond the panel's right edge: an input channel has
    // no such bands, so they only show the model and the keyboard never
    // reaches them.
    const Column hidden[] = {
        {peqBase + 4, btn_Q5_Enable, spinBox_Freq_5, Slider_Gain_5, nullptr, spinBox_Q_5},
        {peqBase + 5, btn_Q6_Enable, spinBox_Freq_6, Slider_Gain_6, nullptr, spinBox_Q_6},
    };
    for (const Column& c : hidden) {
        for (QWidget* w : std::initializer_list<QWidget*>{c.enableButton, c.freqBox, c.slider, c.qBox})
            w->setFocusPolicy(Qt::NoFocus);
        addShownColumn(c);
    }
    attach();
}

void FormInputEQset::addTypeCombo(QComboBox* combo, int band)
{
    // The combo's index is stored directly as the type code, so the order of its entries matters.
    // The signal also fires when loadValues sets the index, and with -1 when nothing is selected;
    // the index test and beginEdit keep such changes from being stored.
    connect(combo, &QComboBox::currentIndexChanged, this, [this, combo, band](int index) {
        if (index >= 0 && beginEdit(combo, band))
            type.change(curChannel(), band, index);
    });
}

void FormInputEQset::timera_run()
{
    EqPage::timera_run();
    type.step();
}

void FormInputEQset::on_pushButton_channel1_clicked()
{
    switchChannel(0);
}

void FormInputEQset::on_pushButton_channel2_clicked()
{
    switchChannel(1);
}

// Pair 1 starts at channel 2; any other pair value falls back to channel 0.
int FormInputEQset::firstOfPair() const
{
    return g_top->channelPair == 1 ? 2 : 0;
}

void FormInputEQset::on_btn_ch1_bypass_clicked()
{
    bypassClicked(btn_ch1_bypass);
}

void FormInputEQset::on_btn_ch2_bypass_clicked()
{
    bypassClicked(btn_ch2_bypass);
}

// Either button is the bypass of the channel shown.
void FormInputEQset::bypassClicked(QAbstractButton* button)
{
    if (byUser(button))
        bypass.edit(curChannel(), button->isChecked() ? 1 : 0);
}

// Shows the bypass button that belongs to the channel, captioned for its pair. Channel 3 of an
// unbridged pair, for example, is upper and not first, so only the second button is visible and
// reads Ch4. A channel outside 0 to 3 leaves the strip as it was.
void FormInputEQset::showChannelStrip()
{
    if (channel < 0 || channel > 3)
        return;
    const bool upper = channel >= 2;
    const bool first = channel % 2 == 0;
    btn_ch1_bypass->setText(upper ? text("Ch3 Bypassed", "通道3直通") : text("Ch1 Bypassed", "通道1直通"));
    btn_ch2_bypass->setText(upper ? text("Ch4 Bypassed", "通道4直通") : text("Ch2 Bypassed", "通道2直通"));
    // The output mode is asked of the pair's first channel, 0 or 2; any nonzero mode counts as
    // bridged.
    const bool bridged = dev()->getOutputMode(upper ? 2 : 0) != 0;
    showChannelButtons(upper ? text("CH3", "通道3") : text("CH1", "通道1"),
                       upper ? text("CH4", "通道4") : text("CH2", "通道2"), first, !bridged);
    if (!bridged) {
        btn_ch1_bypass->setVisible(first);
        btn_ch2_bypass->setVisible(!first);
        return;
    }
    // A bridged pair has one bypass button for both channels: the first button stays and its
    // caption, set above for a single channel, is replaced.
    btn_ch1_bypass->setVisible(true);
    btn_ch2_bypass->setVisible(false);
    btn_ch1_bypass->setText(upper ? text("Ch3＆4 Bypassed", "通道3＆4 直通") : text("Ch1＆2 Bypassed", "通道1＆2直通"));
}

int FormInputEQset::shownType(int ch, int band) const
{
    return type.shown(ch, band, dev()->getBandType(ch, band));
}

void FormInputEQset::loadValues()
{
    if (channel >= 0 && channel <= 3) {
        QAbstractButton* button = channel % 2 == 0 ? btn_ch1_bypass : btn_ch2_bypass;
        // setChecked doesn't emit clicked, so loading the button can't come back through
        // bypassClicked as an edit.
        button->setChecked(bypass.shown(channel, dev()->getEqBypass(channel)) != 0);
    }
    comboBox_LP_Type->setCurrentIndex(shownType(channel, 0));
    comboBox_HP_Type->setCurrentIndex(shownType(channel, 1));
    loadColumns();
}

void FormInputEQset::sendPass()
{
    sendTypes();
    sendEnables();
    sendBypass();
    sendFreqs();
    sendGains();
    sendQs();
    flushRedraw();
}

void FormInputEQset::sendTypes()
{
    type.sendEachOnce(bandSender(&IDEVICE::getBandType, &IDEVICE::setBandType));
}

void FormInputEQset::sendBypass()
{
    // A value the model already holds is dropped without a send. Otherwise the model is updated
    // first, then the device is told, then the refresh is broadcast. The narrowing loses nothing
    // for edits from bypassClicked, which are 0 or 1.
    bypass.sendEach([](int ch, int, int v) {
        if (v == dev()->getEqBypass(ch))
            return;
        dev()->setEqBypass(ch, uint8_t(v));
        dev()->sendEqBypass(uint8_t(ch), uint8_t(v));
        dev()->broadcastRefresh(cmd_eq_bypass, ch, 0);
    });
}

// Each gain goes out a second time on the next tick divisible by three,
// that same tick included, even when the first send had nothing to carry.
void FormInputEQset::sendGains()
{
    gain.sendEachOnce([this](int ch, int b, int code) {
        sendGain(ch, b, code);
        gainRepeat.edit(ch, b, code);
    });
    // The count runs from 0 to 10000 and starts over. Repeats fall on 9999 and then on 0, so
    // across the wrap they are two ticks apart instead of three.
    if (++tickCount > kTickWrap)
        tickCount = 0;
    if (tickCount % kRepeatEveryTicks != 0)
        return;
    // Sends the gain the model holds now and ignores the code recorded with the repeat, so a gain
    // changed in the meantime isn't overwritten by the older one.
    gainRepeat.sendEachOnce([](int ch, int b, int) { dev()->setBandGain(ch, b, dev()->getBandGain(ch, b), 0); });
}

// The second send of a gain goes with the first.
void FormInputEQset::dragTookOver(int ch, int band)
{
    EqPage::dragTookOver(ch, band);
    // If it stayed queued, the repeat would still call setBandGain for this band on the next third
    // tick, although the drag has taken the band over.
    gainRepeat.drop(ch, band);
}

void FormInputEQset::applyLanguage()
{
    static const Caption titles[] = {
        {"FormInputEQset", "Input EQ Setting", "输入均衡设置"},
        {"label", "Input EQ Setting", "输入均衡设置"},
    };
    Captions::apply(this, titles, chinese());
    // the graph's axis labels share names with these: look only in the panel
    static const Caption groups[] = {
        {"label_2", "Low Shelf Filter", "低架滤波器"},
        {"label_3", "High Shelf Filter", "高架滤波器"},
        {"label_8", "Type", "类型"},
        {"label_14", "Type", "类型"},
    };
    Captions::apply(widget_3, groups, chinese());
    captionColumns("Frequency");
    restyleChannelButtons();
}
