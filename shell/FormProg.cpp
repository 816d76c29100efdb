/*
 * Shows the amplifier's 30 presets in a table and switches its buttons between recalling and
 * storing. Refreshes from the model arrive in onRefresh one preset at a time and fill the matching
 * row, while the timeout handler only follows the language. The first column's text doubles as the
 * record of whether a preset is used: enableForRow reads it back through rowUsed, so the wording
 * written, compared and translated must all come from usedText. openIn sets the mode before it
 * works out the buttons, because enableForRow depends on it.
 */
#include "FormProg.h"

#include "AmpText.h"
#include "CTOPRZM7.h"
#include "FullRead.h"
#include "IDEVICE.h"
#include "LanguageTable.h"
#include "RefreshCode.h"
#include "WindowPlacement.h"

#include <QLoggingCategory>
#include <QRegularExpressionValidator>

Q_LOGGING_CATEGORY(lcPresets, "dovan.presets")

namespace {
constexpr int kPresets = 30;
constexpr int kNameBytes = 20;

QString usedText(bool used, bool chinese)
{
    return used ? LanguageTable::pick("have", "有", chinese) : LanguageTable::pick("no", "无", chinese);
}
}

FormProg::FormProg()
{
    setupUi(this);
    ProgTable->setColumnWidth(0, 60);
    ProgTable->setColumnWidth(1, 200);
    // refreshPresetRow and applyLanguage use these items without a null check, so each cell needs
    // one from the start; the table takes ownership.
    for (int row = 0; row < kPresets; ++row)
        for (int col = 0; col < 2; ++col)
            ProgTable->setItem(row, col, new QTableWidgetItem(QString()));
    // Limits typing to what fits the 20-byte name field; setText from code is not validated.
    lineEdit_Name->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[A-Za-z0-9]{0,20}")), this));
    // Attached only once the cells exist, since a refresh writes straight into them.
    link.attach();
}

FormProg::~FormProg() = default;

void FormProg::onRefresh(int code, int a, int)
{
    if (code == cmd_read_progname)
        refreshPresetRow(a);
}

void FormProg::onTimeOut()
{
    if (link.languageChanged())
        applyLanguage();
}

void FormProg::readAllParameters()
{
    FullRead::run(*g_top->device, *g_top);
}

QString FormProg::progNameToString(const char* name)
{
    return name ? AmpText::decode(name, kNameBytes) : QString();
}

void FormProg::openIn(Mode mode, bool chinese)
{
    const bool recall = mode == ModeRecall;
    WindowPlacement::dropMinMaxButtons(this);
    WindowPlacement::centreOnDesktop(this);
    setWindowTitle(recall ? LanguageTable::pick("Recall Preset", "调用预设", chinese)
                          : LanguageTable::pick("Store Preset", "保存预设", chinese));
    show();
    lineEdit_Name->setEnabled(!recall);
    if (!recall)
        lineEdit_Name->clear();
    btn_savetopc->setVisible(!recall);
    btn_Loadfrompc->setVisible(recall);
    btn_OK->setText(recall ? LanguageTable::pick("Recall", "调用", chinese)
                           : LanguageTable::pick("Save", "保存", chinese));
    dialogMode = mode;
    selectedProgram = 1;
    ProgTable->selectRow(0);
    // selectRow does not emit cellClicked, so the buttons for the first preset are set here.
    enableForRow(0, chinese);
}

void FormProg::on_ProgTable_cellClicked(int row, int)
{
    // Rows count from 0 and presets from 1: clicking row 4 selects preset 5.
    selectedProgram = uint8_t(row + 1);
    enableForRow(row, link.chinese());
}

void FormProg::on_btn_Cancel_clicked()
{
    close();
}

// A blank cell, not yet refreshed, counts as unused. The language must be the one the cell was
// written in, or a used preset is not recognised.
bool FormProg::rowUsed(int row, bool chinese) const
{
    const QTableWidgetItem* item = ProgTable->item(row, 0);
    return item && item->text() == usedText(true, chinese);
}

void FormProg::enableForRow(int row, bool chinese)
{
    const bool used = rowUsed(row, chinese);
    if (dialogMode == ModeRecall) {
        btn_OK->setEnabled(used);
        btn_savetopc->setEnabled(false);
    } else {
        // Storing may fill an empty preset, so OK does not depend on the used flag here as it does
        // for a recall.
        btn_OK->setEnabled(true);
        btn_savetopc->setEnabled(used);
    }
    btn_Delatesingle->setEnabled(used);
}

void FormProg::refreshPresetRow(int n)
{
    // Keeps the row within the table: 0 becomes preset 1 in row 0, and 31 becomes preset 30 in row
    // 29.
    n = qBound(1, n, kPresets);
    IDEVICE* dev = g_top->device;
    const bool used = dev->getProgUsed(n) == 1;
    const bool chinese = link.chinese();
    const QString name = progNameToString(dev->getProgName(n));
    const int row = n - 1;
    ProgTable->item(row, 0)->setText(usedText(used, chinese));
    ProgTable->item(row, 1)->setText(used ? name : QString());
    ProgTable->item(row, 0)->setIcon(QIcon(n == dev->getCurProgram()
                                               ? QStringLiteral(":/MoLaTi/Image/Image/proglock.png")
                                               : QStringLiteral(":/MoLaTi/Image/Image/key(up)-1.png")));
    lineEdit_Name->setText(name);
}

void FormProg::applyLanguage()
{
    const bool zh = link.chinese();
    btn_Loadfrompc->setText(LanguageTable::pick("LoadFromPC", "从电脑调用", zh));
    btn_savetopc->setText(LanguageTable::pick("SaveToPC", "保存至电脑", zh));
    btn_Delatesingle->setText(LanguageTable::pick("Delete", "删除", zh));
    btn_OK->setText(LanguageTable::pick("OK", "确认", zh));
    btn_Cancel->setText(LanguageTable::pick("Cancel", "取消", zh));
    label->setText(LanguageTable::pick("PRESET NAME", "当前程式名", zh));
    ProgTable->setHorizontalHeaderLabels({LanguageTable::pick("Preset", "预设", zh),
                                          LanguageTable::pick("Name", "程式名", zh)});
    for (int row = 0; row < kPresets; ++row) {
        QTableWidgetItem* item = ProgTable->item(row, 0);
        // Cells still in the other language are translated in place, without asking the model
        // again; blank cells match neither text and stay blank.
        if (item->text() == usedText(true, !zh))
            item->setText(usedText(true, zh));
        else if (item->text() == usedText(false, !zh))
            item->setText(usedText(false, zh));
    }
}
