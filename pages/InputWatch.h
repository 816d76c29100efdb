#pragma once
#include <QObject>
#include <QPointer>
#include <QWidget>

class QEvent;

// Which widget the user's own input is on right now: the widget a key, a
// click, a drag or the wheel went to. The focus does not tell it: Qt
// clicks a radio button's neighbour for an arrow key before it moves the
// focus there, and a click into a window that is not active moves a
// slider without giving it the focus.
//
// The watch sees every input event as the application delivers it and
// keeps its widget until the event loop goes on to posted events, that is
// until the delivery and all it ran are over; while a mouse button is held
// it keeps it longer (a drag, or a press on a slider's groove that repeats
// on a timer). It drops the widget at once when that widget loses the
// focus: what a spin box reports while it loses the focus (typing given
// up by Tab or a click elsewhere) is its leaving, not the input.
// GUI thread only; made once, with the application object.
class InputWatch : public QObject {
    Q_OBJECT
    Q_DISABLE_COPY(InputWatch)
public:
    // The user's input is on `widget`: on the widget itself, on a part of
    // it (the list a combo box opens), or, for a key, on a button of its
    // exclusive group (the arrow keys check the neighbour).
    static bool drives(const QWidget* widget);

    static void install();
    ~InputWatch() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void customEvent(QEvent* event) override;

private:
    InputWatch() = default;
    void note(QWidget* widget, bool key, bool buttonHeld);
    void lostFocus(QObject* widget);
    bool drivesWidget(const QWidget* widget) const;

    QPointer<QWidget> target;
    bool byKey = false;
    bool held = false;
    bool endPosted = false;
};
