/*
 * Lets tests work the presets dialog by mouse and compare it with an emulated amplifier. The
 * answer wrappers sit between emulator and amplifier and drop or delay replies to one command,
 * passing the rest through, so they can be nested. A timer-driven helper answers modal boxes while
 * the click that opened them is still blocked. A test begins with startOnline, which resets
 * amplifier and model, then opens the dialog, clicks, and reads back the recorded frames or the
 * fields in which model and amplifier differ.
 */
#include "PresetsHarness.h"

#include "AmpEmulator.h"
#include "AmpState.h"
#include "BlockFields.h"
#include "CLocalDevice.h"
#include "CProtocol.h"
#include "CTOPRZM7.h"
#include "FormProg.h"
#include "IDEVICE.h"
#include "MainWindow.h"
#include "StoreSnapshot.h"
#include "net_if.h"
#include "usb_com.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QTest>
#include <QTimer>

AmpBehaviour::Answer SilentTo::answer(uint8_t c, const QByteArray& payload)
{
    // The counter moves only for the watched command, since && stops earlier for others. With
    // answered = 2, requests one and two see 0 and 1 and pass; the third sees 2 and gets silence.
    if (c == cmd && seen++ >= answered)
        return Answer{QByteArray(), true};
    return amp.answer(c, payload);
}

AmpBehaviour::Answer MissesFirst::answer(uint8_t c, const QByteArray& payload)
{
    if (c != cmd || seen++ >= misses)
        return amp.answer(c, payload);
    // Returning before the wrapped amplifier is asked leaves its state untouched. Below, it is
    // asked first, so the request takes effect though its answer is lost or late.
    if (lost == Lost::Request)
        return Answer{QByteArray(), true};
    Answer a = amp.answer(c, payload);
    if (lost == Lost::Time)
        a.lateMs = lateMs;
    else
        a.silent = true;
    return a;
}

ModalAnswers::ModalAnswers(const QString& name) : fileName(name)
{
    auto* timer = new QTimer(this);
    connect(timer, &QTimer::timeout, this, &ModalAnswers::poll);
    // A modal dialog's own event loop still delivers timeouts, so polling works while the test is
    // stuck inside a click.
    timer->start(20);
}

void ModalAnswers::poll()
{
    QWidget* modal = QApplication::activeModalWidget();
    if (auto* box = qobject_cast<QMessageBox*>(modal)) {
        titles.append(box->windowTitle());
        texts.append(box->text());
        shownAtMs.append(AmpEmulator::nowMs());
        // a question (replace the file?) is answered yes
        QAbstractButton* yes = box->button(QMessageBox::Yes);
        QAbstractButton* ok = box->button(QMessageBox::Ok);
        if (yes || ok)
            (yes ? yes : ok)->click();
        else
            box->accept();
    } else if (auto* dialog = qobject_cast<QFileDialog*>(modal)) {
        ++fileDialogs;
        auto* edit = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        // Without a name to type, a file dialog is cancelled, which lets a test count dialogs
        // without choosing a file.
        if (fileName.isEmpty() || !edit) {
            dialog->reject();
            return;
        }
        edit->setFocus();
        edit->setText(fileName);
        // later, from the event loop: the dialog may ask a question in
        // answer, which this timer must be free to answer
        QTimer::singleShot(0, edit, [edit] { QTest::keyClick(edit, Qt::Key_Return); });
    }
}

PresetsHarness::PresetsHarness()
{
    window()->show();
}

void PresetsHarness::startOnline(const QList<QPair<int, QByteArray>>& used, int current)
{
    restoreBehaviour();
    usualTimeouts();
    goOnline();
    // Programs left by an earlier test are wiped before the named ones are set.
    for (int n = 1; n <= 30; ++n)
        amplifier().setProgram(n, false, QByteArray());
    for (const auto& preset : used)
        amplifier().setProgram(preset.first, true, preset.second);
    amplifier().setCurrentPreset(uint8_t(current));
    g_top->device->setCurProgram(0, uint8_t(current));
    listPresets();
    // Must come last, so that the listing's own requests don't show up in a test's frames.
    clearFrames();
}

FormProg* PresetsHarness::presets()
{
    return window()->presets();
}

FormProg* PresetsHarness::open(int mode)
{
    MainWindow* w = window();
    w->activateWindow();
    if (!QTest::qWaitForWindowActive(w))
        qWarning("the main window did not become active");
    const char* name = mode == 1 ? "pushButton_ProgRecall" : "pushButton_ProgStore";
    QTest::mouseClick(w->findChild<QWidget*>(QLatin1String(name)), Qt::LeftButton);
    if (!QTest::qWaitForWindowActive(presets()))
        qWarning("the presets dialog did not become active");
    return presets();
}

void PresetsHarness::clickRow(int row)
{
    QTableWidget* table = presets()->ProgTable;
    // Rows count from 0, so row 6 is preset 7. Scrolling comes first because the cell's rectangle
    // is in viewport coordinates, and a click outside the viewport would miss it.
    table->scrollToItem(table->item(row, 1));
    const QRect cell = table->visualItemRect(table->item(row, 1));
    QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, cell.center());
}

void PresetsHarness::clickButton(const char* name)
{
    QTest::mouseClick(presets()->findChild<QWidget*>(QLatin1String(name)), Qt::LeftButton);
}

void PresetsHarness::listPresets()
{
    for (uint8_t n = 1; n <= 30; ++n)
        g_top->device->readProgInfo(n);
    waitIdle();
    QTest::qWait(50);   // the replies' queued refreshes
}

QList<QByteArray> PresetsHarness::frames()
{
    QList<QByteArray> list;
    for (const auto& f : emulator().received())
        if (f.request.cmd != 0xA0 && f.request.cmd != 0xA1)
            list.append(QByteArray(1, char(f.request.cmd)) + f.request.payload);
    return list;
}

QList<QByteArray> PresetsHarness::frames(uint8_t first, uint8_t last)
{
    QList<QByteArray> list;
    for (const QByteArray& f : frames())
        if (uint8_t(f[0]) >= first && uint8_t(f[0]) <= last)
            list.append(f);
    return list;
}

void PresetsHarness::quickTimeouts()
{
    dynamic_cast<CProtocol*>(g_top->protocol)->getOwnNet()->setReplyTimeout(200);
}

void PresetsHarness::usualTimeouts()
{
    // Undoes both quickTimeouts and the read time-out set by overUsb.
    dynamic_cast<CProtocol*>(g_top->protocol)->getOwnNet()->setReplyTimeout(net_if::defaultReplyTimeoutMs);
    g_top->usb->setReadTimeout(usb_com::defaultReadTimeoutMs);
}

void PresetsHarness::overUsb(int readTimeoutMs)
{
    // Waits for pending requests before the link changes under them.
    waitIdle();
    useUsb();
    if (!g_top->usb->isOpen())
        g_top->usb->open();
    g_top->usb->setReadTimeout(readTimeoutMs);
    clearFrames();
}

QStringList PresetsHarness::differences()
{
    // A scratch model is fed the amplifier's program 0 and decodes it with the same code as the
    // real one, so the two snapshots compare like with like.
    CLocalDevice running;
    for (int k = 0; k < AmpState::amps; ++k)
        for (int block = 1; block <= AmpState::blockCount; ++block) {
            const QByteArray held = amplifier().block(0, k, block);
            for (int i = 0; i < held.size(); ++i)
                running.setProgBlockByte(0x10 + k, block, i, uint8_t(held[i]));
            // Decoding runs once per block, after its last byte is in place.
            running.applyProgBlock(0x10 + k, block);
        }
    QStringList shown;
    for (const QString& field : StoreSnapshot(running).changed(StoreSnapshot(*g_top->device))) {
        // the bytes as received are not shown; what they decode to is
        bool decoded = false;
        for (int k = 0; k < AmpState::amps; ++k)
            for (int block = 1; block <= AmpState::blockCount; ++block)
                decoded = decoded || (blockMayChange(field, block, k, true) && !blockMayChange(field, block, k, false));
        if (decoded)
            shown.append(field);
    }
    return shown;
}
