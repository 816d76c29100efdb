#pragma once
#include "CDisplayLink.h"
#include "ui_formlock.h"

#include <QTimer>
#include <QWidget>
#include <array>
#include <cstdint>

// The front-panel lock dialog: asks for the numeric code and sends the lock
// command with it. An unlocked panel is asked to lock, a locked one to
// unlock; the amplifier checks the code, the program keeps none. The result
// reaches the main window as cmd_panel_lock, which takes the new state from
// requestedLock. Not one of the model's displays: its own 100 ms timer
// follows the language.
class Formlock : public QWidget, public Ui::Formlock {
    Q_OBJECT
    Q_DISABLE_COPY(Formlock)
public:
    static constexpr int codeBytes = 8;
    using PanelLockRecord = std::array<uint8_t, 2 + codeBytes>;

    Formlock();
    ~Formlock() override;

    // Shows the dialog centred with an empty code field.
    void openForCode();
    // The lock command's payload: the state, the code's bytes padded with
    // '!', the state again.
    static PanelLockRecord panelLockRecord(const QString& code, uint8_t requested);

    uint8_t requestedLock = 0;   // what the last OK asked for: 1 lock, 0 unlock

public slots:
    void onRefresh(int, int, int) {}   // never attached: nothing refreshes it
    void onTimeOut();

private slots:
    void on_btn_ok_clicked();
    void on_btn_cancle_clicked();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void cancelRequest();
    void settle();
    void applyLanguage();

    bool settled = true;   // OK or Cancel answered this opening
    QTimer languageTimer;
    CDisplayLink link{this};
};
