// The presets dialog against the emulated amplifier over UDP: store with its
// name checks, delete with its refusal, recall with the read back, the row
// rules and the language pass; every message true to what the amplifier did.
#include "AmpEmulator.h"
#include "AmpState.h"
#include "CProtocol.h"
#include "CTOPRZM7.h"
#include "FormConnectmode.h"
#include "FormProg.h"
#include "IDEVICE.h"
#include "MainWindow.h"
#include "MissedRequests.h"
#include "PresetsHarness.h"
#include "net_if.h"
#include "usb_com.h"

#include <QApplication>
#include <QHeaderView>
#include <QLabel>
#include <QProgressDialog>
#include <QScopeGuard>
#include <QSlider>
#include <QTest>
#include <QTimer>

namespace {
QByteArray name20(const QByteArray& text)
{
    return text.leftJustified(20, '\0');
}

// The frames of a recall of `preset`: the recall, the full read of the
// current program, block-major, and its information.
QList<QByteArray> recallFrames(int preset)
{
    QList<QByteArray> want{QByteArray::fromHex("62") + char(preset)};
    for (int block = 1; block <= 7; ++block)
        for (int k = 0; k < 4; ++k)
            want.append(QByteArray(1, char(0xE0 + block)) + QByteArray(1, '\0') + char(0x10 + k));
    want.append(QByteArray::fromHex("E000"));
    return want;
}

// The network configuration the amplifier holds in the tests of waits
// inside waits, as the fields show it once read, and what WRITE sends.
const QByteArray kHeldConfig = QByteArray::fromHex("C0A80AB4FFFFFF00012CC0A80A01EEEEEEEEEEEE");
const QStringList kHeldFields{"192.168.10.180", "255.255.255.0", "192.168.10.1", "44"};
const QStringList kTypedFields{"192.168.1.100", "255.255.255.0", "192.168.1.10", "100"};
const QByteArray kWriteFrame = QByteArray::fromHex("71C0A80164FFFFFF000164C0A8010A000000000000");

// The request each routine waits on.
uint8_t requestOf(const QString& op)
{
    if (op == "read")
        return 0x72;
    if (op == "write")
        return 0x71;
    if (op == "delete")
        return 0x66;
    return op == "recall" ? 0x62 : 0x63;
}

// Frames as the report gives them: each in hex, one after the other.
QString hexFrames(const QList<QByteArray>& frames)
{
    QStringList hex;
    for (const QByteArray& f : frames)
        hex.append(QString::fromLatin1(f.toHex()));
    return hex.join(QStringLiteral(" "));
}

// The top-level windows shown: none once the program has ended.
QStringList shownWindows()
{
    QStringList shown;
    for (QWidget* top : QApplication::topLevelWidgets())
        if (top->isVisible())
            shown.append(top->objectName());
    return shown;
}

// The centre of a preset row's name cell, scrolled into view.
QPoint rowCentre(QTableWidget* table, int row)
{
    table->scrollToItem(table->item(row, 1));
    return table->visualItemRect(table->item(row, 1)).center();
}

// A left-button drag down or up the table, through every row between.
void dragRows(QTableWidget* table, int from, int to)
{
    QWidget* view = table->viewport();
    QTest::mousePress(view, Qt::LeftButton, {}, rowCentre(table, from));
    const int step = to > from ? 1 : -1;
    for (int row = from + step; row != to + step; row += step) {
        QMouseEvent move(QEvent::MouseMove, QPointF(rowCentre(table, row)), view->mapToGlobal(rowCentre(table, row)),
                         Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(view, &move);
    }
    QTest::mouseRelease(view, Qt::LeftButton, {}, rowCentre(table, to));
}

// A click on the row's number in the vertical header.
void clickRowNumber(QTableWidget* table, int row)
{
    table->scrollToItem(table->item(row, 0));
    QHeaderView* numbers = table->verticalHeader();
    const int y = numbers->sectionViewportPosition(row) + numbers->sectionSize(row) / 2;
    QTest::mouseClick(numbers->viewport(), Qt::LeftButton, {}, QPoint(numbers->width() / 2, y));
}
}

class TestPresets : public QObject {
    Q_OBJECT
private:
    std::unique_ptr<PresetsHarness> h;
    AmpState& amp() { return h->amplifier(); }
    IDEVICE* dev() { return g_top->device; }
    QString cell(int row, int col) { return h->presets()->ProgTable->item(row, col)->text(); }

    // The presets the highlight tests start from: used ones and the rest
    // not, preset 6 the current one.
    const QList<QPair<int, QByteArray>> listed{{1, "Alpha"}, {2, "Bravo"}, {3, "Hall"},
                                               {6, "Jazz"},  {8, "Eight"}, {12, "Twelve"}};
    bool listedUsed(int preset) const
    {
        for (const auto& p : listed)
            if (p.first == preset)
                return true;
        return false;
    }

    // Moves the highlight as a user would: "down 9", "up 4", "top", "bottom"
    // (keys: arrows, Ctrl+Home, Ctrl+End), "number 2" (a click on the row's number), "drag 1 3" (a drag
    // with the left button from one row to another).
    void moveHighlight(const QString& how)
    {
        QTableWidget* table = h->presets()->ProgTable;
        const QStringList steps = how.split(QLatin1Char(' '));
        const QString what = steps.first();
        if (what == "down" || what == "up") {
            for (int i = 0; i < steps.at(1).toInt(); ++i)
                QTest::keyClick(table, what == "down" ? Qt::Key_Down : Qt::Key_Up);
        } else if (what == "top" || what == "bottom") {
            QTest::keyClick(table, what == "top" ? Qt::Key_Home : Qt::Key_End, Qt::ControlModifier);
        } else if (what == "number") {
            clickRowNumber(table, steps.at(1).toInt());
        } else if (what == "drag") {
            dragRows(table, steps.at(1).toInt(), steps.at(2).toInt());
        }
    }

    // The amplifier runs preset 3 "Hall": program 0 holds that name and a
    // setup of its own, preset 5 another setup under `recalled`; the model
    // holds what the amplifier runs, as a connect reads it.
    void runningHall(const QByteArray& recalled = "Live")
    {
        amp().fillPattern(11);
        amp().setProgram(0, true, "Hall");
        amp().setProgram(5, true, recalled);
        h->listPresets();
        dev()->readProgInfo(0);
        FormProg::readAllParameters();
        QVERIFY(h->waitIdle());
        QTest::qWait(50);   // the replies' queued refreshes
        QCOMPARE(h->differences(), QStringList());
        h->clearFrames();
    }

private slots:
    void initTestCase()
    {
        h = std::make_unique<PresetsHarness>();
    }

    void init()
    {
        h->startOnline({{3, "Hall"}, {5, "Live"}, {6, "Jazz"}}, 3);
    }

    void cleanup()
    {
        h->presets()->hide();
        h->presets()->lineEdit_Name->setMaxLength(20);
        h->restoreBehaviour();
        h->waitIdle(30000);
        if (g_top->usb->isOpen())
            g_top->usb->close();
    }

    // When the frames of `cmd` came, on the emulator's clock.
    QList<qint64> framesAt(uint8_t cmd)
    {
        QList<qint64> at;
        for (const auto& f : h->emulator().received())
            if (f.request.cmd == cmd)
                at.append(f.atMs);
        return at;
    }

    void store_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QByteArray>("sent");   // payload of 0x63, empty: nothing sent
        const QByteArray twenty("ABCDEFGHIJ0123456789");
        QTest::newRow("20 characters, no zero byte")
            << QString::fromLatin1(twenty) << "Save" << "Save Success" << QByteArray("\x07" + twenty);
        QTest::newRow("short name, zero bytes after it")
            << "Hall2" << "Save" << "Save Success" << QByteArray("\x07" + name20("Hall2"));
        QTest::newRow("empty") << "" << "warning" << "need prog name" << QByteArray();
        QTest::newRow("21 characters") << QString::fromLatin1(twenty + "K") << "warning" << "prog name out of range"
                                       << QByteArray();
    }

    void store()
    {
        QFETCH(QString, name);
        QFETCH(QString, title);
        QFETCH(QString, text);
        QFETCH(QByteArray, sent);
        FormProg* p = h->open(2);
        h->clickRow(6);   // preset 7, not used
        QCOMPARE(int(p->selectedProgram), 7);
        QVERIFY(!p->btn_savetopc->isEnabled());
        QVERIFY(!p->btn_Delatesingle->isEnabled());
        // the editor takes 20 characters from the keyboard; a longer name
        // can only come another way
        p->lineEdit_Name->setMaxLength(21);
        p->lineEdit_Name->setText(name);
        ModalAnswers answers;
        h->clickButton("btn_OK");
        QCOMPARE(answers.titles, QStringList{title});
        QCOMPARE(answers.texts, QStringList{text});
        QVERIFY(h->waitIdle());
        QCOMPARE(h->payloads(0x63), sent.isEmpty() ? QList<QByteArray>() : QList<QByteArray>{sent});
        QCOMPARE(amp().used(7), !sent.isEmpty());
        // the buttons as a click on the row sets them, for what it now holds
        QCOMPARE(p->btn_savetopc->isEnabled(), !sent.isEmpty());
        QCOMPARE(p->btn_Delatesingle->isEnabled(), !sent.isEmpty());
        QVERIFY(p->btn_OK->isEnabled());
        if (sent.isEmpty())
            return;
        QCOMPARE(h->frames().last(), QByteArray::fromHex("E007"));   // the row is read back
        QCOMPARE(amp().name(7), sent.mid(1));
        QCOMPARE(cell(6, 0), QStringLiteral("have"));
        QCOMPARE(cell(6, 1), name);
    }

    void storeNotAnsweredFails()
    {
        SilentTo silent(amp(), 0x63);
        h->emulator().setBehaviour(&silent);
        h->quickTimeouts();
        FormProg* p = h->open(2);
        h->clickRow(6);
        QTest::keyClicks(p->lineEdit_Name, QStringLiteral("Hall"));
        ModalAnswers answers;
        h->clickButton("btn_OK");
        QCOMPARE(answers.texts, QStringList{QStringLiteral("Save Failed")});
        QCOMPARE(h->count(0x63), 2);   // both attempts, no answer
        QVERIFY(!amp().used(7));
        QCOMPARE(cell(6, 0), QStringLiteral("no"));
    }

    // Every block of every channel of `program`, as the amplifier holds them.
    QByteArray setupOf(int program)
    {
        QByteArray all;
        for (int k = 0; k < 4; ++k)
            for (int block = 1; block <= 7; ++block)
                all += amp().block(program, k, block);
        return all;
    }

    // Storing a preset under the name it already has: the read-back shows
    // that name whether or not the amplifier stored anything, so only the
    // store's own outcome tells. The information is read after it, at least
    // the settling time after the store went out, and shows in the row.
    void storeUnderItsOwnName_data()
    {
        QTest::addColumn<QString>("link");
        QTest::addColumn<int>("misses");
        QTest::addColumn<QString>("text");
        for (const char* link : {"net", "usb"}) {
            const QByteArray l(link);
            QTest::newRow(l + ", answered") << QString::fromLatin1(l) << 0 << "Save Success";
            QTest::newRow(l + ", first attempt missed") << QString::fromLatin1(l) << 1 << "Save Success";
            QTest::newRow(l + ", silent") << QString::fromLatin1(l) << 2 << "Save Failed";
        }
    }

    void storeUnderItsOwnName()
    {
        QFETCH(QString, link);
        QFETCH(int, misses);
        QFETCH(QString, text);
        // preset 6 "Jazz" holds a setup other than the running one
        QByteArray other = amp().block(0, 0, 1);
        for (char& c : other)
            c = char(~c);
        amp().setBlock(6, 0, 1, other);
        const QByteArray before = setupOf(6);
        MissesFirst deaf(amp(), 0x63, misses);
        h->emulator().setBehaviour(&deaf);
        if (link == "usb")
            h->overUsb(1000);
        else
            h->quickTimeouts();
        FormProg* p = h->open(2);
        h->clickRow(5);
        QTest::keyClicks(p->lineEdit_Name, QStringLiteral("Jazz"));
        ModalAnswers answers;
        const qint64 clicked = AmpEmulator::nowMs();
        h->clickButton("btn_OK");
        QCOMPARE(answers.texts, QStringList{text});
        QCOMPARE(answers.titles, QStringList{misses < 2 ? QStringLiteral("Save") : QStringLiteral("warning")});
        QVERIFY(h->waitIdle());
        QList<QByteArray> sent(misses == 0 ? 1 : 2, QByteArray("\x63\x06" + name20("Jazz")));
        sent << QByteArray::fromHex("E006");
        QCOMPARE(h->frames(), sent);
        const QList<qint64> stores = framesAt(0x63);
        QVERIFY(framesAt(0xE0).first() - clicked >= 600);
        QVERIFY(answers.shownAtMs.first() > stores.last());
        QCOMPARE(setupOf(6), misses < 2 ? setupOf(0) : before);
        QCOMPARE(cell(5, 0), QStringLiteral("have"));
        QCOMPARE(cell(5, 1), QStringLiteral("Jazz"));
        for (const auto& f : h->emulator().received())
            QVERIFY(f.via == (link == "usb" ? AmpEmulator::Via::Usb : AmpEmulator::Via::Udp));
        QCOMPARE(int(g_top->waitReply), 0);
    }

    // The store and the delete tell their result only once the link has
    // finished trying: a request that misses its first attempt and is
    // answered on the second succeeds, one that misses both fails. The USB
    // read time-out makes each attempt longer than a fixed two-second wait;
    // one case keeps the real five seconds. A request missed by the
    // amplifier is not carried out; one whose answers were lost was. Either
    // way the row is read back after the last attempt, so it shows what the
    // preset then holds.
    void outcomeOverTheLink_data()
    {
        QTest::addColumn<QString>("link");
        QTest::addColumn<int>("readTimeout");   // USB only
        QTest::addColumn<QString>("op");
        QTest::addColumn<int>("misses");
        QTest::addColumn<bool>("carriedOut");   // the missed attempts acted, their answers lost
        QTest::addColumn<QString>("text");
        QTest::newRow("UDP, store, first attempt missed") << "net" << 0 << "store" << 1 << false << "Save Success";
        QTest::newRow("UDP, store, both missed") << "net" << 0 << "store" << 2 << false << "Save Failed";
        QTest::newRow("UDP, store, both answers lost") << "net" << 0 << "store" << 2 << true << "Save Failed";
        QTest::newRow("UDP, delete, first attempt missed") << "net" << 0 << "delete" << 1 << false << "Delete Success";
        QTest::newRow("UDP, delete, first answer lost") << "net" << 0 << "delete" << 1 << true << "Delete Success";
        QTest::newRow("UDP, delete, both missed") << "net" << 0 << "delete" << 2 << false << "Delete Failed";
        QTest::newRow("UDP, delete, both answers lost") << "net" << 0 << "delete" << 2 << true << "Delete Failed";
        QTest::newRow("USB 5 s, store, first attempt missed")
            << "usb" << 5000 << "store" << 1 << false << "Save Success";
        QTest::newRow("USB, store, both missed") << "usb" << 2500 << "store" << 2 << false << "Save Failed";
        QTest::newRow("USB, delete, first attempt missed")
            << "usb" << 2500 << "delete" << 1 << false << "Delete Success";
        QTest::newRow("USB, delete, both missed") << "usb" << 2500 << "delete" << 2 << false << "Delete Failed";
        QTest::newRow("USB, delete, both answers lost") << "usb" << 2500 << "delete" << 2 << true << "Delete Failed";
    }

    void outcomeOverTheLink()
    {
        QFETCH(QString, link);
        QFETCH(int, readTimeout);
        QFETCH(QString, op);
        QFETCH(int, misses);
        QFETCH(bool, carriedOut);
        QFETCH(QString, text);
        const bool store = op == "store";
        const uint8_t cmd = store ? 0x63 : 0x66;
        const int row = store ? 6 : 5;   // preset 7 unused, preset 6 "Jazz"
        MissesFirst deaf(amp(), cmd, misses, carriedOut ? MissesFirst::Lost::Answer : MissesFirst::Lost::Request);
        h->emulator().setBehaviour(&deaf);
        if (link == "usb")
            h->overUsb(readTimeout);
        FormProg* p = h->open(store ? 2 : 1);
        h->clickRow(row);
        if (store)
            QTest::keyClicks(p->lineEdit_Name, QStringLiteral("Club"));
        ModalAnswers answers;
        h->clickButton(store ? "btn_OK" : "btn_Delatesingle");
        QCOMPARE(answers.texts, QStringList{text});
        QVERIFY(h->waitIdle());
        // both attempts went out, and the message came after the second
        const QList<qint64> attempts = framesAt(cmd);
        QCOMPARE(attempts.size(), 2);
        QVERIFY(answers.shownAtMs.first() > attempts.last());
        // then the row was read back
        const QByteArray readBack = QByteArray::fromHex("E0") + char(row + 1);
        QCOMPARE(h->frames().mid(2), QList<QByteArray>{readBack});
        const bool acted = misses == 1 || carriedOut;
        if (store) {
            QCOMPARE(amp().used(7), acted);
            QCOMPARE(amp().name(7), acted ? name20("Club") : QByteArray(20, '\0'));
            QTRY_COMPARE(cell(6, 1), acted ? QStringLiteral("Club") : QString());
        } else {
            QCOMPARE(amp().used(6), !acted);
            QTRY_COMPARE(cell(5, 0), acted ? QStringLiteral("no") : QStringLiteral("have"));
            QCOMPARE(cell(5, 1), acted ? QString() : QStringLiteral("Jazz"));
        }
        for (const auto& f : h->emulator().received())
            QVERIFY(f.via == (link == "usb" ? AmpEmulator::Via::Usb : AmpEmulator::Via::Udp));
        QCOMPARE(int(g_top->waitReply), 0);
    }

    // A delete clicked right after a store that went unanswered is judged on
    // its own request, which goes out only after the store's.
    void deleteAfterUnansweredStore()
    {
        MissesFirst deafToStore(amp(), 0x63, 2);
        MissesFirst deafToDelete(deafToStore, 0x66, 1);
        h->emulator().setBehaviour(&deafToDelete);
        h->overUsb(2500);
        FormProg* p = h->open(2);
        h->clickRow(5);   // preset 6 "Jazz"
        QTest::keyClicks(p->lineEdit_Name, QStringLiteral("Club"));
        ModalAnswers answers;
        h->clickButton("btn_OK");
        QCOMPARE(answers.texts, QStringList{QStringLiteral("Save Failed")});
        h->clickButton("btn_Delatesingle");
        QCOMPARE(answers.texts, (QStringList{QStringLiteral("Save Failed"), QStringLiteral("Delete Success")}));
        QVERIFY(h->waitIdle());
        QCOMPARE(h->frames(), (QList<QByteArray>{QByteArray("\x63\x06" + name20("Club")),
                                                 QByteArray("\x63\x06" + name20("Club")),
                                                 QByteArray::fromHex("E006"), QByteArray::fromHex("6606"),
                                                 QByteArray::fromHex("6606"), QByteArray::fromHex("E006")}));
        QVERIFY(answers.shownAtMs.last() > framesAt(0x66).last());
        QVERIFY(!amp().used(6));
        QTRY_COMPARE(cell(5, 0), QStringLiteral("no"));
    }

    void remove_data()
    {
        QTest::addColumn<int>("row");
        QTest::addColumn<bool>("silent");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QList<QByteArray>>("sent");
        QTest::addColumn<bool>("stillUsed");
        QTest::newRow("the current program") << 2 << false << "warning" << "can't delete preset prog"
                                             << QList<QByteArray>() << true;
        QTest::newRow("another preset") << 5 << false << "Delete" << "Delete Success"
                                        << QList<QByteArray>{QByteArray::fromHex("6606"), QByteArray::fromHex("E006")}
                                        << false;
        QTest::newRow("no reply") << 5 << true << "warning" << "Delete Failed"
                                  << QList<QByteArray>{QByteArray::fromHex("6606"), QByteArray::fromHex("6606"),
                                                       QByteArray::fromHex("E006")}
                                  << true;
    }

    void remove()
    {
        QFETCH(int, row);
        QFETCH(bool, silent);
        QFETCH(QString, title);
        QFETCH(QString, text);
        QFETCH(QList<QByteArray>, sent);
        QFETCH(bool, stillUsed);
        SilentTo quiet(amp(), 0x66);
        if (silent) {
            h->emulator().setBehaviour(&quiet);
            h->quickTimeouts();
        }
        FormProg* p = h->open(1);
        h->clickRow(row);
        const QString name = cell(row, 1);
        ModalAnswers answers;
        h->clickButton("btn_Delatesingle");
        QCOMPARE(answers.titles, QStringList{title});
        QCOMPARE(answers.texts, QStringList{text});
        QVERIFY(h->waitIdle());
        QCOMPARE(h->frames(), sent);
        QCOMPARE(amp().used(row + 1), stillUsed);
        if (stillUsed) {
            QCOMPARE(cell(row, 1), name);
            QVERIFY(p->btn_OK->isEnabled());
            QVERIFY(p->btn_Delatesingle->isEnabled());
            return;
        }
        QTRY_COMPARE(cell(row, 0), QStringLiteral("no"));
        QCOMPARE(cell(row, 1), QString());
        QCOMPARE(p->lineEdit_Name->text(), QString());
        // the row read back unused: Recall and Delete as a click on it sets
        // them, and the deleted preset is not recalled
        QVERIFY(!p->btn_OK->isEnabled());
        QVERIFY(!p->btn_Delatesingle->isEnabled());
        h->clearFrames();
        h->clickButton("btn_OK");
        h->clickButton("btn_Delatesingle");
        QVERIFY(h->waitIdle());
        QCOMPARE(h->frames(), QList<QByteArray>());
        QCOMPARE(int(dev()->getCurProgram()), 3);
    }

    // The buttons follow a row read back after a store or a delete only
    // while the table highlights it: a user who moved the highlight while
    // the amplifier was still answering keeps the buttons of the row he
    // moved to.
    void buttonsFollowOnlyTheHighlightedRow_data()
    {
        QTest::addColumn<QString>("op");
        QTest::addColumn<int>("row");        // acted on
        QTest::addColumn<QString>("move");   // during the wait, as moveHighlight takes it
        QTest::addColumn<int>("movedTo");
        QTest::newRow("delete preset 6, a click on the used preset 3") << "delete" << 5 << "click 2" << 2;
        QTest::newRow("store into preset 7, Up x3 to the unused preset 4") << "store" << 6 << "up 3" << 3;
    }

    void buttonsFollowOnlyTheHighlightedRow()
    {
        QFETCH(QString, op);
        QFETCH(int, row);
        QFETCH(QString, move);
        QFETCH(int, movedTo);
        const bool store = op == "store";
        // the first attempt missed: the wait lasts the link's time-out
        MissesFirst deaf(amp(), store ? 0x63 : 0x66, 1);
        h->emulator().setBehaviour(&deaf);
        FormProg* p = h->open(store ? 2 : 1);
        h->clickRow(row);
        if (store)
            QTest::keyClicks(p->lineEdit_Name, QStringLiteral("Club"));
        ModalAnswers answers;
        QTimer::singleShot(500, p, [this, move, movedTo] {
            if (move.startsWith("click"))
                h->clickRow(movedTo);
            else
                moveHighlight(move);
        });
        h->clickButton(store ? "btn_OK" : "btn_Delatesingle");
        QCOMPARE(answers.texts, QStringList{store ? QStringLiteral("Save Success") : QStringLiteral("Delete Success")});
        QTRY_COMPARE(cell(row, 0), store ? QStringLiteral("have") : QStringLiteral("no"));
        QVERIFY(h->waitIdle());
        QTest::qWait(50);   // the read-back's queued refresh
        QCOMPARE(p->ProgTable->currentRow(), movedTo);
        QCOMPARE(int(p->selectedProgram), movedTo + 1);
        const bool used = movedTo == 2;
        QCOMPARE(p->btn_OK->isEnabled(), store || used);
        QCOMPARE(p->btn_Delatesingle->isEnabled(), used);
        QCOMPARE(p->btn_savetopc->isEnabled(), store && used);
    }

    // The main window's connect clicked while a store or a delete waits for
    // its outcome, the amplifier silent to it and to the disconnect: the
    // click disconnects and the wait ends failed at once; the next click,
    // 0.5 s after the disconnect went out, connects again and ends within
    // its attempts' time-outs, the window running throughout.
    void connectClickedInsideAWait_data()
    {
        QTest::addColumn<QString>("op");
        QTest::newRow("store") << "store";
        QTest::newRow("delete") << "delete";
    }

    void connectClickedInsideAWait()
    {
        QFETCH(QString, op);
        const bool store = op == "store";
        const uint8_t cmd = store ? 0x63 : 0x66;
        SilentTo deafToOp(amp(), cmd);
        SilentTo deaf(deafToOp, 0x03);
        h->emulator().setBehaviour(&deaf);
        FormProg* p = h->open(store ? 2 : 1);
        h->clickRow(store ? 6 : 5);
        if (store)
            QTest::keyClicks(p->lineEdit_Name, QStringLiteral("Club"));
        Heartbeat beat;
        ConnectClickAfter first(*h, h->emulator(), cmd, 300);
        ConnectClickAfter second(*h, h->emulator(), 0x03, 500);
        ModalAnswers answers;
        h->clickButton(store ? "btn_OK" : "btn_Delatesingle");
        QTRY_VERIFY_WITH_TIMEOUT(second.ended(), 70000);
        qInfo("%s: the connect ended \"%s\" %lld ms after the click, the event loop stalled %lld ms at most",
              qPrintable(op), qPrintable(second.status), second.took, beat.longest());
        QCOMPARE(answers.texts.value(0), store ? QStringLiteral("Save Failed") : QStringLiteral("Delete Failed"));
        QVERIFY(first.ended() && first.clickedAtMs < answers.shownAtMs.value(0));
        QCOMPARE(second.status, QStringLiteral("Connected"));
        QCOMPARE(g_top->device->isOnline(), uint8_t(1));
        QVERIFY2(second.took < 20000, qPrintable(QString::number(second.took)));
        QVERIFY2(beat.longest() < Heartbeat::blockedMs, qPrintable(QString::number(beat.longest())));
        QCOMPARE(h->count(cmd), 1);   // the disconnect cut its attempt short
        QCOMPARE(int(g_top->waitReply), 0);
    }

    void offlineDoesNothing_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<QString>("button");
        QTest::newRow("recall") << 1 << "btn_OK";
        QTest::newRow("store") << 2 << "btn_OK";
        QTest::newRow("delete") << 1 << "btn_Delatesingle";
        QTest::newRow("save to PC") << 2 << "btn_savetopc";
        QTest::newRow("load from PC") << 1 << "btn_Loadfrompc";
    }

    void offlineDoesNothing()
    {
        QFETCH(int, mode);
        QFETCH(QString, button);
        FormProg* p = h->open(mode);
        h->clickRow(4);   // preset 5, used: every button is enabled
        p->lineEdit_Name->setText(QStringLiteral("abc"));
        h->goOffline();
        h->clearFrames();
        ModalAnswers answers(QStringLiteral("x"));
        h->clickButton(button.toLatin1().constData());
        QTest::qWait(100);
        QVERIFY(h->waitIdle());
        QCOMPARE(answers.texts, QStringList());
        QCOMPARE(answers.fileDialogs, 0);
        QCOMPARE(h->frames(), QList<QByteArray>());
    }

    void recallReadsTheSetupBack()
    {
        FormProg* p = h->open(1);
        h->clickRow(4);   // preset 5
        QStringList seen;
        QTimer watch;
        connect(&watch, &QTimer::timeout, [&seen] {
            QWidget* modal = QApplication::activeModalWidget();
            if (modal && modal->windowModality() == Qt::ApplicationModal && !seen.contains(modal->windowTitle()))
                seen.append(modal->windowTitle());
        });
        watch.start(5);
        ModalAnswers answers;
        h->clickButton("btn_OK");
        watch.stop();
        QCOMPARE(answers.texts, QStringList());   // a recall that worked says nothing
        QVERIFY(seen.contains(QStringLiteral("Reading Parameters..")));
        QVERIFY(h->waitIdle());
        QList<QByteArray> want{QByteArray::fromHex("6205")};
        for (int block = 1; block <= 7; ++block)
            for (int k = 0; k < 4; ++k)
                want.append(QByteArray(1, char(0xE0 + block)) + QByteArray(1, '\0') + char(0x10 + k));
        want.append(QByteArray::fromHex("E000"));
        QCOMPARE(h->frames(), want);
        QCOMPARE(int(dev()->getCurProgram()), 5);
        QCOMPARE(int(g_top->readingAll), 0);
        for (int k = 0; k < 4; ++k)
            for (int block = 1; block <= 3; ++block) {
                const QByteArray held = amp().block(5, k, block);
                for (int i = 0; i < held.size(); ++i)
                    QCOMPARE(dev()->getProgBlockByte(4 + k, block, i), uint8_t(held[i]));
            }
        QCOMPARE(cell(4, 1), QStringLiteral("Live"));
        QCOMPARE(p->lineEdit_Name->text(), QStringLiteral("Live"));
    }

    // A recall the amplifier never hears of went out all the same: what it
    // runs is read back, and only then is the failure told.
    void recallNotAnsweredKeepsTheProgram()
    {
        runningHall();
        SilentTo silent(amp(), 0x62);
        h->emulator().setBehaviour(&silent);
        h->quickTimeouts();
        h->open(1);
        h->clickRow(4);
        ModalAnswers answers;
        h->clickButton("btn_OK");   // ends when the request has failed
        QCOMPARE(answers.texts, QStringList{QStringLiteral("Recall Failed")});
        QCOMPARE(int(dev()->getCurProgram()), 3);
        QVERIFY(h->waitIdle());
        QCOMPARE(h->frames(), recallFrames(5));
        QCOMPARE(int(g_top->waitReply), 0);
        QCOMPARE(h->differences(), QStringList());
    }

    // A recall of preset 5 whose one answer is lost after the amplifier
    // recalled, comes after the recall's attempt, or whose request never
    // reaches the amplifier, with an input gain the amplifier still owes
    // from before it: the setup and the running program's information are
    // read back, and the windows then show what the amplifier runs.
    // "Recall Failed" only when it runs the former program: the owed gain
    // then reaches it once and stays shown; a recalled preset makes the
    // gain moot. A preset named as the running program can't be told from
    // it, and is taken as recalled.
    void recallWithoutItsAnswer_data()
    {
        QTest::addColumn<QString>("link");
        QTest::addColumn<QString>("lost");       // "answer", "time" or "request"
        QTest::addColumn<QByteArray>("named");   // preset 5's name
        QTest::addColumn<bool>("failed");
        for (const QString link : {"net", "usb"}) {
            const QString over = link == "net" ? "network" : "USB";
            QTest::addRow("%s, answer lost", qPrintable(over)) << link << "answer" << QByteArray("Live") << false;
            QTest::addRow("%s, answer after the attempt", qPrintable(over))
                << link << "time" << QByteArray("Live") << false;
            QTest::addRow("%s, request lost", qPrintable(over)) << link << "request" << QByteArray("Live") << true;
        }
        QTest::newRow("network, answer lost, named as the running program")
            << "net" << "answer" << QByteArray("Hall") << false;
        QTest::newRow("network, request lost, named as the running program")
            << "net" << "request" << QByteArray("Hall") << false;
    }

    void recallWithoutItsAnswer()
    {
        QFETCH(QString, link);
        QFETCH(QString, lost);
        QFETCH(QByteArray, named);
        QFETCH(bool, failed);
        constexpr int attemptMs = 1000;   // the link's time-out; over USB the recall waits 2 s more
        const int lateMs = link == "net" ? attemptMs + 1500 : attemptMs + 3500;
        runningHall(named);
        const bool recalled = lost != "request";
        MissedRequests gains(amp());
        gains.miss(0x50);
        const MissesFirst::Lost what = lost == "answer" ? MissesFirst::Lost::Answer
                                       : lost == "time" ? MissesFirst::Lost::Time
                                                        : MissesFirst::Lost::Request;
        MissesFirst recall(gains, 0x62, 1, what, lateMs);
        h->emulator().setBehaviour(&recall);
        if (link == "usb")
            h->overUsb(attemptMs);
        else
            dynamic_cast<CProtocol*>(g_top->protocol)->getOwnNet()->setReplyTimeout(attemptMs);
        // the gain the user set goes unanswered until the recall is out
        auto* gain = h->window()->findChild<QSlider*>(QStringLiteral("SlGainIn1"));
        const int owed = amp().block(0, 0, 3).at(1) == char(150) ? 151 : 150;
        h->window()->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(h->window()));
        gain->setFocus(Qt::MouseFocusReason);
        gain->setValue(owed);
        QTRY_VERIFY(h->count(0x50) >= 1);
        WhenFrame recallSent(h->emulator(), 0x62, 0, [&gains] { gains.lift(); });
        h->open(1);
        h->clickRow(4);
        ModalAnswers answers;
        h->clickButton("btn_OK");
        QVERIFY(recallSent.ran());
        h->tick(5);
        QVERIFY(h->waitIdle(30000));
        QTest::qWait(100);   // the replies' queued refreshes
        const QList<QByteArray> all = h->frames();
        const int gainsAfter = int(all.mid(all.indexOf(QByteArray::fromHex("6205"))).count(
            QByteArray::fromHex("500000") + char(owed)));
        const QString label = h->window()->findChild<QLabel*>(QStringLiteral("label_progname"))->text();
        qInfo("told %s; the amplifier on preset %d, the window on %d (%s); %d gain writes after the recall; "
              "%lld fields unlike the amplifier",
              qPrintable(answers.texts.join(QStringLiteral(", "))), int(amp().currentPreset()),
              int(dev()->getCurProgram()), qPrintable(label), gainsAfter, qlonglong(h->differences().size()));
        QCOMPARE(answers.texts, failed ? QStringList{QStringLiteral("Recall Failed")} : QStringList());
        QCOMPARE(h->frames(0x62, 0xE7), recallFrames(5));
        QCOMPARE(int(amp().currentPreset()), recalled ? 5 : 3);
        QCOMPARE(int(dev()->getCurProgram()), failed ? 3 : 5);
        QCOMPARE(label, QStringLiteral("%1:%2").arg(failed ? 3 : 5).arg(QString::fromLatin1(recalled ? named : "Hall")));
        QCOMPARE(h->differences(), QStringList());
        QCOMPARE(gainsAfter, failed ? 1 : 0);
        QCOMPARE(gain->value(), int(uint8_t(amp().block(0, 0, 3).at(1))));
        if (failed)
            QCOMPARE(gain->value(), owed);
        QCOMPARE(cell(4, 1), QString::fromLatin1(named));
    }

    // An amplifier that recalls, loses the answer and then goes silent
    // while still present: the read-back's first block read fails, the link
    // is lost, and the recall tells nothing of an outcome it never learnt;
    // the windows stay as they were until a reconnect reads them.
    void recallThenSilence()
    {
        runningHall();
        MissesFirst recall(amp(), 0x62, 1, MissesFirst::Lost::Answer);
        h->emulator().setBehaviour(&recall);
        WhenFrame recallSent(h->emulator(), 0x62, 0, [this] { h->emulator().setFault(Fault::Silence); });
        const auto answering = qScopeGuard([this] { h->emulator().clearFaults(); });
        h->open(1);
        h->clickRow(4);
        ModalAnswers answers;
        h->clickButton("btn_OK");
        QVERIFY(recallSent.ran());
        QVERIFY(h->waitIdle());
        qInfo("told %s; frames %s; status \"%s\"", qPrintable(answers.texts.join(QStringLiteral(", "))),
              qPrintable(hexFrames(h->frames())), qPrintable(h->status()));
        QCOMPARE(answers.texts, QStringList());
        QCOMPARE(h->frames(), (QList<QByteArray>{QByteArray::fromHex("6205"), QByteArray::fromHex("E10010"),
                                                 QByteArray::fromHex("E10010")}));
        QCOMPARE(dev()->isOnline(), uint8_t(0));
        QCOMPARE(int(dev()->getCurProgram()), 3);
        QCOMPARE(int(amp().currentPreset()), 5);
        QCOMPARE(int(g_top->batchMode), 0);
    }

    // Inside the read-back of a recall whose answer was lost, the user
    // disconnects (the amplifier leaves the disconnect unanswered) and
    // connects again: the read-back ends with the link and tells nothing,
    // and the reconnect's own full read reaches the windows, which then
    // show the preset the amplifier runs.
    void reconnectInsideTheReadBack()
    {
        runningHall();
        MissesFirst recall(amp(), 0x62, 1, MissesFirst::Lost::Answer);
        SilentTo deaf(recall, 0x03);
        h->emulator().setBehaviour(&deaf);
        h->open(1);
        h->clickRow(4);
        ConnectClickAfter first(*h, h->emulator(), 0xE1, 0);
        ConnectClickAfter second(*h, h->emulator(), 0x03, 500);
        ModalAnswers answers;
        h->clickButton("btn_OK");
        QTRY_VERIFY_WITH_TIMEOUT(second.ended(), 70000);
        QVERIFY(h->waitIdle());
        QTest::qWait(100);   // the replies' queued refreshes
        const QString label = h->window()->findChild<QLabel*>(QStringLiteral("label_progname"))->text();
        qInfo("told %s; the connect ended \"%s\"; label %s; %lld fields unlike the amplifier",
              qPrintable(answers.texts.join(QStringLiteral(", "))), qPrintable(second.status), qPrintable(label),
              qlonglong(h->differences().size()));
        QCOMPARE(answers.texts, QStringList());
        QVERIFY(first.ended());
        QCOMPARE(second.status, QStringLiteral("Connected"));
        QCOMPARE(dev()->isOnline(), uint8_t(1));
        QCOMPARE(int(g_top->batchMode), 0);
        QCOMPARE(int(dev()->getCurProgram()), 5);
        QCOMPARE(label, QStringLiteral("5:Live"));
        QCOMPARE(h->differences(), QStringList());
    }

    // A recall clicked behind band edits that take the link some 24 s:
    // the edits answered late within their attempts, or not at all. The
    // recall is judged by its own request however long those ahead take:
    // answered, the setup is read back; missed, it is told failed and never
    // goes out after the box, and the edits still owed are sent once the
    // amplifier takes them again.
    void recallBehindSlowRequests_data()
    {
        QTest::addColumn<QString>("link");
        QTest::addColumn<int>("timeoutMs");   // the link's reply (network) or read (USB) time-out
        QTest::addColumn<int>("delayMs");     // every reply this late; 0: on time
        QTest::addColumn<int>("edits");
        QTest::addColumn<bool>("editsMissed");
        QTest::addColumn<bool>("recallMissed");
        QTest::newRow("network, 12 edits answered 2 s late, recall answered")
            << "net" << 3000 << 2000 << 12 << false << false;
        QTest::newRow("USB, 7 edits answered 3.5 s late, recall answered")
            << "usb" << 5000 << 3500 << 7 << false << false;
        QTest::newRow("network, 6 edits unanswered, recall answered") << "net" << 2000 << 0 << 6 << true << false;
        QTest::newRow("network, 12 edits answered 2 s late, recall missed")
            << "net" << 3000 << 2000 << 12 << false << true;
        QTest::newRow("network, 6 edits unanswered, recall missed") << "net" << 2000 << 0 << 6 << true << true;
    }

    void recallBehindSlowRequests()
    {
        QFETCH(QString, link);
        QFETCH(int, timeoutMs);
        QFETCH(int, delayMs);
        QFETCH(int, edits);
        QFETCH(bool, editsMissed);
        QFETCH(bool, recallMissed);
        runningHall();
        for (int k = 0; k < 4; ++k)
            for (int block = 1; block <= 3; ++block)
                amp().setBlock(5, k, block, QByteArray(AmpState::blockSize(block), char(0x11 * (k + block))));
        MissedRequests lossy(amp());
        h->emulator().setBehaviour(&lossy);
        if (editsMissed)
            lossy.miss(0x20);
        if (recallMissed)
            lossy.miss(0x62, {}, 1);
        if (link == "usb")
            h->overUsb(timeoutMs);
        else
            dynamic_cast<CProtocol*>(g_top->protocol)->getOwnNet()->setReplyTimeout(timeoutMs);
        FaultSettings late;
        late.delayMs = delayMs;
        h->emulator().setFaultSettings(late);
        h->emulator().setFault(Fault::Delay, delayMs > 0);
        const auto onTime = qScopeGuard([this] { h->emulator().clearFaults(); });
        // the full read after the recall need not wait as long
        WhenFrame recallSent(h->emulator(), 0x62, 0, [this] { h->emulator().clearFaults(); });
        h->open(1);
        h->clickRow(4);   // preset 5 "Live"
        for (int i = 0; i < edits; ++i)
            dev()->setBandGain(4 + i / 8, i % 8, 50, 0);
        ModalAnswers answers;
        const qint64 clickedAt = AmpEmulator::nowMs();
        h->clickButton("btn_OK");
        const qint64 tookMs = AmpEmulator::nowMs() - clickedAt;
        const QList<qint64> recallsAtReturn = framesAt(0x62);
        if (recallMissed)
            lossy.lift();   // the amplifier takes the edits it owes again
        QVERIFY(h->waitIdle(60000));
        QStringList sent;
        for (qint64 at : framesAt(0x62))
            sent.append(QString::number((at - clickedAt) / 1000.0, 'f', 1));
        qInfo("returned at +%.1f s, told %s; 62 05 reached the amplifier at +%s s; %lld block reads; "
              "the amplifier on preset %d, the window on %d",
              tookMs / 1000.0, qPrintable(answers.texts.join(QStringLiteral(", "))), qPrintable(sent.join(", ")),
              qlonglong(h->frames(0xE1, 0xE7).size()), int(amp().currentPreset()), int(dev()->getCurProgram()));
        QVERIFY2(tookMs > 22000, "the requests ahead took the link less than 22 s");
        QCOMPARE(answers.texts, recallMissed ? QStringList{QStringLiteral("Recall Failed")} : QStringList());
        const QList<qint64> recalls = framesAt(0x62);
        QCOMPARE(recallsAtReturn, recalls);   // nothing of it after the box
        QCOMPARE(recalls.size(), 1);
        if (recallMissed) {
            // told after its own attempt and the read-back, not before
            QVERIFY(answers.shownAtMs.first() > recalls.first() + timeoutMs - 100);
            QCOMPARE(h->frames(0x62, 0xE7), recallFrames(5));
            QCOMPARE(int(dev()->getCurProgram()), 3);
            for (int i = 0; i < edits; ++i)
                QTRY_VERIFY_WITH_TIMEOUT(!g_top->owesBand(4 + i / 8, i % 8), 30000);
            QVERIFY(h->waitIdle(30000));
            QCOMPARE(framesAt(0x62), recalls);
            QCOMPARE(int(amp().currentPreset()), 3);
            for (int i = 0; i < edits; ++i)
                QCOMPARE(int(dev()->getBandGain(4 + i / 8, i % 8)), 50);
            QCOMPARE(h->differences(), QStringList());
            return;
        }
        QCOMPARE(h->frames(0x62, 0xE7), recallFrames(5));
        QCOMPARE(int(dev()->getCurProgram()), 5);
        QCOMPARE(int(amp().currentPreset()), 5);
        for (int k = 0; k < 4; ++k)
            for (int block = 1; block <= 3; ++block) {
                const QByteArray held = amp().block(0, k, block);
                for (int i = 0; i < held.size(); ++i)
                    QCOMPARE(dev()->getProgBlockByte(4 + k, block, i), uint8_t(held[i]));
            }
        QCOMPARE(cell(4, 1), QStringLiteral("Live"));
        QCOMPARE(h->differences(), QStringList());
    }

    // Connect Settings opened from the main window's menu, as the user does.
    FormConnectmode* openConnectSettings()
    {
        h->window()->findChild<QAction*>(QStringLiteral("actionConnect_mode"))->trigger();
        return qobject_cast<FormConnectmode*>(ShellHarness::topLevel(QStringLiteral("FormConnectmode")));
    }

    static QStringList configFields(const FormConnectmode* d)
    {
        return {d->lineEdit->text(), d->lineEdit_2->text(), d->lineEdit_3->text(), d->lineEdit_4->text()};
    }

    static void typeConfig(FormConnectmode* d)
    {
        d->lineEdit->setText(kTypedFields[0]);
        d->lineEdit_2->setText(kTypedFields[1]);
        d->lineEdit_3->setText(kTypedFields[2]);
        d->lineEdit_4->setText(kTypedFields[3]);
        d->btn_dhcp->setChecked(true);
    }

    // Opens the window of `op` and makes it ready: READ and WRITE in
    // Connect Settings, delete and recall of preset 5, store of "Club" into
    // preset 7. Returns the window.
    QWidget* prepare(const QString& op, FormConnectmode*& settings)
    {
        if (op == "read" || op == "write") {
            settings = openConnectSettings();
            typeConfig(settings);
            return settings;
        }
        FormProg* p = h->open(op == "store" ? 2 : 1);
        h->clickRow(op == "store" ? 6 : 4);
        if (op == "store")
            QTest::keyClicks(p->lineEdit_Name, QStringLiteral("Club"));
        return p;
    }

    // The click that starts `op` in its window; the routine runs inside it.
    void start(const QString& op, FormConnectmode* settings)
    {
        if (op == "read" || op == "write")
            QTest::mouseClick(op == "read" ? settings->pushButton_2 : settings->pushButton, Qt::LeftButton);
        else
            h->clickButton(op == "delete" ? "btn_Delatesingle" : "btn_OK");
    }

    // A routine that waits for the amplifier started inside the wait of
    // another, over USB: the user presses Escape on the outer one's progress
    // window, if it has one, and closes its window, then starts the inner
    // one. The outer one's request goes unanswered, the inner one's is
    // answered: each is told by its own request, and the outer window stays
    // until its routine has ended, then closes. The inner one starts during
    // the outer request's last attempt (the recall has one of 3 s), so its
    // own request goes out once that attempt is over.
    void waitInsideAWait_data()
    {
        QTest::addColumn<QString>("outer");
        QTest::addColumn<QString>("inner");
        QTest::addColumn<int>("attempt");
        QTest::addColumn<int>("afterMs");
        QTest::addColumn<QStringList>("texts");
        QTest::addColumn<QList<QByteArray>>("sent");
        const QByteArray read = QByteArray::fromHex("72");
        const QByteArray store = QByteArray("\x63\x07") + name20("Club");
        QTest::newRow("READ, recall inside") << "read" << "recall" << 2 << 100 << QStringList{"Read Failed"}
                                             << (QList<QByteArray>{read, read} + recallFrames(5));
        QTest::newRow("WRITE, recall inside") << "write" << "recall" << 2 << 100 << QStringList{"Write Failed"}
                                              << (QList<QByteArray>{kWriteFrame, kWriteFrame} + recallFrames(5));
        QTest::newRow("delete, READ inside")
            << "delete" << "read" << 2 << 100 << QStringList{"Read Succeed", "Delete Failed"}
            << QList<QByteArray>{QByteArray::fromHex("6605"), QByteArray::fromHex("6605"), read,
                                 QByteArray::fromHex("E005")};
        QTest::newRow("recall, READ inside") << "recall" << "read" << 1 << 1500
                                             << QStringList{"Read Succeed", "Recall Failed"}
                                             << (QList<QByteArray>{QByteArray::fromHex("6205"), read}
                                                 + recallFrames(5).mid(1));
        QTest::newRow("store, READ inside") << "store" << "read" << 2 << 100
                                            << QStringList{"Read Succeed", "Save Failed"}
                                            << QList<QByteArray>{store, store, read, QByteArray::fromHex("E007")};
    }

    void waitInsideAWait()
    {
        QFETCH(QString, outer);
        QFETCH(QString, inner);
        QFETCH(int, attempt);
        QFETCH(int, afterMs);
        QFETCH(QStringList, texts);
        QFETCH(QList<QByteArray>, sent);
        if (outer == "recall")
            runningHall();
        amp().setNetConfig(kHeldConfig);
        MissedRequests lossy(amp());
        lossy.miss(requestOf(outer));
        h->emulator().setBehaviour(&lossy);
        h->overUsb(1000);
        FormConnectmode* settings = nullptr;
        auto hideSettings = qScopeGuard([&] {
            if (settings)
                settings->hide();
        });
        QWidget* window = prepare(outer, settings);
        bool held = false;
        QStringList innerFields;
        ModalAnswers answers;
        WhenFrame act(h->emulator(), requestOf(outer), afterMs, [&] {
            for (QWidget* top : QApplication::topLevelWidgets())
                if (auto* progress = qobject_cast<QProgressDialog*>(top); progress && progress->isVisible()) {
                    QTest::keyClick(progress, Qt::Key_Escape);
                    progress->close();
                }
            window->close();
            held = window->isVisible();
            if (inner == "recall") {
                h->presets()->openIn(FormProg::ModeRecall, false);
                h->clickRow(4);
                h->clickButton("btn_OK");
                return;
            }
            settings = openConnectSettings();
            settings->pushButton_2->setFocus(Qt::TabFocusReason);   // by keyboard
            QTest::keyClick(settings->pushButton_2, Qt::Key_Space);
            innerFields = configFields(settings);
        }, attempt);
        start(outer, settings);
        QVERIFY(act.ran());
        QVERIFY(h->waitIdle());
        qInfo("%s: told %s; window %s after its close; READ's fields %s; frames %s", qPrintable(QTest::currentDataTag()),
              qPrintable(answers.texts.join(QStringLiteral(", "))), held ? "stayed" : "gone",
              qPrintable((settings ? configFields(settings) : QStringList()).join(QLatin1Char('/'))),
              qPrintable(hexFrames(h->frames())));
        QCOMPARE(answers.texts, texts);
        QVERIFY2(held, "the waiting window closed under its wait");
        QTRY_VERIFY(!window->isVisible());   // the close, carried out after
        QCOMPARE(h->frames(), sent);
        if (inner == "recall") {
            QCOMPARE(int(dev()->getCurProgram()), 5);
            QCOMPARE(configFields(settings), kTypedFields);
            QCOMPARE(amp().netConfig(), kHeldConfig);
            return;
        }
        QCOMPARE(innerFields, kHeldFields);
        QCOMPARE(int(dev()->getCurProgram()), 3);
        QVERIFY(amp().used(5));
        QVERIFY(!amp().used(7));
    }

    // Escape and then the close button on the recall's progress window
    // while the amplifier answers every request 300 ms late, then OK again:
    // the window stays until the recall has ended, and the recall runs once.
    // Also inside the read-back of a recall whose answer was lost.
    void recallProgressHolds_data()
    {
        QTest::addColumn<bool>("answerLost");
        QTest::addColumn<int>("actOn");   // the request whose frame the user acts after
        QTest::newRow("while the recall waits") << false << 0x62;
        QTest::newRow("inside the read-back") << true << 0xE1;
    }

    void recallProgressHolds()
    {
        QFETCH(bool, answerLost);
        QFETCH(int, actOn);
        MissesFirst recall(amp(), 0x62, answerLost ? 1 : 0, MissesFirst::Lost::Answer);
        h->emulator().setBehaviour(&recall);
        FaultSettings late;
        late.delayMs = 300;
        h->emulator().setFaultSettings(late);
        h->emulator().setFault(Fault::Delay);
        h->open(1);
        h->clickRow(4);
        ProgressDismissal tried;
        WhenFrame act(h->emulator(), uint8_t(actOn), 100, [&] {
            tried = tryToDismissProgress();
            if (tried.found)
                h->clickButton("btn_OK");
        });
        ModalAnswers answers;
        h->clickButton("btn_OK");
        QVERIFY(act.ran());
        h->emulator().clearFaults();
        QVERIFY(h->waitIdle());
        qInfo("the progress window %s after Escape, %s after its close; %d recall, %d block reads",
              tried.stayedEscape ? "stayed" : "went", tried.stayedClose ? "stayed" : "went", h->count(0x62),
              int(h->frames(0xE1, 0xE7).size()));
        QCOMPARE(tried.title, QStringLiteral("Reading Parameters.."));
        QVERIFY2(tried.stayedEscape, "Escape took the progress window away");
        QVERIFY2(tried.stayedClose, "the close message took the progress window away");
        QCOMPARE(answers.texts, QStringList());
        QCOMPARE(h->frames(), recallFrames(5));
        QCOMPARE(int(dev()->getCurProgram()), 5);
    }

    // The main window closed while a READ or a store waits on an
    // unanswered request, or a recall whose request went unanswered reads
    // back, after the user closed the waiting window, all in the program's
    // own event loop: the close is carried out once the wait has ended, so
    // the disconnect goes out, every window is gone and the loop ends by
    // itself.
    void closeDuringAWaitEndsTheProgram_data()
    {
        QTest::addColumn<QString>("op");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("actOn");   // the request whose frame the user acts after
        QTest::newRow("READ") << "read" << "Read Failed" << 0x72;
        QTest::newRow("store") << "store" << "Save Failed" << 0x63;
        QTest::newRow("recall, inside its read-back") << "recall" << "Recall Failed" << 0xE1;
    }

    void closeDuringAWaitEndsTheProgram()
    {
        QFETCH(QString, op);
        QFETCH(QString, text);
        QFETCH(int, actOn);
        if (op == "recall")
            runningHall();
        MissedRequests lossy(amp());
        lossy.miss(requestOf(op));
        h->emulator().setBehaviour(&lossy);
        h->overUsb(2500);   // each attempt outlasts the close's own waits
        MainWindow* w = h->window();
        FormConnectmode* settings = nullptr;
        auto reopen = qScopeGuard([&] {
            if (settings)
                settings->hide();
            w->show();
            QVERIFY(QTest::qWaitForWindowActive(w));
        });
        QWidget* window = prepare(op, settings);
        bool mainHeld = false;
        ModalAnswers answers;
        WhenFrame act(h->emulator(), uint8_t(actOn), 100, [&] {
            window->close();
            w->close();
            mainHeld = w->isVisible();
        });
        QTimer::singleShot(0, this, [&] { start(op, settings); });
        QTimer stillRunning;
        stillRunning.setSingleShot(true);
        connect(&stillRunning, &QTimer::timeout, [] { QCoreApplication::exit(99); });
        stillRunning.start(20000);
        const int rc = QCoreApplication::exec();
        const qint64 endedAt = AmpEmulator::nowMs();
        QVERIFY(act.ran());
        QVERIFY(h->waitIdle());
        qInfo("%s: told %s; the main window %s its close; the program %s; frames %s", qPrintable(op),
              qPrintable(answers.texts.join(QStringLiteral(", "))), mainHeld ? "stayed after" : "went at",
              rc == 0 ? "ended" : "still ran 20 s after", qPrintable(hexFrames(h->frames())));
        QCOMPARE(rc, 0);
        QCOMPARE(shownWindows(), QStringList());
        QCOMPARE(answers.texts, QStringList{text});
        QCOMPARE(h->frames().last(), QByteArray::fromHex("03"));
        QVERIFY(endedAt - h->emulator().received().last().atMs < 5000);
        QCOMPARE(dev()->isOnline(), uint8_t(0));
        QVERIFY(!g_top->usb->isOpen());
    }

    void rowRules_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<int>("row");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<bool>("remove");
        QTest::addColumn<bool>("save");
        QTest::newRow("recall, used") << 1 << 2 << true << true << false;
        QTest::newRow("recall, not used") << 1 << 3 << false << false << false;
        QTest::newRow("recall, used again") << 1 << 5 << true << true << false;
        QTest::newRow("store, used") << 2 << 2 << true << true << true;
        QTest::newRow("store, not used") << 2 << 3 << true << false << false;
    }

    void rowRules()
    {
        QFETCH(int, mode);
        QFETCH(int, row);
        QFETCH(bool, ok);
        QFETCH(bool, remove);
        QFETCH(bool, save);
        FormProg* p = h->open(mode);
        h->clickRow(3);   // start from an unused row
        h->clickRow(row);
        QCOMPARE(int(p->selectedProgram), row + 1);
        QCOMPARE(p->btn_OK->isEnabled(), ok);
        QCOMPARE(p->btn_Delatesingle->isEnabled(), remove);
        QCOMPARE(p->btn_savetopc->isEnabled(), save);
    }

    // However the highlight moves, exactly its row is selected, it is the
    // preset the buttons act on, and the buttons are enabled as for a click
    // on it. Recall, store and delete then send that preset's number.
    void highlightedRowIsActedOn_data()
    {
        QTest::addColumn<bool>("usb");
        QTest::addColumn<int>("mode");
        QTest::addColumn<int>("clicked");   // row
        QTest::addColumn<QString>("move");
        QTest::addColumn<int>("row");       // highlighted after the move
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("name");   // typed before the store
        QTest::addColumn<QList<QByteArray>>("sent");
        const auto frames = [](std::initializer_list<const char*> hex) {
            QList<QByteArray> list;
            for (const char* f : hex)
                list.append(QByteArray::fromHex(f));
            return list;
        };
        const QList<QByteArray> storeMoved{QByteArray::fromHex("630A") + name20("Moved"), QByteArray::fromHex("E00A")};
        QTest::newRow("recall, preset 3 clicked, Down x9, Delete")
            << true << 1 << 2 << "down 9" << 11 << "btn_Delatesingle" << "" << frames({"660C", "E00C"});
        QTest::newRow("store, preset 8 clicked, Down x2, Save")
            << true << 2 << 7 << "down 2" << 9 << "btn_OK" << "Moved" << storeMoved;
        QTest::newRow("recall, preset 1 clicked, row number 3, Recall")
            << true << 1 << 0 << "number 2" << 2 << "btn_OK" << "" << recallFrames(3);
        QTest::newRow("recall, drag from preset 2 to unused 4, Recall")
            << true << 1 << 1 << "drag 1 3" << 3 << "btn_OK" << "" << QList<QByteArray>();
        QTest::newRow("recall, drag from unused 4 to preset 2, Recall")
            << false << 1 << 3 << "drag 3 1" << 1 << "btn_OK" << "" << recallFrames(2);
        QTest::newRow("recall, Down from preset 3 to unused 4, Delete")
            << false << 1 << 2 << "down 1" << 3 << "btn_Delatesingle" << "" << QList<QByteArray>();
        QTest::newRow("recall, Up x9 from unused 11 to preset 2, Delete")
            << false << 1 << 10 << "up 9" << 1 << "btn_Delatesingle" << "" << frames({"6602", "E002"});
        QTest::newRow("recall, Ctrl+End, Recall")
            << false << 1 << 0 << "bottom" << 29 << "btn_OK" << "" << QList<QByteArray>();
        QTest::newRow("store, Up x4 from preset 12 to 8, Delete")
            << false << 2 << 11 << "up 4" << 7 << "btn_Delatesingle" << "" << frames({"6608", "E008"});
        QTest::newRow("store, row number 10, Save")
            << false << 2 << 0 << "number 9" << 9 << "btn_OK" << "Moved" << storeMoved;
        QTest::newRow("store, drag from unused 5 to preset 3, Delete")
            << false << 2 << 4 << "drag 4 2" << 2 << "btn_Delatesingle" << "" << frames({"6603", "E003"});
        QTest::newRow("store, drag from preset 3 to unused 5, Delete")
            << false << 2 << 2 << "drag 2 4" << 4 << "btn_Delatesingle" << "" << QList<QByteArray>();
        QTest::newRow("store, Ctrl+Home from unused 20, Delete")
            << false << 2 << 19 << "top" << 0 << "btn_Delatesingle" << "" << frames({"6601", "E001"});
    }

    void highlightedRowIsActedOn()
    {
        QFETCH(bool, usb);
        QFETCH(int, mode);
        QFETCH(int, clicked);
        QFETCH(QString, move);
        QFETCH(int, row);
        QFETCH(QString, button);
        QFETCH(QString, name);
        QFETCH(QList<QByteArray>, sent);
        h->startOnline(listed, 6);
        if (usb)
            h->overUsb(usb_com::defaultReadTimeoutMs);
        FormProg* p = h->open(mode);
        QTableWidget* table = p->ProgTable;
        h->clickRow(clicked);
        moveHighlight(move);
        QCOMPARE(table->currentRow(), row);
        QCOMPARE(table->selectionModel()->selectedRows().size(), 1);
        QCOMPARE(table->selectionModel()->selectedRows().first().row(), row);
        QCOMPARE(table->selectedItems().size(), 2);
        QCOMPARE(int(p->selectedProgram), row + 1);
        const bool used = listedUsed(row + 1);
        QCOMPARE(p->btn_OK->isEnabled(), mode == 2 || used);
        QCOMPARE(p->btn_Delatesingle->isEnabled(), used);
        QCOMPARE(p->btn_savetopc->isEnabled(), mode == 2 && used);
        if (!name.isEmpty())
            QTest::keyClicks(p->lineEdit_Name, name);
        ModalAnswers answers;
        h->clickButton(button.toLatin1().constData());
        QVERIFY(h->waitIdle());
        QCOMPARE(h->frames(), sent);
        if (sent.isEmpty())
            return;   // a disabled button
        const uint8_t cmd = uint8_t(sent.first().at(0));
        if (cmd == 0x66) {
            QCOMPARE(answers.texts, QStringList{QStringLiteral("Delete Success")});
            QVERIFY(!amp().used(row + 1));
            QCOMPARE(amp().used(clicked + 1), listedUsed(clicked + 1));
            QTRY_COMPARE(cell(row, 0), QStringLiteral("no"));
        } else if (cmd == 0x63) {
            QCOMPARE(answers.texts, QStringList{QStringLiteral("Save Success")});
            QCOMPARE(amp().name(row + 1), name20(name.toLatin1()));
            QCOMPARE(cell(row, 1), name);
            QCOMPARE(amp().used(clicked + 1), listedUsed(clicked + 1));
        } else {
            QCOMPARE(answers.texts, QStringList());
            QCOMPARE(int(dev()->getCurProgram()), row + 1);
        }
    }

    // A page down or up moves the highlight by as many rows as the table
    // shows, and the buttons go with it; a Ctrl-click or Ctrl+Space on the
    // highlighted row leaves it highlighted: there is always exactly one.
    void oneRowStaysHighlighted()
    {
        FormProg* p = h->open(1);
        QTableWidget* table = p->ProgTable;
        const auto highlighted = [table] {
            const QModelIndexList rows = table->selectionModel()->selectedRows();
            return rows.size() == 1 && table->selectedItems().size() == 2 ? rows.first().row() : -1;
        };
        h->clickRow(2);   // preset 3
        QTest::keyClick(table, Qt::Key_PageDown);
        const int paged = table->currentRow();
        QVERIFY(paged > 3);
        QCOMPARE(highlighted(), paged);
        QCOMPARE(int(p->selectedProgram), paged + 1);
        QVERIFY(!p->btn_OK->isEnabled());   // no preset past 6 is used here
        QTest::keyClick(table, Qt::Key_PageUp);
        QCOMPARE(highlighted(), 2);
        QCOMPARE(int(p->selectedProgram), 3);
        QVERIFY(p->btn_OK->isEnabled());
        h->clickRow(4);   // preset 5
        QTest::mouseClick(table->viewport(), Qt::LeftButton, Qt::ControlModifier, rowCentre(table, 4));
        QCOMPARE(highlighted(), 4);
        QTest::keyClick(table, Qt::Key_Space, Qt::ControlModifier);
        QCOMPARE(highlighted(), 4);
        QCOMPARE(int(p->selectedProgram), 5);
        QVERIFY(p->btn_OK->isEnabled());
    }

    // Tab and Shift+Tab leave the table for the dialog's other controls
    // and come back to it; the highlight stays where the arrow keys put it,
    // and the buttons act on that row.
    void tabLeavesTheTable_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<int>("key");
        QTest::addColumn<QStringList>("reached");   // on the way round, whatever the order
        QTest::newRow("recall, Tab")
            << 1 << int(Qt::Key_Tab) << QStringList{"btn_OK", "btn_Cancel", "btn_Delatesingle", "btn_Loadfrompc"};
        QTest::newRow("recall, Shift+Tab")
            << 1 << int(Qt::Key_Backtab) << QStringList{"btn_OK", "btn_Cancel", "btn_Delatesingle", "btn_Loadfrompc"};
        QTest::newRow("store, Tab") << 2 << int(Qt::Key_Tab)
                                    << QStringList{"lineEdit_Name", "btn_OK", "btn_Cancel", "btn_Delatesingle",
                                                   "btn_savetopc"};
    }

    void tabLeavesTheTable()
    {
        QFETCH(int, mode);
        QFETCH(int, key);
        QFETCH(QStringList, reached);
        FormProg* p = h->open(mode);
        QTableWidget* table = p->ProgTable;
        h->clickRow(3);   // preset 4
        QTest::keyClick(table, Qt::Key_Down);   // to preset 5, used
        QCOMPARE(table->currentRow(), 4);
        QCOMPARE(int(p->selectedProgram), 5);
        QCOMPARE(QApplication::focusWidget(), table);
        QStringList names;
        for (int i = 0; i < 12; ++i) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key(key));
            QWidget* focused = QApplication::focusWidget();
            QVERIFY(focused && focused->window() == p);
            if (focused == table)
                break;
            names << focused->objectName();
        }
        QCOMPARE(QApplication::focusWidget(), table);
        for (const QString& name : reached)
            QVERIFY2(names.contains(name), qPrintable(names.join(QLatin1Char(' '))));
        QCOMPARE(table->currentRow(), 4);
        QCOMPARE(table->selectionModel()->selectedRows().size(), 1);
        QCOMPARE(int(p->selectedProgram), 5);
        QVERIFY(p->btn_Delatesingle->isEnabled());
    }

    void usedFlagOtherThanOne()
    {
        // a used flag of 2 is not "used", but the editor still shows the name
        dev()->setProgUsed(9, 2);
        dev()->setProgName(9, "Odd");
        h->presets()->display().refresh(243, 9, 0);
        QTRY_COMPARE(cell(8, 0), QStringLiteral("no"));
        QCOMPARE(cell(8, 1), QString());
        QCOMPARE(h->presets()->lineEdit_Name->text(), QStringLiteral("Odd"));
        h->presets()->display().refresh(243, 31, 0);   // beyond the last row: row 30
        h->presets()->display().refresh(243, 0, 0);    // before the first: row 1
        QTRY_COMPARE(cell(29, 0), QStringLiteral("no"));
        QCOMPARE(cell(0, 0), QStringLiteral("no"));
    }

    void hiddenDialogFollowsLanguage()
    {
        FormProg* p = h->presets();
        dev()->setLanguage(1);
        QTRY_COMPARE(cell(2, 0), QString::fromUtf8("有"));
        QCOMPARE(cell(3, 0), QString::fromUtf8("无"));
        QCOMPARE(p->btn_Cancel->text(), QString::fromUtf8("取消"));
        QCOMPARE(p->ProgTable->horizontalHeaderItem(1)->text(), QString::fromUtf8("程式名"));
        h->open(1);
        QCOMPARE(p->windowTitle(), QString::fromUtf8("调用预设"));
        QCOMPARE(p->btn_OK->text(), QString::fromUtf8("调用"));
        h->clickRow(2);
        QVERIFY(p->btn_OK->isEnabled());   // the row rules read the Chinese used text
        p->hide();
        dev()->setLanguage(0);
        QTRY_COMPARE(cell(2, 0), QStringLiteral("have"));
    }
};

QTEST_MAIN(TestPresets)
#include "tst_presets.moc"
