/*
 * Defines the load sweep's log category; by default warnings show and the per-step debug lines
 * stay silent.
 */
#include "LoadLog.h"

Q_LOGGING_CATEGORY(lcLoad, "dovan.load", QtWarningMsg)
