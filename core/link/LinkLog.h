#pragma once
#include <QLoggingCategory>
#include <QString>
#include <cstdint>

Q_DECLARE_LOGGING_CATEGORY(lcUsb)
Q_DECLARE_LOGGING_CATEGORY(lcNet)
Q_DECLARE_LOGGING_CATEGORY(lcProtocol)

// Bytes as "%x " each, for the transports' diagnostic lines.
QString hexBytes(const uint8_t* bytes, int count);
