#include "LockOverlays.h"

#include <QEvent>
#include <algorithm>

namespace {
// How many focus proxies a policy set on `widget` passes through.
int proxyDepth(const QWidget* widget)
{
    int depth = 0;
    for (const QWidget* w = widget ? widget->focusProxy() : nullptr; w; w = w->focusProxy())
        ++depth;
    return depth;
}
}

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
            keepPolicies(control);
            control->setFocusPolicy(Qt::NoFocus);
            control->installEventFilter(this);
            filtered.append(control);
            if (control->window()->focusWidget() == control)
                control->clearFocus();
        }
    }
}

// Qt passes a focus policy set on a widget on to its focus proxy, and on
// from there: a spin box's line edit hands it to the spin box, so the line
// edit of a read-out that takes no focus would make it a Tab stop.
void LockOverlays::keepPolicies(QWidget* control)
{
    for (QWidget* w = control; w; w = w->focusProxy()) {
        const bool kept = std::any_of(held.cbegin(), held.cend(), [w](const Held& h) { return h.widget == w; });
        if (!kept)
            held.append({w, w->focusPolicy()});
    }
}

void LockOverlays::giveBack()
{
    for (const QPointer<QWidget>& control : filtered)
        if (control)
            control->removeEventFilter(this);
    filtered.clear();
    // each widget after every one that passes its policy on to it
    std::stable_sort(held.begin(), held.end(),
                     [](const Held& a, const Held& b) { return proxyDepth(a.widget) > proxyDepth(b.widget); });
    for (const Held& h : held)
        if (h.widget)
            h.widget->setFocusPolicy(h.policy);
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
