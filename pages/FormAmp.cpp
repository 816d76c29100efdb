/*
 * Edits and shows an amplifier's voltage limits, report switches and thermal protection. A slot
 * that passes the focus gate keeps the value as a pending edit under a channel from 4 to 7;
 * sendPass later writes it into the model while sending it, and loadValues shows the model again
 * once nothing is owed. The voltage and report values belong to the whole device, so they are also
 * held in members, while the thermal ones are looked up by channel. sendPass also counts passes to
 * refresh the measured values.
 */
#include "FormAmp.h"

#include "CTOPRZM7.h"
#include "Captions.h"
#include "IDEVICE.h"
#include "LimitPair.h"

namespace {
// The page's channel: the one its button was opened for. Edits are kept for
// the channel current when they are made.
int pageChannel()
{
    return g_top->device->getCurChannel();
}
}

FormAmp::FormAmp()
{
    // Has to come first: it creates the widgets used below and connects the on_<object>_<signal>
    // slots by name. Renaming a widget or a slot without the other cuts that connection, with no
    // compile error.
    setupUi(this);
    // Hidden, but not to be removed from the form: loading, refreshing and captioning still write
    // to these widgets.
    for (QWidget* w : std::initializer_list<QWidget*>{label_9, label_10, label_19, label_20, spx_thermalErrorlevel1,
                                                     spx_thermalErrorlevel2, label_8, label_18, label, label_11,
                                                     spx_apmElectricActual, btn_apmreportEn2})
        w->hide();
    for (QAbstractSpinBox* box : std::initializer_list<QAbstractSpinBox*>{spx_apmvoltH1, spx_apmvoltL1,
                                                                          spx_thermalErrorlevel1, spx_thermalErrorlevel2})
        revertUntakenTyping(box);
    limits = new LimitPair(spx_apmvoltL1, spx_apmvoltH1, this);
    attach();
}

// The low limit stays below the high one on the page and on the amplifier.
void FormAmp::on_spx_apmvoltH1_valueChanged(int value)
{
    // What takeHigh returns is held and sent, which need not be the number typed.
    if (byUser(spx_apmvoltH1))
        limitTaken(limits->takeHigh(value), highLimit, highHeld);
}

void FormAmp::on_spx_apmvoltL1_valueChanged(int value)
{
    if (byUser(spx_apmvoltL1))
        limitTaken(limits->takeLow(value), lowLimit, lowHeld);
}

// The value is stored twice: the edit is what gets sent, and held is what loadValues shows until
// then.
void FormAmp::limitTaken(int value, PendingEdits& edits, uint16_t& held)
{
    held = uint16_t(value);
    edits.edit(pageChannel(), value);
}

void FormAmp::on_btn_apmreportEn1_clicked() { reportClicked(btn_apmreportEn1, report1, report1Held); }
void FormAmp::on_btn_apmreportEn2_clicked() { reportClicked(btn_apmreportEn2, report2, report2Held); }

void FormAmp::reportClicked(QPushButton* button, PendingEdits& edits, uint16_t& held)
{
    if (!byUser(button))
        return;
    // A checkable button has already toggled when clicked arrives, so this is the new state.
    held = button->isChecked() ? 1 : 0;
    edits.edit(pageChannel(), held);
}

void FormAmp::on_spx_thermalErrorlevel1_valueChanged(int value) { thermalLevelEdited(0, value); }
void FormAmp::on_spx_thermalErrorlevel2_valueChanged(int value) { thermalLevelEdited(1, value); }
void FormAmp::on_btn_thermalEn1_clicked() { thermalEnableClicked(0); }
void FormAmp::on_btn_thermalEn2_clicked() { thermalEnableClicked(1); }

FormAmp::Thermal FormAmp::thermal(int second) const
{
    if (second)
        return {spx_thermalActual2, spx_thermalErrorlevel2, btn_thermalEn2};
    return {spx_thermalActual1, spx_thermalErrorlevel1, btn_thermalEn1};
}

void FormAmp::thermalLevelEdited(int second, int value)
{
    if (byUser(thermal(second).level))
        thermalLevel.edit(pairFirst() + second, value);
}

void FormAmp::thermalEnableClicked(int second)
{
    QPushButton* button = thermal(second).enable;
    if (byUser(button))
        thermalEnable.edit(pairFirst() + second, button->isChecked() ? 1 : 0);
}

// The voltage section stands for the whole amplifier: channel 1's measured
// voltage and amplifier index 0's limits, whatever pair is shown. A value
// whose edit is still owed shows as the user left it.
void FormAmp::loadValues()
{
    IDEVICE* dev = g_top->device;
    ch_lable1->setText(channelCaption(0));
    ch_lable2->setText(channelCaption(1));
    // anyPending asks about all channels of the store, because the limit is one value for the
    // device. An edit made on channel 4 and still owed must also show when the page is opened for
    // channel 6, where a lookup by channel would miss it. The other three held values follow the
    // same rule.
    if (!highLimit.anyPending())
        highHeld = dev->getVoltHighLimit(0);
    if (!lowLimit.anyPending())
        lowHeld = dev->getVoltLowLimit(0);
    if (!report1.anyPending())
        report1Held = dev->getReportEnable1();
    if (!report2.anyPending())
        report2Held = dev->getReportEnable2();
    spx_apmvoltH1->setValue(highHeld);
    spx_apmvoltL1->setValue(lowHeld);
    spx_apmvoltActual1->setValue(dev->getLineVoltage(4));
    btn_apmreportEn1->setChecked(report1Held != 0);
    btn_apmreportEn2->setChecked(report2Held != 0);
    loadThermal(0);
    loadThermal(1);
}

void FormAmp::loadThermal(int second)
{
    IDEVICE* dev = g_top->device;
    const int ch = pairFirst() + second;
    const Thermal t = thermal(second);
    t.actual->setValue(dev->getThermalActual(ch));
    // Pending edits and the measured value go by channel, 4 to 7, but the model's level and enable
    // go by amplifier index, 0 to 3. Channel 6 reads index 2; mixing the two would show another
    // channel's setting.
    t.level->setValue(thermalLevel.shown(ch, dev->getThermalErrorLevel(ch - 4)));
    t.enable->setChecked(thermalEnable.shown(ch, dev->getThermalEnable(ch - 4)) != 0);
}

void FormAmp::sendPass()
{
    IDEVICE* dev = g_top->device;
    sendParams(highLimit, param_volt_high, 2, [dev](int ch, int v) {
        // Index 0 is where loadValues reads the limit back; without this write the page would
        // return to the old number once the edit is sent. The second write keeps the entry of the
        // channel the edit was made on: channel 5 writes indexes 0 and 1, channel 4 writes index 0
        // twice.
        dev->setVoltHighLimit(0, uint16_t(v));
        dev->setVoltHighLimit(ch - 4, uint16_t(v));
    });
    sendParams(lowLimit, param_volt_low, 2, [dev](int ch, int v) {
        dev->setVoltLowLimit(0, uint16_t(v));
        dev->setVoltLowLimit(ch - 4, uint16_t(v));
    });
    // The channel is ignored in the model, which has one report switch of each kind; it matters
    // only for the sending.
    sendParams(report1, param_report1, 1, [dev](int, int v) { dev->setReportEnable1(uint8_t(v)); });
    sendParams(report2, param_report2, 1, [dev](int, int v) { dev->setReportEnable2(uint8_t(v)); });
    sendParams(thermalLevel, param_thermal_level, 1,
               [dev](int ch, int v) { dev->setThermalErrorLevel(ch - 4, uint8_t(v)); });
    sendParams(thermalEnable, param_thermal_enable, 1,
               [dev](int ch, int v) { dev->setThermalEnable(ch - 4, uint8_t(v)); });
    // Counting from 0, the first refresh falls on the sixth pass, after that pass's edits have
    // been handed over.
    if (++tickCount >= kRefreshTicks) {
        tickCount = 0;
        refreshMeasured();
    }
}

// Every amplifier channel's temperature is copied, not only the pair's, so
// each TEMP lamp follows its own channel whichever pair was shown last.
void FormAmp::refreshMeasured()
{
    IDEVICE* dev = g_top->device;
    for (int k = 0; k < 4; ++k)
        dev->setTemperature(k, dev->getThermalActual(4 + k));
    // No slot of this page is tied to the measured boxes, so refreshing them cannot come back as
    // an edit.
    spx_apmElectricActual->setValue(dev->getElectricCurrent(4));
    spx_apmvoltActual1->setValue(dev->getLineVoltage(4));
    for (int second = 0; second < 2; ++second)
        thermal(second).actual->setValue(dev->getThermalActual(pairFirst() + second));
}

void FormAmp::applyLanguage()
{
    // The first row names the window itself and so sets its title. The row count is taken from the
    // array, so a row can be added without changing the call.
    static const Caption rows[] = {
        {"FormAmp", "AMP Settings", "电压&温度 设置"},
        {"label_21", "AMP Settings", "电压&温度 设置"},
        {"label_2", "Line Voltage Errors", "电压误差"},
        {"label_3", "ACTUAL", "实际值"},
        {"label_11", "ACTUAL", "实际值"},
        {"label_4", "HIGH LIMIT(VAC)", "电压上限(VAC)"},
        {"label_5", "LOW LIMIT(VAC)", "电压下限(VAC)"},
        {"label_6", "Thermal Errors", "温度误差"},
        {"label_16", "Thermal Errors", "温度误差"},
        {"label_7", "ACTUAL %", "实际值"},
        {"label_17", "ACTUAL %", "实际值"},
        {"label_8", "ERROR LEVEL %", "错误级别"},
        {"label_18", "ERROR LEVEL %", "错误级别"},
        {"label_9", "REPORT VIA NETWORK", "                网络报告"},
        {"label_10", "REPORT VIA NETWORK", "                网络报告"},
        {"label", "Electriccurrent Value", "电流"},
        {"btn_apmreportEn1", "Enable", "开启"},
        {"btn_apmreportEn2", "Enable", "开启"},
        {"btn_thermalEn1", "Enable", "开启"},
        {"btn_thermalEn2", "Enable", "开启"},
    };
    Captions::apply(this, rows, chinese());
}
