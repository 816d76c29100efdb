#include "LinkLog.h"

Q_LOGGING_CATEGORY(lcUsb, "dovan.usb")
Q_LOGGING_CATEGORY(lcNet, "dovan.net")
Q_LOGGING_CATEGORY(lcProtocol, "dovan.protocol")

QString hexBytes(const uint8_t* bytes, int count)
{
    QString s;
    for (int i = 0; i < count; ++i)
        s += QString::number(bytes[i], 16) + QLatin1Char(' ');
    return s;
}
