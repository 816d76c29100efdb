/*
 * Edits the delay and its enable for the two channels of a pair. Three spin boxes and a slider
 * stand for one delay and hold the same integer, a count of samples. A user's change is kept as a
 * pending edit and copied to the other three editors at once; sendPass later writes it into the
 * model and sends the channel's delay and enable together. loadValues fills the editors from the
 * model, with pending edits taking precedence.
 */
#include "FormDelay.h"

#include "CTOPRZM7.h"
#include "Captions.h"
#include "IDEVICE.h"

FormDelay::FormDelay()
{
    setupUi(this);
    for (QAbstractSpinBox* box : std::initializer_list<QAbstractSpinBox*>{spx_sec1, spx_feet1, spx_Meter1, spx_sec2,
                                                                          spx_feet2, spx_Meter2})
        revertUntakenTyping(box);
    attach();
}

// second is 0 or 1 within the pair; this is the one place that maps it to widgets, so the slots
// above and below can share their code.
FormDelay::Editors FormDelay::editors(int second) const
{
    if (second)
        return {{spx_sec2, spx_feet2, spx_Meter2}, sld_delay2, btn_delayEn2};
    return {{spx_sec1, spx_feet1, spx_Meter1}, sld_delay1, btn_delayEn1};
}

void FormDelay::on_spx_sec1_valueChanged(int value) { delayEdited(0, spx_sec1, value); }
void FormDelay::on_spx_feet1_valueChanged(int value) { delayEdited(0, spx_feet1, value); }
void FormDelay::on_spx_Meter1_valueChanged(int value) { delayEdited(0, spx_Meter1, value); }
void FormDelay::on_sld_delay1_valueChanged(int value) { delayEdited(0, sld_delay1, value); }
void FormDelay::on_spx_sec2_valueChanged(int value) { delayEdited(1, spx_sec2, value); }
void FormDelay::on_spx_feet2_valueChanged(int value) { delayEdited(1, spx_feet2, value); }
void FormDelay::on_spx_Meter2_valueChanged(int value) { delayEdited(1, spx_Meter2, value); }
void FormDelay::on_sld_delay2_valueChanged(int value) { delayEdited(1, sld_delay2, value); }
void FormDelay::on_btn_delayEn1_clicked() { enableClicked(0); }
void FormDelay::on_btn_delayEn2_clicked() { enableClicked(1); }

void FormDelay::delayEdited(int second, QWidget* source, int value)
{
    if (!byUser(source))
        return;
    // Kept under the absolute channel, so it goes to the right one even if another pair is shown
    // by then: second 1 of a pair starting at 4 is channel 5.
    delay.edit(pairFirst() + second, value);
    showDelay(second, value, source);
}

void FormDelay::enableClicked(int second)
{
    QPushButton* button = editors(second).enable;
    if (byUser(button))
        enable.edit(pairFirst() + second, button->isChecked() ? 1 : 0);
}

// The program writes the siblings of the editor the user works, so their
// signals are no edits; the editor itself keeps what the user is doing.
void FormDelay::showDelay(int second, int samples, const QWidget* except)
{
    // Lives to the end of the function and so covers all the writes below. The setValue calls emit
    // valueChanged at once and enter delayEdited, where byUser turns them away; otherwise one
    // change could be kept again by its siblings.
    const FocusGate::ProgramWrite siblings;
    const Editors e = editors(second);
    for (QSpinBox* box : e.boxes)
        if (box != except)
            box->setValue(samples);
    if (e.slider != except)
        e.slider->setValue(samples);
}

void FormDelay::loadValues()
{
    IDEVICE* dev = g_top->device;
    ch_lable1->setText(channelCaption(0));
    ch_lable2->setText(channelCaption(1));
    // A bridged pair hides widget_ch2, yet the loop below still loads both channels, so the second
    // is current when the pair is split again.
    widget_ch2->setVisible(!pairBridged());
    for (int second = 0; second < 2; ++second) {
        const int ch = pairFirst() + second;
        showDelay(second, delay.shown(ch, int(dev->getDelay(ch))));
        editors(second).enable->setChecked(enable.shown(ch, dev->getDelayEnable(ch)) != 0);
    }
}

// Each command carries both values of its channel as the page holds them,
// so an enable still pending goes out with the delay and the other way round.
void FormDelay::sendDelay(int channel)
{
    IDEVICE* dev = g_top->device;
    // With a delay of 960 and an enable of 1 both pending, the first command already carries 960
    // and 1, whichever of the two edits caused it.
    const uint32_t samples = uint32_t(delay.shown(channel, int(dev->getDelay(channel))));
    const uint8_t on = uint8_t(enable.shown(channel, dev->getDelayEnable(channel)) ? 1 : 0);
    dev->sendDelay(uint8_t(channel), samples, on);
}

void FormDelay::sendPass()
{
    IDEVICE* dev = g_top->device;
    delay.sendEach([this, dev](int ch, int, int v) {
        // The model is written before sendDelay, which falls back to the model for whatever is no
        // longer pending. In the reverse order it could send the old delay. The enable below keeps
        // the same order.
        dev->setDelay(ch, uint32_t(v));
        sendDelay(ch);
    });
    enable.sendEach([this, dev](int ch, int, int v) {
        dev->setDelayEnable(ch, uint8_t(v));
        sendDelay(ch);
    });
}

void FormDelay::applyLanguage()
{
    static const Caption rows[] = {
        {"FormDelay", "Delay Settings", "延时设置"},
        {"label_5", "Delay Setting", "延时设置"},
        {"label_3", "Seconds", "秒(s)"},
        {"label_7", "Seconds", "秒(s)"},
        {"label_4", "Feet", "英尺(ft)"},
        {"label_9", "Feet", "英尺(ft)"},
        {"label_6", "Meters", "米(m)"},
        {"label_8", "Meters", "米(m)"},
        {"btn_delayEn1", "Enable", "开启"},
        {"btn_delayEn2", "Enable", "开启"},
    };
    Captions::apply(this, rows, chinese());
}
