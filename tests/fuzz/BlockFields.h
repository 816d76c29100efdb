#pragma once
#include <QString>

// Whether reading program block `block` (1-7) for amplifier index `amp`
// may change store entry `field` (as StoreSnapshot names it): the stored
// block bytes always, and when the block is applied the bands, channel
// settings or curve it decodes to. Measured values never.
bool blockMayChange(const QString& field, int block, int amp, bool applied);
