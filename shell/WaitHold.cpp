#include "WaitHold.h"

#include <QCloseEvent>
#include <QHash>
#include <QList>
#include <QTimer>
#include <QWidget>

namespace {
// The holds now in force, by window, and the windows whose close was asked
// meanwhile, in the order asked.
struct Holds {
    QHash<const QWidget*, int> byWindow;
    int count = 0;
    QList<QPointer<QWidget>> closesDue;
};

Holds& registry()
{
    static Holds h;
    return h;
}

// From the event loop, once the routine that held the window has returned:
// a window hidden meanwhile is not closed again.
void closeLater(const QPointer<QWidget>& w)
{
    if (!w)
        return;
    QTimer::singleShot(0, w.data(), [w] {
        if (w && w->isVisible())
            w->close();
    });
}
}

WaitHold::WaitHold(QWidget* w) : window(w)
{
    Holds& h = registry();
    ++h.count;
    if (!w)
        return;
    ++h.byWindow[w];
    w->installEventFilter(&filter);
}

WaitHold::~WaitHold()
{
    Holds& h = registry();
    if (window) {
        auto it = h.byWindow.find(window.data());
        if (it != h.byWindow.end() && --it.value() <= 0)
            h.byWindow.erase(it);
    }
    if (--h.count > 0)
        return;
    const QList<QPointer<QWidget>> due = std::move(h.closesDue);
    h.closesDue.clear();
    for (const QPointer<QWidget>& w : due)
        closeLater(w);
}

bool WaitHold::holds(const QWidget* w)
{
    return registry().byWindow.contains(w);
}

bool WaitHold::deferClose(QWidget* w, QCloseEvent* event)
{
    Holds& h = registry();
    if (h.count <= 0 || !w)
        return false;
    event->ignore();
    if (!h.closesDue.contains(w))
        h.closesDue.append(w);
    return true;
}

bool WaitHold::CloseFilter::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::Close || !watched->isWidgetType())
        return false;
    return WaitHold::deferClose(static_cast<QWidget*>(watched), static_cast<QCloseEvent*>(event));
}
