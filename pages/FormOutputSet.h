#pragma once
#include "CPage.h"
#include "ui_formoutputset.h"

// The "Output Mode Settings" window: one amplifier pair dual or bridged.
// It keeps no pending edits; Apply sends the checked mode at once.
class FormOutputSet : public CPage, public Ui::FormOutputSet {
    Q_OBJECT
    Q_DISABLE_COPY(FormOutputSet)
public:
    FormOutputSet();

    // The pair code (0 or 2) the page shows and Apply sends for.
    int shownPair() const { return pair; }

private slots:
    void on_btnModeEnter_clicked();
    void on_check_dual_clicked();
    void on_check_bridge_clicked();

protected:
    void loadValues() override;
    void applyLanguage() override;

private:
    void showMode();
    void applyMode(uint8_t mode);

    int pair = 0;
};
