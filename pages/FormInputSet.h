#pragma once
#include "CPage.h"
#include "PendingEdits.h"
#include "ui_forminputset.h"

#include <QTimer>
#include <cstdint>

class QCloseEvent;

// The input page of one amplifier channel and its pair: the pair's input
// mode with its picture, the channel's input source and analog sensitivity,
// and the amplifier's test generator (white and pink noise, a timed sine
// sweep). The generator is one setting for the whole amplifier: it is stored
// for all four amplifier channels and read back from the first.
//
// The page times the sweep itself: the amplifier sweeps from the start to
// the stop, and the page sends the stop when the speed's length is over.
class FormInputSet : public CPage, public Ui::FormInputSet {
    Q_OBJECT
    Q_DISABLE_COPY(FormInputSet)
public:
    FormInputSet();
    ~FormInputSet() override;

    // The sweep's length in 20 ms steps for the speed shown (1 to 8).
    static uint32_t sineSweepSteps(int speed);

public slots:
    // One 20 ms step of a running sweep.
    void countProcess();

private slots:
    void on_btn_Stereo_clicked();
    void on_btn_Sum_clicked();
    void on_btn_InputY_clicked();
    void on_btn_Gneerator_clicked();
    void on_btn_Analog_clicked();
    void on_btn_Aes3_clicked();
    void on_btn_Dante_clicked();
    void on_spx_WhiteNoiseGain_valueChanged(double value);
    void on_btn_WhiteNoiseEnable_clicked();
    void on_spx_PinkGain_valueChanged(double value);
    void on_btn_PinkNoiseEnable_clicked();
    void on_spx_SineFreq_valueChanged(int value);
    void on_spx_SineGain_valueChanged(double value);
    void on_btn_SineEnable_clicked();
    void on_btn_analog_0db_clicked();
    void on_btn_analog_6db_clicked();
    void on_sld_WhiteNoiseGain_valueChanged(int value);
    void on_sld_PinkGain_valueChanged(int value);
    void on_sld_SineGain_valueChanged(int value);

protected:
    void loadValues() override;
    void applyLanguage() override;
    void sendPass() override;
    void closeEvent(QCloseEvent* event) override;

    // The sweep's 20 ms clock. A test replaces it to count the steps itself.
    virtual void startSweepClock();
    virtual void stopSweepClock();
    virtual bool sweepClockRunning() const;
    // The clock as the page sets it up, for such a test to look at.
    const QTimer& sweepClock() const { return sweepTimer; }

private:
    // A generator level: its spin box in dB, its slider in gain codes.
    struct Level {
        QDoubleSpinBox* spin;
        QSlider* slider;
        PendingEdits* edits;
    };

    void modeClicked(QAbstractButton* button, uint8_t mode);
    void sourceClicked(QAbstractButton* button, uint8_t source);
    void sensitivityClicked(QAbstractButton* button, uint8_t sens);
    void showSensitivity(bool analog);
    void showModePicture(int mode);
    void levelFromSpin(const Level& level, double dB);
    void levelFromSlider(const Level& level, int code);
    void noiseClicked(QPushButton* button, PendingEdits& edits);
    void noiseOff(QPushButton* button, PendingEdits& edits);
    // A generator value owed a send: stored for every amplifier channel,
    // sent to the channel it was edited for.
    template <class T>
    static void sendStored(PendingEdits& edits, void (IDEVICE::*set)(int, T), uint8_t id, int width = 1);
    void loadGenerator();
    void sendGenerator();
    void sendSineEnable(int ch, int value);
    void setSweepLocks(bool locked);
    bool sweepHoldsWindow() const;

    PendingEdits modeEdits{4, 6};        // by the pair code of the edit
    PendingEdits sourceEdits{4, 7};      // by the channel of the edit
    PendingEdits whiteGainEdits{4, 7};
    PendingEdits whiteEnableEdits{4, 7};
    PendingEdits pinkGainEdits{4, 7};
    PendingEdits pinkEnableEdits{4, 7};
    uint16_t sineEnable = 0;
    PendingEdits sineGainEdits{4, 7};
    PendingEdits sineSpeedEdits{4, 7};
    PendingEdits sineEnableEdits{4, 7};
    uint32_t sweepSteps = 0;
    uint32_t sweepCount = 0;
    int sweepChannel = 4;                // where the running sweep's stop goes
    QTimer sweepTimer;

    Level white{};
    Level pink{};
    Level sine{};
};
