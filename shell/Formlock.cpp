#include "Formlock.h"

#include "AmpText.h"
#include "CTOPRZM7.h"
#include "IDEVICE.h"
#include "LanguageTable.h"
#include "RefreshCode.h"
#include "WindowPlacement.h"

#include <QCloseEvent>
#include <QRegularExpressionValidator>

namespace {
constexpr int kLanguageMs = 100;
constexpr uint8_t kPad = '!';
}

Formlock::Formlock()
{
    setupUi(this);
    setAttribute(Qt::WA_StyledBackground);
    line_code->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]{0,8}")), this));
    // its own language check: it is not one of the model's displays
    languageTimer.callOnTimeout(&link, &CDisplayLink::timeOut);
    languageTimer.start(kLanguageMs);
}

Formlock::~Formlock() = default;

void Formlock::openForCode()
{
    WindowPlacement::dropMinMaxButtons(this);
    WindowPlacement::centreOnDesktop(this);
    settled = false;
    show();
    line_code->setText(QString());
}

Formlock::PanelLockRecord Formlock::panelLockRecord(const QString& code, uint8_t requested)
{
    PanelLockRecord record;
    record.fill(kPad);
    record.front() = requested;
    record.back() = requested;
    QByteArray bytes = AmpText::encode(code);
    std::copy_n(bytes.constData(), std::min<int>(bytes.size(), codeBytes), record.begin() + 1);
    bytes.fill('\0');
    return record;
}

void Formlock::on_btn_ok_clicked()
{
    IDEVICE* dev = g_top->device;
    const uint8_t requested = dev->getPanelLock(0) == 0 ? 1 : 0;
    PanelLockRecord record = panelLockRecord(line_code->text(), requested);
    requestedLock = requested;
    dev->sendPanelLock(record.data());
    record.fill(0);
    // nothing went out: say so at once instead of never
    if (dev->isOnline() == 0)
        dev->broadcastRefresh(cmd_panel_lock, 0, 0);
    settle();
}

void Formlock::on_btn_cancle_clicked()
{
    cancelRequest();
    settle();
}

// The main window shows the failure and puts the lock box back to the state
// it holds, undoing the box's own toggle.
void Formlock::cancelRequest()
{
    requestedLock = 0;
    g_top->device->broadcastRefresh(cmd_panel_lock, 0, 0);
}

void Formlock::settle()
{
    settled = true;
    close();
}

void Formlock::closeEvent(QCloseEvent* event)
{
    // The title bar's close button answers like Cancel.
    if (!settled)
        cancelRequest();
    settled = true;
    line_code->setText(QString());
    QWidget::closeEvent(event);
}


void Formlock::onTimeOut()
{
    if (link.languageChanged())
        applyLanguage();
}

void Formlock::applyLanguage()
{
    const bool zh = link.chinese();
    label->setText(LanguageTable::pick("Input Password", "输入密码", zh));
    btn_ok->setText(LanguageTable::pick("OK", "确定", zh));
    btn_cancle->setText(LanguageTable::pick("Cancle", "取消", zh));
    setWindowTitle(LanguageTable::pick("Password Box", "密码框", zh));
}
