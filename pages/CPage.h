#pragma once
#include "CDisplayLink.h"
#include "FocusGate.h"
#include "PendingEdits.h"

#include <QString>
#include <QWidget>

class IDEVICE;
class QAbstractSpinBox;
class QTimer;

// What every processing page shares. A page is a parentless,
// application-modal window made once and kept; it is one of the model's
// displays, reloads on cmd_reload, follows the language on the tick and
// then runs its send pass. Its edit slots act only for the widget the user
// works (byUser), store the value in a PendingEdits of the channel it was
// edited for, and the send pass writes and sends what is owed. Refreshes,
// the tick and the reload after abandoned typing write the widgets as the
// program (FocusGate::ProgramWrite), so nothing they show is an edit, even
// in the widget that has the focus; a slot that keeps a sibling in step
// writes it the same way.
//
// A page's constructor builds its form, clears its values, then calls
// attach() last: from then on broadcasts reach it.
class CPage : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY(CPage)
public:
    CPage();

    // One page parameter of one or two bytes, low byte first.
    static void sendParam(int channel, uint8_t id, int value, int width = 1);

public slots:
    void onRefresh(int code, int a, int b);
    void onTimeOut();

protected slots:
    // The 500 ms step of the pages that have one (startStep).
    virtual void timera_run() {}

protected:
    void attach() { link.attach(); }
    void startStep(int ms = 500);
    // A spin box without keyboard tracking takes a typed value on Enter
    // only; leaving it any other way puts the page's value back, so the box
    // never shows a value that was not taken.
    void revertUntakenTyping(QAbstractSpinBox* box);
    bool eventFilter(QObject* watched, QEvent* event) override;

    // Reads the page's values from the model into its fields and widgets.
    virtual void loadValues() = 0;
    // Sets every caption the page translates, by curLanguage.
    virtual void applyLanguage() = 0;
    // Writes and sends what the page's edits owe, in the page's order.
    virtual void sendPass() {}
    // A refresh code and its values; by default cmd_reload reloads.
    virtual void handleRefresh(int code, int a, int b);

    static bool byUser(const QWidget* widget) { return FocusGate::byUser(widget); }
    static IDEVICE* dev();

    // Sends what the edits owe as page parameters, each stored first.
    template <class Store> static void sendParams(PendingEdits& edits, uint8_t id, int width, Store store)
    {
        edits.sendEach([&](int ch, int, int v) {
            store(ch, v);
            sendParam(ch, id, v, width);
        });
    }

    bool chinese() const { return link.chinese(); }
    QString text(const char* english, const char* chinese) const;

    // Pair addressing by the hub's channelPair: channel A is 4 for pair 0
    // and 6 for any other value, channel B is A + 1.
    static int pairFirst();
    static int pairCode();        // 0 or 2, for the output mode
    static bool pairBridged();
    // "Channel1", "Channel2" (or 3 and 4) by channelPair and curLanguage.
    QString channelCaption(int second) const;

    CDisplayLink link{this};

private:
    QTimer* stepTimer = nullptr;
};
