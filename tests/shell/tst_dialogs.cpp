// The front-panel lock dialog and the About box, opened from the main
// window as a user opens them, against the emulated amplifier over UDP; and
// the readability of the program's message boxes.
#include "AmpEmulator.h"
#include "AmpState.h"
#include "CTOPRZM7.h"
#include "Edition.h"
#include "FormAbout.h"
#include "Formlock.h"
#include "IDEVICE.h"
#include "MainWindow.h"
#include "MessageBoxes.h"
#include "ShellHarness.h"
#include "ui_formabout.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLoggingCategory>
#include <QMessageBox>
#include <QRegularExpression>
#include <QTest>
#include <QTimer>

namespace {
// Global because a Qt message handler is a plain function with no object to store into.
// codeNeverLogged clears it and fills it through keepLine.
QStringList logLines;
QtMessageHandler previousHandler = nullptr;
// Hands the line on after keeping it, so the test's normal output stays complete. previousHandler
// has to be set by then, which codeNeverLogged does as it installs this function.
void keepLine(QtMsgType type, const QMessageLogContext& context, const QString& text)
{
    logLines.append(text);
    previousHandler(type, context, text);
}
}

// The cases share one window, one lock dialog and one emulator, and init() brings lock state, link
// and status texts back to a known start. The language is not among these: a case that changes it
// has to set it back to 0 itself.
class TestDialogs : public QObject {
    Q_OBJECT
private:
    std::unique_ptr<ShellHarness> h;
    MainWindow* w = nullptr;
    Formlock* lock = nullptr;
    QCheckBox* box() { return w->findChild<QCheckBox*>(QStringLiteral("chbx_Lock")); }
    QString status() { return w->findChild<QLabel*>(QStringLiteral("label_States1"))->text(); }

    // A click on the lock box, as a user makes it.
    void openLock()
    {
        w->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(w));
        // The click toggles the box and opens the dialog in one go. Visibility is checked as soon
        // as the click returns, so the dialog must open without blocking in an event loop of its
        // own.
        QTest::mouseClick(box(), Qt::LeftButton);
        QVERIFY(lock->isVisible());
        QVERIFY(QTest::qWaitForWindowActive(lock));
    }

private slots:
    void initTestCase()
    {
        h = std::make_unique<ShellHarness>();
        w = h->window();
        lock = w->lockDialog();
        w->show();
        QVERIFY(QTest::qWaitForWindowActive(w));
    }

    void init()
    {
        h->goOnline();
        // Emulator and model are unlocked together before the window reads the model; if they
        // differed, the next click on the box would ask for the wrong state.
        h->amplifier().setLockState(0);
        g_top->device->setPanelLock(0, 0);
        w->readGainsAndMutes();
        // Comes after the set-up steps so that frames they caused are not counted by a case's
        // payloads() or count().
        h->clearFrames();
        // A status text left by the last case would pass a wait for the next
        // reply's text before that reply is handled.
        for (const char* name : {"label_States1", "label_States2"})
            w->findChild<QLabel*>(QLatin1String(name))->clear();
    }

    void cleanup()
    {
        // A case that fails half way leaves its dialog open, and an application-modal one would
        // keep input from the window in the next case.
        lock->hide();
        w->aboutBox()->hide();
    }

    // Runs before any language change of this test (slots run in order).
    void aboutShowsTheModel()
    {
        // The model name stands here only until the language first changes: after Chinese and back
        // the same label reads "Network Amplifier", as aboutAfterChineseAndBack expects.
        FormAbout* about = w->aboutBox();
        QCOMPARE(about->form().label->text(), QString::fromLatin1(Edition::modelName));
        QCOMPARE(about->form().label_2->text(), QStringLiteral("DOVAN"));
        QCOMPARE(about->form().label_3->text(), QStringLiteral("Version: v1.0"));
        w->findChild<QAction*>(QStringLiteral("actionAbout"))->trigger();
        QVERIFY(QTest::qWaitForWindowExposed(about));
        QCOMPARE(about->size(), QSize(400, 300));
        QCOMPARE(about->windowModality(), Qt::ApplicationModal);
        QTest::mouseClick(about->form().pushButton_ok, Qt::LeftButton);
        QVERIFY(!about->isVisible());
    }

    void codeTravelsWithTheRequestedState_data()
    {
        QTest::addColumn<QString>("typed");
        // The state before the click; the request is its opposite. It stands in the first and last
        // payload byte, with eight code bytes between them, short codes filled up with 0x21:
        // "1234" while unlocked gives 01, 31 32 33 34, 21 21 21 21, 01.
        QTest::addColumn<bool>("locked");
        QTest::addColumn<QByteArray>("payload");
        QTest::newRow("empty code, lock") << "" << false << QByteArray::fromHex("01212121212121212101");
        QTest::newRow("four digits, lock") << "1234" << false << QByteArray::fromHex("01313233342121212101");
        QTest::newRow("eight digits, lock") << "12345678" << false << QByteArray::fromHex("01313233343536373801");
        QTest::newRow("four digits, unlock") << "1234" << true << QByteArray::fromHex("00313233342121212100");
        // Letters are dropped first and the rest is cut at eight: 12a34b567890 becomes 1234567890
        // and then 12345678.
        QTest::newRow("letters and a ninth digit dropped") << "12a34b567890" << false
                                                           << QByteArray::fromHex("01313233343536373801");
    }

    void codeTravelsWithTheRequestedState()
    {
        QFETCH(QString, typed);
        QFETCH(bool, locked);
        QFETCH(QByteArray, payload);
        if (locked) {
            h->amplifier().setLockState(1);
            // The emulator gets the code in its padded eight-byte form, bytes 1 to 8 of the
            // expected payload, so that it accepts the unlock request.
            h->amplifier().setLockCode(payload.mid(1, 8));
            g_top->device->setPanelLock(0, 1);
            w->readGainsAndMutes();
        }
        openLock();
        QCOMPARE(lock->line_code->text(), QString());
        QCOMPARE(lock->line_code->echoMode(), QLineEdit::Password);
        // Typed key by key, because setText() would bypass the field's input checks and the row
        // with letters would prove nothing.
        QTest::keyClicks(lock->line_code, typed);
        QTest::mouseClick(lock->btn_ok, Qt::LeftButton);
        QVERIFY(!lock->isVisible());
        QCOMPARE(lock->line_code->text(), QString());   // the code is not kept
        QVERIFY(h->waitIdle());
        // Comparing the whole list also shows that one click on OK sends exactly one request.
        QCOMPARE(h->payloads(0x10), QList<QByteArray>{payload});
        QCOMPARE(int(lock->requestedLock), locked ? 0 : 1);
        // the amplifier took it: the box and the overlays follow
        QTRY_COMPARE(status(), QStringLiteral("Operate Successed"));
        QCOMPARE(box()->isChecked(), !locked);
        QCOMPARE(int(g_top->device->getPanelLock(0)), locked ? 0 : 1);
        QCOMPARE(int(h->amplifier().lockState()), locked ? 0 : 1);
    }

    void refusedCodeKeepsTheLock()
    {
        h->amplifier().setLockState(1);
        h->amplifier().setLockCode("4321");
        g_top->device->setPanelLock(0, 1);
        w->readGainsAndMutes();
        openLock();
        QTest::keyClicks(lock->line_code, QStringLiteral("1111"));
        QTest::mouseClick(lock->btn_ok, Qt::LeftButton);
        QTRY_COMPARE(status(), QStringLiteral("Operate Failed"));
        // The click that opened the dialog had already cleared the box, so the refusal has to
        // check it again.
        QVERIFY(box()->isChecked());
        QCOMPARE(int(g_top->device->getPanelLock(0)), 1);
    }

    void answersWithoutTheAmplifier_data()
    {
        QTest::addColumn<QString>("how");
        QTest::addColumn<bool>("online");
        QTest::newRow("OK while offline") << "ok" << false;
        QTest::newRow("Cancel") << "cancel" << true;
        QTest::newRow("Cancel while offline") << "cancel" << false;
        QTest::newRow("the title bar's close button") << "close" << true;
    }

    void answersWithoutTheAmplifier()
    {
        QFETCH(QString, how);
        QFETCH(bool, online);
        if (!online)
            h->goOffline();
        // Preset to 1 so that the 0 expected after Cancel or close must have been written by the
        // dialog. OK is left out of that check below.
        lock->requestedLock = 1;
        openLock();
        QVERIFY(box()->isChecked());   // as the click left it
        QTest::keyClicks(lock->line_code, QStringLiteral("1234"));
        if (how == "ok")
            QTest::mouseClick(lock->btn_ok, Qt::LeftButton);
        else if (how == "cancel")
            QTest::mouseClick(lock->btn_cancle, Qt::LeftButton);
        else
            QVERIFY(lock->close());
        QVERIFY(!lock->isVisible());
        QCOMPARE(status(), QStringLiteral("Operate Failed"));   // at once, no reply awaited
        QCOMPARE(w->currentStatusType(), 3);
        QVERIFY(!box()->isChecked());
        QCOMPARE(lock->line_code->text(), QString());
        if (how != "ok")
            QCOMPARE(int(lock->requestedLock), 0);
        QVERIFY(h->waitIdle());
        QCOMPARE(h->count(0x10), 0);
    }

    void codeNeverLogged()
    {
        // Without this rule the link's debug lines could be filtered out, and the search for the
        // code would have nothing to look at.
        QLoggingCategory::setFilterRules(QStringLiteral("dovan.*.debug=true"));
        logLines.clear();
        previousHandler = qInstallMessageHandler(keepLine);
        openLock();
        QTest::keyClicks(lock->line_code, QStringLiteral("97531864"));
        QTest::mouseClick(lock->btn_ok, Qt::LeftButton);
        QTRY_COMPARE(status(), QStringLiteral("Operate Successed"));
        // The handler stays in place until the link is idle, so that lines logged after the status
        // text are searched too.
        QVERIFY(h->waitIdle());
        qInstallMessageHandler(previousHandler);
        QLoggingCategory::setFilterRules(QString());
        QVERIFY(!logLines.isEmpty());   // the link did report the exchange
        // Looks for the code as typed, as spaced digits, and as hex bytes: 39 37 35 33 are the
        // characters 9753.
        const QRegularExpression code(QStringLiteral("97531864|9 7 5 3|39 37 35 33|0x39"));
        for (const QString& line : logLines)
            QVERIFY2(!line.contains(code), qPrintable(line));
    }

    void lockFollowsLanguageWhileHidden()
    {
        QVERIFY(!lock->isVisible());
        // Set on the device, with the dialog hidden throughout, so the dialog has to pick up the
        // change without a show event. Once one text has changed the others are compared without
        // waiting, so they must change in the same pass.
        g_top->device->setLanguage(1);
        QTRY_COMPARE(lock->label->text(), QString::fromUtf8("输入密码"));
        QCOMPARE(lock->windowTitle(), QString::fromUtf8("密码框"));
        QCOMPARE(lock->btn_ok->text(), QString::fromUtf8("确定"));
        QCOMPARE(lock->btn_cancle->text(), QString::fromUtf8("取消"));
        g_top->device->setLanguage(0);
        QTRY_COMPARE(lock->btn_cancle->text(), QStringLiteral("Cancle"));
        QCOMPARE(lock->windowTitle(), QStringLiteral("Password Box"));
    }

    void aboutAfterChineseAndBack()
    {
        FormAbout* about = w->aboutBox();
        g_top->device->setLanguage(1);
        QTRY_COMPARE(about->form().label->text(), QString::fromUtf8("网络功放"));
        QCOMPARE(about->form().label_2->text(), QString::fromUtf8("多凡"));
        QCOMPARE(about->windowTitle(), QString::fromUtf8("关于"));
        g_top->device->setLanguage(0);
        QTRY_COMPARE(about->form().label->text(), QStringLiteral("Network Amplifier"));
        QCOMPARE(about->form().label_2->text(), QStringLiteral("DOVAN"));
        QCOMPARE(about->windowTitle(), QStringLiteral("About"));
    }

    void messageBoxesAreReadable()
    {
        // the main window's style gives its widgets light text; its boxes
        // must not inherit it onto their light ground
        QColor text, ground;
        // information() blocks until the box is closed, so the timer is set first and fires inside
        // the box's own event loop. The references to the local colours stay valid for the same
        // reason.
        QTimer::singleShot(100, [&] {
            auto* shown = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!shown)
                return;
            auto* label = shown->findChild<QLabel*>(QStringLiteral("qt_msgbox_label"));
            // Style sheet colours reach the palette when a widget is polished, so both are
            // polished before their colours are read.
            label->ensurePolished();
            shown->ensurePolished();
            text = label->palette().color(QPalette::WindowText);
            ground = shown->palette().color(QPalette::Window);
            shown->accept();
        });
        MessageBoxes::information(w, QStringLiteral("Error!"), QStringLiteral("<b>not bold</b>"));
        // A default QColor is invalid, so this fails if the timer found no message box to measure.
        QVERIFY(text.isValid() && ground.isValid());
        // Lightness runs from 0 to 255. Black on white gives 255 and passes; light text on a light
        // ground gives a small or negative difference and fails.
        QVERIFY2(ground.lightness() - text.lightness() > 120,
                 qPrintable(QStringLiteral("text %1 on %2").arg(text.name(), ground.name())));
    }
};

QTEST_MAIN(TestDialogs)
#include "tst_dialogs.moc"
