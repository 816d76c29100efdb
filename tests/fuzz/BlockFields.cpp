/*
 * Decides by the entry's name alone whether a block read may touch it, first for stored bytes,
 * then for decoded settings.
 */
#include "BlockFields.h"
#include "StoreSnapshot.h"
#include <QStringList>

namespace {
// Values the amplifier measures; no program block carries them.
const QStringList measured{"lineVoltage", "thermalActual", "electricCurrent", "loadStatus", "loadAverage"};

bool channelSetting(const QString& field, int ch)
{
    const QStringList parts = field.split('.');
    if (parts.size() != 2 || parts[1] != QString::number(ch) || measured.contains(parts[0]))
        return false;
    return StoreSnapshot::channelFields().contains(parts[0]);
}

bool bandOf(const QString& field, int ch)
{
    // The closing dot keeps channel 1 from matching a channel such as 10.
    return field.startsWith(QString("band.%1.").arg(ch));
}
}

bool blockMayChange(const QString& field, int block, int amp, bool applied)
{
    // Stored bytes are filed under 4 + amp, so block 3 of amp 2 is "block.6.3"; this holds even
    // when the block isn't applied.
    if (block >= 1 && block <= 3 && field == QString("block.%1.%2").arg(4 + amp).arg(block))
        return true;
    if (!applied)
        return false;
    switch (block) {
    case 1: return bandOf(field, amp);
    case 2: return bandOf(field, 4 + amp);
    case 3:
        // Block 3 carries settings of both channel amp and channel 4 + amp.
        return channelSetting(field, amp) || channelSetting(field, 4 + amp) || field == "reportEnable1"
               || field == "reportEnable2";
    case 4:
    case 5:
    case 6:
    case 7: return field == QString("curve.%1").arg(amp);
    default: return false;
    }
}
