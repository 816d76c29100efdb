#include "MainWindow.h"

#include "ConnectProgress.h"
#include "CTOPRZM7.h"
#include "FocusGate.h"
#include "FormAbout.h"
#include "FormAmp.h"
#include "FormConnectmode.h"
#include "FormDelay.h"
#include "FormInputEQset.h"
#include "FormInputSet.h"
#include "FormLimiterSet.h"
#include "FormLoad.h"
#include "FormOutEQ.h"
#include "FormOutputSet.h"
#include "FormProg.h"
#include "FormXover.h"
#include "Formlock.h"
#include "HelpLauncher.h"
#include "IDEVICE.h"
#include "IPROTOCOL.h"
#include "LanguageSetting.h"
#include "LanguageTable.h"
#include "LockOverlays.h"
#include "MessageBoxes.h"
#include "PageOpener.h"
#include "RefreshCode.h"
#include "WaitHold.h"
#include "WindowPlacement.h"
#include "usb_com.h"

#include <QApplication>
#include <QCloseEvent>
#include <QScopedValueRollback>
#include <QTimer>
#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcShell, "dovan.shell", QtWarningMsg)

namespace {
constexpr int kTickMs = 100;
constexpr int kPollEvery = 10;       // meters on every 11th onTimeOut, which runs twice a tick
constexpr int kLevelErrorLimit = 3;
constexpr int kResendPolls = 30;     // each short re-send of the network connect
constexpr int kHotThermal = 85;
constexpr uint8_t kTwoChannelType = 0xC2;
const QSize kFullSize(887, 578);
const QSize kTwoChannelSize(887, 353);
}

MainWindow::MainWindow()
{
    setupUi(this);
    collectStrips();
    pushButton_InputSet_1->installEventFilter(this);
    pageOpener = new PageOpener(this);
    createWindows();
    btndebugmode->hide();
    setLanguageChoice(LanguageSetting::isChinese(LanguageSetting::load()) ? 1 : 0);
    chooseLayout();
    lockOverlays = new LockOverlays({widget_lock1, widget_lock2, widget_lock3, widget_lock4, widget_lock5,
                                     widget_lock6, widget_lock7}, this);
    hideLockOverlays(true);
    IDEVICE* dev = g_top->device;
    link.attach();
    dev->setCommStatus(this);
    connect(this, &MainWindow::notifyTextChanged, this, &MainWindow::onTextChanged);
    readGainsAndMutes();
    link.languageChanged();
    applyLanguage();
    tickTimer = startTimer(kTickMs);
}

MainWindow::~MainWindow()
{
    if (g_top && g_top->device)
        g_top->device->setCommStatus(nullptr);
    link.detach();
}

// The windows attach to the model in the order they are made here, so they
// get every tick and refresh in this order. A page joins with one line that
// also wires its buttons.
void MainWindow::createWindows()
{
    pageOpener->add(formInputSet = new FormInputSet, pageOpener->ampStrips(QStringLiteral("pushButton_InputSet_")));
    pageOpener->add(formOutputSet = new FormOutputSet, pageOpener->pairButtons(QStringLiteral("pushButton_OutputSet_")));
    pageOpener->add(formInputEQset = new FormInputEQset, pageOpener->inputStrips(QStringLiteral("pushButton_EQ_")));
    pageOpener->add(formXover = new FormXover, pageOpener->ampStrips(QStringLiteral("pushButton_Xover")));
    pageOpener->add(formOutEQ = new FormOutEQ, pageOpener->ampStrips(QStringLiteral("pushButton_OutEQ")));
    pageOpener->add(formDelay = new FormDelay, pageOpener->ampStrips(QStringLiteral("pushButton_Delay")), QSize(352, 301));
    pageOpener->add(formLimiterSet = new FormLimiterSet, pageOpener->ampStrips(QStringLiteral("pushButton_limiter")));
    pageOpener->add(formLoad = new FormLoad, pageOpener->ampStrips(QStringLiteral("pushButton_Load")));
    formProg = new FormProg;
    pageOpener->add(formAmp = new FormAmp, pageOpener->ampStrips(QStringLiteral("pushButton_AMP")), QSize(657, 290));
    formConnectmode = new FormConnectmode;
    formLock = new Formlock;
    formAbout = new FormAbout;
}

void MainWindow::collectStrips()
{
    static const char* const kPagePrefixes[8] = {"pushButton_InputSet_", "pushButton_EQ_", "pushButton_Xover",
                                                 "pushButton_OutEQ", "pushButton_Delay", "pushButton_limiter",
                                                 "pushButton_AMP", "pushButton_Load"};
    for (int i = 0; i < 4; ++i) {
        const QString k = QString::number(i + 1);
        Strip& s = strips[i];
        s.gain = findChild<QSlider*>(QStringLiteral("SlGainIn") + k);
        s.readout = findChild<QDoubleSpinBox*>(QStringLiteral("doubleSpinBoxIn") + k);
        s.levelIn = findChild<QSlider*>(QStringLiteral("SldLevelIn") + k);
        s.levelOut = findChild<QSlider*>(QStringLiteral("SldLevelOut") + k);
        s.mute = findChild<QPushButton*>(QStringLiteral("BtnMuteOut") + k);
        s.ready = findChild<QPushButton*>(QStringLiteral("Btn_Ready") + k);
        s.temp = findChild<QPushButton*>(QStringLiteral("Btn_Temp") + k);
        for (int p = 0; p < 8; ++p)
            s.pages[p] = findChild<QPushButton*>(QLatin1String(kPagePrefixes[p]) + k);
    }
}

void MainWindow::chooseLayout()
{
    const bool twoChannel = g_top->device->getMachineType() == kTwoChannelType;
    setFixedSize(twoChannel ? kTwoChannelSize : kFullSize);
    widget_4->setVisible(!twoChannel);
}

void MainWindow::hideLockOverlays(bool hide)
{
    lockOverlays->setLocked(!hide);
}

void MainWindow::setStatusText(const QString& text)
{
    emit notifyTextChanged(text);
}

void MainWindow::onTextChanged(const QString& text)
{
    label_States1->setText(text);
    label_States2->setText(text);
}

void MainWindow::setStatus(int type, const char* english, const char* chinese)
{
    setStatusText(LanguageTable::pick(english, chinese, g_top->device->isChinese()));
    statusType = type;
}

void MainWindow::timerEvent(QTimerEvent* event)
{
    if (event->timerId() != tickTimer) {
        QMainWindow::timerEvent(event);
        return;
    }
    link.timeOut();
    g_top->device->broadcastTimeOut();
}

// ---- the tick ----

void MainWindow::onTimeOut()
{
    IDEVICE* dev = g_top->device;
    if (link.languageChanged())
        applyLanguage();
    const uint8_t mode = g_top->protocol->getMode();
    if (mode != linkMode) {
        updateLinkIcon(false);
        linkMode = mode;
    }
    hideLockOverlays(dev->getPanelLock(0) == 0);
    updateOutputModeLayout(dev->getOutputMode(0), dev->getOutputMode(2));
    sendPendingGains();
    sendPendingMutes();
    followLinkState();
    if (++meterTick <= kPollEvery)
        return;
    meterTick = 0;
    pollMeters();
    showTempLamps();
    checkLinkLoss();
}

void MainWindow::sendPendingGains()
{
    for (int i = 0; i < 4; ++i) {
        if (!inputGainChanged[i])
            continue;
        inputGainChanged[i] = 0;
        g_top->device->setInputGain(i, inputGain[i]);
        g_top->device->sendGainMute(uint8_t(i), 0, inputGain[i]);
    }
}

void MainWindow::sendPendingMutes()
{
    for (int i = 0; i < 4; ++i) {
        if (!outputMuteChanged[i])
            continue;
        outputMuteChanged[i] = uint8_t(qMin<int>(outputMuteChanged[i], 2) - 1);
        const int ch = 4 + i;
        outputGain[i] = uint8_t(g_top->device->getBandPassGain(ch));
        g_top->device->setMute(ch, outputMute[i]);
        g_top->device->sendGainMute(uint8_t(ch), outputMute[i], outputGain[i]);
    }
}

void MainWindow::pollMeters()
{
    if (!btndebugmode->isChecked())
        return;
    IDEVICE* dev = g_top->device;
    if (dev->isOnline() < 1) {
        std::fill(std::begin(levelBytes), std::end(levelBytes), 0);
        std::fill(std::begin(levelShown), std::end(levelShown), 0);
        showLevels(LevelRecord());
    } else if (g_top->readingAll == 0) {
        dev->readLevels();
        dev->readAmpStatus();
    }
}

void MainWindow::showTempLamps()
{
    for (int k = 0; k < 4; ++k)
        strips[k].temp->setChecked(g_top->device->getTemperature(k) > kHotThermal);
}

void MainWindow::checkLinkLoss()
{
    if (g_top->levelErrors > kLevelErrorLimit && g_top->device->isOnline() >= 1)
        linkLost();
}

// The model can go offline without the window asking for it: a failed read
// of program information or blocks (a preset name, a program file, a cable
// pulled meanwhile). The icon follows, and the user hears of it once, as
// after failed level reads. The connect routine sets the icon itself.
void MainWindow::followLinkState()
{
    if (!connecting && iconOnline && g_top->device->isOnline() < 1)
        linkLost();
}

// The icon goes offline before the box shows: the ticks that run while it
// is open find nothing more to tell. Going offline takes back the requests
// still queued, so nothing more goes out for the lost link.
void MainWindow::linkLost()
{
    IDEVICE* dev = g_top->device;
    dev->setOnline(0);
    g_top->levelErrors = 0;
    updateLinkIcon(false);
    setStatusText(LanguageTable::pick("Disconnected", "离线", dev->isChinese()));
    qCDebug(lcShell) << "link lost, online" << dev->isOnline();
    if (lostLinkBoxDue)
        return;
    lostLinkBoxDue = true;
    // Shown from the event loop, not from inside the timer's handler: Qt
    // would not run the tick again until the box was closed.
    QMetaObject::invokeMethod(this, &MainWindow::tellLinkLost, Qt::QueuedConnection);
}

void MainWindow::tellLinkLost()
{
    const bool zh = g_top->device->isChinese();
    MessageBoxes::information(this, LanguageTable::pick("Error!", "错误!", zh),
                              LanguageTable::pick("Device Disconnet,Please Reconnect !",
                                                  "设备断开连接，请重新连接 !", zh));
    statusType = 1;
    lostLinkBoxDue = false;
}

void MainWindow::updateOutputModeLayout(uint8_t modePair0, uint8_t modePair2)
{
    const uint8_t modes[2] = {modePair0, modePair2};
    for (int group = 0; group < 2; ++group) {
        const bool bridged = modes[group] != 0;
        const Strip& first = strips[2 * group];
        const Strip& second = strips[2 * group + 1];
        for (int p = 0; p < 8; ++p) {
            second.pages[p]->setHidden(bridged);
            first.pages[p]->move(first.pages[p]->x(), bridged ? 80 : 50);
        }
    }
}

// ---- replies ----

void MainWindow::onRefresh(int code, int a, int b)
{
    switch (code) {
    case cmd_disconnect:
        updateLinkIcon(false);
        setStatus(4, "Disconnected", "离线");
        break;
    case cmd_panel_lock:
        panelLockResult(a == 1, uint8_t(b));
        break;
    case cmd_read_level:
        showLevels(g_top->device->getLevels());
        break;
    case cmd_read_proginfo:
        showProgramName();
        break;
    case cmd_read_block3:
        readGainsAndMutes();
        break;
    default:
        break;
    }
}

// A success carries the state its own request asked for: a later request
// (or a Cancel in the dialog) meanwhile must not decide what the amplifier
// now holds.
void MainWindow::panelLockResult(bool ok, uint8_t requested)
{
    const bool zh = g_top->device->isChinese();
    if (ok) {
        panelLock = requested;
        g_top->device->setPanelLock(0, panelLock);
        panelLock = g_top->device->getPanelLock(0);
        chbx_Lock->setChecked(panelLock != 0);
    } else {
        chbx_Lock->setChecked(panelLock != 0);
    }
    const QString text = ok ? LanguageTable::pick("Operate Successed", "操作成功", zh)
                            : LanguageTable::pick("Operate Failed", "操作失败", zh);
    label_States1->setText(text);
    label_States2->setText(text);
    statusType = ok ? 2 : 3;
}

void MainWindow::showLevels(const LevelRecord& levels)
{
    for (int i = 0; i < 8; ++i)
        levelBytes[i] = levelShown[i] = levels.value[i];
    for (int i = 0; i < 4; ++i) {
        strips[i].levelIn->setValue(levelShown[i]);
        strips[i].levelOut->setValue(levelShown[4 + i]);
    }
}

void MainWindow::showProgramName()
{
    IDEVICE* dev = g_top->device;
    if (dev->getInfoProgram() != 0)
        return;
    const int n = dev->getCurProgram();
    presetName = FormProg::progNameToString(dev->getProgName(0));
    label_progname->setText(QString::number(n) + QLatin1Char(':') + presetName);
    qCDebug(lcShell) << "ProgPreNO:" << n;
}

// A gain slider the user left focused takes the model's value as no edit.
void MainWindow::readGainsAndMutes()
{
    const FocusGate::ProgramWrite reload;
    IDEVICE* dev = g_top->device;
    for (int i = 0; i < 4; ++i) {
        inputGain[i] = uint8_t(dev->getInputGain(i));
        outputMute[i] = dev->getMute(4 + i);
    }
    panelLock = dev->getPanelLock(0);
    for (int i = 0; i < 4; ++i) {
        strips[i].gain->setValue(inputGain[i]);
        strips[i].readout->setValue(inputGain[i] * 0.5 - 100);
        strips[i].mute->setChecked(outputMute[i] != 0);
        strips[i].ready->setChecked(outputMute[i] == 0);
    }
    chbx_Lock->setChecked(panelLock != 0);
}

void MainWindow::updateLinkIcon(bool online)
{
    const bool usb = g_top->protocol->getMode() == 1;
    const char* sheet = usb ? (online ? "background-image: url(:/btn/Image/usb2.png);"
                                      : "background-image: url(:/btn/Image/usb1.png);")
                            : (online ? "background-image: url(:/btn/Image/net2.png);"
                                      : "background-image: url(:/btn/Image/net1.png);");
    pushButton->setStyleSheet(QString::fromLatin1(sheet));
    iconOnline = online;
}

// ---- strips ----

void MainWindow::gainEdited(int i, int value)
{
    if (!FocusGate::byUser(strips[i].gain))
        return;
    inputGain[i] = uint8_t(value);
    strips[i].readout->setValue(value * 0.5 - 100);
    ++inputGainChanged[i];
}

void MainWindow::muteClicked(int i)
{
    QPushButton* button = strips[i].mute;
    if (!FocusGate::byUser(button))
        return;
    outputMute[i] = button->isChecked() ? 1 : 0;
    strips[i].ready->setChecked(!button->isChecked());
    ++outputMuteChanged[i];
}

void MainWindow::on_SlGainIn1_valueChanged(int value) { gainEdited(0, value); }
void MainWindow::on_SlGainIn2_valueChanged(int value) { gainEdited(1, value); }
void MainWindow::on_SlGainIn3_valueChanged(int value) { gainEdited(2, value); }
void MainWindow::on_SlGainIn4_valueChanged(int value) { gainEdited(3, value); }
void MainWindow::on_BtnMuteOut1_clicked() { muteClicked(0); }
void MainWindow::on_BtnMuteOut2_clicked() { muteClicked(1); }
void MainWindow::on_BtnMuteOut3_clicked() { muteClicked(2); }
void MainWindow::on_BtnMuteOut4_clicked() { muteClicked(3); }

// ---- connecting ----

// One connect at a time, and none inside the close's own waits.
void MainWindow::on_pushButton_clicked()
{
    if (WaitHold::holds(this))
        return;
    const WaitHold hold(this);
    if (g_top->protocol->getMode() == 1)
        connectUsb();
    else
        connectNetwork();
}

void MainWindow::disconnectLink()
{
    IDEVICE* dev = g_top->device;
    dev->setOnline(0);
    dev->sendDisconnect();
    updateLinkIcon(false);
    dev->setLevels(LevelRecord());
    dev->setConnectPending(0);
}

// The device is opened and closed by way of the protocol object, which cuts
// short a read still waiting on the old handle instead of waiting it out.
bool MainWindow::openUsbForConnect()
{
    IPROTOCOL* protocol = g_top->protocol;
    if (g_top->usb->isOpen())
        protocol->closeUsb();
    waitMs(50);
    if (protocol->openUsb())
        return true;
    const bool zh = g_top->device->isChinese();
    MessageBoxes::warning(this, LanguageTable::pick("Search Device", "打开USB设备", zh),
                          LanguageTable::pick("No communication port had been find.",
                                              "通讯设备未找到.\n1.请检查通讯线是否已正确连接好", zh));
    g_top->device->setOnline(0);
    return false;
}

// Shows the progress window; false when the model is online by the end of
// the short wait after it, so the routine reads nothing.
bool MainWindow::showProgress(ConnectProgress& progress)
{
    IDEVICE* dev = g_top->device;
    progress.setValue(0);
    progress.prepare();
    progress.showOver(this);
    const uint8_t wasOnline = dev->isOnline();
    waitMs(50);
    // A late answer to an earlier request can bring the model online during
    // the wait; the link is then up already and nothing is asked again.
    return wasOnline < 1 && dev->isOnline() < 1;
}

// The connect button's common start: while the link is up it disconnects
// instead (no progress window then), else it prepares the progress window.
std::unique_ptr<ConnectProgress> MainWindow::beginConnect()
{
    IDEVICE* dev = g_top->device;
    if (dev->isOnline() >= 1) {
        disconnectLink();
        return nullptr;
    }
    dev->setCurChannel(0);
    auto progress = std::make_unique<ConnectProgress>(dev->isChinese());
    waitMs(30);
    progress->prepare();
    return progress;
}

void MainWindow::connectUsb()
{
    const std::unique_ptr<ConnectProgress> started = beginConnect();
    if (!started)
        return;
    const QScopedValueRollback<bool> running(connecting, true);
    ConnectProgress& progress = *started;
    IDEVICE* dev = g_top->device;
    if (dev->isOnline() < 1 && !openUsbForConnect())
        return;
    if (!showProgress(progress))
        return;
    QApplication::setOverrideCursor(Qt::BusyCursor);
    usb_com* usb = g_top->usb;
    if (!usb->isOpen()) {
        g_top->protocol->openUsb();
        waitMs(50);
        if (!usb->isOpen())
            g_top->protocol->openUsb();
    }
    waitMs(20);
    waitMs(10);
    dev->setConnectPending(100);
    const WaitFlag::Wait info(g_top->waitReply);
    dev->sendConnect();
    waitMs(300);
    // An answer later than that still brings the model online: judge by the
    // request's own outcome, not by the clock.
    waitForOutcome(info, 10, [dev] { return dev->isOnline() < 1; });
    finishConnect(progress, 5, 6);
    QApplication::restoreOverrideCursor();
}

// One of the short re-sends: the device-information request, then up to 30
// polls of 10 ms, whatever becomes of the request meanwhile. An unanswered
// re-send is then taken back, so it does not hold the link for the rest of
// its time-out and the next one goes out at once.
void MainWindow::resendConnect()
{
    const WaitFlag::Wait resend(g_top->waitReply);
    g_top->device->sendConnect();
    for (int k = 0; k < kResendPolls && !resend.answered(); ++k)
        waitMs(10);
    if (!resend.answered())
        g_top->withdraw(0x02);
}

bool MainWindow::askDeviceInfoNetwork()
{
    IDEVICE* dev = g_top->device;
    for (int attempt = 0; attempt < 4; ++attempt) {
        resendConnect();
        if (dev->isOnline() >= 1)
            return true;
    }
    // The last request is judged by its own outcome, however long the link
    // takes for it behind the re-sends still queued; a late answer to one of
    // those brings the model online and ends the wait too.
    const WaitFlag::Wait last(g_top->waitReply);
    dev->sendConnect();
    waitForOutcome(last, 10, [dev] { return dev->isOnline() < 1; });
    const bool online = dev->isOnline() >= 1;
    if (!last.answered() && !online)
        setStatus(7, "Reading parameters timeout", "读取超时");
    return online;
}

void MainWindow::connectNetwork()
{
    const std::unique_ptr<ConnectProgress> started = beginConnect();
    if (!started)
        return;
    const QScopedValueRollback<bool> running(connecting, true);
    ConnectProgress& progress = *started;
    IDEVICE* dev = g_top->device;
    if (dev->isOnline() < 1)
        waitMs(50);
    if (!showProgress(progress))
        return;
    QApplication::setOverrideCursor(Qt::BusyCursor);
    waitMs(20);
    waitMs(10);
    g_top->protocol->reopen(true);
    dev->setConnectPending(100);
    askDeviceInfoNetwork();
    finishConnect(progress, 8, 9);
    QApplication::restoreOverrideCursor();
}

void MainWindow::finishConnect(ConnectProgress& progress, int okType, int failType)
{
    IDEVICE* dev = g_top->device;
    qCDebug(lcShell) << "ConnectState:" << dev->isOnline();
    if (dev->isOnline() < 1) {
        dev->setOnline(0);
        setStatus(failType, "Disconnected", "离线");
        return;
    }
    progress.setMaximum(100);
    dev->readProgInfo(0);
    progress.setValue(5);
    waitMs(2);
    FormProg::readAllParameters();
    // A block read that failed took the link offline: say so instead.
    const bool online = dev->isOnline() >= 1;
    updateLinkIcon(online);
    if (online) {
        setStatus(okType, "Connected", "联机成功");
        for (uint8_t n = 1; n <= 30; ++n)
            dev->readProgInfo(n);
    } else {
        setStatus(failType, "Disconnected", "离线");
    }
    progress.runClosingSteps();
}

// A close that comes while a routine waits for the amplifier is carried out
// once the wait has ended: the program must not end under it.
void MainWindow::closeEvent(QCloseEvent* event)
{
    if (WaitHold::deferClose(this, event))
        return;
    const WaitHold hold(this);
    IDEVICE* dev = g_top->device;
    if (dev->isOnline() >= 1) {
        dev->sendDisconnect();
        waitMs(50);
        updateLinkIcon(false);   // asked for: no lost-link message
        dev->setOnline(0);
        waitMs(200);
        // the last window closing normally ends the loop first
        QTimer::singleShot(300000, qApp, &QCoreApplication::quit);
        waitMs(200);
        waitMs(50);
    }
    if (g_top->usb->isOpen())
        g_top->protocol->closeUsb();
    waitMs(50);
    event->accept();
}

// ---- menus, language, help, top bar ----

void MainWindow::setLanguageChoice(uint8_t code)
{
    actionEnglish->setChecked(code == 0);
    actionChinese->setChecked(code == 1);
    g_top->device->setLanguage(code);
}

void MainWindow::on_actionEnglish_triggered()
{
    setLanguageChoice(0);
    LanguageSetting::save(QStringLiteral("en"));
}

void MainWindow::on_actionChinese_triggered()
{
    setLanguageChoice(1);
    LanguageSetting::save(QStringLiteral("chs"));
}

void MainWindow::applyLanguage()
{
    const bool zh = link.chinese();
    LanguageTable::applyCaptions(this, zh);
    const QString status = LanguageTable::statusText(statusType, zh);
    label_States1->setText(status);
    label_States2->setText(status);
}

void MainWindow::on_actionHelp_triggered()
{
    const bool zh = link.chinese();
    if (HelpLauncher::open(zh))
        return;
    // Saying nothing would leave the user waiting for a viewer that never comes.
    MessageBoxes::information(this, LanguageTable::pick("Help", "帮助", zh),
                              LanguageTable::pick("The help file could not be opened:", "无法打开帮助文件:", zh)
                                  + QLatin1Char('\n') + HelpLauncher::helpPath(zh));
}

void MainWindow::on_actionConnect_mode_triggered()
{
    formConnectmode->setFixedSize(647, 348);
    WindowPlacement::dropMinMaxButtons(formConnectmode);
    WindowPlacement::centreOnDesktop(formConnectmode);
    formConnectmode->show();
}

void MainWindow::on_actionAbout_triggered()
{
    formAbout->setFixedSize(400, 300);
    WindowPlacement::centreOnDesktop(formAbout);
    formAbout->show();
}

void MainWindow::openPresets(uint8_t mode)
{
    formProg->openIn(FormProg::Mode(mode), link.chinese());
}

void MainWindow::on_pushButton_ProgRecall_clicked()
{
    if (FocusGate::byUser(pushButton_ProgRecall))
        openPresets(FormProg::ModeRecall);
}

void MainWindow::on_pushButton_ProgStore_clicked()
{
    if (FocusGate::byUser(pushButton_ProgStore))
        openPresets(FormProg::ModeStore);
}

// The click has toggled the box already; the dialog's result, cmd_panel_lock,
// sets it to the real state again.
void MainWindow::on_chbx_Lock_clicked()
{
    formLock->openForCode();
}

bool MainWindow::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == pushButton_InputSet_1 && event->type() != QEvent::Enter)
        MessageTip12->setText(LanguageTable::pick("DOVAN", "多凡", link.chinese()));
    return QMainWindow::eventFilter(watched, event);
}

bool MainWindow::nativeEvent(const QByteArray& eventType, void* message, qintptr* result)
{
    // Device arrival and removal need nothing here: the connect button
    // reopens the USB device, so every native event goes on to Qt.
    return QMainWindow::nativeEvent(eventType, message, result);
}
