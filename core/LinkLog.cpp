/*
 * Defines separate Qt logging categories, so USB, network and protocol messages can be filtered
 * independently.
 */
#include "LinkLog.h"

Q_LOGGING_CATEGORY(lcUsb, "dovan.usb")
Q_LOGGING_CATEGORY(lcNet, "dovan.net")
Q_LOGGING_CATEGORY(lcProtocol, "dovan.protocol")
