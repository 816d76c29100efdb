#pragma once
#include <QObject>

class QSpinBox;

// A low and a high limit, each in a spin box of its own, kept apart: an
// entry that would meet or cross the other limit is taken as one short of
// it (within the box's range), and the box shows what was taken, so the
// page and the amplifier never hold a range that cannot be met.
//
// A box with keyboard tracking reports each keystroke, so a value on its
// way may cross for a moment ("2" of "20" above a low limit of 10). It is
// taken bounded, but its text stays as typed so the typing can go on; the
// box shows the taken value when the typing ends (Enter, or leaving it).
class LimitPair : public QObject {
    Q_OBJECT
    Q_DISABLE_COPY(LimitPair)
public:
    LimitPair(QSpinBox* low, QSpinBox* high, QObject* parent);

    // What an entry of `value` into the low box takes: below the high box.
    int takeLow(int value);
    // What an entry of `value` into the high box takes: above the low box.
    int takeHigh(int value);

private:
    struct Entry {
        QSpinBox* box;
        // a bounded value still shown as typed, and what it was taken as
        int typed = -1;
        int taken = -1;
    };
    int take(Entry& entry, int value, int bounded);
    void typingEnded(Entry& entry);
    static bool typing(const QSpinBox* box);

    Entry low;
    Entry high;
};
