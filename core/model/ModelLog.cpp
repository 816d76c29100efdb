/*
 * Defines the model's log category, silent below warnings unless rules enable it.
 */
#include "ModelLog.h"

Q_LOGGING_CATEGORY(lcModel, "dovan.model", QtWarningMsg)
