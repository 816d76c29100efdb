/*
 * Records which widget the latest key, wheel or mouse event went to, so that other code can ask
 * whether a change came from the user's hand. An application-wide event filter passes input to
 * note(), which stores the target and posts one marker event to the watch itself. When the marker
 * arrives, customEvent() clears the target unless a mouse button is still held. drives() answers
 * from that state, and from the exclusive button groups when the input was a key.
 */
#include "InputWatch.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QCoreApplication>
#include <QMouseEvent>

namespace {
// Posted when an input is noted; it comes once the delivery is over.
QEvent::Type inputOver()
{
    static const auto type = QEvent::Type(QEvent::registerEventType());
    return type;
}

InputWatch* watch = nullptr;

// Buttons that exclude each other: those of one exclusive group, or the
// auto-exclusive buttons of one parent.
bool exclusiveMates(const QWidget* a, const QWidget* b)
{
    const auto* x = qobject_cast<const QAbstractButton*>(a);
    const auto* y = qobject_cast<const QAbstractButton*>(b);
    if (!x || !y)
        return false;
    // Group membership decides first: a button in a non-exclusive group has no mates here, even if
    // it is auto-exclusive.
    if (x->group())
        return x->group() == y->group() && x->group()->exclusive();
    return !y->group() && x->autoExclusive() && y->autoExclusive() && x->parentWidget() == y->parentWidget();
}

bool within(const QWidget* widget, const QObject* container)
{
    // The parent chain is followed across window borders, so a popup's inner widget still counts
    // as within the combo box that owns it.
    for (const QWidget* w = widget; w; w = w->parentWidget())
        if (w == container)
            return true;
    return false;
}

void installWatch()
{
    InputWatch::install();
}
}

// Installed as the application object is made, before any window exists.
Q_COREAPP_STARTUP_FUNCTION(installWatch)

void InputWatch::install()
{
    QCoreApplication* app = QCoreApplication::instance();
    if (watch || !app)
        return;
    watch = new InputWatch;
    watch->setParent(app);
    app->installEventFilter(watch);
}

InputWatch::~InputWatch()
{
    // The application object owns the watch; clearing the pointer makes drives() answer false once
    // it is gone.
    if (watch == this)
        watch = nullptr;
}

bool InputWatch::drives(const QWidget* widget)
{
    return watch && watch->drivesWidget(widget);
}

bool InputWatch::drivesWidget(const QWidget* widget) const
{
    if (!target || !widget)
        return false;
    return within(target, widget) || (byKey && exclusiveMates(widget, target));
}

bool InputWatch::eventFilter(QObject* watched, QEvent* event)
{
    const QEvent::Type type = event->type();
    switch (type) {
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::Wheel:
        if (watched->isWidgetType())
            note(static_cast<QWidget*>(watched), type != QEvent::Wheel, false);
        break;
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseMove: {
        // a move without a button is the pointer passing by
        const bool held = static_cast<QMouseEvent*>(event)->buttons() != Qt::NoButton;
        // On a release, buttons() no longer holds the released button, so letting go of the last
        // one notes held as false and the next marker drops the target.
        if (watched->isWidgetType() && (held || type != QEvent::MouseMove))
            note(static_cast<QWidget*>(watched), false, held);
        break;
    }
    case QEvent::FocusOut:
        lostFocus(watched);
        break;
    default:
        break;
    }
    return false;
}

void InputWatch::note(QWidget* widget, bool key, bool buttonHeld)
{
    target = widget;
    byKey = key;
    held = buttonHeld;
    // One marker is enough for a burst of events; another is posted only after customEvent() has
    // received the last.
    if (endPosted)
        return;
    endPosted = true;
    QCoreApplication::postEvent(this, new QEvent(inputOver()));
}

void InputWatch::lostFocus(QObject* widget)
{
    if (target && within(target, widget)) {
        target = nullptr;
        held = false;
    }
}

void InputWatch::customEvent(QEvent* event)
{
    if (event->type() != inputOver())
        return;
    endPosted = false;
    if (!held)
        target = nullptr;
}
