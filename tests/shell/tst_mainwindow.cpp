// The main window without an amplifier: layout, page opening, relayout,
// lock overlays, lamps, the focus gate, language, settings file and help.
#include "CTOPRZM7.h"
#include "Edition.h"
#include "FormProg.h"
#include "Formlock.h"
#include "HelpLauncher.h"
#include "IDEVICE.h"
#include "LanguageSetting.h"
#include "MainWindow.h"
#include "PageOpener.h"
#include "RefreshCode.h"
#include "ShellHarness.h"
#include "WindowPlacement.h"

#include <QApplication>
#include <QFile>
#include <QHash>
#include <QScopeGuard>
#include <QScreen>
#include <QSet>
#include <QSlider>
#include <QTest>
#include <thread>

// One window serves the cases in the order they are declared, and some rely on that: startUpState
// needs a window no case has touched, and later cases compare English texts, so a case that
// switches the language must switch back. Model values such as gains and mutes carry over between
// cases, so a case sets or reads the ones it depends on.
class TestMainWindow : public QObject {
    Q_OBJECT
private:
    std::unique_ptr<ShellHarness> harness;
    MainWindow* w = nullptr;
    // A plain widget that takes the place of the input EQ page; initTestCase registers it for the
    // pushButton_EQ_ buttons.
    QWidget inputPage;
    // Attached to the device to record the refresh codes it sends out. Its onCode hook lets a case
    // look at the window at the very moment a code arrives.
    RecordingDisplay recorder;
    QHash<QWidget*, Qt::FocusPolicy> builtPolicies;   // as the window was built

    bool twoChannel() const { return Edition::deviceType == 0xC2; }
    // Gives null if the name or the type does not match, so T has to be the widget's real class or
    // a base of it.
    template <class T> T* child(const char* name) { return w->findChild<T*>(QString::fromLatin1(name)); }
    QWidget* stripWidget(int i, const char* prefix) const
    {
        // Strips count from 0 here and from 1 in the object names: stripWidget(2, "SlGainIn")
        // finds SlGainIn3.
        return w->findChild<QWidget*>(QLatin1String(prefix) + QString::number(i + 1));
    }
    // Tab from wherever the focus is, as the user presses it, until
    // `target` has the focus; false when it never comes there.
    bool tabTo(QWidget* target)
    {
        // The focus is tested before each press, so a target that already has it gets no key. The
        // limit of 80 ends the search when the target is not in the Tab chain.
        for (int i = 0; i < 80 && QApplication::focusWidget() != target; ++i) {
            QWidget* focused = QApplication::focusWidget();
            QTest::keyClick(focused ? focused : w, Qt::Key_Tab);
        }
        return QApplication::focusWidget() == target;
    }
    QWidget* otherWindowShown() const
    {
        // Looks at top-level widgets of the whole application, so an opened page, a dialog or a
        // message box all count.
        for (QWidget* top : QApplication::topLevelWidgets())
            if (top != w && top->isVisible())
                return top;
        return nullptr;
    }
    // Every widget that Tab gives the focus to in 80 presses.
    QSet<QWidget*> tabWalk()
    {
        QSet<QWidget*> reached;
        for (int i = 0; i < 80; ++i) {
            QWidget* focused = QApplication::focusWidget();
            QTest::keyClick(focused ? focused : w, Qt::Key_Tab);
            // The entry can be null when a press leaves no widget focused; that does not disturb
            // the callers, who look up existing widgets.
            reached.insert(QApplication::focusWidget());
        }
        return reached;
    }
    // The controls the lock's overlays cover: the gain sliders, the mutes,
    // Recall and Store, every page button.
    QList<QWidget*> lockedControls() const
    {
        QList<QWidget*> covered{w->findChild<QWidget*>(QStringLiteral("pushButton_ProgRecall")),
                                w->findChild<QWidget*>(QStringLiteral("pushButton_ProgStore"))};
        // Takes all four strips in either edition. Hidden ones do no harm, since Tab does not stop
        // at them.
        for (int i = 0; i < 4; ++i)
            covered << stripWidget(i, "SlGainIn") << stripWidget(i, "BtnMuteOut");
        for (const char* pages : {"widget_6", "widget_8"})
            for (QPushButton* b : w->findChild<QWidget*>(QLatin1String(pages))->findChildren<QPushButton*>())
                covered << b;
        return covered;
    }
    // The focus policy of the window and of every widget in it.
    QHash<QWidget*, Qt::FocusPolicy> focusPolicies() const
    {
        QHash<QWidget*, Qt::FocusPolicy> policies{{w, w->focusPolicy()}};
        // The search goes through all levels, so the line edits inside the spin boxes are recorded
        // as well. They matter because a spin box passes its own policy on to its line edit.
        for (QWidget* c : w->findChildren<QWidget*>())
            policies.insert(c, c->focusPolicy());
        return policies;
    }
    // The widgets of `now` whose policy differs from `then`'s.
    static QStringList policyChanges(const QHash<QWidget*, Qt::FocusPolicy>& then,
                                     const QHash<QWidget*, Qt::FocusPolicy>& now)
    {
        QStringList changed;
        // Walks `now`, so a widget created since `then` is reported with -1 as its old policy,
        // while one that has been deleted is not reported.
        for (auto it = now.cbegin(); it != now.cend(); ++it)
            if (then.value(it.key(), Qt::FocusPolicy(-1)) != it.value())
                changed << QStringLiteral("%1 %2 (in %3): %4 -> %5")
                               .arg(QLatin1String(it.key()->metaObject()->className()), it.key()->objectName(),
                                    it.key()->parentWidget() ? it.key()->parentWidget()->objectName() : QString())
                               .arg(int(then.value(it.key(), Qt::FocusPolicy(-1))))
                               .arg(int(it.value()));
        return changed;
    }
    // The widgets Tab gives the focus to, in order, from the connect button
    // round to it again.
    QList<QWidget*> tabChain()
    {
        QWidget* start = child<QWidget>("pushButton");
        // Focus is set with the Tab reason to begin the round as a key press would. The start
        // stands once in the list, at the front, because the loop ends on coming back to it before
        // adding it.
        start->setFocus(Qt::TabFocusReason);
        QList<QWidget*> chain{start};
        for (int i = 0; i < 80; ++i) {
            QWidget* focused = QApplication::focusWidget();
            QTest::keyClick(focused ? focused : w, Qt::Key_Tab);
            if (QApplication::focusWidget() == start)
                break;
            chain << QApplication::focusWidget();
        }
        return chain;
    }
    QString settingsText() const
    {
        // The name is relative, so the file is looked for in the working directory. A missing file
        // and an empty one both give an empty string.
        QFile f(QStringLiteral("setting.ini"));
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    }

private slots:
    void initTestCase()
    {
        harness = std::make_unique<ShellHarness>();
        w = harness->window();
        // Taken before the window is shown and before any lock, so it can serve as the reference
        // for unlockGivesBackEachFocusPolicy.
        builtPolicies = focusPolicies();
        w->pages().add(&inputPage, w->pages().inputStrips(QStringLiteral("pushButton_EQ_")));
        g_top->device->attachWidget(&recorder);
        w->show();
        QVERIFY(QTest::qWaitForWindowActive(w));
    }

    void init()
    {
        // The case before may have closed a page or left no window active. Focus checks and key
        // presses need an active window.
        w->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(w));
    }

    void cleanup()
    {
        // Also runs after a failed case, so a page or dialog left open there does not take the
        // clicks of the next one.
        for (QWidget* top : QApplication::topLevelWidgets())
            if (top != w && top->isVisible())
                top->hide();
    }

    void cleanupTestCase()
    {
        // The recorder is a member and is destroyed before the harness, which is declared first
        // and so goes last. Detaching here keeps the device from holding a pointer to a dead
        // display.
        g_top->device->detachWidget(&recorder);
    }

    void startUpState()
    {
        const QSize size = twoChannel() ? QSize(887, 353) : QSize(887, 578);
        QCOMPARE(w->size(), size);
        // Minimum and maximum equal to the size mean the user cannot resize the window.
        QCOMPARE(w->minimumSize(), size);
        QCOMPARE(w->maximumSize(), size);
        QCOMPARE(child<QWidget>("widget_4")->isHidden(), twoChannel());
        QCOMPARE(child<QWidget>("label_States2")->isVisible(), !twoChannel());
        QVERIFY(child<QAction>("actionEnglish")->isChecked());
        QVERIFY(!child<QAction>("actionChinese")->isChecked());
        QVERIFY(!QFile::exists(QStringLiteral("setting.ini")));   // only a language action writes it
        QCOMPARE(w->windowTitle(), QStringLiteral("Network Amplifier"));
        QCOMPARE(child<QMenu>("menuPanel")->title(), QStringLiteral("Setting"));
        QCOMPARE(child<QPushButton>("BtnMuteOut1")->text(), QStringLiteral("Mute1"));
        QCOMPARE(child<QLabel>("label_31")->text(), QStringLiteral("Output\nMode"));
        QCOMPARE(child<QLabel>("label_States1")->text(), QStringLiteral("DOVAN"));
        QCOMPARE(child<QLabel>("MessageTip12")->text(), QStringLiteral("DOVAN"));
        QVERIFY(child<QPushButton>("btndebugmode")->isHidden());
        // The button is hidden, yet its checked state is still part of the start-up state.
        QVERIFY(child<QPushButton>("btndebugmode")->isChecked());
        for (int k = 1; k <= 7; ++k)
            QVERIFY(w->findChild<QWidget*>(QStringLiteral("widget_lock%1").arg(k))->isHidden());
        for (int k = 1; k <= 4; ++k) {
            QCOMPARE(w->findChild<QSlider*>(QStringLiteral("SldLevelIn%1").arg(k))->value(), 0);
            QVERIFY(!w->findChild<QSlider*>(QStringLiteral("SldLevelOut%1").arg(k))->isEnabled());
        }
        QCOMPARE(g_top->device->isOnline(), uint8_t(0));
        QCOMPARE(w->windowModality(), Qt::ApplicationModal);
    }

    void centredOnDesktop()
    {
        // main() places the window with the rule every page and dialog uses
        const QRect desk = QGuiApplication::primaryScreen()->geometry();
        WindowPlacement::centreOnDesktop(w);
        // Uses the full screen, not the area left free by a task bar. On a 1920 x 1080 desktop an
        // 887 x 578 window lands at (516, 251), the halves rounded down.
        QCOMPARE(w->pos(), QPoint((desk.width() - w->width()) / 2, (desk.height() - w->height()) / 2));
    }

    void pageButtonOpensPage_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("page");
        // The current channel expected after the click. Output pages count from 4, so strip 4
        // gives 7; the input page counts from 0, so strip 3 gives 2; the output mode buttons give
        // the first channel of their pair, 0 or 2. The pair is 0 for strips 1 and 2 and 1 for
        // strips 3 and 4. An invalid QSize means the size is not checked.
        QTest::addColumn<int>("channel");
        QTest::addColumn<int>("pair");
        QTest::addColumn<QSize>("size");
        QTest::newRow("delay strip 1") << "pushButton_Delay1" << "FormDelay" << 4 << 0 << QSize(352, 301);
        QTest::newRow("delay strip 2") << "pushButton_Delay2" << "FormDelay" << 5 << 0 << QSize(352, 301);
        QTest::newRow("delay strip 4") << "pushButton_Delay4" << "FormDelay" << 7 << 1 << QSize(352, 301);
        QTest::newRow("limiter strip 2") << "pushButton_limiter2" << "FormLimiterSet" << 5 << 0 << QSize(352, 301);
        QTest::newRow("protection strip 3") << "pushButton_AMP3" << "FormAmp" << 6 << 1 << QSize(657, 290);
        QTest::newRow("input EQ strip 3") << "pushButton_EQ_3" << "input" << 2 << 1 << QSize();
        QTest::newRow("output mode 1-2") << "pushButton_OutputSet_1" << "FormOutputSet" << 0 << 0 << QSize();
        QTest::newRow("output mode 3-4") << "pushButton_OutputSet_2" << "FormOutputSet" << 2 << 1 << QSize();
    }

    void pageButtonOpensPage()
    {
        QFETCH(QString, button);
        QFETCH(QString, page);
        QFETCH(int, channel);
        QFETCH(int, pair);
        QFETCH(QSize, size);
        auto* b = w->findChild<QPushButton*>(button);
        if (!b->isVisibleTo(w))
            QSKIP("strips 3 and 4 are not shown in this edition");
        QWidget* target = page == "input" ? &inputPage : ShellHarness::topLevel(page);
        QVERIFY(target);
        // A size that no row expects, so that the size found after opening must have been set by
        // the opening itself.
        target->resize(100, 80);
        // 99 and 9 lie outside the real channels and pairs. They show that the click by code
        // changes nothing and that the real click writes both values.
        g_top->device->setCurChannel(99);
        g_top->channelPair = 9;

        b->click();   // a click by code: the button has no focus
        QVERIFY(!target->isVisible());
        QCOMPARE(int(g_top->device->getCurChannel()), 99);

        bool shownAtReload = true;
        recorder.clear();
        // Notes whether the page is already visible when the reload code arrives. It must not be:
        // the page is filled first and shown afterwards, so the user does not see the values of
        // the channel opened before. Starting from true makes a reload that never comes fail as
        // well.
        recorder.onCode = [&](int code) { if (code == cmd_reload) shownAtReload = target->isVisible(); };
        QTest::mouseClick(b, Qt::LeftButton);
        // The hook refers to local variables of this case and has to be gone before they are.
        recorder.onCode = nullptr;
        QVERIFY(target->isVisible());
        QVERIFY(!shownAtReload);
        QVERIFY(recorder.codes().contains(cmd_reload));
        QCOMPARE(int(g_top->device->getCurChannel()), channel);
        QCOMPARE(int(g_top->channelPair), pair);
        if (size.isValid())
            QCOMPARE(target->size(), size);
        QVERIFY(!(target->windowFlags() & Qt::WindowMaximizeButtonHint));
        target->hide();
        QVERIFY(QTest::qWaitForWindowActive(w));
    }

    void bridgedPairRelayout_data()
    {
        QTest::addColumn<int>("pairCode");
        // Number of the pair's first strip, as used in the object names: pair code 2 means strips
        // 3 and 4, so first is 3.
        QTest::addColumn<int>("first");
        QTest::newRow("pair 0") << 0 << 1;
        QTest::newRow("pair 2") << 2 << 3;
    }

    void bridgedPairRelayout()
    {
        QFETCH(int, pairCode);
        QFETCH(int, first);
        const char* prefixes[] = {"pushButton_InputSet_", "pushButton_EQ_", "pushButton_Xover", "pushButton_OutEQ",
                                  "pushButton_Delay", "pushButton_limiter", "pushButton_AMP", "pushButton_Load"};
        auto button = [&](const char* p, int k) { return w->findChild<QPushButton*>(QLatin1String(p) + QString::number(k)); };
        g_top->device->setOutputMode(pairCode, 1);
        for (const char* p : prefixes) {
            // The window follows the output mode on a later tick, hence the wait; the geometry is
            // set in the same pass and can be compared at once.
            QTRY_VERIFY(button(p, first + 1)->isHidden());
            // The remaining button moves midway between the two rows, (50 + 110) / 2 = 80. Its x
            // is taken from the button itself, so only y and the size are really tested.
            QCOMPARE(button(p, first)->geometry(), QRect(button(p, first)->x(), 80, 31, 31));
        }
        g_top->device->setOutputMode(pairCode, 0);
        for (const char* p : prefixes) {
            QTRY_VERIFY(!button(p, first + 1)->isHidden());
            QCOMPARE(button(p, first)->y(), 50);
            QCOMPARE(button(p, first + 1)->y(), 110);
        }
    }

    void lockOverlaysFollowThePanel()
    {
        auto* mute = child<QPushButton>("BtnMuteOut1");
        const bool before = mute->isChecked();
        g_top->device->setPanelLock(0, 1);
        for (int k = 1; k <= 7; ++k)
            QTRY_VERIFY(!w->findChild<QWidget*>(QStringLiteral("widget_lock%1").arg(k))->isHidden());
        // through the window, as the user clicks: the overlay takes it
        QTest::mouseClick(w->windowHandle(), Qt::LeftButton, {}, mute->mapTo(w, mute->rect().center()));
        // The event went to the window's handle, which finds the receiver by position. Sent to the
        // button itself it would have bypassed the overlay and toggled the mute.
        QCOMPARE(mute->isChecked(), before);
        auto* lock = child<QCheckBox>("chbx_Lock");
        const QPoint centre = lock->mapTo(w, lock->rect().center());
        // childAt() returns the topmost visible child at that point, so an overlay reaching over
        // the lock box would be found here in its place.
        QCOMPARE(w->childAt(centre), lock);        // the lock box stays reachable
        g_top->device->setPanelLock(0, 0);
        for (int k = 1; k <= 7; ++k)
            QTRY_VERIFY(w->findChild<QWidget*>(QStringLiteral("widget_lock%1").arg(k))->isHidden());
    }

    // While the front panel is locked, the controls under the overlays take
    // no keys: Tab passes them by, the one the user had focused loses the
    // focus, and a key on it does nothing; the lock box stays in the chain.
    // Unlocked, Tab reaches them again and their keys act.
    void lockedControlsTakeNoKeys_data()
    {
        QTest::addColumn<QString>("control");
        QTest::addColumn<int>("key");
        QTest::newRow("gain 1, Up") << "SlGainIn1" << int(Qt::Key_Up);
        QTest::newRow("gain 2, Down") << "SlGainIn2" << int(Qt::Key_Down);
        QTest::newRow("gain 4, Up") << "SlGainIn4" << int(Qt::Key_Up);
        QTest::newRow("mute 1, Space") << "BtnMuteOut1" << int(Qt::Key_Space);
        QTest::newRow("mute 3, Space") << "BtnMuteOut3" << int(Qt::Key_Space);
        QTest::newRow("Recall, Space") << "pushButton_ProgRecall" << int(Qt::Key_Space);
        QTest::newRow("Store, Space") << "pushButton_ProgStore" << int(Qt::Key_Space);
        QTest::newRow("delay page 1, Space") << "pushButton_Delay1" << int(Qt::Key_Space);
    }

    void lockedControlsTakeNoKeys()
    {
        QFETCH(QString, control);
        QFETCH(int, key);
        auto* c = w->findChild<QWidget*>(control);
        if (!c->isVisibleTo(w))
            QSKIP("strips 3 and 4 are not shown in this edition");
        harness->goOnline();
        IDEVICE* dev = g_top->device;
        // A failing check returns from the case at once. The guard still unlocks the panel and
        // takes the link offline, so the cases after it do not start locked or online.
        const auto unlock = qScopeGuard([this, dev] {
            dev->setPanelLock(0, 0);
            harness->goOffline();
            QTRY_VERIFY(child<QWidget>("widget_lock1")->isHidden());
        });
        // Gain 100 leaves room for a step either way, and muted channels show whether a Space got
        // through. The refresh then brings these values from the model into the window.
        for (int i = 0; i < 4; ++i) {
            dev->setInputGain(i, 100);
            dev->setMute(4 + i, 1);
        }
        w->display().refresh(cmd_read_block3, 0, 0);
        // The control gets the focus before the lock comes, so the case also covers a focus that
        // has to be taken away.
        QVERIFY(tabTo(c));
        dev->setPanelLock(0, 1);
        for (int k = 1; k <= 7; ++k)
            QTRY_VERIFY(!w->findChild<QWidget*>(QStringLiteral("widget_lock%1").arg(k))->isHidden());
        // The key goes to the control directly and then to whichever widget now has the focus,
        // where a real key press would arrive.
        QTest::keyClick(c, Qt::Key(key));
        if (QWidget* focused = QApplication::focusWidget())
            QTest::keyClick(focused, Qt::Key(key));
        // Gives a change that was still waiting for its tick the time to be sent. Without it the
        // count of 0 could simply be too early.
        harness->tick(3);
        QVERIFY(harness->waitIdle());
        QCOMPARE(harness->count(0x50), 0);
        QCOMPARE(otherWindowShown(), nullptr);
        for (int i = 0; i < 4; ++i) {
            QCOMPARE(stripWidget(i, "SlGainIn")->property("value").toInt(), 100);
            QVERIFY(qobject_cast<QPushButton*>(stripWidget(i, "BtnMuteOut"))->isChecked());
        }
        QVERIFY(!c->hasFocus());
        const QSet<QWidget*> reached = tabWalk();
        QVERIFY(reached.contains(child<QWidget>("chbx_Lock")));
        QVERIFY(reached.contains(child<QWidget>("pushButton")));   // the connect button lies outside
        for (QWidget* covered : lockedControls())
            QVERIFY2(!reached.contains(covered), qPrintable(covered->objectName()));

        dev->setPanelLock(0, 0);
        for (int k = 1; k <= 7; ++k)
            QTRY_VERIFY(w->findChild<QWidget*>(QStringLiteral("widget_lock%1").arg(k))->isHidden());
        QVERIFY(tabTo(c));
        QTest::keyClick(c, Qt::Key(key));
        if (control.startsWith(QLatin1String("SlGainIn")) || control.startsWith(QLatin1String("BtnMuteOut"))) {
            // The strip index from the last digit of the name: SlGainIn2 gives 1.
            const int i = control.right(1).toInt() - 1;
            const bool gain = control.startsWith(QLatin1String("SlGainIn"));
            // A gain payload starts with the strip index, a zero and the new value: Down on gain 2
            // takes 100 to 99 and gives 01 00 63. A mute payload starts with 0x10 plus the index
            // and the new state: mute 3 gives 12 00, since it was muted before the key. Bytes
            // after these are not compared.
            const QByteArray payload = gain ? QByteArray(1, char(i)) + '\0' + char(key == Qt::Key_Up ? 101 : 99)
                                            : QByteArray(1, char(0x10 + i)) + '\0';
            // No such frame had been sent while locked, so a count of 1 belongs to this one key
            // press.
            QTRY_COMPARE(harness->count(0x50), 1);
            QVERIFY(harness->payloads(0x50).first().startsWith(payload));
        } else {
            QTRY_VERIFY(otherWindowShown());
        }
    }

    // Unlocked, every widget of the window takes the focus as it did before
    // the lock and as the window was built: the gain read-outs, which take
    // none and whose inner line edits pass a policy set on them on to them,
    // stay out of the Tab chain and take no focus by a click.
    void unlockGivesBackEachFocusPolicy()
    {
        IDEVICE* dev = g_top->device;
        const auto unlock = qScopeGuard([dev] { dev->setPanelLock(0, 0); });
        // Earlier cases have locked and unlocked the window already, so the policies are compared
        // before the first round too.
        QVERIFY2(policyChanges(builtPolicies, focusPolicies()).isEmpty(),
                 qPrintable(policyChanges(builtPolicies, focusPolicies()).join(QLatin1Char('\n'))));
        const QList<QWidget*> chainBefore = tabChain();
        for (int k = 1; k <= 4; ++k)
            QVERIFY(!chainBefore.contains(stripWidget(k - 1, "doubleSpinBoxIn")));
        // The second round shows that locking again starts from the restored policies and that
        // nothing drifts from one lock to the next.
        for (int round = 0; round < 2; ++round) {
            dev->setPanelLock(0, 1);
            for (int k = 1; k <= 7; ++k)
                QTRY_VERIFY(!w->findChild<QWidget*>(QStringLiteral("widget_lock%1").arg(k))->isHidden());
            dev->setPanelLock(0, 0);
            for (int k = 1; k <= 7; ++k)
                QTRY_VERIFY(w->findChild<QWidget*>(QStringLiteral("widget_lock%1").arg(k))->isHidden());
            const QStringList changed = policyChanges(builtPolicies, focusPolicies());
            QVERIFY2(changed.isEmpty(), qPrintable(changed.join(QLatin1Char('\n'))));
            // Comparing lists covers the order of the Tab chain as well as its members.
            QCOMPARE(tabChain(), chainBefore);
        }
    }

    void tempLamps_data()
    {
        // Counts from 0; the model's temperature index is 4 higher, so amp 3 is index 7.
        QTest::addColumn<int>("amp");
        QTest::addColumn<int>("thermal");
        QTest::addColumn<bool>("lit");
        QTest::newRow("85 stays off") << 0 << 85 << false;
        QTest::newRow("86 lights") << 1 << 86 << true;
        QTest::newRow("cool channel 4") << 3 << 20 << false;
    }

    void tempLamps()
    {
        QFETCH(int, amp);
        QFETCH(int, thermal);
        QFETCH(bool, lit);
        // measured temperatures, which reach the lamps through the protection page
        for (int k = 0; k < 4; ++k)
            g_top->device->setThermalActual(4 + k, 90);
        auto lamp = [&](int k) { return w->findChild<QPushButton*>(QStringLiteral("Btn_Temp%1").arg(k + 1)); };
        for (int k = 0; k < 4; ++k)
            QTRY_VERIFY(lamp(k)->isChecked());
        g_top->device->setThermalActual(4 + amp, uint8_t(thermal));
        QTRY_COMPARE(lamp(amp)->isChecked(), lit);
        // In the 86 row the lamp is already lit from the 90 before, so the comparison above passes
        // at once. Only after this wait has a poll seen the new value.
        QTest::qWait(700);   // a whole poll period: the others keep their state
        QCOMPARE(lamp(amp)->isChecked(), lit);
        for (int k = 0; k < 4; ++k)
            if (k != amp)
                QVERIFY(lamp(k)->isChecked());
        // Puts the temperatures back so that the lamps do not stay lit for the cases that follow.
        for (int k = 0; k < 4; ++k)
            g_top->device->setThermalActual(4 + k, 0);
    }

    // A click on a strip's gain groove while no widget of the window has
    // the focus (no window active, as after a message box and a page were
    // closed): the slider moves one page, and that move is sent. Held down,
    // the press goes on moving it page by page, and what it shows is sent.
    void grooveClickWithoutAFocusWidget_data()
    {
        QTest::addColumn<int>("strip");
        QTest::addColumn<bool>("hold");
        QTest::newRow("strip 1") << 1 << false;
        QTest::newRow("strip 2") << 2 << false;
        QTest::newRow("strip 3") << 3 << false;
        QTest::newRow("strip 2, held") << 2 << true;
    }

    void grooveClickWithoutAFocusWidget()
    {
        QFETCH(int, strip);
        QFETCH(bool, hold);
        auto* slider = qobject_cast<QSlider*>(stripWidget(strip - 1, "SlGainIn"));
        if (!slider->isVisibleTo(w))
            QSKIP("strips 3 and 4 are not shown in this edition");
        harness->goOnline();
        // the click made the slider the window's focus widget, to have the
        // focus once the window is active again
        const auto restore = qScopeGuard([this, slider] {
            harness->goOffline();
            slider->clearFocus();
            QApplication::setActiveWindow(w);
        });
        g_top->device->setInputGain(strip - 1, 150);
        w->display().refresh(cmd_read_block3, 0, 0);
        QCOMPARE(slider->value(), 150);
        // Clearing the focus widget comes first: otherwise the window would remember it and return
        // the focus to it when activated again.
        if (QWidget* focused = QApplication::focusWidget())
            focused->clearFocus();
        QApplication::setActiveWindow(nullptr);
        QVERIFY(!QApplication::focusWidget());
        // below the handle, which sits a quarter down from the top
        const QPoint groove(slider->width() / 2, slider->height() - 5);
        QTest::mousePress(slider, Qt::LeftButton, {}, groove);
        QVERIFY(slider->value() <= 140);   // one page, or more on a machine slow enough to repeat it
        // 150 to 120 takes three pages of 10, so the press must have repeated at least twice.
        if (hold)
            QTRY_VERIFY(slider->value() <= 120);   // the press repeats
        QTest::mouseRelease(slider, Qt::LeftButton, {}, groove);
        // Read after the release, when the press no longer repeats, so the value is final.
        const int shown = slider->value();
        QVERIFY(!slider->hasFocus());
        const QByteArray last = QByteArray(1, char(strip - 1)) + '\0' + char(shown);
        // A held press can send several values, so the wait is for the last frame to carry what
        // the slider shows. Strip 2 at 140 gives 01 00 8c.
        QTRY_VERIFY(!harness->payloads(0x50).isEmpty() && harness->payloads(0x50).last() == last);
        // Exactly one frame can be demanded only if the slider moved a single page; a slow machine
        // may repeat even a short press.
        if (!hold && shown == 140)
            QCOMPARE(harness->payloads(0x50), QList<QByteArray>{last});
        QCOMPARE(g_top->device->getInputGain(strip - 1), uint16_t(shown));
        // The read-out is half the slider value less 100, so 140 shows as -30.
        QCOMPARE(qobject_cast<QDoubleSpinBox*>(stripWidget(strip - 1, "doubleSpinBoxIn"))->value(), shown * 0.5 - 100);
    }

    void focusGateOnGains()
    {
        auto* slider = child<QSlider>("SlGainIn3");
        const uint16_t before = g_top->device->getInputGain(2);
        // Takes whichever of 40 and 41 differs from the model, so an edit that wrongly got through
        // would be seen.
        slider->setValue(before == 40 ? 41 : 40);   // written by code: not an edit
        QTest::qWait(300);
        QCOMPARE(g_top->device->getInputGain(2), before);
        // The same setValue() counts as an edit once the slider has the focus.
        slider->setFocus(Qt::MouseFocusReason);
        QVERIFY2(slider->hasFocus(), QApplication::activeWindow() ? QApplication::activeWindow()->metaObject()->className() : "no active window");
        slider->setValue(120);
        // The read-out follows at once, 120 * 0.5 - 100 = -40, while the model is written later
        // and has to be waited for.
        QCOMPARE(child<QDoubleSpinBox>("doubleSpinBoxIn3")->value(), -40.0);
        QTRY_COMPARE(g_top->device->getInputGain(2), uint16_t(120));
        // Takes the focus off the slider, so that values written by code in later cases are not
        // taken for edits.
        w->setFocus();
    }

    void muteClickMovesModelAndLamp()
    {
        auto* mute = child<QPushButton>("BtnMuteOut2");
        auto* ready = child<QPushButton>("Btn_Ready2");
        const bool wasMuted = mute->isChecked();
        mute->click();                               // by code: nothing reaches the model
        QTest::qWait(300);
        // Output channels start at 4 in the mute array, so strip 2 is index 5. Assumes that button
        // and model agreed when the case began.
        QCOMPARE(g_top->device->getMute(5), uint8_t(wasMuted ? 1 : 0));
        // Undoes the click by code, so that the real click starts from the state the model holds.
        mute->setChecked(wasMuted);
        QTest::mouseClick(mute, Qt::LeftButton);
        // The ready lamp is the opposite of the mute: an unmuted channel becomes muted and its
        // lamp goes out. It changes with the click, ahead of the model.
        QCOMPARE(ready->isChecked(), wasMuted);
        QTRY_COMPARE(g_top->device->getMute(5), uint8_t(wasMuted ? 0 : 1));
    }

    void readGainsAndMutesAfterBlock3()
    {
        g_top->device->setInputGain(0, 150);
        g_top->device->setMute(4, 0);
        // The refresh works within the call, so the widgets are compared without waiting: 150 *
        // 0.5 - 100 = -25.
        w->display().refresh(cmd_read_block3, 0, 0);
        QCOMPARE(child<QSlider>("SlGainIn1")->value(), 150);
        QCOMPARE(child<QDoubleSpinBox>("doubleSpinBoxIn1")->value(), -25.0);
        QVERIFY(!child<QPushButton>("BtnMuteOut1")->isChecked());
        QVERIFY(child<QPushButton>("Btn_Ready1")->isChecked());
    }

    void statusTextFromProtocolThread()
    {
        std::thread t([this] { w->setStatusText(QStringLiteral("Read Prog Parameters")); });
        // The thread has ended before the labels are read, but widgets may be touched only in the
        // GUI thread, so the text may still need the event loop to get there. QTRY_COMPARE keeps
        // that loop running.
        t.join();
        QTRY_COMPARE(child<QLabel>("label_States1")->text(), QStringLiteral("Read Prog Parameters"));
        QCOMPARE(child<QLabel>("label_States2")->text(), QStringLiteral("Read Prog Parameters"));
    }

    void programNameOnlyForProgramZero()
    {
        const char name[20] = "<b>Show</b>";   // a name is never markup
        g_top->device->setProgName(0, name);
        g_top->device->setCurProgram(0, 5);
        // With info program 3 the refresh must leave the label alone; with 0 it shows the current
        // program's number, a colon and the name, here "5:" before the name.
        g_top->device->setInfoProgram(3);
        w->display().refresh(cmd_read_proginfo, 0, 0);
        QVERIFY(child<QLabel>("label_progname")->text() != QStringLiteral("5:<b>Show</b>"));
        g_top->device->setInfoProgram(0);
        w->display().refresh(cmd_read_proginfo, 0, 0);
        QCOMPARE(child<QLabel>("label_progname")->text(), QStringLiteral("5:<b>Show</b>"));
        QCOMPARE(child<QLabel>("label_progname")->textFormat(), Qt::PlainText);
    }

    void panelLockResult_data()
    {
        QTest::addColumn<int>("a");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("type");
        QTest::newRow("failed") << 0 << "Operate Failed" << 3;
        QTest::newRow("succeeded") << 1 << "Operate Successed" << 2;
    }

    void panelLockResult()
    {
        QFETCH(int, a);
        QFETCH(QString, text);
        QFETCH(int, type);
        auto* lock = child<QCheckBox>("chbx_Lock");
        g_top->device->setPanelLock(0, 0);
        w->display().refresh(cmd_read_block3, 0, 0);   // panelLock := 0
        lock->setChecked(true);                // as a click leaves it
        // Both rows end unchecked for different reasons: a failure returns the box to the panel's
        // state, a success takes over the requested one, and both are 0 here. The status type
        // tells them apart, 3 for failed and 2 for succeeded.
        w->lockDialog()->requestedLock = 0;    // what the dialog asked for
        w->display().refresh(cmd_panel_lock, a, 0);
        QVERIFY(!lock->isChecked());
        QCOMPARE(child<QLabel>("label_States1")->text(), text);
        QCOMPARE(child<QLabel>("label_States2")->text(), text);
        QCOMPARE(w->currentStatusType(), type);
    }

    void presetsOpenOnlyWithFocus_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("title");
        QTest::addColumn<bool>("nameEditable");
        QTest::newRow("recall") << "pushButton_ProgRecall" << "Recall Preset" << false;
        QTest::newRow("store") << "pushButton_ProgStore" << "Store Preset" << true;
    }

    void presetsOpenOnlyWithFocus()
    {
        QFETCH(QString, button);
        QFETCH(QString, title);
        QFETCH(bool, nameEditable);
        FormProg* presets = w->presets();
        auto* b = w->findChild<QPushButton*>(button);
        // A click by code gives the button no focus and must not open the dialog.
        b->click();
        QVERIFY(!presets->isVisible());
        QTest::mouseClick(b, Qt::LeftButton);
        QVERIFY(presets->isVisible());
        QCOMPARE(presets->windowTitle(), title);
        QCOMPARE(presets->lineEdit_Name->isEnabled(), nameEditable);
        // Saving to a file belongs to Store and loading from one to Recall, so one of the two
        // buttons is hidden in either mode.
        QCOMPARE(presets->btn_savetopc->isHidden(), !nameEditable);
        QCOMPARE(presets->btn_Loadfrompc->isHidden(), nameEditable);
        QCOMPARE(int(presets->selectedProgram), 1);
        QCOMPARE(presets->size(), QSize(423, 395));
        if (nameEditable) {
            // The dash, the space and the underscore are dropped as they are typed; letters and
            // digits stay.
            QTest::keyClicks(presets->lineEdit_Name, QStringLiteral("ab-c 1_2"));
            QCOMPARE(presets->lineEdit_Name->text(), QStringLiteral("abc12"));
        }
        presets->hide();
    }

    void languageSwitchAndSettingsFile()
    {
        child<QAction>("actionChinese")->trigger();
        QVERIFY(child<QAction>("actionChinese")->isChecked());
        QVERIFY(!child<QAction>("actionEnglish")->isChecked());
        // The file is written within the action itself, while the window's texts follow later and
        // are waited for.
        QCOMPARE(LanguageSetting::load(), QStringLiteral("chs"));
        QVERIFY(settingsText().contains(QStringLiteral("[LanguageOption]")));
        QVERIFY(settingsText().contains(QStringLiteral("language=chs")));
        QTRY_COMPARE(w->windowTitle(), QString::fromUtf8("网络功放"));
        QCOMPARE(child<QMenu>("menuPanel")->title(), QString::fromUtf8("  设置 "));
        QCOMPARE(child<QMenu>("menuHelp")->title(), QString::fromUtf8("  帮助 "));
        QCOMPARE(child<QLabel>("label_9")->text(), QString::fromUtf8("电压&\n温度"));
        QCOMPARE(child<QPushButton>("BtnMuteOut4")->text(), QString::fromUtf8("静音4"));
        // Only status type 0 shows the brand text, which is translated. With another type the
        // label holds the result of an earlier case and is accepted as it is.
        QCOMPARE(child<QLabel>("label_States1")->text(),
                 w->currentStatusType() == 0 ? QString::fromUtf8("多凡") : child<QLabel>("label_States1")->text());
        // the hidden presets dialog follows on its own tick
        QTRY_COMPARE(w->presets()->btn_Cancel->text(), QString::fromUtf8("取消"));
        // no caption of the window still shows the English of either pass
        for (QLabel* l : w->findChildren<QLabel*>()) {
            // Scale labels and the program's name are not captions to translate, so they are left
            // out.
            if (l->objectName().startsWith(QLatin1String("label_scale")) || l->objectName() == "label_progname")
                continue;
            for (const char* en : {"Input", "EQ", "X-Over", "OutEQ", "Delay", "Limit", "AMP", "Load", "LOAD",
                                   "TEMP", "READY", "IN", "OUT", "Preset", "DOVAN", "OutPut\nMode"})
                QVERIFY2(l->text() != QLatin1String(en), qPrintable(l->objectName()));
        }
        // Back to English, which the cases after this one compare against.
        child<QAction>("actionEnglish")->trigger();
        QCOMPARE(LanguageSetting::load(), QStringLiteral("en"));
        QTRY_COMPARE(w->windowTitle(), QStringLiteral("Network Amplifier"));
        QCOMPARE(child<QMenu>("menuHelp")->title(), QStringLiteral("Help"));
        QTRY_COMPARE(w->presets()->btn_Cancel->text(), QStringLiteral("Cancel"));
    }

    void startInChinese()
    {
        LanguageSetting::save(QStringLiteral("chs"));
        {
            // Lives in a block of its own so that it is destroyed before the device is pointed
            // back at the shared window. It is built after the setting was saved and must show
            // Chinese straight from its constructor.
            MainWindow second;
            QVERIFY(second.findChild<QAction*>("actionChinese")->isChecked());
            QCOMPARE(second.windowTitle(), QString::fromUtf8("网络功放"));   // before any tick
            QCOMPARE(second.findChild<QLabel*>("label_States1")->text(), QString::fromUtf8("多凡"));
        }
        g_top->device->setCommStatus(w);
        // The shared window follows the device's language, so both the device and the file have to
        // be put back.
        g_top->device->setLanguage(0);
        QFile::remove(QStringLiteral("setting.ini"));
        QTRY_COMPARE(w->windowTitle(), QStringLiteral("Network Amplifier"));
    }

    void settingValues_data()
    {
        QTest::addColumn<QString>("fileText");
        QTest::addColumn<QString>("value");
        QTest::addColumn<bool>("chinese");
        QTest::newRow("no file") << QString() << QString() << false;
        QTest::newRow("chs") << "[LanguageOption]\nlanguage=chs\n" << "chs" << true;
        QTest::newRow("en") << "[LanguageOption]\nlanguage=en\n" << "en" << false;
        QTest::newRow("other value") << "[LanguageOption]\nlanguage=french\n" << "french" << false;
        QTest::newRow("other group") << "[Other]\nlanguage=chs\n" << QString() << false;
    }

    void settingValues()
    {
        QFETCH(QString, fileText);
        QFETCH(QString, value);
        QFETCH(bool, chinese);
        QFile::remove(QStringLiteral("setting.ini"));
        // A null text means that no file is written at all, which differs from an empty file.
        if (!fileText.isNull()) {
            // The file closes at the end of this block, so the text is on disk before load() reads
            // it.
            QFile f(QStringLiteral("setting.ini"));
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(fileText.toUtf8());
        }
        QCOMPARE(LanguageSetting::load(), value);
        // load() returns the value as written, even an unknown one; of the values here only chs
        // counts as Chinese, so french falls back to English.
        QCOMPARE(LanguageSetting::isChinese(LanguageSetting::load()), chinese);
        QFile::remove(QStringLiteral("setting.ini"));
    }

    void helpFile_data()
    {
        QTest::addColumn<bool>("chinese");
        QTest::addColumn<QString>("fileName");
        QTest::newRow("English") << false << QStringLiteral("Help.chm");
        QTest::newRow("Chinese") << true << QString::fromUtf8("帮助.chm");
    }

    void helpFile()
    {
        QFETCH(bool, chinese);
        QFETCH(QString, fileName);
        QList<QUrl> opened;
        HelpLauncher::setOpener([&](const QUrl& url) { opened.append(url); return true; });
        g_top->device->setLanguage(chinese ? 1 : 0);
        QTRY_COMPARE(w->windowTitle() == QStringLiteral("Network Amplifier"), !chinese);
        const QString path = QCoreApplication::applicationDirPath() + QLatin1Char('/') + fileName;
        // A file left by an earlier run would open instead of giving the message.
        QFile::remove(path);
        {
            // In place before the action runs, so that it is there to close the message box and
            // count it.
            MessageBoxCloser closer;
            child<QAction>("actionHelp")->trigger();
            QCOMPARE(closer.shown, 1);
            QVERIFY(closer.text.contains(path));
            QVERIFY(opened.isEmpty());
        }
        QFile help(path);
        // An empty file is enough, since the opener here only records the address it is given.
        QVERIFY(help.open(QIODevice::WriteOnly));
        help.close();
        {
            MessageBoxCloser closer;
            child<QAction>("actionHelp")->trigger();
            // Time for a late message box to appear and be counted.
            QTest::qWait(50);
            QCOMPARE(closer.shown, 0);
        }
        QCOMPARE(opened, QList<QUrl>{QUrl::fromLocalFile(path)});
        QFile::remove(path);
        g_top->device->setLanguage(0);
        QTRY_COMPARE(w->windowTitle(), QStringLiteral("Network Amplifier"));
    }

    void brandTipFilter()
    {
        auto* tip = child<QLabel>("MessageTip12");
        auto* button = child<QPushButton>("pushButton_InputSet_1");
        tip->setText(QStringLiteral("x"));
        QEvent enter(QEvent::Enter);
        // sendEvent() delivers before it returns and passes through event filters, so the text can
        // be compared at once. Entering the button leaves the tip alone; leaving it puts the brand
        // text back.
        QCoreApplication::sendEvent(button, &enter);
        QCOMPARE(tip->text(), QStringLiteral("x"));
        QEvent leave(QEvent::Leave);
        QCoreApplication::sendEvent(button, &leave);
        QCOMPARE(tip->text(), QStringLiteral("DOVAN"));
    }
};

QTEST_MAIN(TestMainWindow)
#include "tst_mainwindow.moc"
