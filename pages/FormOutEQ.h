#pragma once
#include "EqPage.h"
#include "ui_formouteq.h"

// The "Output EQ Settings" window: the eight peaking bands of one amplifier
// channel, with the EQ graph of that channel above them, and the buttons
// of the pair's two channels.
class FormOutEQ : public EqPage, public Ui::FormOutEQ {
    Q_OBJECT
    Q_DISABLE_COPY(FormOutEQ)
public:
    FormOutEQ();

private slots:
    void on_pushButton_channel1_clicked();
    void on_pushButton_channel2_clicked();

protected:
    void loadValues() override;
    void applyLanguage() override;
    void sendPass() override;
    void showChannelStrip() override;
    int firstOfPair() const override;
};
