#pragma once
#include "CPage.h"
#include "PendingEdits.h"
#include "ui_formdelay.h"

class QAbstractSlider;
class QSpinBox;

// The "Delay Settings" window: the output delay (samples at 48 kHz) and its
// switch for both channels of the pair. Each channel's millisecond, feet and
// metre boxes and its slider are four editors of one value.
class FormDelay : public CPage, public Ui::FormDelay {
    Q_OBJECT
    Q_DISABLE_COPY(FormDelay)
public:
    FormDelay();

    PendingEdits delay{4, 7};
    PendingEdits enable{4, 7};

private slots:
    void on_spx_sec1_valueChanged(int value);
    void on_spx_feet1_valueChanged(int value);
    void on_spx_Meter1_valueChanged(int value);
    void on_spx_sec2_valueChanged(int value);
    void on_spx_feet2_valueChanged(int value);
    void on_spx_Meter2_valueChanged(int value);
    void on_sld_delay1_valueChanged(int value);
    void on_sld_delay2_valueChanged(int value);
    void on_btn_delayEn1_clicked();
    void on_btn_delayEn2_clicked();

protected:
    void loadValues() override;
    void applyLanguage() override;
    void sendPass() override;

private:
    // The four editors of one channel of the pair (0 channel A, 1 B).
    struct Editors {
        QSpinBox* boxes[3];
        QAbstractSlider* slider;
        QPushButton* enable;
    };
    Editors editors(int second) const;
    void delayEdited(int second, QWidget* source, int value);
    void enableClicked(int second);
    void showDelay(int second, int samples, const QWidget* except = nullptr);
    void sendDelay(int channel);
};
