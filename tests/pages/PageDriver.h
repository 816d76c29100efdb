#pragma once
#include "AmpHarness.h"
#include "CTOPRZM7.h"
#include "IDEVICE.h"
#include "RefreshCode.h"

#include <QAbstractSpinBox>
#include <QTest>

// How the page tests work a page: open it the way its strip button does,
// type into a box as the user does, and read what reached the amplifier.
namespace PageDriver {

// The current channel and pair a page button sets, then the reload every
// display gets before the page shows.
inline void open(int channel, int pair)
{
    g_top->device->setCurChannel(uint8_t(channel));
    g_top->channelPair = uint8_t(pair);
    g_top->device->broadcastRefresh(cmd_reload, 0, 0);
}

// An amplifier strip's button: channels 4-7, pair 0 for strips 1 and 2.
inline void openStrip(int channel)
{
    open(channel, channel >= 6 ? 1 : 0);
}

// Clicks into the box, replaces its text and leaves it by `key` (Enter
// takes the typing, Tab abandons it).
inline void type(QAbstractSpinBox* box, const QString& text, Qt::Key key = Qt::Key_Return)
{
    QTest::mouseClick(box, Qt::LeftButton);
    box->selectAll();
    QTest::keyClicks(box, text);
    QTest::keyClick(box, key);
}

inline QList<QByteArray> sent(AmpHarness& harness, uint8_t cmd)
{
    harness.waitIdle();
    return harness.payloads(cmd);
}

inline QByteArray hex(const char* text)
{
    return QByteArray::fromHex(text);
}

}  // namespace PageDriver
