#include "CPage.h"

#include "CTOPRZM7.h"
#include "Captions.h"
#include "IDEVICE.h"
#include "RefreshCode.h"

#include <QAbstractSpinBox>
#include <QEvent>
#include <QTimer>

CPage::CPage() : QWidget(nullptr)
{
    setWindowModality(Qt::ApplicationModal);
}

void CPage::sendParam(int channel, uint8_t id, int value, int width)
{
    const uint8_t bytes[2] = {uint8_t(value & 0xFF), uint8_t((value >> 8) & 0xFF)};
    dev()->sendParam(uint8_t(channel), id, bytes, uint8_t(width));
}

IDEVICE* CPage::dev()
{
    return g_top->device;
}

void CPage::startStep(int ms)
{
    if (!stepTimer) {
        stepTimer = new QTimer(this);
        connect(stepTimer, &QTimer::timeout, this, &CPage::timera_run);
    }
    stepTimer->start(ms);
}

void CPage::revertUntakenTyping(QAbstractSpinBox* box)
{
    box->setKeyboardTracking(false);
    box->installEventFilter(this);
}

bool CPage::eventFilter(QObject* watched, QEvent* event)
{
    // The box reports the abandoned text while it loses the focus; the
    // reload comes after that, from the event loop.
    if (event->type() == QEvent::FocusOut && qobject_cast<QAbstractSpinBox*>(watched))
        QTimer::singleShot(0, this, [this] {
            const FocusGate::ProgramWrite reload;
            loadValues();
        });
    return QWidget::eventFilter(watched, event);
}

// What a refresh writes into the widgets is the model's, even into the
// widget that keeps the focus while a graph is dragged.
void CPage::onRefresh(int code, int a, int b)
{
    const FocusGate::ProgramWrite reload;
    handleRefresh(code, a, b);
}

void CPage::handleRefresh(int code, int, int)
{
    if (code == cmd_reload)
        loadValues();
}

// The send pass shows what it sent, and its broadcasts reload every page.
void CPage::onTimeOut()
{
    const FocusGate::ProgramWrite tick;
    if (link.languageChanged())
        applyLanguage();
    sendPass();
}

QString CPage::text(const char* english, const char* chinese) const
{
    return Captions::pick(english, chinese, link.chinese());
}

int CPage::pairFirst()
{
    return g_top->channelPair == 0 ? 4 : 6;
}

int CPage::pairCode()
{
    return g_top->channelPair == 0 ? 0 : 2;
}

bool CPage::pairBridged()
{
    return g_top->device->getOutputMode(pairCode()) != 0;
}

QString CPage::channelCaption(int second) const
{
    static const char* const english[4] = {"Channel1", "Channel2", "Channel3", "Channel4"};
    static const char* const chinese[4] = {"通道1", "通道2", "通道3", "通道4"};
    const int k = pairCode() + (second ? 1 : 0);
    return text(english[k], chinese[k]);
}
