#pragma once
#include "CDisplayLink.h"
#include "ICommStatus.h"
#include "LevelRecord.h"
#include "ui_mainwindow.h"

#include <QMainWindow>
#include <cstdint>
#include <memory>

class ConnectProgress;
class FormAbout;
class FormAmp;
class FormConnectmode;
class FormDelay;
class FormInputEQset;
class FormInputSet;
class FormLimiterSet;
class FormLoad;
class FormOutEQ;
class FormOutputSet;
class FormProg;
class FormXover;
class Formlock;
class LockOverlays;
class PageOpener;
class QLabel;
class QPushButton;
class QSlider;

// The "Network Amplifier" window: four channel strips (input gain, output
// mute, meters, TEMP and READY lamps, page buttons), the top bar with the
// connect button, presets and panel lock, the status and tip lines. It owns
// every page and dialog, runs the 100 ms tick and connects to the amplifier.
class MainWindow : public QMainWindow, public Ui::MainWindow, public ICommStatus {
    Q_OBJECT
    Q_DISABLE_COPY(MainWindow)
public:
    MainWindow();
    ~MainWindow() override;

    void setStatusText(const QString& text) override;
    // The window as one of the model's displays.
    IDISPWIDGET& display() { return link; }

    void updateOutputModeLayout(uint8_t modePair0, uint8_t modePair2);
    void readGainsAndMutes();
    void updateLinkIcon(bool online);
    void applyLanguage();
    void connectUsb();
    void connectNetwork();

    PageOpener& pages() { return *pageOpener; }
    FormProg* presets() const { return formProg; }
    Formlock* lockDialog() const { return formLock; }
    FormAbout* aboutBox() const { return formAbout; }
    int currentStatusType() const { return statusType; }

signals:
    void notifyTextChanged(const QString& text);

public slots:
    void onTextChanged(const QString& text);
    void onRefresh(int code, int a, int b);
    void onTimeOut();

private slots:
    void on_pushButton_clicked();
    void on_SlGainIn1_valueChanged(int value);
    void on_SlGainIn2_valueChanged(int value);
    void on_SlGainIn3_valueChanged(int value);
    void on_SlGainIn4_valueChanged(int value);
    void on_BtnMuteOut1_clicked();
    void on_BtnMuteOut2_clicked();
    void on_BtnMuteOut3_clicked();
    void on_BtnMuteOut4_clicked();
    void on_pushButton_ProgRecall_clicked();
    void on_pushButton_ProgStore_clicked();
    void on_actionConnect_mode_triggered();
    void on_actionAbout_triggered();
    void on_actionHelp_triggered();
    void on_chbx_Lock_clicked();
    void on_actionEnglish_triggered();
    void on_actionChinese_triggered();

protected:
    void timerEvent(QTimerEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    bool nativeEvent(const QByteArray& eventType, void* message, qintptr* result) override;

private:
    void createWindows();
    void chooseLayout();
    void hideLockOverlays(bool hide);
    void gainEdited(int index, int value);
    void muteClicked(int index);
    void sendPendingGains();
    void sendPendingMutes();
    void pollMeters();
    void showTempLamps();
    void checkLinkLoss();
    void followLinkState();
    void linkLost();
    void tellLinkLost();
    void showLevels(const LevelRecord& levels);
    void showProgramName();
    void panelLockResult(bool ok, uint8_t requested);
    void setStatus(int type, const char* english, const char* chinese);
    void disconnectLink();
    bool openUsbForConnect();
    std::unique_ptr<ConnectProgress> beginConnect();
    bool showProgress(ConnectProgress& progress);
    void resendConnect();
    bool askDeviceInfoNetwork();
    void finishConnect(ConnectProgress& progress, int okType, int failType);
    void openPresets(uint8_t mode);
    void setLanguageChoice(uint8_t code);

    void collectStrips();

    // The widgets of one channel strip, found once after setupUi.
    struct Strip {
        QSlider* gain;
        QDoubleSpinBox* readout;
        QSlider* levelIn;
        QSlider* levelOut;
        QPushButton* mute;
        QPushButton* ready;
        QPushButton* temp;
        QPushButton* pages[8];   // the strip's page buttons, output mode excluded
    };
    Strip strips[4] = {};

    int meterTick = 0;
    // Made once in createWindows(), parentless, and kept for the whole run.
    FormInputSet* formInputSet = nullptr;
    FormOutputSet* formOutputSet = nullptr;
    FormInputEQset* formInputEQset = nullptr;
    FormXover* formXover = nullptr;
    FormOutEQ* formOutEQ = nullptr;
    FormDelay* formDelay = nullptr;
    FormLimiterSet* formLimiterSet = nullptr;
    FormLoad* formLoad = nullptr;
    FormProg* formProg = nullptr;
    FormAmp* formAmp = nullptr;
    FormConnectmode* formConnectmode = nullptr;
    Formlock* formLock = nullptr;
    FormAbout* formAbout = nullptr;
    QString presetName;
    uint8_t linkMode = 1;
    uint8_t levelBytes[8] = {};
    uint8_t inputGain[4] = {};
    uint8_t inputGainChanged[4] = {};
    uint8_t outputGain[4] = {};
    uint8_t outputMute[4] = {1, 1, 1, 1};
    uint8_t outputMuteChanged[4] = {};
    uint8_t levelShown[8] = {};
    uint8_t panelLock = 0;
    int statusType = 0;
    bool iconOnline = false;   // what the link icon shows
    bool connecting = false;   // a connect routine runs and sets the icon itself
    bool lostLinkBoxDue = false;   // the lost-link message is queued or shown
    CDisplayLink link{this};

    PageOpener* pageOpener = nullptr;
    LockOverlays* lockOverlays = nullptr;   // shown while the front panel is locked
    int tickTimer = 0;
};
