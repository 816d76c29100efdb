/*
 * Keeps the active faults as bits and drops them together when a positive count runs out.
 */
#include "EmuFaults.h"

void EmuFaults::set(Fault f, bool on)
{
    if (on)
        mask |= uint32_t(f);
    else
        mask &= ~uint32_t(f);
}

void EmuFaults::clear()
{
    mask = 0;
    remaining = -1;
}

void EmuFaults::consume()
{
    if (remaining > 0 && --remaining == 0)
        mask = 0;
}
