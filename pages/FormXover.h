#pragma once
#include "CPage.h"
#include "PendingEdits.h"
#include "ui_formxover.h"

class IDEVICE;
class QComboBox;
class QDoubleSpinBox;
class QLabel;
class QPushButton;
class QSlider;
class QSpinBox;

// The crossover page of one channel pair (A = 4 or 6, B = A + 1): per
// channel the high-pass and low-pass (slope, frequency, on or off), the
// band-pass gain and the polarity; for the pair a linked crossover whose
// crosspoint is A's low-pass and B's high-pass, switched on and off as one.
// The crossover graph above follows the model itself; the page only tells
// it what changed.
//
// Spins, lists and sliders are sent behind the 500 ms step, once per step;
// buttons on the tick, at most twice per burst. Each edit is kept for the
// channel it was made on (the crosspoint and the crossover enable for A),
// so it reaches that channel whichever pair is shown when it goes out, and
// a reload shows it until it has gone.
class FormXover : public CPage, public Ui::FormXover {
    Q_OBJECT
    Q_DISABLE_COPY(FormXover)
public:
    FormXover();

    // behind the step
    PendingEdits crosspoint{4, 7};
    PendingEdits hpType{4, 7};
    PendingEdits lpType{4, 7};
    PendingEdits hpFreq{4, 7};
    PendingEdits lpFreq{4, 7};
    PendingEdits passGain{4, 7};
    // on the tick
    PendingEdits crossEnable{4, 7};
    PendingEdits hpEnable{4, 7};
    PendingEdits lpEnable{4, 7};
    PendingEdits polarity{4, 7};

private slots:
    void on_spinBox_crosspointFreq_valueChanged(int value);
    void on_cb_HP_Type1_currentIndexChanged(int index);
    void on_spinBox_HP_Freq1_valueChanged(int value);
    void on_btn_HP_enable1_clicked();
    void on_cb_LP_Type1_currentIndexChanged(int index);
    void on_spinBox_LP_Freq1_valueChanged(int value);
    void on_btn_LP_enable1_clicked();
    void on_cb_HP_Type2_currentIndexChanged(int index);
    void on_spinBox_HP_Freq2_valueChanged(int value);
    void on_btn_HP_enable2_clicked();
    void on_cb_LP_Type2_currentIndexChanged(int index);
    void on_spinBox_LP_Freq2_valueChanged(int value);
    void on_btn_LP_enable2_clicked();
    void on_sld_HLP_gain1_valueChanged(int value);
    void on_sld_HLP_gain2_valueChanged(int value);
    void on_btn_crossenable_clicked();
    void on_sld_HLP_gain_Polarity1_clicked();
    void on_sld_HLP_gain_Polarity2_clicked();

protected slots:
    void timera_run() override;

protected:
    void loadValues() override;
    void applyLanguage() override;
    void sendPass() override;
    void handleRefresh(int code, int a, int b) override;

private:
    // The widgets of one channel of the pair (0 channel A, 1 B).
    struct Editors {
        QComboBox* hpType;
        QComboBox* lpType;
        QSpinBox* hpFreq;
        QSpinBox* lpFreq;
        QPushButton* hpEnable;
        QPushButton* lpEnable;
        QSlider* gain;
        QDoubleSpinBox* gainDb;
        QPushButton* polarity;
        QLabel* caption;
    };
    Editors editors(int second) const;
    // A type outside the lists (the amplifier's 255 for a filter it has
    // off): its list shows this, and the stored type stays as it is.
    QString offText() const;

    void placeAxisLabels();
    void typeChosen(QComboBox* box, PendingEdits& edits, int second, int index);
    void valueEdited(QWidget* source, PendingEdits& edits, int second, int value);
    void buttonClicked(QPushButton* button, PendingEdits& edits, int second);
    void gainMoved(int second, int code);
    void polarityClicked(int second);
    void filterDragged(int ch, bool highPass);
    void loadChannel(int second);
    void showType(QComboBox* box, int type);
    void showGain(int second, int code);
    void showPolarity(QPushButton* button, bool minus);
    void translateTypes(QComboBox* box, bool highPass);

    template <class T> auto filterSend(void (IDEVICE::*set)(int, T), bool highPass, int code);
    void sendCrosspoint(int a, int frequency);
    void sendCrossEnable(int a, int enable);
    void sendHighPass(int ch);
    void sendLowPass(int ch);
    void announce(int ch, int code, int a);
};
