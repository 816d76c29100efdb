#pragma once
#include <QObject>
#include <QPointer>

class QCloseEvent;
class QWidget;

// A routine that waits for the amplifier holds the window it runs in for as
// long as it waits. A close asked of a held window meanwhile, or of the main
// window (which would end the program under the wait), is taken back and
// asked again once the last wait has ended, so nothing the window would not
// let the user reach runs inside the wait, and no close is lost. A held
// window's own waiting routines do not start again.
//
//   void FormX::on_btn_Go_clicked()
//   {
//       const WaitHold hold(this);
//       ... queue the request and wait for its outcome ...
//   }   // a close asked meanwhile is carried out now
//
// GUI thread only.
class WaitHold {
public:
    explicit WaitHold(QWidget* window);
    ~WaitHold();
    WaitHold(const WaitHold&) = delete;
    WaitHold& operator=(const WaitHold&) = delete;

    // A routine waits in `window`.
    static bool holds(const QWidget* window);
    // While a routine waits anywhere, takes `event` back and closes
    // `window` once the last wait has ended; true when it did so.
    static bool deferClose(QWidget* window, QCloseEvent* event);

private:
    // Takes back the held window's close events.
    class CloseFilter : public QObject {
    public:
        bool eventFilter(QObject* watched, QEvent* event) override;
    };

    QPointer<QWidget> window;
    CloseFilter filter;
};
