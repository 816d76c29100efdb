#pragma once
#include "PendingEdit.h"

#include <cstddef>
#include <vector>

// The pending edits of one kind of value on a window, one per channel and
// band they were made for: an edit is sent to the channel and band it was
// made for, whatever is current when the tick comes, and an edit of another
// channel never takes its place. Channels outside the window's own range
// are refused, so they are never sent.
class PendingEdits {
public:
    PendingEdits(int firstChannel, int lastChannel, int bands = 1);

    // False (and nothing kept) for a channel or band outside the range.
    bool edit(int channel, int band, int value);
    bool edit(int channel, int value) { return edit(channel, 0, value); }
    bool change(int channel, int band, int value, uint8_t cap = 0xFF);
    bool change(int channel, int value) { return change(channel, 0, value); }
    void step();

    // Calls send(channel, band, value) for every entry the tick owes a send,
    // channels then bands ascending: at most twice per burst...
    template <class Send> void sendEach(Send send) { forOwed(&PendingEdit::takeSend, send); }
    // ...or once per step.
    template <class Send> void sendEachOnce(Send send) { forOwed(&PendingEdit::takeOnce, send); }

    bool pending(int channel, int band = 0) const;
    bool anyPending() const;
    // What a reload shows: the user's value while its edit is pending,
    // else the model's.
    int shown(int channel, int band, int modelValue) const;
    int shown(int channel, int modelValue) const { return shown(channel, 0, modelValue); }
    // A newer write of the same field (a marker's drag) took over: the
    // pending edit is dropped unsent.
    void drop(int channel, int band = 0);
    void clear();

private:
    const PendingEdit* find(int channel, int band) const;
    PendingEdit* find(int channel, int band);

    template <class Send> void forOwed(bool (PendingEdit::*take)(), Send& send)
    {
        for (int i = 0; i < int(entries.size()); ++i) {
            PendingEdit& e = entries[std::size_t(i)];
            if ((e.*take)())
                send(first + i / bands, i % bands, e.value());
        }
    }

    int first;
    int last;
    int bands;
    std::vector<PendingEdit> entries;
};
