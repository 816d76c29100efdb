#pragma once
#include "CPage.h"
#include "PendingEdits.h"
#include "ui_formlimiterset.h"

#include <array>

// The "Limiter Settings" window: off, -3, -6 or -12 dB for both channels of
// the pair, one radio group per channel.
class FormLimiterSet : public CPage, public Ui::FormLimiterSet {
    Q_OBJECT
    Q_DISABLE_COPY(FormLimiterSet)
public:
    FormLimiterSet();

    static constexpr int kLevels = 4;   // LimiterLevel 0 off .. 3 -12 dB

    PendingEdits level{4, 7};

private slots:
    void on_btn_off1_clicked();
    void on_btb_db3_1_clicked();
    void on_btb_db6_1_clicked();
    void on_btb_db12_1_clicked();
    void on_btn_off2_clicked();
    void on_btb_db3_2_clicked();
    void on_btb_db6_2_clicked();
    void on_btb_db12_2_clicked();

protected:
    void loadValues() override;
    void applyLanguage() override;
    void sendPass() override;

private:
    // The radio buttons of one channel of the pair, by level.
    std::array<QRadioButton*, kLevels> group(int second) const;
    void levelClicked(int second, int value);
    void showLevel(int second, int value);
};
