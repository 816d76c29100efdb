#pragma once
#include "Edition.h"
#include <QByteArray>

// Frames in hex with TT for this edition's type byte and OO for the other
// edition's, so one table serves both editions.
inline QByteArray frameHex(QByteArray hex)
{
    const uint8_t other = Edition::deviceType == 0xC4 ? 0xC2 : 0xC4;
    hex.replace("TT", QByteArray::number(Edition::deviceType, 16));
    hex.replace("OO", QByteArray::number(other, 16));
    return QByteArray::fromHex(hex);
}
