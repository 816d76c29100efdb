#pragma once
#include "CDisplayLink.h"
#include "ui_formprog.h"

#include <QWidget>
#include <cstdint>

// The presets dialog: the amplifier's 30 presets with their used flags and
// names. It is also home to the full read of the current program, which the
// connect routines and the recall share.
class FormProg : public QWidget, public Ui::FormProg {
    Q_OBJECT
    Q_DISABLE_COPY(FormProg)
public:
    enum Mode : uint8_t { ModeNone = 0, ModeRecall = 1, ModeStore = 2 };

    FormProg();
    ~FormProg() override;

    IDISPWIDGET& display() { return link; }

    // Reads the seven blocks of the four amplifier channels of the current
    // program, block-major, each awaited on the hub's waitReply.
    static void readAllParameters();
    // A 20-byte program name as shown: up to its first zero byte.
    static QString progNameToString(const char* name);

    // Shows the dialog in recall or store mode, in the given language.
    void openIn(Mode mode, bool chinese);

    uint8_t dialogMode = ModeNone;
    uint8_t selectedProgram = 1;

public slots:
    void onRefresh(int code, int a, int b);
    void onTimeOut();

private slots:
    void on_ProgTable_cellClicked(int row, int column);
    void on_btn_Cancel_clicked();

private:
    void applyLanguage();
    void refreshPresetRow(int n);
    bool rowUsed(int row, bool chinese) const;
    void enableForRow(int row, bool chinese);

    CDisplayLink link{this};
};
