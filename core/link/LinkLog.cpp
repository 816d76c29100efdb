/*
 * Defines the link's log categories, quiet below warnings by default, and an unpadded hex dump:
 * 0x0A gives "a ".
 */
#include "LinkLog.h"

Q_LOGGING_CATEGORY(lcUsb, "dovan.usb", QtWarningMsg)
Q_LOGGING_CATEGORY(lcNet, "dovan.net", QtWarningMsg)
Q_LOGGING_CATEGORY(lcProtocol, "dovan.protocol", QtWarningMsg)

QString hexBytes(const uint8_t* bytes, int count)
{
    QString s;
    for (int i = 0; i < count; ++i)
        s += QString::number(bytes[i], 16) + QLatin1Char(' ');
    return s;
}
