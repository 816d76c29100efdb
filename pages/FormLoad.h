#pragma once
#include "CPage.h"
#include "LoadSweep.h"
#include "PendingEdits.h"
#include "ui_formload.h"

#include <cstdint>

class LimitPair;
class QCloseEvent;

// The load page of one amplifier channel (the current channel, 4 to 7): the
// load status and average impedance the amplifier reports, the limits of
// the continuous load monitoring, and Test and Record, which send the load
// test mode and start the load sweep drawn in the impedance plot. The page
// cannot be closed while a sweep runs.
class FormLoad : public CPage, public Ui::FormLoad {
    Q_OBJECT
    Q_DISABLE_COPY(FormLoad)
public:
    enum ChannelParamId : uint8_t {
        param_load_test = 6,
        param_load_high = 7,
        param_load_low = 8,
        param_load_nominal = 9,
    };
    enum LoadTestMode : uint8_t { load_test = 1, load_record = 2 };
    // A pause after the test mode was sent, before the sweep starts.
    static constexpr int testModePauseMs = 100;

    FormLoad();

private slots:
    void on_btn_TestEnable_clicked();
    void on_spx_LoadH_valueChanged(int value);
    void on_spx_LoadL_valueChanged(int value);
    void on_spx_LoadNomianl_valueChanged(int value);
    void on_btn_RecordEnable_clicked();

protected:
    void loadValues() override;
    void applyLanguage() override;
    void sendPass() override;
    void closeEvent(QCloseEvent* event) override;

private:
    bool testAllowed() const;
    void sendTestMode(int ch, int mode);
    void startSweep(int ch);
    void refreshStatus();
    void showStatus(uint8_t status, uint16_t tenths);
    void sweepEnded(const LoadSweep::Outcome& outcome);

    int tickCount = 0;
    // one pending value per amplifier channel, sent to the channel it was edited for
    PendingEdits highLimit{4, 7};
    PendingEdits lowLimit{4, 7};
    PendingEdits nominal{4, 7};
    PendingEdits testMode{4, 7};
    LimitPair* limits = nullptr;   // the high and the low limit, kept apart
    int channel = 4;   // the amplifier channel the page last loaded
    int sweepsStarting = 0;   // test modes sent whose sweep start is still due
};
