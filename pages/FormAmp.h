#pragma once
#include "CPage.h"
#include "PendingEdits.h"
#include "ui_formamp.h"

#include <cstdint>

class LimitPair;

// The "AMP Settings" window: the amplifier's line-voltage protection
// (limits kept for amplifier index 0, sent for the page's channel) and the
// thermal protection of both channels of the pair. Every sixth tick, shown
// or not, it copies the measured values into its boxes and the measured
// temperatures into the model for the main window's TEMP lamps.
class FormAmp : public CPage, public Ui::FormAmp {
    Q_OBJECT
    Q_DISABLE_COPY(FormAmp)
public:
    // The channel parameters this page sends (command 0x43).
    enum ChannelParamId : uint8_t {
        param_volt_high = 0,
        param_volt_low = 1,
        param_thermal_level = 4,
        param_thermal_enable = 5,
        param_report1 = 28,
        param_report2 = 29,
    };
    static constexpr int kRefreshTicks = 6;

    FormAmp();

    PendingEdits highLimit{4, 7};
    PendingEdits lowLimit{4, 7};
    PendingEdits report1{4, 7};
    PendingEdits report2{4, 7};
    PendingEdits thermalLevel{4, 7};
    PendingEdits thermalEnable{4, 7};

private slots:
    void on_spx_apmvoltH1_valueChanged(int value);
    void on_spx_apmvoltL1_valueChanged(int value);
    void on_btn_apmreportEn1_clicked();
    void on_spx_thermalErrorlevel1_valueChanged(int value);
    void on_btn_thermalEn1_clicked();
    void on_btn_apmreportEn2_clicked();
    void on_spx_thermalErrorlevel2_valueChanged(int value);
    void on_btn_thermalEn2_clicked();

protected:
    void loadValues() override;
    void applyLanguage() override;
    void sendPass() override;

private:
    // The thermal widgets of one channel of the pair (0 channel A, 1 B).
    struct Thermal {
        QSpinBox* actual;
        QSpinBox* level;
        QPushButton* enable;
    };
    Thermal thermal(int second) const;
    void limitTaken(int value, PendingEdits& edits, uint16_t& held);
    void reportClicked(QPushButton* button, PendingEdits& edits, uint16_t& held);
    void thermalLevelEdited(int second, int value);
    void thermalEnableClicked(int second);
    void loadThermal(int second);
    void refreshMeasured();

    // the line-voltage limits, kept apart
    LimitPair* limits = nullptr;
    int tickCount = 0;
    // The device-wide values as the page holds them: last loaded or edited.
    uint16_t highHeld = 0;
    uint16_t lowHeld = 0;
    uint16_t report1Held = 0;
    uint16_t report2Held = 0;
};
