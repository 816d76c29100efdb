/*
 * Queues what the user sets on the load page, separately for amplifier channels 4 to 7, and hands
 * it to the model and the amplifier in sendPass. A Test or Record click travels further: the
 * queued mode is sent, a pause follows, and startSweep then broadcasts cmd_start_testload, on
 * which the impedance plot begins its sweep. The plot reports the end back to sweepEnded, which
 * speaks up only when an answer was missing.
 */
#include "FormLoad.h"

#include "CTOPRZM7.h"
#include "Captions.h"
#include "IDEVICE.h"
#include "LimitPair.h"
#include "LoadLog.h"
#include "MessageBoxes.h"
#include "RefreshCode.h"

#include <QCloseEvent>
#include <QMessageBox>
#include <QTimer>

namespace {
// Index of the "Testing" row in kStatusTexts, so that row has to stay at position 8.
constexpr uint8_t kTesting = 8;
constexpr int kStatusEvery = 6;   // ticks between two refreshes of the measured values

struct StatusText {
    const char* english;
    const char* chinese;
};
// by LoadStatus: bits 0-2 low, mid and high frequency faults, 8 testing
const StatusText kStatusTexts[] = {
    {"Normal", "正常"},
    {"LowFreq Error", "低频错误"},
    {"MidFreq Error", "中频错误"},
    {"L-M Freq Error", "低中频错误"},
    {"HighFreq Error", "高频错误"},
    {"L-H Freq Error", "低高频错误"},
    {"M-H Freq Error", "中高频错误"},
    {"L-M-H Freq Error", "低中高频错误"},
    {"Testing", "测试中"},
};

const Caption kCaptions[] = {
    {"FormLoad", "Load Setting", "负载设置"},
    {"label", "Continuous \nLoad Monitoring", "连续负载监测"},
    {"btn_TestEnable", "Test", "测试"},
    {"btn_RecordEnable", "Record", "记录"},
    {"label_2", "LOAD STATUS", "负载状态"},
    {"label_3", "AVERAGE IMPEDANCE", "监测平均阻值"},
    {"label_4", "HIGH LIMIT", "负载阻值上限"},
    {"label_5", "LOW LIMIT", "负载阻值下限"},
    {"label_6", "NOMINAL IMPEDANCE", "负载阻值标准值"},
};

bool isAmpChannel(int ch)
{
    return ch >= 4 && ch <= 7;
}

// Whole and remainder are split with integer arithmetic: 83 gives 8 and 3, shown as "8.3", and 5
// gives "0.5".
QString averageText(uint16_t tenths)
{
    return QStringLiteral("%1.%2").arg(tenths / 10).arg(tenths % 10);
}
}

FormLoad::FormLoad()
{
    setupUi(this);
    // A running flag left set would make testAllowed refuse every test and closeEvent refuse to
    // close.
    g_top->device->setSweepRunning(0);
    spx_LoadNomianl->hide();
    label_6->hide();
    limits = new LimitPair(spx_LoadL, spx_LoadH, this);
    connect(widget_wave, &FormWave::sweepFinished, this, &FormLoad::sweepEnded);
    attach();
}

bool FormLoad::testAllowed() const
{
    return g_top->device->isOnline() >= 1 && g_top->device->getSweepRunning() == 0;
}

void FormLoad::on_btn_TestEnable_clicked()
{
    if (!testAllowed() || !byUser(btn_TestEnable))
        return;
    // The record flag changes only when edit returns true. The plot reads it when the sweep
    // starts, to tell a plain sweep from a record sweep.
    if (testMode.edit(g_top->device->getCurChannel(), load_test))
        g_top->device->setLoadRecord(0);
}

void FormLoad::on_btn_RecordEnable_clicked()
{
    if (!testAllowed())
        return;
    if (byUser(btn_RecordEnable) && testMode.edit(g_top->device->getCurChannel(), load_record))
        g_top->device->setLoadRecord(1);
    qCDebug(lcLoad) << "state=" << g_top->device->getLoadRecord();
}

// The low limit stays below the high one, on the page and on the
// amplifier: a range the load monitoring could never meet is not sent.
void FormLoad::on_spx_LoadH_valueChanged(int value)
{
    if (byUser(spx_LoadH))
        highLimit.edit(g_top->device->getCurChannel(), limits->takeHigh(value));
}

void FormLoad::on_spx_LoadL_valueChanged(int value)
{
    if (byUser(spx_LoadL))
        lowLimit.edit(g_top->device->getCurChannel(), limits->takeLow(value));
}

void FormLoad::on_spx_LoadNomianl_valueChanged(int value)
{
    // Without the byUser test, the setValue calls in loadValues could queue the device's own
    // values as edits.
    if (byUser(spx_LoadNomianl))
        nominal.edit(g_top->device->getCurChannel(), value);
}

void FormLoad::sendPass()
{
    IDEVICE* dev = g_top->device;
    testMode.sendEach([this](int ch, int, int mode) { sendTestMode(ch, mode); });
    sendParams(highLimit, param_load_high, 1, [dev](int ch, int v) { dev->setLoadHighLimit(ch - 4, uint8_t(v)); });
    sendParams(lowLimit, param_load_low, 1, [dev](int ch, int v) { dev->setLoadLowLimit(ch - 4, uint8_t(v)); });
    sendParams(nominal, param_load_nominal, 1, [dev](int ch, int v) { dev->setLoadNominal(ch - 4, uint8_t(v)); });
    refreshStatus();
}

// The amplifier is given a moment to enter the test mode before the first
// request; the tick goes on meanwhile.
void FormLoad::sendTestMode(int ch, int mode)
{
    IDEVICE* dev = g_top->device;
    // The model counts amplifier channels from 0, while sendParam takes the channel itself:
    // channel 6 is passed as 2 here and as 6 below.
    dev->setLoadTestEnable(ch - 4, uint8_t(mode));
    sendParam(ch, param_load_test, mode);
    // Covers the pause, when the sweep is not running yet but the page must already stay open;
    // startSweep takes the count back.
    ++sweepsStarting;
    // The lambda keeps ch, so switching channels during the pause does not redirect the sweep.
    // With this as context, the timer does not fire into a destroyed page.
    QTimer::singleShot(testModePauseMs, this, [this, ch] { startSweep(ch); });
}

void FormLoad::startSweep(int ch)
{
    --sweepsStarting;
    btn_LoadStatus->setText(text(kStatusTexts[kTesting].english, kStatusTexts[kTesting].chinese));
    g_top->device->broadcastRefresh(cmd_start_testload, ch, 0);
}

void FormLoad::refreshStatus()
{
    // Five calls return here with tickCount at 1 to 5; the sixth resets it and refreshes.
    if (++tickCount < kStatusEvery)
        return;
    tickCount = 0;
    // Uses the channel last loaded, because the current channel may meanwhile lie outside 4 to 7.
    showStatus(g_top->device->getLoadStatus(channel), g_top->device->getLoadAverage(channel));
}

void FormLoad::showStatus(uint8_t status, uint16_t tenths)
{
    // Status 5 has bits 0 and 2 set and picks "L-H Freq Error". The size test keeps the index
    // inside the table.
    const StatusText& row = status < std::size(kStatusTexts) ? kStatusTexts[status] : kStatusTexts[0];
    btn_LoadStatus->setText(text(row.english, row.chinese));
    btn_Averrange->setText(averageText(tenths));
}

void FormLoad::loadValues()
{
    IDEVICE* dev = g_top->device;
    const int ch = dev->getCurChannel();
    // For any other channel the page keeps showing the amplifier channel it loaded before.
    if (!isAmpChannel(ch))
        return;
    channel = ch;
    const QString n = QString::number(ch - 3);
    ch_label->setText(chinese() ? QString::fromUtf8("通道%1负载设置").arg(n)
                                : QStringLiteral("Channel%1 Load Settings").arg(n));
    showStatus(dev->getLoadStatus(ch), dev->getLoadAverage(ch));
    const int a = ch - 4;
    // While an edit is still unsent, shown returns the user's value instead of the device's, so a
    // reload does not undo it.
    spx_LoadH->setValue(highLimit.shown(ch, dev->getLoadHighLimit(a)));
    spx_LoadL->setValue(lowLimit.shown(ch, dev->getLoadLowLimit(a)));
    spx_LoadNomianl->setValue(nominal.shown(ch, dev->getLoadNominal(a)));
}

void FormLoad::applyLanguage()
{
    Captions::apply(this, kCaptions, chinese());
}

// A Test or Record on its way to the sweep holds the page open as the sweep
// itself does.
void FormLoad::closeEvent(QCloseEvent* event)
{
    // The tests cover a click's successive stages: queued in testMode, waiting out the pause,
    // sweep running. Dropping one would let the page close in between.
    if (g_top->device->getSweepRunning() != 0 || testMode.anyPending() || sweepsStarting > 0)
        event->ignore();
    else
        event->accept();
}

// A sweep the amplifier stopped answering is no result: the user is told,
// and a record sweep has left the reference curve as it was.
void FormLoad::sweepEnded(const LoadSweep::Outcome& outcome)
{
    if (outcome.complete() && outcome.statusAnswered)
        return;
    QString message;
    // Missing points take precedence; the missing status is reported only when all points were
    // answered.
    if (!outcome.complete()) {
        message = text("The load test is incomplete: the amplifier stopped answering after %1 of 362 points.",
                       "负载测试未完成：功放在 %1 个测试点（共 362 个）之后停止应答。")
                      .arg(outcome.answered);
        if (outcome.record)
            message += QLatin1Char('\n') + text("The reference curve was not changed.", "参考曲线未改变。");
    } else {
        message = text("The amplifier did not report the load status after the test.",
                       "测试后功放没有回报负载状态。");
    }
    auto* box = new QMessageBox(QMessageBox::Warning, text("Load Setting", "负载设置"), message,
                                QMessageBox::Ok, this);
    box->setTextFormat(Qt::PlainText);
    MessageBoxes::makeReadable(box);
    box->setWindowModality(Qt::ApplicationModal);
    // show returns at once, so the box has to outlive this function and deletes itself when
    // closed.
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->show();
}
