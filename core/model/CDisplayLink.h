#pragma once
#include "IDISPWIDGET.h"

#include <QObject>
#include <cstdint>

// Joins a window to the device model as one of its displays. refresh() and
// timeOut() only emit notifyRefresh / notifyTimeOut, which reach the owner's
// onRefresh / onTimeOut with automatic connections: at once on the GUI
// thread, queued when a reply raised them on the protocol thread. Owned as a
// member, so the window is detached before any of its widgets goes.
class CDisplayLink : public QObject, public IDISPWIDGET {
    Q_OBJECT
    Q_DISABLE_COPY(CDisplayLink)
public:
    template <class Owner>
    explicit CDisplayLink(Owner* owner)
    {
        connect(this, &CDisplayLink::notifyRefresh, owner, &Owner::onRefresh);
        connect(this, &CDisplayLink::notifyTimeOut, owner, &Owner::onTimeOut);
    }
    ~CDisplayLink() override;

    // Joins the model's display list: the window is then fully built, since
    // a broadcast on the GUI thread runs its slots at once.
    void attach();
    void detach();

    void refresh(int code, int a, int b) override;
    void timeOut() override;

    // Takes the model's language (0 English, 1 Chinese); true when it
    // differs from the one the window applied last.
    bool languageChanged();
    bool chinese() const { return curLanguage == 1; }

signals:
    void notifyRefresh(int code, int a, int b);
    void notifyTimeOut();

private:
    uint8_t curLanguage = 0;
    bool attached = false;
};
