#pragma once
#include "InputWatch.h"

#include <QWidget>

// The focus gate of every window: a widget's signal is the user's edit when
// the user's own input on that widget made it (a key, a click, a drag, the
// wheel: InputWatch), whatever holds the focus, or while the widget has the
// keyboard focus; never while the program is writing into its widgets.
// Push buttons take the focus by a click; sliders, spin boxes and combo
// boxes by a click or the wheel.
//
// The focus alone does not tell a write of the program from the user's
// edit: the widget the user worked last keeps the focus while a reload (a
// drag on a graph, a reply, the page's own send) writes the model's value
// into it. So every write of the program runs inside a ProgramWrite, and
// nothing a widget reports meanwhile is an edit. GUI thread only.
namespace FocusGate {

class ProgramWrite {
public:
    ProgramWrite();
    ~ProgramWrite();
    ProgramWrite(const ProgramWrite&) = delete;
    ProgramWrite& operator=(const ProgramWrite&) = delete;

    static bool running();
};

inline bool byUser(const QWidget* widget)
{
    return widget && !ProgramWrite::running() && (widget->hasFocus() || InputWatch::drives(widget));
}

} // namespace FocusGate
