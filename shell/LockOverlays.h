#pragma once
#include <QList>
#include <QObject>
#include <QPointer>
#include <QWidget>

// The front-panel lock's overlays and what they hold back. An overlay lies
// above the controls it covers and takes their clicks; while it shows, those
// controls take no keys either: Tab passes them by, the one that had the
// focus loses it, and a key sent to one does nothing. When the overlays go,
// each control takes the focus again as it did before. What lies outside
// them (the lock box) stays usable.
class LockOverlays : public QObject {
    Q_OBJECT
    Q_DISABLE_COPY(LockOverlays)
public:
    LockOverlays(const QList<QWidget*>& overlays, QObject* parent);

    // Shows or hides the overlays; run on every tick, it acts on a change.
    void setLocked(bool locked);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void holdBack();
    void keepPolicies(QWidget* control);
    void giveBack();
    QList<QWidget*> controlsUnder(const QWidget* overlay) const;
    bool isOverlay(const QWidget* widget) const;

    struct Held {
        QPointer<QWidget> widget;
        Qt::FocusPolicy policy;
    };
    QList<QWidget*> overlays;
    QList<QPointer<QWidget>> filtered;   // the controls whose keys are held back
    QList<Held> held;                    // every widget whose policy the lock changed, as it was
    bool locked = false;
};
