#include "LimitPair.h"

#include <QLineEdit>
#include <QSignalBlocker>
#include <QSpinBox>
#include <algorithm>

LimitPair::LimitPair(QSpinBox* lowBox, QSpinBox* highBox, QObject* parent)
    : QObject(parent), low{lowBox}, high{highBox}
{
    connect(low.box, &QSpinBox::editingFinished, this, [this] { typingEnded(low); });
    connect(high.box, &QSpinBox::editingFinished, this, [this] { typingEnded(high); });
}

int LimitPair::takeLow(int value)
{
    return take(low, value, std::min(value, high.box->value() - 1));
}

int LimitPair::takeHigh(int value)
{
    return take(high, value, std::max(value, low.box->value() + 1));
}

int LimitPair::take(Entry& entry, int value, int bounded)
{
    QSpinBox* box = entry.box;
    bounded = std::clamp(bounded, box->minimum(), box->maximum());
    entry.typed = -1;
    if (bounded == value)
        return bounded;
    if (typing(box)) {
        entry.typed = value;
        entry.taken = bounded;
    } else {
        const QSignalBlocker quiet(box);
        box->setValue(bounded);
    }
    return bounded;
}

// A box the program has written since (a reload) keeps what it was given.
void LimitPair::typingEnded(Entry& entry)
{
    if (entry.typed < 0)
        return;
    if (entry.box->value() == entry.typed) {
        const QSignalBlocker quiet(entry.box);
        entry.box->setValue(entry.taken);
    }
    entry.typed = -1;
}

// The box's text is the user's own while typing goes on: the box writes
// its line edit (and so clears the mark) whenever it sets the value itself.
bool LimitPair::typing(const QSpinBox* box)
{
    const QLineEdit* edit = box->findChild<QLineEdit*>();
    return edit && edit->isModified();
}
