/*
 * Defines the connect log category, with debug output off by default.
 */
#include "ConnectLog.h"

Q_LOGGING_CATEGORY(lcConnect, "dovan.connect", QtWarningMsg)
