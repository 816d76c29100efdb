/*
 * Keeps one PendingEdit per channel and band in a flat vector. Single-entry calls go through
 * find(), which refuses what lies outside the range, while step(), clear() and the send loops walk
 * the whole vector.
 */
#include "PendingEdits.h"

PendingEdits::PendingEdits(int firstChannel, int lastChannel, int bandCount)
    : first(firstChannel), last(lastChannel), bands(bandCount > 0 ? bandCount : 1),
      entries(std::size_t((lastChannel - firstChannel + 1) * (bandCount > 0 ? bandCount : 1)))
{
}

PendingEdit* PendingEdits::find(int channel, int band)
{
    if (channel < first || channel > last || band < 0 || band >= bands)
        return nullptr;
    // Channel by channel, bands together: with first 4 and 8 bands, channel 5 band 2 is entry 10.
    // forOwed() reverses this, so change both together.
    return &entries[std::size_t((channel - first) * bands + band)];
}

const PendingEdit* PendingEdits::find(int channel, int band) const
{
    return const_cast<PendingEdits*>(this)->find(channel, band);
}

bool PendingEdits::edit(int channel, int band, int value)
{
    PendingEdit* e = find(channel, band);
    if (e)
        e->edit(value);
    return e != nullptr;
}

bool PendingEdits::change(int channel, int band, int value, uint8_t cap)
{
    PendingEdit* e = find(channel, band);
    if (e)
        e->change(value, cap);
    return e != nullptr;
}

void PendingEdits::step()
{
    for (PendingEdit& e : entries)
        e.step();
}

bool PendingEdits::pending(int channel, int band) const
{
    const PendingEdit* e = find(channel, band);
    return e && e->pending();
}

bool PendingEdits::anyPending() const
{
    for (const PendingEdit& e : entries)
        if (e.pending())
            return true;
    return false;
}

int PendingEdits::shown(int channel, int band, int modelValue) const
{
    const PendingEdit* e = find(channel, band);
    // After the last owed send the entry keeps its value but is no longer pending, so the model's
    // value shows again.
    return e && e->pending() ? e->value() : modelValue;
}

void PendingEdits::drop(int channel, int band)
{
    if (PendingEdit* e = find(channel, band))
        e->clear();
}

void PendingEdits::clear()
{
    for (PendingEdit& e : entries)
        e.clear();
}
