/*
 * Sets up the output EQ page on top of EqPage: the constructor hands the base class the graph, the
 * channel buttons and eight columns of widgets, and most overrides just forward to it. Edits leave
 * through sendPass, and the redraw is flushed after the enables, frequencies, gains and Qs have
 * gone out.
 */
#include "FormOutEQ.h"

#include "CTOPRZM7.h"
#include "Captions.h"
#include "IDEVICE.h"
#include "RefreshCode.h"

FormOutEQ::FormOutEQ() : EqPage(4, 7)
{
    setupUi(this);
    placeGraph(widgetCurve);
    followDrags(widgetCurve);
    setChannelButtons(pushButton_channel1, pushButton_channel2);
    // Bands count from 0 while the widget names count from 1, so band 0 owns btn_Enable_Q1. A
    // widget in the wrong row would edit another band.
    const Column columns[] = {
        {0, btn_Enable_Q1, spinBox_Freq_1, Slider_Gain_1, spinBox_Gain_1, spinBox_Q_1, label_18, label_4, label_24},
        {1, btn_Enable_Q2, spinBox_Freq_2, Slider_Gain_2, spinBox_Gain_2, spinBox_Q_2, label_19, label_5, label_25},
        {2, btn_Enable_Q3, spinBox_Freq_3, Slider_Gain_3, spinBox_Gain_3, spinBox_Q_3, label_20, label_6, label_26},
        {3, btn_Enable_Q4, spinBox_Freq_4, Slider_Gain_4, spinBox_Gain_4, spinBox_Q_4, label_21, label_7, label_27},
        {4, btn_Enable_Q5, spinBox_Freq_5, Slider_Gain_5, spinBox_Gain_5, spinBox_Q_5, label_22, label_11, label_28},
        {5, btn_Enable_Q6, spinBox_Freq_6, Slider_Gain_6, spinBox_Gain_6, spinBox_Q_6, label_34, label_23, label_29},
        {6, btn_Enable_Q7, spinBox_Freq_7, Slider_Gain_7, spinBox_Gain_7, spinBox_Q_7, label_35, label_31, label_30},
        {7, btn_Enable_Q8, spinBox_Freq_8, Slider_Gain_8, spinBox_Gain_8, spinBox_Q_8, label_36, label_32, label_33},
    };
    for (const Column& c : columns)
        addColumn(c);
    attach();
}

void FormOutEQ::on_pushButton_channel1_clicked()
{
    switchChannel(0);
}

void FormOutEQ::on_pushButton_channel2_clicked()
{
    switchChannel(1);
}

int FormOutEQ::firstOfPair() const
{
    return pairFirst();
}

void FormOutEQ::showChannelStrip()
{
    if (channel < 4 || channel > 7)
        return;
    const bool upper = channel >= 6;
    // The output mode is kept per pair, under code 0 for channels 4 and 5 and code 2 for 6 and 7.
    // Channel 7 therefore reads mode 2 and gets the captions Ch3 and Ch4.
    const bool bridged = g_top->device->getOutputMode(upper ? 2 : 0) != 0;
    showChannelButtons(upper ? text("Ch3", "通道3") : text("Ch1", "通道1"),
                       upper ? text("Ch4", "通道4") : text("Ch2", "通道2"), channel % 2 == 0, !bridged);
}

void FormOutEQ::loadValues()
{
    loadColumns();
}

void FormOutEQ::sendPass()
{
    sendEnables();
    sendFreqs();
    gain.sendEachOnce([this](int ch, int b, int code) { sendGain(ch, b, code); });
    sendQs();
    flushRedraw();
}

void FormOutEQ::applyLanguage()
{
    static const Caption rows[] = {
        {"FormOutEQ", "Output EQ Settings", "输出均衡设置"},
        {"label", "Output EQ Settings", "输出均衡设置"},
        {"pushButton_channel1", "CH1", "通道1"},
        {"pushButton_channel2", "CH2", "通道2"},
    };
    Captions::apply(this, rows, chinese());
    captionColumns("Freq");
    restyleChannelButtons();
}
