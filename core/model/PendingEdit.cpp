/*
 * Counts the sends owed for one value: edit() owes one at once, change() after step(), and the
 * take methods pay them off.
 */
#include "PendingEdit.h"

namespace {
uint8_t raised(uint8_t count, uint8_t cap)
{
    return count < cap ? uint8_t(count + 1) : cap;
}
}

void PendingEdit::edit(int value)
{
    current = value;
    sendCount = raised(sendCount, 0xFF);
}

void PendingEdit::change(int value, uint8_t cap)
{
    current = value;
    changeCount = raised(changeCount, cap);
}

void PendingEdit::step()
{
    if (changeCount == 0)
        return;
    changeCount = 0;
    sendCount = raised(sendCount, 0xFF);
}

bool PendingEdit::takeSend()
{
    if (sendCount == 0)
        return false;
    // Five quick edits count as 2 here, so this tick sends, the next sends again, then nothing is
    // owed.
    if (sendCount > 2)
        sendCount = 2;
    --sendCount;
    return true;
}

bool PendingEdit::takeOnce()
{
    if (sendCount == 0)
        return false;
    sendCount = 0;
    return true;
}

void PendingEdit::clear()
{
    sendCount = 0;
    changeCount = 0;
}
