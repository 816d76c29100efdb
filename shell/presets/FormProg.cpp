#include "FormProg.h"

#include "AmpText.h"
#include "CTOPRZM7.h"
#include "FullRead.h"
#include "HighlightedRow.h"
#include "IDEVICE.h"
#include "LanguageTable.h"
#include "MessageBoxes.h"
#include "PresetProgress.h"
#include "ProgramFileDialog.h"
#include "RefreshCode.h"
#include "WaitHold.h"
#include "WindowPlacement.h"

#include <QLoggingCategory>
#include <QRegularExpressionValidator>
#include <QScopedValueRollback>

Q_LOGGING_CATEGORY(lcPresets, "dovan.presets", QtWarningMsg)

namespace {
constexpr int kPresets = 30;
constexpr int kNameBytes = 20;
constexpr int kPollMs = 10;
constexpr int kRecallRisingPolls = 800;
constexpr unsigned kStoreSettleMs = 600;
const char* const kCurrentIcon = ":/MoLaTi/Image/Image/proglock.png";
const char* const kPresetIcon = ":/MoLaTi/Image/Image/key(up)-1.png";

QString usedText(bool used, bool chinese)
{
    return used ? LanguageTable::pick("have", "有", chinese) : LanguageTable::pick("no", "无", chinese);
}

IDEVICE* device()
{
    return g_top->device;
}
}

FormProg::FormProg()
{
    setupUi(this);
    ProgTable->setColumnWidth(0, 60);
    ProgTable->setColumnWidth(1, 200);
    for (int row = 0; row < kPresets; ++row)
        for (int col = 0; col < 2; ++col)
            ProgTable->setItem(row, col, new QTableWidgetItem(QString()));
    lineEdit_Name->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[A-Za-z0-9]{0,20}")), this));
    // the buttons act on the highlighted preset; the table always has one
    HighlightedRow::follow(ProgTable, this, [this](int row) {
        if (row >= 0)
            followRow(row);
    });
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
    FullRead::run(*device(), *g_top);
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
    enableForRow(0, chinese);
}

void FormProg::on_ProgTable_cellClicked(int row, int)
{
    followRow(row);
}

void FormProg::followRow(int row)
{
    selectedProgram = uint8_t(row + 1);
    enableForRow(row, link.chinese());
}

void FormProg::on_btn_Cancel_clicked()
{
    close();
}

void FormProg::on_btn_OK_clicked()
{
    if (device()->isOnline() < 1 || busy())
        return;
    QScopedValueRollback<bool> running(working, true);
    const WaitHold hold(this);
    if (dialogMode == ModeRecall)
        recall();
    else if (dialogMode == ModeStore)
        store();
}

// Recall, store and delete judge only by their request's own outcome, which
// can take all the attempts of the link's time-out behind whatever is
// queued ahead; one still queued once its attempts and those queued ahead
// of it could all be over is taken back and fails.
bool FormProg::awaitOutcome(const WaitFlag::Wait& reply, const std::function<void(int)>& eachPoll)
{
    waitForOutcome(
        reply, kPollMs, [] { return device()->isOnline() >= 1; },
        [&eachPoll](int k) {
            if (eachPoll)
                eachPoll(k);
        });
    return reply.answered();
}

void FormProg::recall()
{
    const uint8_t n = selectedProgram;
    const bool zh = link.chinese();
    PresetProgress progress(this, 100, LanguageTable::pick("Reading Parameters..", "读取参数中..", zh), QString());
    progress.setFixedSize(200, 60);
    progress.show();
    // what the amplifier owes must not follow a preset it may be running
    g_top->holdOwedEdits();
    const Recall outcome = recallAndRead(n, progress);
    g_top->releaseOwedEdits(outcome == Recall::RunsRecalled);
    if (outcome == Recall::Answered || outcome == Recall::RunsRecalled) {
        markRecalled(n, progress);
        return;
    }
    progress.hide();
    // with the link lost the outcome is not known; the reconnect reads
    // what the amplifier runs
    if (outcome == Recall::LinkLost) {
        qCDebug(lcPresets) << "link lost before the recall of preset" << n << "was known to be carried out";
        return;
    }
    qCDebug(lcPresets) << "recall of preset" << n << "not carried out";
    message("warning", "提示", "Recall Failed", "调用失败");
}

FormProg::Recall FormProg::recallAndRead(uint8_t n, PresetProgress& progress)
{
    const QByteArray formerName = nameOf(0);
    const WaitFlag::Wait reply(g_top->waitReply);
    device()->recallProg(n);
    const bool answered = awaitOutcome(reply, [&progress](int k) {
        if (k < kRecallRisingPolls)
            progress.setValue(k / 16);
    });
    if (answered) {
        device()->setCurProgram(0, n);
        waitMs(2);
        readAllParameters();
        device()->readProgInfo(0);
        return Recall::Answered;
    }
    // one taken back before it went out never reached the amplifier
    if (!reply.unknown())
        return Recall::NotRecalled;
    return readBackRuns(n, formerName);
}

// The recall went out and its answer was lost or late: the amplifier may
// have recalled or not. The setup and the running program's information
// are read back, kept from the windows until it is known which program
// they show. The former program, told by its name, means the recall
// failed: the windows already show it, with the edits it still owes. The
// recalled preset, or one whose name can't be told from the former's, is
// shown as recalled.
FormProg::Recall FormProg::readBackRuns(uint8_t n, const QByteArray& formerName)
{
    if (FullRead::runKept(*device(), *g_top) != FullRead::requests)
        return Recall::LinkLost;
    const WaitFlag::Wait info(g_top->waitReply);
    g_top->inBatch([] { device()->readProgInfo(0); });
    if (!awaitOutcome(info) || device()->isOnline() < 1)
        return Recall::LinkLost;
    const QByteArray running = nameOf(0);
    qCDebug(lcPresets) << "recall of preset" << n << "not answered; the amplifier runs" << running;
    if (running == formerName && running != nameOf(n))
        return Recall::NotRecalled;
    device()->setCurProgram(0, n);
    FullRead::apply(*device());
    device()->broadcastRefresh(cmd_read_proginfo, 0, 0);
    return Recall::RunsRecalled;
}

QByteArray FormProg::nameOf(uint8_t program)
{
    const char* name = device()->getProgName(program);
    return name ? QByteArray(name, int(qstrnlen(name, kNameBytes))) : QByteArray();
}

void FormProg::markRecalled(uint8_t n, PresetProgress& progress)
{
    progress.setValue(50);
    for (int row = 0; row < kPresets; ++row) {
        progress.setValue(50 + row);
        waitMs(kPollMs);
        ProgTable->item(row, 0)->setIcon(QIcon());
    }
    showRecalled(n);
    progress.setValue(100);
}

void FormProg::showRecalled(uint8_t program)
{
    const QString name = progNameToString(device()->getProgName(program));
    ProgTable->item(program - 1, 0)->setIcon(QIcon(QString::fromLatin1(kCurrentIcon)));
    ProgTable->item(program - 1, 1)->setText(name);
    lineEdit_Name->setText(name);
}

void FormProg::store()
{
    const QString text = lineEdit_Name->text();
    if (text.isEmpty()) {
        message("warning", "提示", "need prog name", "请输入程式名");
        return;
    }
    if (text.size() > kNameBytes) {
        message("warning", "提示", "prog name out of range", "程式名超出长度");
        return;
    }
    const uint8_t n = selectedProgram;
    const QByteArray name = AmpText::toFixed(text, kNameBytes);
    const WaitFlag::Wait reply(g_top->waitReply);
    device()->storeProg(n, name.constData());
    // The amplifier is given its settling time, and then as long as the
    // link still tries the store: a read-back alone cannot tell a store
    // from a preset that already had this name.
    waitMs(kStoreSettleMs);
    const bool stored = awaitOutcome(reply);
    // read back also after a failure: the row shows what the preset holds
    const WaitFlag::Wait readBack(g_top->waitReply);
    device()->readProgInfo(n);
    const bool read = awaitOutcome(readBack);
    const char* held = device()->getProgName(n);
    if (stored && read && device()->getProgUsed(n) == 1 && held && QByteArray(held, kNameBytes) == name)
        message("Save", "保存", "Save Success", "保存成功");
    else
        message("warning", "提示", "Save Failed", "保存失败");
}

void FormProg::on_btn_Delatesingle_clicked()
{
    if (device()->isOnline() < 1 || busy())
        return;
    const uint8_t n = selectedProgram;
    if (n == device()->getCurProgram()) {
        message("warning", "提示", "can't delete preset prog", "无法删除当前程式");
        return;
    }
    QScopedValueRollback<bool> running(working, true);
    const WaitHold hold(this);
    const WaitFlag::Wait reply(g_top->waitReply);
    device()->deleteProg(n);
    const bool deleted = awaitOutcome(reply);
    // read back whatever the outcome: an amplifier whose answers were lost
    // may have deleted all the same; the row follows with the reply
    device()->readProgInfo(n);
    if (!deleted) {
        message("warning", "提示", "Delete Failed", "删除失败");
        return;
    }
    ProgTable->item(n - 1, 1)->setText(QString());
    lineEdit_Name->clear();
    message("Delete", "删除", "Delete Success", "删除成功");
}

void FormProg::on_btn_savetopc_clicked()
{
    if (device()->isOnline() < 1 || busy())
        return;
    const QString path = ProgramFileDialog::askSave(this, device()->isChinese());
    if (!path.isEmpty())
        saveProgramTo(path);
}

void FormProg::on_btn_Loadfrompc_clicked()
{
    if (device()->isOnline() < 1 || busy())
        return;
    const QString path = ProgramFileDialog::askOpen(this, device()->isChinese());
    if (!path.isEmpty())
        loadProgramFrom(path);
}

void FormProg::saveProgramTo(const QString& path)
{
    files.save(selectedProgram, path);
}

void FormProg::loadProgramFrom(const QString& path)
{
    files.load(selectedProgram, path);
}

void FormProg::buildProgramFile(uint8_t program, ProgramTransfer::ReadDone done)
{
    files.transfer().read(program, std::move(done));
}

void FormProg::sendProgramFile(uint8_t program, const QByteArray& image, ProgramTransfer::WriteDone done)
{
    files.transfer().write(program, image, std::move(done));
}

void FormProg::message(const char* title, const char* titleZh, const char* text, const char* textZh)
{
    const bool zh = link.chinese();
    MessageBoxes::information(this, LanguageTable::pick(title, titleZh, zh), LanguageTable::pick(text, textZh, zh));
}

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
        btn_OK->setEnabled(true);
        btn_savetopc->setEnabled(used);
    }
    btn_Delatesingle->setEnabled(used);
}

void FormProg::refreshPresetRow(int n)
{
    n = qBound(1, n, kPresets);
    IDEVICE* dev = device();
    const bool used = dev->getProgUsed(n) == 1;
    const bool chinese = link.chinese();
    const QString name = progNameToString(dev->getProgName(n));
    const int row = n - 1;
    ProgTable->item(row, 0)->setText(usedText(used, chinese));
    ProgTable->item(row, 1)->setText(used ? name : QString());
    ProgTable->item(row, 0)->setIcon(
        QIcon(QString::fromLatin1(n == dev->getCurProgram() ? kCurrentIcon : kPresetIcon)));
    lineEdit_Name->setText(name);
    // A store or delete read back changes what the row holds: the buttons
    // act on the highlighted row, so they follow its new state.
    if (row == ProgTable->currentRow())
        enableForRow(row, chinese);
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
        if (item->text() == usedText(true, !zh))
            item->setText(usedText(true, zh));
        else if (item->text() == usedText(false, !zh))
            item->setText(usedText(false, zh));
    }
}
