#pragma once
#include <QWidget>

// The focus gate of every window: a widget's signal is the user's edit only
// while that widget has the keyboard focus, so values the program writes
// into its own widgets (a reload, a sibling kept in step) are not taken for
// edits. Push buttons take the focus by a click; sliders, spin boxes and
// combo boxes by a click or the wheel.
namespace FocusGate {
inline bool byUser(const QWidget* widget)
{
    return widget && widget->hasFocus();
}
}
