/*
 * Carries the input page's settings to the amplifier in two stages: handlers record an edit under
 * the current channel or its pair, and sendPass later stores it in the model and sends it. Sending
 * a sine enable also starts the sweep clock. countProcess then counts the steps and, at the end,
 * queues a sine stop, and the pass that sends this stop halts the clock. loadValues fills the
 * widgets from the model, with edits still owed taking precedence.
 */
#include "FormInputSet.h"

#include "CTOPRZM7.h"
#include "Captions.h"
#include "IDEVICE.h"

#include <QCloseEvent>
#include <QLoggingCategory>

// The threshold is warning, so the qCDebug lines of this page stay silent unless logging rules
// enable the category.
Q_LOGGING_CATEGORY(lcInputPage, "dovan.pages.input", QtWarningMsg)

namespace {
constexpr int kSweepStepMs = 20;
// Both ends are inclusive. They match the 4 to 7 range of the per-channel edit stores in the
// header, so the two have to change together.
constexpr int kFirstAmp = 4;
constexpr int kLastAmp = 7;

// These numbers go out through sendParam and sendParams, so adding or reordering entries must not
// shift them.
enum ParamId : uint8_t {
    param_pink_enable = 16,
    param_pink_gain = 17,
    param_white_enable = 18,
    param_white_gain = 19,
    param_sine_enable = 20,
    param_sine_gain = 21,
    param_sine_speed = 22,
    param_input_source = 23,
    param_analog_sens = 24,
};

// Generator levels: code = 2 x dB + 200, 0..200 for -100.0..0.0 dB.
int levelCode(double dB)
{
    // Half-decibel steps convert exactly: -12.5 dB gives 175. Anything finer is cut by the
    // conversion to int: -12.3 dB gives 175.4, hence 175, which reads back as -12.5 dB.
    return int(2 * dB + 200);
}

double levelDb(int code)
{
    return (code - 200) * 0.5;
}

// The generator is one setting of the whole amplifier.
template <class T> void storeForAll(void (IDEVICE::*set)(int, T), int value)
{
    // T is the setter's own value type, so the int is narrowed to what that setter takes. Storing
    // on all four channels is what lets loadGenerator read just the first.
    for (int ch = kFirstAmp; ch <= kLastAmp; ++ch)
        (g_top->device->*set)(ch, T(value));
}

// What a reload shows of a generator value: an edit still owed, whichever
// channel it was made for, else the model's.
int shownForAll(const PendingEdits& edits, int modelValue)
{
    // The value is passed along the channels, and each owed edit replaces what came before it.
    // With edits owed for channels 5 and 7, the one for channel 7 is shown.
    int v = modelValue;
    for (int ch = kFirstAmp; ch <= kLastAmp; ++ch)
        v = edits.shown(ch, v);
    return v;
}

// Each row holds a widget name, the English text and the Chinese text. The btn_Sum text lasts only
// until the next loadValues, which writes a caption naming the channels of the pair shown.
const Caption kCaptions[] = {
    {"FormInputSet", "Input Setting", "输入设置"},
    {"label_5", "Input Setting", "输入设置"},
    {"label_3", "Mode Select", "模式选择"},
    {"btn_Stereo", "Stereo", "立体声"},
    {"btn_Sum", "Sum(ch1+ch2)", "叠加(ch1+ch2)"},
    {"btn_InputY", "InputY", "Y型输入"},
    {"label_12", "Source Select", "输入源选择"},
    {"btn_Gneerator", "Generator", "发生器"},
    {"btn_Analog", "Analog", "模拟"},
    {"btn_Aes3", "AES3", "数字AES3"},
    {"btn_Dante", "Dante", "Dante"},
    {"label_2", "White Noise", "白噪声"},
    {"label_6", "Pink Noise", "粉噪声"},
    {"label_7", "Sine Sweep", "扫频信号"},
    {"label_10", "Gain", "增益"},
    {"label_11", "Gain", "增益"},
    {"label_9", "Gain", "增益"},
    {"label_8", "Speed", "速度"},
    {"btn_WhiteNoiseEnable", "Enable", "开启"},
    {"btn_PinkNoiseEnable", "Enable", "开启"},
    {"btn_SineEnable", "Enable", "开启"},
    {"label", "Warning", "警示!"},
    {"label_4", "Noise GEN is INDEPEDENT of front panel\ncontrols.Adjust this carefully ",
     "噪声发生器是独立于前面板的操作，请小心\n使用"},
};
}

FormInputSet::FormInputSet()
{
    setupUi(this);
    // the window's own background image comes from its style sheet
    setAttribute(Qt::WA_StyledBackground);
    // The three levels hold null pointers until here. loadGenerator writes through them, so they
    // must be filled after setupUi and before the first loadValues.
    white = {spx_WhiteNoiseGain, sld_WhiteNoiseGain, &whiteGainEdits};
    pink = {spx_PinkGain, sld_PinkGain, &pinkGainEdits};
    sine = {spx_SineGain, sld_SineGain, &sineGainEdits};
    for (QAbstractSpinBox* box : std::initializer_list<QAbstractSpinBox*>{spx_WhiteNoiseGain, spx_PinkGain,
                                                                          spx_SineFreq, spx_SineGain})
        revertUntakenTyping(box);
    progressBar->hide();
    sweepTimer.setInterval(kSweepStepMs);
    // a coarse timer may stretch each step by up to 5 %, the sweep with it
    sweepTimer.setTimerType(Qt::PreciseTimer);
    connect(&sweepTimer, &QTimer::timeout, this, &FormInputSet::countProcess);
    attach();
    // Virtual calls made during construction stop at this class, so this first load uses this
    // class's sweepClockRunning even if a subclass overrides it.
    loadValues();
}

FormInputSet::~FormInputSet() = default;

// Takes the speed as the box shows it, counted from 1. Speed 1 gives 1700 steps of 20 ms, or 34 s,
// and speed 8 gives 300 steps, or 6 s. A speed outside 1 to 8 gets the first and longest entry.
uint32_t FormInputSet::sineSweepSteps(int speed)
{
    static const uint32_t steps[8] = {1700, 1500, 1300, 1000, 700, 600, 500, 300};
    return speed >= 1 && speed <= 8 ? steps[speed - 1] : steps[0];
}

// ---- mode, source, sensitivity ----

void FormInputSet::on_btn_Stereo_clicked() { modeClicked(btn_Stereo, 0); }
void FormInputSet::on_btn_Sum_clicked() { modeClicked(btn_Sum, 1); }
void FormInputSet::on_btn_InputY_clicked() { modeClicked(btn_InputY, 2); }

void FormInputSet::modeClicked(QAbstractButton* button, uint8_t mode)
{
    if (!byUser(button))
        return;
    // The mode belongs to the pair, so the edit is filed under the pair's first channel whichever
    // of the two is current.
    modeEdits.edit(pairFirst(), mode);
}

void FormInputSet::on_btn_Gneerator_clicked() { sourceClicked(btn_Gneerator, 0); }
void FormInputSet::on_btn_Analog_clicked() { sourceClicked(btn_Analog, 1); }
void FormInputSet::on_btn_Aes3_clicked() { sourceClicked(btn_Aes3, 2); }
void FormInputSet::on_btn_Dante_clicked() { sourceClicked(btn_Dante, 3); }

void FormInputSet::sourceClicked(QAbstractButton* button, uint8_t source)
{
    if (byUser(button))
        sourceEdits.edit(g_top->device->getCurChannel(), source);
    // Source 1 is analog, the only source with a sensitivity. The buttons appear or vanish with
    // the click and don't wait for the source to be sent.
    showSensitivity(source == 1);
}

void FormInputSet::showSensitivity(bool analog)
{
    btn_analog_0db->setVisible(analog);
    btn_analog_6db->setVisible(analog);
    if (!analog)
        return;
    // A stored sensitivity other than 0 or 1 leaves the buttons as they are.
    const uint8_t analogSens = dev()->getAnalogSens(dev()->getCurChannel());
    if (analogSens == 0)
        btn_analog_0db->setChecked(true);
    else if (analogSens == 1)
        btn_analog_6db->setChecked(true);
}

void FormInputSet::on_btn_analog_0db_clicked() { sensitivityClicked(btn_analog_0db, 0); }
void FormInputSet::on_btn_analog_6db_clicked() { sensitivityClicked(btn_analog_6db, 1); }

// The one value sent from its handler: the amplifier switches it at once.
void FormInputSet::sensitivityClicked(QAbstractButton* button, uint8_t sens)
{
    if (!byUser(button) || !button->isChecked())
        return;
    const int ch = g_top->device->getCurChannel();
    // Stored as well as sent, because showSensitivity reads the model the next time the analog
    // source is shown.
    g_top->device->setAnalogSens(ch, sens);
    sendParam(ch, param_analog_sens, sens);
}

void FormInputSet::showModePicture(int mode)
{
    static const char* const names[3][2][2] = {
        {{"StereoCH1.png", "StereoCH1_ch.png"}, {"StereoCH3.png", "StereoCH3_ch.png"}},
        {{"SumCH1.png", "SumCH1_ch.png"}, {"SumCH3.png", "SumCH3_ch.png"}},
        {{"InputY.png", "InputY.png"}, {"InputY.png", "InputY.png"}},
    };
    if (mode < 0 || mode > 2)
        return;
    // The name is picked by mode, then pair, then language: mode 1 on the second pair in English
    // gives SumCH3.png. An unknown mode has already returned and keeps the present picture.
    const char* name = names[mode][g_top->channelPair == 0 ? 0 : 1][chinese() ? 1 : 0];
    widget_ModeImage->setStyleSheet(
        QStringLiteral("QWidget#widget_ModeImage{background-image: url(:/MoLaTi/Image/Image/%1);}")
            .arg(QLatin1String(name)));
}

// ---- generator ----

void FormInputSet::levelFromSpin(const Level& level, double dB)
{
    if (!byUser(level.spin))
        return;
    const int code = levelCode(dB);
    level.edits->edit(g_top->device->getCurChannel(), code);
    // setValue makes the slider emit valueChanged, which calls levelFromSlider. This object lives
    // until the end of the function and marks the change as the program's own, so that byUser
    // there doesn't take it for a second edit.
    const FocusGate::ProgramWrite sibling;
    level.slider->setValue(code);
}

void FormInputSet::levelFromSlider(const Level& level, int code)
{
    if (!byUser(level.slider))
        return;
    level.edits->edit(g_top->device->getCurChannel(), code);
    // Same guard in the other direction: slider code 150 puts -25.0 dB in the box, and the box's
    // own signal must not come back as an edit.
    const FocusGate::ProgramWrite sibling;
    level.spin->setValue(levelDb(code));
}

void FormInputSet::on_spx_WhiteNoiseGain_valueChanged(double v) { levelFromSpin(white, v); }
void FormInputSet::on_sld_WhiteNoiseGain_valueChanged(int v) { levelFromSlider(white, v); }
void FormInputSet::on_spx_PinkGain_valueChanged(double v) { levelFromSpin(pink, v); }
void FormInputSet::on_sld_PinkGain_valueChanged(int v) { levelFromSlider(pink, v); }
void FormInputSet::on_spx_SineGain_valueChanged(double v) { levelFromSpin(sine, v); }
void FormInputSet::on_sld_SineGain_valueChanged(int v) { levelFromSlider(sine, v); }

void FormInputSet::noiseOff(QPushButton* button, PendingEdits& edits)
{
    if (!button->isChecked())
        return;
    // setChecked doesn't emit clicked, so the switch-off has to be recorded by hand on the next
    // line. A noise that is already off returned above and causes no send.
    button->setChecked(false);
    edits.edit(g_top->device->getCurChannel(), 0);
}

// White and pink noise exclude each other.
void FormInputSet::noiseClicked(QPushButton* button, PendingEdits& edits)
{
    if (!byUser(button))
        return;
    edits.edit(g_top->device->getCurChannel(), button->isChecked() ? 1 : 0);
    // This also runs when the click switched the noise off; noiseOff then finds the other button
    // unchecked and does nothing.
    if (button == btn_WhiteNoiseEnable)
        noiseOff(btn_PinkNoiseEnable, pinkEnableEdits);
    else
        noiseOff(btn_WhiteNoiseEnable, whiteEnableEdits);
}

void FormInputSet::on_btn_WhiteNoiseEnable_clicked()
{
    noiseClicked(btn_WhiteNoiseEnable, whiteEnableEdits);
}

void FormInputSet::on_btn_PinkNoiseEnable_clicked()
{
    noiseClicked(btn_PinkNoiseEnable, pinkEnableEdits);
}

void FormInputSet::on_spx_SineFreq_valueChanged(int value)
{
    if (!byUser(spx_SineFreq))
        return;
    // The box counts from 1 and the stored speed from 0: box value 3 is stored as 2, and
    // loadGenerator adds the 1 back.
    const int sineSpeed = value - 1;
    sineSpeedEdits.edit(g_top->device->getCurChannel(), sineSpeed);
    qCDebug(lcInputPage) << "SineFreq-qxv=" << sineSpeed;
}

// Any click on the sine switches both noises off.
void FormInputSet::on_btn_SineEnable_clicked()
{
    if (!byUser(btn_SineEnable))
        return;
    // Set at the click and not at the send, so sweepHoldsWindow already keeps the window open
    // while the start is still owed. The level box is locked below only until the sweep starts,
    // when setSweepLocks enables it again.
    sineEnable = btn_SineEnable->isChecked() ? 1 : 0;
    spx_SineFreq->setEnabled(sineEnable == 0);
    spx_SineGain->setEnabled(sineEnable == 0);
    sineEnableEdits.edit(g_top->device->getCurChannel(), sineEnable);
    noiseOff(btn_PinkNoiseEnable, pinkEnableEdits);
    noiseOff(btn_WhiteNoiseEnable, whiteEnableEdits);
}

// Shows the count, then advances it. With 300 steps, ticks 1 to 300 show 0 to 299, and tick 301
// shows 300 and queues the stop. The count then stays at the limit, so further ticks would queue
// the stop again until sendSineEnable halts the clock.
void FormInputSet::countProcess()
{
    progressBar->setValue(int(sweepCount));
    if (sweepCount < sweepSteps) {
        ++sweepCount;
        return;
    }
    // Over: the next tick sends the stop and stops the clock.
    btn_SineEnable->setChecked(false);
    sineEnable = 0;
    // The stop goes to the channel the sweep was started on, which need not be the current one by
    // now.
    sineEnableEdits.edit(sweepChannel, 0);
}

void FormInputSet::startSweepClock() { sweepTimer.start(); }
void FormInputSet::stopSweepClock() { sweepTimer.stop(); }
bool FormInputSet::sweepClockRunning() const { return sweepTimer.isActive(); }

// btn_SineEnable is not in the list, so a click can still end a running sweep.
void FormInputSet::setSweepLocks(bool locked)
{
    for (QWidget* w : std::initializer_list<QWidget*>{
             btn_Sum, btn_InputY, btn_Gneerator, btn_Analog, btn_Aes3, btn_Dante, btn_analog_0db,
             btn_analog_6db, spx_WhiteNoiseGain, spx_PinkGain, spx_SineFreq, sld_WhiteNoiseGain, sld_PinkGain,
             btn_WhiteNoiseEnable, btn_PinkNoiseEnable})
        w->setEnabled(!locked);
    spx_SineGain->setEnabled(true);   // the sine level stays adjustable while it sweeps
}

// The window stays while the page's own sweep is owed its start or runs. A
// sine enable found on by a reload, with no sweep of ours behind it, does
// not hold the window: the button shows it and one click stops it.
bool FormInputSet::sweepHoldsWindow() const
{
    return sineEnable != 0 && (sweepClockRunning() || sineEnableEdits.anyPending());
}

void FormInputSet::closeEvent(QCloseEvent* event)
{
    if (sweepHoldsWindow())
        event->ignore();
    else
        event->accept();
}

// ---- reload ----

void FormInputSet::loadValues()
{
    IDEVICE* dev = g_top->device;
    const int ch = dev->getCurChannel();
    const int code = pairFirst();
    btn_Sum->setText(g_top->channelPair == 0 ? text("Sum(Ch1+Ch2)", "叠加(Ch1+Ch2)")
                                             : text("Sum(Ch3+Ch4)", "叠加(Ch3+Ch4)"));
    label_Channel->setText((chinese() ? QStringLiteral("  ") : QString()) + channelCaption(ch != pairFirst()));
    // The mode is looked up by the pair's first channel and the source by the channel itself, the
    // same keys the click handlers use; with other keys an owed edit would not be found.
    const int inputMode = modeEdits.shown(code, dev->getInputMode(code));
    const int inputSource = sourceEdits.shown(ch, dev->getInputSource(ch));
    loadGenerator();
    showModePicture(inputMode);
    (inputMode == 0 ? btn_Stereo : inputMode == 1 ? btn_Sum : btn_InputY)->setChecked(true);
    // The position is the source code used by the click handlers. Any code outside 0 to 2, not
    // just 3, checks Dante, just as any mode other than 0 or 1 checks InputY.
    QRadioButton* const sources[] = {btn_Gneerator, btn_Analog, btn_Aes3};
    (inputSource >= 0 && inputSource < 3 ? sources[inputSource] : btn_Dante)->setChecked(true);
    showSensitivity(inputSource == 1);
}

void FormInputSet::loadGenerator()
{
    IDEVICE* dev = g_top->device;
    const int whiteGain = shownForAll(whiteGainEdits, dev->getWhiteNoiseGain(kFirstAmp));
    const int whiteEnable = shownForAll(whiteEnableEdits, dev->getWhiteNoiseEnable(kFirstAmp));
    const int pinkGain = shownForAll(pinkGainEdits, dev->getPinkNoiseGain(kFirstAmp));
    const int pinkEnable = shownForAll(pinkEnableEdits, dev->getPinkNoiseEnable(kFirstAmp));
    const int sineGain = shownForAll(sineGainEdits, dev->getSineGain(kFirstAmp));
    const int sineSpeed = uint16_t(shownForAll(sineSpeedEdits, dev->getSineSpeed(kFirstAmp)));
    sineEnable = uint16_t(shownForAll(sineEnableEdits, dev->getSineEnable(kFirstAmp)));
    const std::pair<const Level*, int> levels[] = {{&white, whiteGain}, {&pink, pinkGain}, {&sine, sineGain}};
    for (const auto& [level, code] : levels) {
        // Both setValue calls can emit valueChanged and run the level handlers; their byUser test
        // is what keeps a reload from turning into edits.
        level->spin->setValue(levelDb(code));
        level->slider->setValue(code);
    }
    btn_WhiteNoiseEnable->setChecked(whiteEnable != 0);
    btn_PinkNoiseEnable->setChecked(pinkEnable != 0);
    spx_SineFreq->setValue(sineSpeed + 1);
    btn_SineEnable->setChecked(sineEnable != 0);
    // a running sweep keeps its own locks (its sine level stays adjustable)
    if (!sweepClockRunning()) {
        spx_SineFreq->setEnabled(sineEnable == 0);
        spx_SineGain->setEnabled(sineEnable == 0);
    }
}

void FormInputSet::applyLanguage()
{
    Captions::apply(this, kCaptions, chinese());
}

// ---- the tick ----

void FormInputSet::sendPass()
{
    IDEVICE* dev = g_top->device;
    modeEdits.sendEach([this, dev](int code, int, int mode) {
        dev->setInputMode(code, uint8_t(mode));
        dev->sendInputMode(uint8_t(code), uint8_t(mode));
        // The edit may belong to the pair that is not on display; its mode is sent, but the
        // picture stays with the pair shown.
        if (code == pairFirst())
            showModePicture(mode);
    });
    sourceEdits.sendEach([dev](int ch, int, int source) {
        dev->setInputSource(ch, uint8_t(source));
        sendParam(ch, param_input_source, source);
    });
    sendGenerator();
}

// T is deduced from the setter passed in, so setters with different value types share this path.
// The storing callback ignores the channel because the value goes to all four, while sendParams
// takes the edits, the id and the width.
template <class T>
void FormInputSet::sendStored(PendingEdits& edits, void (IDEVICE::*set)(int, T), uint8_t id, int width)
{
    sendParams(edits, id, width, [set](int, int v) { storeForAll(set, v); });
}

void FormInputSet::sendGenerator()
{
    sendStored(whiteGainEdits, &IDEVICE::setWhiteNoiseGain, param_white_gain);
    sendStored(whiteEnableEdits, &IDEVICE::setWhiteNoiseEnable, param_white_enable);
    sendStored(pinkGainEdits, &IDEVICE::setPinkNoiseGain, param_pink_gain);
    sendStored(pinkEnableEdits, &IDEVICE::setPinkNoiseEnable, param_pink_enable);
    sendStored(sineGainEdits, &IDEVICE::setSineGain, param_sine_gain);
    sendStored(sineSpeedEdits, &IDEVICE::setSineSpeed, param_sine_speed, 2);
    // Comes last, so noise switch-offs from the same click and a new speed or level go out before
    // the sweep starts.
    sineEnableEdits.sendEach([this](int ch, int, int v) { sendSineEnable(ch, v); });
}

// The sine enable is stored like the other generator values, so a reload
// shows what the amplifier was last told.
void FormInputSet::sendSineEnable(int ch, int value)
{
    storeForAll(&IDEVICE::setSineEnable, value);
    sendParam(ch, param_sine_enable, value);
    // The length is taken from the speed box at the moment of sending. The box is locked during
    // the sweep, so it can't drift from the speed the sweep runs at through typing.
    sweepSteps = sineSweepSteps(spx_SineFreq->value());
    progressBar->setRange(0, int(sweepSteps));
    if (value != 0) {
        // Remembered for countProcess, which addresses the automatic stop with it.
        sweepChannel = ch;
        // A QTimer delivers its timeouts through the event loop, so no step is counted before
        // sweepCount is reset on the next line.
        startSweepClock();
        sweepCount = 0;
        progressBar->show();
        setSweepLocks(true);
    } else {
        qCDebug(lcInputPage) << "stop sine ";
        progressBar->hide();
        // Reached both by a click that switches the sine off and by the stop that countProcess
        // queues at the end of the sweep.
        stopSweepClock();
        setSweepLocks(false);
    }
}
