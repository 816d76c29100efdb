#pragma once
#include "EqPage.h"
#include "ui_forminputeqset.h"

class QComboBox;

// The "Input EQ Settings" window: the input EQ of one input channel (the
// low shelf, the high shelf and the peaking bands PEQ 1 to 4) and the
// channel's EQ bypass, with the EQ graph of that channel above them.
class FormInputEQset : public EqPage, public Ui::FormInputEQset {
    Q_OBJECT
    Q_DISABLE_COPY(FormInputEQset)
public:
    FormInputEQset();

    // First device band of the peaking columns.
    static constexpr int peqBase = 2;

    PendingEdits type{0, 3, 6};
    PendingEdits bypass{0, 3};
    // A gain sent goes out once more, on the next third tick.
    PendingEdits gainRepeat{0, 3, 6};

private slots:
    void on_pushButton_channel1_clicked();
    void on_pushButton_channel2_clicked();
    void on_btn_ch1_bypass_clicked();
    void on_btn_ch2_bypass_clicked();

protected:
    void loadValues() override;
    void applyLanguage() override;
    void sendPass() override;
    void showChannelStrip() override;
    int shownType(int channel, int band) const override;
    void timera_run() override;
    int firstOfPair() const override;
    void dragTookOver(int channel, int band) override;

private:
    void addTypeCombo(QComboBox* combo, int band);
    void bypassClicked(QAbstractButton* button);
    void sendTypes();
    void sendBypass();
    void sendGains();

    int tickCount = 0;
};
