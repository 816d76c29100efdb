#pragma once
#include "CDisplayLink.h"
#include "ProgramFileFlow.h"
#include "WaitFlag.h"
#include "ui_formprog.h"

#include <QByteArray>
#include <QWidget>
#include <cstdint>
#include <functional>

class PresetProgress;

// The presets dialog: the amplifier's 30 presets with their used flags and
// names; recall, store and delete, and saving a preset to a program file or
// loading one into a preset. It is also home to the full read of the
// current program, which the connect routines and the recall share.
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

    // Reads the preset from the amplifier into a program file image.
    void buildProgramFile(uint8_t program, ProgramTransfer::ReadDone done);
    // Writes a program file image into the preset in the amplifier.
    void sendProgramFile(uint8_t program, const QByteArray& image, ProgramTransfer::WriteDone done);
    // The two file buttons after their file dialogs, on selectedProgram.
    void saveProgramTo(const QString& path);
    void loadProgramFrom(const QString& path);
    ProgramFileFlow& programFiles() { return files; }
    // A recall, store, delete or file operation runs.
    bool busy() const { return working || files.busy(); }

    uint8_t dialogMode = ModeNone;
    uint8_t selectedProgram = 1;

public slots:
    void onRefresh(int code, int a, int b);
    void onTimeOut();

private slots:
    void on_btn_OK_clicked();
    void on_ProgTable_cellClicked(int row, int column);
    void on_btn_Cancel_clicked();
    void on_btn_savetopc_clicked();
    void on_btn_Loadfrompc_clicked();
    void on_btn_Delatesingle_clicked();

private:
    // How a recall ended, as far as the program can tell.
    enum class Recall {
        Answered,       // the amplifier answered it
        RunsRecalled,   // unanswered, but the read-back shows the recalled preset
        NotRecalled,    // never went out, or the read-back shows the former program
        LinkLost,       // unanswered, and the read-back failed
    };
    void recall();
    Recall recallAndRead(uint8_t n, PresetProgress& progress);
    Recall readBackRuns(uint8_t n, const QByteArray& formerName);
    void markRecalled(uint8_t n, PresetProgress& progress);
    static QByteArray nameOf(uint8_t program);
    void store();
    void showRecalled(uint8_t program);
    bool awaitOutcome(const WaitFlag::Wait& reply, const std::function<void(int)>& eachPoll = {});
    void message(const char* title, const char* titleZh, const char* text, const char* textZh);
    void applyLanguage();
    void refreshPresetRow(int n);
    bool rowUsed(int row, bool chinese) const;
    void enableForRow(int row, bool chinese);
    void followRow(int row);

    ProgramFileFlow files{this};
    bool working = false;
    CDisplayLink link{this};
};
