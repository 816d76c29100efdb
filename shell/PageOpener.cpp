/*
 * Turns clicks on the form's buttons into opened pages. The list builders find buttons by object
 * name and give each a channel and a pair number; add() ties those to a page, and a click runs
 * open(), which sets the shared g_top state before the page shows.
 */
#include "PageOpener.h"

#include "CTOPRZM7.h"
#include "FocusGate.h"
#include "IDEVICE.h"
#include "RefreshCode.h"
#include "WindowPlacement.h"

#include <QPushButton>
#include <QWidget>

PageOpener::PageOpener(QWidget* form) : QObject(form), form(form) {}

QPushButton* PageOpener::button(const QString& name) const
{
    auto* b = form->findChild<QPushButton*>(name);
    Q_ASSERT_X(b, "PageOpener", qPrintable(name));
    return b;
}

QList<PageOpener::Button> PageOpener::strips(const QString& prefix, uint8_t firstChannel) const
{
    QList<Button> list;
    // Strips 1 and 2 get pair 0, strips 3 and 4 pair 1: with firstChannel 4, strip 3 is channel 6,
    // pair 1.
    for (int k = 0; k < 4; ++k)
        list.append({button(prefix + QString::number(k + 1)), uint8_t(firstChannel + k), uint8_t(k / 2)});
    return list;
}

QList<PageOpener::Button> PageOpener::ampStrips(const QString& prefix) const
{
    return strips(prefix, 4);
}

QList<PageOpener::Button> PageOpener::inputStrips(const QString& prefix) const
{
    return strips(prefix, 0);
}

QList<PageOpener::Button> PageOpener::pairButtons(const QString& prefix) const
{
    return {{button(prefix + QLatin1String("1")), 0, 0}, {button(prefix + QLatin1String("2")), 2, 1}};
}

void PageOpener::add(QWidget* page, const QList<Button>& buttons, QSize fixedSize)
{
    for (const Button& b : buttons)
        connect(b.button, &QPushButton::clicked, this, [this, b, page, fixedSize] { open(b, page, fixedSize); });
}

bool PageOpener::open(const Button& b, QWidget* page, QSize fixedSize)
{
    // A click by code, not by the user, leaves the focus elsewhere.
    if (!FocusGate::byUser(b.button))
        return false;
    if (fixedSize.isValid())
        page->setFixedSize(fixedSize);
    // Changing window flags hides a visible page, so show() has to come later; the size is set
    // earlier because centring reads it.
    WindowPlacement::dropMinMaxButtons(page);
    WindowPlacement::centreOnDesktop(page);
    g_top->device->setCurChannel(b.channel);
    g_top->channelPair = b.pair;
    g_top->device->broadcastRefresh(cmd_reload, 0, 0);
    page->show();
    return true;
}
