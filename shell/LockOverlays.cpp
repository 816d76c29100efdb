#include "LockOverlays.h"

#include <QEvent>

LockOverlays::LockOverlays(const QList<QWidget*>& overlays, QObject* parent)
    : QObject(parent), overlays(overlays)
{
}

void LockOverlays::setLocked(bool on)
{
    for (QWidget* overlay : overlays)
        overlay->setHidden(!on);
    if (on == locked)
        return;
    locked = on;
    if (on)
        holdBack();
    else
        giveBack();
}

void LockOverlays::holdBack()
{
    for (const QWidget* overlay : overlays) {
        for (QWidget* control : controlsUnder(overlay)) {
            held.append({control, control->focusPolicy()});
            control->setFocusPolicy(Qt::NoFocus);
            control->installEventFilter(this);
            if (control->window()->focusWidget() == control)
                control->clearFocus();
        }
    }
}

void LockOverlays::giveBack()
{
    for (const Held& h : held) {
        if (!h.control)
            continue;
        h.control->removeEventFilter(this);
        h.control->setFocusPolicy(h.policy);
    }
    held.clear();
}

// What the overlay's clicks would reach: the controls beside it, or inside
// its neighbours, whose centre lies under it, shown or not (a page button
// that a bridged pair hides may show again while the panel is locked).
QList<QWidget*> LockOverlays::controlsUnder(const QWidget* overlay) const
{
    QList<QWidget*> under;
    QWidget* area = overlay->parentWidget();
    const QRect covered = overlay->geometry();
    for (QWidget* w : area->findChildren<QWidget*>()) {
        if (w->focusPolicy() == Qt::NoFocus || isOverlay(w))
            continue;
        if (covered.contains(w->mapTo(area, w->rect().center())))
            under.append(w);
    }
    return under;
}

bool LockOverlays::isOverlay(const QWidget* widget) const
{
    for (const QWidget* overlay : overlays)
        if (widget == overlay || overlay->isAncestorOf(widget))
            return true;
    return false;
}

bool LockOverlays::eventFilter(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::Wheel:
        return true;
    default:
        return QObject::eventFilter(watched, event);
    }
}
