// The crossover page against the emulated amplifier over UDP: the 500 ms
// step and the tick, the crosspoint and the crossover enable with the
// filters they move, the channel each edit goes to and the current channel
// after it, reloads that keep unsent edits, the bridged pair, types the
// lists do not hold, the language of the lists, the graph's axis labels,
// drags of its markers over pending edits, and a filter and the crosspoint
// owed on a lossy link. Sends are checked as frames at the emulator, with
// the step driven by hand except during a drag.
#include "AmpHarness.h"
#include "AmpEmulator.h"
#include "AmpState.h"
#include "CProtocol.h"
#include "CTOPRZM7.h"
#include "EqDriver.h"
#include "FormXover.h"
#include "GraphLook.h"
#include "MissedRequests.h"
#include "PageDriver.h"
#include "StepTimer.h"
#include "ValueCodes.h"
#include "net_if.h"

#include <QApplication>
#include <QComboBox>
#include <QMap>
#include <QScopeGuard>
#include <QTest>
#include <QTimer>

using namespace PageDriver;

namespace {

// The page with its 500 ms step stopped: the test takes each step itself.
class DrivenXover : public FormXover {
public:
    DrivenXover() : builtStepMs(StepTimer::runningPeriod(this))
    {
        for (QTimer* t : findChildren<QTimer*>(QString(), Qt::FindDirectChildrenOnly))
            t->stop();
    }
    void step() { timera_run(); }
    const int builtStepMs;   // the period the constructor started the step at
};

// Distinct per channel, so a value sent to or read from the wrong channel
// or field shows in the bytes: high-pass type ch - 2 (03..06 on the wire),
// low-pass type ch + 6 (0b..0e), high-pass 0x60 + ch, low-pass 0x12c + ch.
void setStartValues(IDEVICE* dev)
{
    for (int ch = 4; ch < 8; ++ch) {
        dev->setHpType(ch, uint8_t(ch - 2));
        dev->setLpType(ch, uint8_t(ch + 6));
        dev->setHpFreq(ch, uint16_t(0x60 + ch));
        dev->setLpFreq(ch, uint16_t(0x12c + ch));
        dev->setHpEnable(ch, 0);
        dev->setLpEnable(ch, 0);
        dev->setBandPassGain(ch, 30);
        dev->setPolarity(ch, 0);
        dev->setMute(ch, 0);
        dev->setCrossEnable(ch, 0);
    }
    dev->setCrossFreq(4, 238);   // 1000 Hz
    dev->setCrossFreq(6, 200);
    dev->setOutputMode(0, 0);
    dev->setOutputMode(2, 0);
}

} // namespace

class TestFormXover : public QObject {
    Q_OBJECT
private:
    std::unique_ptr<AmpHarness> harness;
    std::unique_ptr<DrivenXover> page;
    IDEVICE* dev = nullptr;

    QWidget* widget(const QString& name)
    {
        auto* w = page->findChild<QWidget*>(name);
        if (!w)
            qFatal("no widget %s", qPrintable(name));
        return w;
    }
    // The user's way into a widget: its tab first, then a click or the wheel.
    void focus(QWidget* w)
    {
        page->tabWidget->setCurrentWidget(page->tab->isAncestorOf(w) ? page->tab : page->tab_2);
        w->setFocus(Qt::MouseFocusReason);
        QVERIFY(w->hasFocus());
    }
    void click(const QString& name, int times = 1)
    {
        QWidget* w = widget(name);
        page->tabWidget->setCurrentWidget(page->tab->isAncestorOf(w) ? page->tab : page->tab_2);
        for (int i = 0; i < times; ++i)
            QTest::mouseClick(w, Qt::LeftButton);
    }
    void keys(const QString& name, Qt::Key key, int times)
    {
        QWidget* w = widget(name);
        focus(w);
        for (int i = 0; i < times; ++i)
            QTest::keyClick(w, key);
    }
    void stepAndTick(int ticks = 1)
    {
        page->step();
        harness->tick(ticks);
    }
    void showPage()
    {
        page->show();
        // the offscreen platform does not activate a window shown again
        QApplication::setActiveWindow(page.get());
        QVERIFY(QTest::qWaitForWindowActive(page.get()));
    }
    void clearFocus()
    {
        if (QWidget* focused = QApplication::focusWidget())
            focused->clearFocus();
    }

    // The four markers apart on the graph, so a press finds the one meant:
    // H1 at A's high-pass, L1 at A's low-pass, H2 and L2 at B's.
    void spreadMarkers()
    {
        dev->setHpFreq(5, 150);
        dev->setLpFreq(5, 350);
        openStrip(4);
        harness->clearFrames();
    }
    // A drag of marker H1, L1, H2 or L2 (0 to 3) to the right, with the
    // mouse as the user makes it (EqDriver::drag): the frequency index
    // where it was let go.
    int dragFilter(int marker, int holdMs = 0)
    {
        widgetGraphXover* g = page->widgetCurve;
        const int ch = 4 + marker / 2;
        const bool highPass = marker % 2 == 0;
        const QPoint from(g->marker(marker).x, g->marker(marker).y);
        const QPoint end = EqDriver::drag(page.get(), g->widgetCurve, from, QPoint(3, 0), 5, *harness,
                                          [g, ch, highPass] { return !g->movePending(ch, highPass); }, holdMs);
        return std::clamp(ValueCodes::truncToInt(end.x() * 394.0 / (g->widgetCurve->width() - 1)), 35, 394);
    }
    // Type with the enable in bit 7 and the frequency of one filter, as
    // the last crossover frame of that filter carries them and as the
    // amplifier keeps them.
    QByteArray lastFilterFrame(int ch, bool highPass)
    {
        QByteArray last;
        for (const QByteArray& p : sent(*harness, 0x23))
            if (p.size() == 6 && uint8_t(p[0]) == 0x10 + ch - 4 && p[1] == (highPass ? 0 : 1))
                last = QByteArray(1, char((uint8_t(p[2]) & 0x3F) | (p[5] ? 0x80 : 0))) + p.mid(3, 2);
        return last;
    }
    QByteArray amplifierBytes(int amp, int offset, int n)
    {
        return harness->amplifier().block(0, amp, 3).mid(offset, n);
    }
    QByteArray amplifierFilter(int ch, bool highPass) { return amplifierBytes(ch - 4, highPass ? 21 : 24, 3); }
    static QByteArray word(int v) { return QByteArray(1, char(v & 0xFF)) + char(v >> 8); }

private slots:
    void initTestCase()
    {
        harness = std::make_unique<AmpHarness>();
        dev = g_top->device;
        setStartValues(dev);
        page = std::make_unique<DrivenXover>();
        showPage();
    }

    void init()
    {
        harness->goOnline();
        setStartValues(dev);
        dev->setLanguage(0);
        harness->tick();
        clearFocus();
        showPage();
        openStrip(4);
        harness->clearFrames();
    }

    void cleanup()
    {
        clearFocus();
        stepAndTick(3);
        for (PendingEdits* e : {&page->crosspoint, &page->hpType, &page->lpType, &page->hpFreq, &page->lpFreq,
                                &page->passGain, &page->crossEnable, &page->hpEnable, &page->lpEnable,
                                &page->polarity})
            e->clear();
    }

    // The crosspoint is A's low-pass and B's high-pass: many changes between
    // two steps go out as one crosspoint command with the last value, on the
    // first tick after the step, and move both filters with the crossover's
    // switch in the model.
    void crosspointBurstIsOneCommand_data()
    {
        QTest::addColumn<int>("strip");
        QTest::addColumn<int>("crossover");
        QTest::addColumn<int>("frequency");
        QTest::addColumn<QByteArray>("payload");
        QTest::newRow("pair 1-2, crossover off") << 4 << 0 << 241 << hex("100203f10000");
        QTest::newRow("pair 3-4, crossover on") << 7 << 1 << 203 << hex("120205cb0001");
    }
    void crosspointBurstIsOneCommand()
    {
        QFETCH(int, strip);
        QFETCH(int, crossover);
        QFETCH(int, frequency);
        QFETCH(QByteArray, payload);
        const int a = strip >= 6 ? 6 : 4;
        dev->setCrossEnable(a, uint8_t(crossover));
        openStrip(strip);
        keys("spinBox_crosspointFreq", Qt::Key_Up, 1);
        harness->tick();
        keys("spinBox_crosspointFreq", Qt::Key_Up, 2);
        harness->tick(2);
        QVERIFY(sent(*harness, 0x23).isEmpty());
        stepAndTick();
        QCOMPARE(sent(*harness, 0x23), QList<QByteArray>{payload});
        stepAndTick(2);
        QCOMPARE(harness->count(0x23), 1);
        QCOMPARE(dev->getCrossFreq(a), uint16_t(frequency));
        QCOMPARE(dev->getLpFreq(a), uint16_t(frequency));
        QCOMPARE(dev->getHpFreq(a + 1), uint16_t(frequency));
        QCOMPARE(dev->getLpEnable(a), uint8_t(crossover));
        QCOMPARE(dev->getHpEnable(a + 1), uint8_t(crossover));
        QCOMPARE(dev->getHpFreq(a), uint16_t(0x60 + a));        // the others stay
        QCOMPARE(dev->getLpFreq(a + 1), uint16_t(0x12c + a + 1));
        QCOMPARE(page->spinBox_LP_Freq1->value(), frequency);
        QCOMPARE(page->spinBox_HP_Freq2->value(), frequency);
        QCOMPARE(page->btn_LP_enable1->isChecked(), crossover != 0);
        QCOMPARE(page->btn_HP_enable2->isChecked(), crossover != 0);
    }

    // The page's own timer takes the step every 500 ms from construction:
    // crosspoint changes wait for it and go out on a tick after it.
    void stepEvery500ms()
    {
        QCOMPARE(page->builtStepMs, 500);
        keys("spinBox_crosspointFreq", Qt::Key_Up, 3);
        const StepTimer::Timing t =
            StepTimer::untilSent(page.get(), *harness, [&] { return harness->count(0x23) > 0; });
        const QString early = StepTimer::stepThenFrame(t);
        QVERIFY2(early.isEmpty(), qPrintable(early));
        QCOMPARE(sent(*harness, 0x23), QList<QByteArray>{hex("100203f10000")});
    }

    // Switching the crossover sends the four filters, A's low-pass and B's
    // high-pass at the crosspoint, then the crosspoint, and shows all four
    // switched; the current channel stays.
    void crossEnableSendsFiveCommands_data()
    {
        QTest::addColumn<int>("strip");
        QTest::addColumn<int>("before");
        QTest::addColumn<QList<QByteArray>>("payloads");
        QTest::newRow("on, pair 1-2") << 5 << 0
                                      << QList<QByteArray>{hex("100003640001"), hex("110004ee0001"),
                                                           hex("10010bee0001"), hex("11010c310101"),
                                                           hex("100203ee0001")};
        QTest::newRow("on, pair 3-4") << 6 << 0
                                      << QList<QByteArray>{hex("120005660001"), hex("130006c80001"),
                                                           hex("12010dc80001"), hex("13010e330101"),
                                                           hex("120205c80001")};
        QTest::newRow("off, pair 1-2") << 4 << 1
                                       << QList<QByteArray>{hex("100003640000"), hex("110004ee0000"),
                                                            hex("10010bee0000"), hex("11010c310100"),
                                                            hex("100203ee0000")};
    }
    void crossEnableSendsFiveCommands()
    {
        QFETCH(int, strip);
        QFETCH(int, before);
        QFETCH(QList<QByteArray>, payloads);
        const int a = strip >= 6 ? 6 : 4;
        for (int ch = a; ch <= a + 1; ++ch) {
            dev->setHpEnable(ch, uint8_t(before));
            dev->setLpEnable(ch, uint8_t(before));
        }
        dev->setCrossEnable(a, uint8_t(before));
        openStrip(strip);
        click("btn_crossenable");
        harness->tick(3);
        QCOMPARE(sent(*harness, 0x23), payloads);
        const bool on = before == 0;
        for (QPushButton* b : {page->btn_HP_enable1, page->btn_LP_enable1, page->btn_HP_enable2,
                               page->btn_LP_enable2, page->btn_crossenable})
            QCOMPARE(b->isChecked(), on);
        QCOMPARE(dev->getCrossEnable(a), uint8_t(on));
        QCOMPARE(dev->getCurChannel(), uint8_t(strip));
    }

    // Each button goes out on the tick, a burst at most twice with the value
    // of the last click.
    void buttonsSendOnTheTick_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<int>("clicks");
        QTest::addColumn<int>("command");
        QTest::addColumn<QList<QByteArray>>("payloads");
        QTest::newRow("HP enable A") << "btn_HP_enable1" << 1 << 0x23 << QList<QByteArray>{hex("100003640001")};
        QTest::newRow("LP enable B, three clicks")
            << "btn_LP_enable2" << 3 << 0x23 << QList<QByteArray>{hex("11010c310101"), hex("11010c310101")};
        QTest::newRow("HP enable B, two clicks")
            << "btn_HP_enable2" << 2 << 0x23 << QList<QByteArray>{hex("110004650000"), hex("110004650000")};
        QTest::newRow("polarity A") << "sld_HLP_gain_Polarity1" << 1 << 0x52 << QList<QByteArray>{hex("1001")};
        QTest::newRow("polarity B, three clicks")
            << "sld_HLP_gain_Polarity2" << 3 << 0x52 << QList<QByteArray>{hex("1101"), hex("1101")};
    }
    void buttonsSendOnTheTick()
    {
        QFETCH(QString, button);
        QFETCH(int, clicks);
        QFETCH(int, command);
        QFETCH(QList<QByteArray>, payloads);
        click(button, clicks);
        harness->tick(4);
        QCOMPARE(sent(*harness, uint8_t(command)), payloads);
        if (command == 0x52) {
            auto* b = qobject_cast<QPushButton*>(widget(button));
            QCOMPARE(b->text(), QStringLiteral("Polarity(-)"));
        }
    }

    // The filter switches and the polarity buttons are reached with Tab,
    // and Space switches each as a click does, with its frame on the tick.
    void tabAndSpaceOnTheButtons_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<int>("command");
        QTest::addColumn<QByteArray>("payload");
        QTest::newRow("HP enable A") << "btn_HP_enable1" << 0x23 << hex("100003640001");
        QTest::newRow("LP enable A") << "btn_LP_enable1" << 0x23 << hex("10010b300101");
        QTest::newRow("HP enable B") << "btn_HP_enable2" << 0x23 << hex("110004650001");
        QTest::newRow("LP enable B") << "btn_LP_enable2" << 0x23 << hex("11010c310101");
        QTest::newRow("polarity A") << "sld_HLP_gain_Polarity1" << 0x52 << hex("1001");
        QTest::newRow("polarity B") << "sld_HLP_gain_Polarity2" << 0x52 << hex("1101");
    }
    void tabAndSpaceOnTheButtons()
    {
        QFETCH(QString, button);
        QFETCH(int, command);
        QFETCH(QByteArray, payload);
        page->tabWidget->setCurrentWidget(page->tab_2);
        auto* b = qobject_cast<QPushButton*>(widget(button));
        for (int i = 0; i < 60 && QApplication::focusWidget() != b; ++i) {
            QWidget* focused = QApplication::focusWidget();
            QTest::keyClick(focused ? focused : page.get(), Qt::Key_Tab);
        }
        QCOMPARE(QApplication::focusWidget(), b);
        QTest::keyClick(b, Qt::Key_Space);
        QVERIFY(b->isChecked());
        harness->tick(4);
        QCOMPARE(sent(*harness, uint8_t(command)), QList<QByteArray>{payload});
        if (command == 0x52)
            QCOMPARE(b->text(), QStringLiteral("Polarity(-)"));
    }

    // Lists, frequency boxes and sliders go out behind the step: nothing
    // before it, once after it, with the whole filter as the model holds it.
    void stepValuesSendOnce_data()
    {
        QTest::addColumn<QString>("editor");
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("presses");
        QTest::addColumn<int>("command");
        QTest::addColumn<QByteArray>("payload");
        QTest::newRow("HP type A") << "cb_HP_Type1" << int(Qt::Key_Down) << 2 << 0x23 << hex("100005640000");
        QTest::newRow("LP type B") << "cb_LP_Type2" << int(Qt::Key_Up) << 1 << 0x23 << hex("11010b310100");
        QTest::newRow("HP frequency A") << "spinBox_HP_Freq1" << int(Qt::Key_Down) << 4 << 0x23
                                        << hex("100003600000");
        QTest::newRow("LP frequency B") << "spinBox_LP_Freq2" << int(Qt::Key_Up) << 1 << 0x23
                                        << hex("11010c320100");
        QTest::newRow("gain B, muted") << "sld_HLP_gain2" << int(Qt::Key_Up) << 4 << 0x50 << hex("110122");
    }
    void stepValuesSendOnce()
    {
        QFETCH(QString, editor);
        QFETCH(int, key);
        QFETCH(int, presses);
        QFETCH(int, command);
        QFETCH(QByteArray, payload);
        dev->setMute(5, 1);
        keys(editor, Qt::Key(key), presses);
        harness->tick(2);
        QVERIFY(sent(*harness, uint8_t(command)).isEmpty());
        stepAndTick(3);
        QCOMPARE(sent(*harness, uint8_t(command)), QList<QByteArray>{payload});
        if (command == 0x50) {
            QCOMPARE(dev->getBandPassGain(5), uint16_t(34));
            QCOMPARE(page->spb_HLP_gain2->value(), 2.0);
        }
    }

    // A typed frequency is taken by Enter only; leaving the box by Tab
    // abandons it, and the box shows the stored value again.
    void typedFrequency_data()
    {
        QTest::addColumn<QString>("box");
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("shown");
        QTest::addColumn<QList<QByteArray>>("payloads");
        QTest::newRow("low-pass B, Enter") << "spinBox_LP_Freq2" << int(Qt::Key_Return) << 238
                                           << QList<QByteArray>{hex("11010cee0000")};
        QTest::newRow("crosspoint, Enter") << "spinBox_crosspointFreq" << int(Qt::Key_Enter) << 238
                                           << QList<QByteArray>{hex("100203ee0000")};
        QTest::newRow("high-pass A, Tab") << "spinBox_HP_Freq1" << int(Qt::Key_Tab) << 0x64 << QList<QByteArray>{};
    }
    void typedFrequency()
    {
        QFETCH(QString, box);
        QFETCH(int, key);
        QFETCH(int, shown);
        QFETCH(QList<QByteArray>, payloads);
        dev->setCrossFreq(4, 100);
        openStrip(4);
        auto* spin = qobject_cast<QAbstractSpinBox*>(widget(box));
        focus(spin);
        type(spin, QStringLiteral("1000"), Qt::Key(key));
        stepAndTick(2);
        QCOMPARE(sent(*harness, 0x23), payloads);
        QTRY_COMPARE(qobject_cast<QSpinBox*>(spin)->value(), shown);
    }

    // Values the program writes into its own widgets are no edits.
    void unfocusedWritesSendNothing()
    {
        page->tabWidget->setCurrentIndex(1);
        page->spinBox_crosspointFreq->setValue(300);
        page->cb_HP_Type1->setCurrentIndex(9);
        page->cb_LP_Type2->setCurrentIndex(9);
        page->spinBox_HP_Freq2->setValue(300);
        page->spinBox_LP_Freq1->setValue(100);
        page->sld_HLP_gain1->setValue(50);
        page->sld_HLP_gain2->setValue(10);
        for (QPushButton* b : {page->btn_HP_enable1, page->btn_LP_enable1, page->btn_HP_enable2,
                               page->btn_LP_enable2, page->btn_crossenable, page->sld_HLP_gain_Polarity1,
                               page->sld_HLP_gain_Polarity2})
            b->click();
        stepAndTick(3);
        QCOMPARE(harness->count(0x23) + harness->count(0x50) + harness->count(0x52), 0);
    }

    // A widget the user worked keeps the focus while the program writes the
    // model's value into it (a reply, the graph's redraw, a reload): that
    // write is no edit. The user's next edit of it still is.
    void programWritesIntoTheFocusedWidget_data()
    {
        QTest::addColumn<QString>("editor");
        QTest::addColumn<int>("code");
        QTest::addColumn<int>("command");
        QTest::addColumn<QByteArray>("edited");
        QTest::newRow("HP frequency A, the graph's redraw")
            << "spinBox_HP_Freq1" << int(cmd_curve_update) << 0x23 << hex("100003010100");
        QTest::newRow("LP type B, the low-pass answered")
            << "cb_LP_Type2" << int(cmd_lp_freq) << 0x23 << hex("110102310100");
        QTest::newRow("gain A, a reload") << "sld_HLP_gain1" << int(cmd_reload) << 0x50 << hex("100029");
        QTest::newRow("crosspoint, a reload") << "spinBox_crosspointFreq" << int(cmd_reload) << 0x23
                                              << hex("1002032d0100");
    }
    void programWritesIntoTheFocusedWidget()
    {
        QFETCH(QString, editor);
        QFETCH(int, code);
        QWidget* w = widget(editor);
        focus(w);
        dev->setHpFreq(4, 0x100);
        dev->setLpType(5, 0);
        dev->setBandPassGain(4, 40);
        dev->setCrossFreq(4, 300);
        dev->broadcastRefresh(code, 4, 0);
        const char* property = w->inherits("QComboBox") ? "currentIndex" : "value";
        const QMap<QString, int> model{{"spinBox_HP_Freq1", 0x100}, {"cb_LP_Type2", 0},
                                       {"sld_HLP_gain1", 40}, {"spinBox_crosspointFreq", 300}};
        QCOMPARE(w->property(property).toInt(), model.value(editor));
        stepAndTick(3);
        QCOMPARE(harness->count(0x23) + harness->count(0x50), 0);
        QVERIFY(w->hasFocus());
        keys(editor, w->inherits("QComboBox") ? Qt::Key_Down : Qt::Key_Up, 1);
        stepAndTick();
        QFETCH(int, command);
        QFETCH(QByteArray, edited);
        QCOMPARE(sent(*harness, uint8_t(command)), QList<QByteArray>{edited});
    }

    // The crosspoint's send writes B's high-pass, whose box the user went
    // to before the step: that write is no edit of B's high-pass.
    void crosspointSendIntoTheFocusedBox()
    {
        keys("spinBox_crosspointFreq", Qt::Key_Up, 1);
        focus(page->spinBox_HP_Freq2);
        stepAndTick();
        QCOMPARE(page->spinBox_HP_Freq2->value(), 239);
        stepAndTick(3);
        QCOMPARE(sent(*harness, 0x23), QList<QByteArray>{hex("100203ef0000")});
    }

    // After a filter send for B, B is the current channel, as the graph's
    // markers expect.
    void sendForBMakesBCurrent_data()
    {
        QTest::addColumn<int>("strip");
        QTest::addColumn<QString>("editor");
        QTest::addColumn<int>("channel");
        QTest::newRow("HP frequency of 2, opened from 1") << 4 << "spinBox_HP_Freq2" << 5;
        QTest::newRow("LP type of 4, opened from 3") << 6 << "cb_LP_Type2" << 7;
    }
    void sendForBMakesBCurrent()
    {
        QFETCH(int, strip);
        QFETCH(QString, editor);
        QFETCH(int, channel);
        openStrip(strip);
        keys(editor, Qt::Key_Up, 1);
        stepAndTick();
        QCOMPARE(sent(*harness, 0x23).size(), 1);
        QCOMPARE(dev->getCurChannel(), uint8_t(channel));
    }

    // A send for A leaves the channel the user chose, and the graph still
    // draws A's new filter.
    void sendForALeavesTheUsersChannel()
    {
        openStrip(5);
        keys("spinBox_HP_Freq1", Qt::Key_Up, 40);   // 0x64 + 40 = 0x8c
        stepAndTick();
        QCOMPARE(sent(*harness, 0x23), QList<QByteArray>{hex("1000038c0000")});
        QCOMPARE(dev->getCurChannel(), uint8_t(5));
        const int drawn = page->widgetCurve->marker(0).x;   // H1
        dev->broadcastRefresh(cmd_reload, 0, 0);             // a full redraw
        QCOMPARE(page->widgetCurve->marker(0).x, drawn);
    }

    // Edits go to the channel they were made for, after the window has
    // closed and another pair or page has become current, and leave that
    // other page's current channel alone.
    void editsReachTheirOwnChannel_data()
    {
        QTest::addColumn<int>("channelAfter");
        QTest::addColumn<int>("pairAfter");
        QTest::newRow("the output mode of 1-2") << 0 << 0;
        QTest::newRow("the delay of channel 3") << 6 << 1;
    }
    void editsReachTheirOwnChannel()
    {
        QFETCH(int, channelAfter);
        QFETCH(int, pairAfter);
        keys("spinBox_HP_Freq2", Qt::Key_Down, 1);
        click("btn_LP_enable1");
        click("sld_HLP_gain_Polarity2");
        clearFocus();
        page->hide();
        open(channelAfter, pairAfter);
        stepAndTick(2);
        QCOMPARE(sent(*harness, 0x23), (QList<QByteArray>{hex("110004640000"), hex("10010b300101")}));
        QCOMPARE(sent(*harness, 0x52), QList<QByteArray>{hex("1101")});
        QCOMPARE(dev->getHpFreq(5), uint16_t(0x64));
        QCOMPARE(dev->getHpFreq(7), uint16_t(0x67));
        QCOMPARE(dev->getLpEnable(6), uint8_t(0));
        QCOMPARE(dev->getCurChannel(), uint8_t(channelAfter));
    }

    // A frequency typed and taken by Enter, then within 0.2 s a drag of the
    // marker whose filter the typing moves, held still past the page's
    // step or let go at once: the drag takes over what the typing still
    // owed. The crosspoint is A's low-pass and B's high-pass, so a drag of
    // either takes it over. The filter's last frame is the drag's, and the
    // amplifier, the model, the box and the marker end where the marker
    // was let go.
    void dragTakesOverTypedEdits_data()
    {
        QTest::addColumn<QString>("box");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("marker");
        QTest::addColumn<int>("holdMs");
        QTest::addColumn<QString>("filterBox");
        QTest::newRow("HP frequency A, held") << "spinBox_HP_Freq1" << "1000" << 0 << 1000 << "spinBox_HP_Freq1";
        QTest::newRow("LP frequency B, let go") << "spinBox_LP_Freq2" << "1000" << 3 << 0 << "spinBox_LP_Freq2";
        QTest::newRow("crosspoint, A's low-pass let go")
            << "spinBox_crosspointFreq" << "500" << 1 << 0 << "spinBox_LP_Freq1";
        QTest::newRow("crosspoint, B's high-pass held")
            << "spinBox_crosspointFreq" << "500" << 2 << 1000 << "spinBox_HP_Freq2";
    }
    void dragTakesOverTypedEdits()
    {
        QFETCH(QString, box);
        QFETCH(QString, typed);
        QFETCH(int, marker);
        QFETCH(int, holdMs);
        spreadMarkers();
        auto* spin = qobject_cast<QAbstractSpinBox*>(widget(box));
        focus(spin);
        type(spin, typed);
        const int freq = dragFilter(marker, holdMs);
        const int ch = 4 + marker / 2;
        const bool highPass = marker % 2 == 0;
        const int wireType = highPass ? ch - 1 : ch + 7;   // the start types, plus one
        const QByteArray dragged = QByteArray(1, char(wireType)) + char(freq & 0xFF) + char(freq >> 8);
        QCOMPARE(lastFilterFrame(ch, highPass).toHex(), dragged.toHex());
        QCOMPARE(amplifierFilter(ch, highPass).toHex(), dragged.toHex());
        QCOMPARE(int(highPass ? dev->getHpFreq(ch) : dev->getLpFreq(ch)), freq);
        QFETCH(QString, filterBox);
        QCOMPARE(qobject_cast<QSpinBox*>(widget(filterBox))->value(), freq);
        const QString info = GraphLook::valueText(page->widgetCurve->locale(), ValueCodes::indexToFreq(freq), 0.0);
        const QString markerInfo = page->widgetCurve->marker(marker).info;
        QVERIFY2(markerInfo.startsWith(info), qPrintable(markerInfo));
    }

    // A drag moves its filter's frequency only: edits of other values,
    // pending while it goes on, still reach the amplifier (the amplifier's
    // bytes of block 3 at `offset`), and the dragged filter ends where the
    // marker was let go.
    void dragKeepsOtherEdits_data()
    {
        QTest::addColumn<QString>("editor");
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("presses");
        QTest::addColumn<int>("marker");
        QTest::addColumn<int>("amp");
        QTest::addColumn<int>("offset");
        QTest::addColumn<QByteArray>("bytes");
        const int up = Qt::Key_Up;
        QTest::newRow("band-pass gain A, H1") << "sld_HLP_gain1" << up << 2 << 0 << 0 << 27 << hex("20");
        QTest::newRow("band-pass gain B, H2") << "sld_HLP_gain2" << up << 2 << 2 << 1 << 27 << hex("20");
        QTest::newRow("crosspoint, H1") << "spinBox_crosspointFreq" << up << 1 << 0 << 0 << 40 << hex("ef00");
        QTest::newRow("crosspoint, B's low-pass") << "spinBox_crosspointFreq" << up << 1 << 3 << 0 << 40 << hex("ef00");
        QTest::newRow("LP frequency A, H1") << "spinBox_LP_Freq1" << up << 1 << 0 << 0 << 24 << hex("0b3101");
        QTest::newRow("HP frequency B, H1") << "spinBox_HP_Freq2" << up << 1 << 0 << 1 << 21 << hex("049700");
        QTest::newRow("HP type A, H1") << "cb_HP_Type1" << int(Qt::Key_Down) << 1 << 0 << 0 << 21 << hex("04");
    }
    void dragKeepsOtherEdits()
    {
        QFETCH(QString, editor);
        QFETCH(int, key);
        QFETCH(int, presses);
        QFETCH(int, marker);
        spreadMarkers();
        keys(editor, Qt::Key(key), presses);
        const int freq = dragFilter(marker);
        QFETCH(int, amp);
        QFETCH(int, offset);
        QFETCH(QByteArray, bytes);
        QCOMPARE(amplifierBytes(amp, offset, int(bytes.size())).toHex(), bytes.toHex());
        const int ch = 4 + marker / 2;
        const bool highPass = marker % 2 == 0;
        QCOMPARE(amplifierFilter(ch, highPass).mid(1).toHex(),
                 (QByteArray(1, char(freq & 0xFF)) + char(freq >> 8)).toHex());
        QCOMPARE(int(highPass ? dev->getHpFreq(ch) : dev->getLpFreq(ch)), freq);
    }

    // A's low-pass typed down and the crosspoint up, in either order, while
    // the amplifier misses every crossover command; then it answers again.
    // It ends with the user's last values: after the crosspoint, A's
    // low-pass and B's high-pass at the crosspoint; after A's low-pass,
    // that at its own frequency, and B's high-pass and the crosspoint at
    // the crosspoint.
    void owedFilterAndTheCrosspoint_data()
    {
        QTest::addColumn<bool>("crosspointLast");
        QTest::addColumn<int>("lowPass");   // where A's low-pass ends
        QTest::newRow("A's low-pass, then the crosspoint") << true << 241;
        QTest::newRow("the crosspoint, then A's low-pass") << false << 236;
    }
    void owedFilterAndTheCrosspoint()
    {
        QFETCH(bool, crosspointLast);
        QFETCH(int, lowPass);
        net_if* net = static_cast<CProtocol*>(g_top->protocol)->getOwnNet();
        MissedRequests lossy(harness->amplifier());
        harness->emulator().setBehaviour(&lossy);
        net->setReplyTimeout(200);
        auto restore = qScopeGuard([&] {
            harness->restoreBehaviour();
            net->setReplyTimeout(net_if::defaultReplyTimeoutMs);
        });
        lossy.miss(0x23);
        auto typeLowPass = [&] {
            keys("spinBox_LP_Freq1", Qt::Key_Down, 5);
            stepAndTick();
        };
        auto typeCrosspoint = [&] {
            keys("spinBox_crosspointFreq", Qt::Key_Up, 3);
            stepAndTick();
        };
        if (crosspointLast) {
            typeLowPass();
            typeCrosspoint();
        } else {
            typeCrosspoint();
            typeLowPass();
        }
        QVERIFY(harness->waitIdle());
        harness->tick();   // missed once more
        QVERIFY(harness->waitIdle());
        lossy.lift();
        for (int i = 0; i < 5; ++i) {
            harness->tick();
            QVERIFY(harness->waitIdle());
        }
        QStringList frames;
        for (const QByteArray& p : sent(*harness, 0x23))
            frames << QString::fromLatin1(p.toHex());
        qInfo("%d missed; %s", lossy.missed(), qPrintable(frames.join(' ')));
        const int crosspoint = 241;
        QCOMPARE(page->spinBox_LP_Freq1->value(), lowPass);
        QCOMPARE(amplifierBytes(0, 25, 2).toHex(), word(lowPass).toHex());
        QCOMPARE(amplifierBytes(1, 22, 2).toHex(), word(crosspoint).toHex());
        QCOMPARE(amplifierBytes(0, 40, 2).toHex(), word(crosspoint).toHex());
    }

    // The page reloads on these codes, whatever channel they name...
    void reloadsOnItsCodes_data()
    {
        QTest::addColumn<int>("code");
        QTest::addColumn<int>("channel");
        QTest::addColumn<bool>("reloads");
        QTest::newRow("high-pass of 2") << int(cmd_hp_freq) << 5 << true;
        QTest::newRow("low-pass of 4") << int(cmd_lp_freq) << 7 << true;
        QTest::newRow("graph drag") << int(cmd_curve_update) << 4 << true;
        QTest::newRow("type: the graph's only") << int(cmd_hp_type) << 4 << false;
    }
    void reloadsOnItsCodes()
    {
        QFETCH(int, code);
        QFETCH(int, channel);
        QFETCH(bool, reloads);
        dev->setHpFreq(4, 0x100);
        dev->setLpType(5, 0);
        dev->setPolarity(5, 1);
        dev->broadcastRefresh(code, channel, 0);
        QCOMPARE(page->spinBox_HP_Freq1->value(), reloads ? 0x100 : 0x64);
        QCOMPARE(page->cb_LP_Type2->currentIndex(), reloads ? 0 : 11);
        QCOMPARE(page->sld_HLP_gain_Polarity2->isChecked(), reloads);
        harness->tick(2);
        QVERIFY(sent(*harness, 0x23).isEmpty());
    }

    // ...and a reload, its own after a send included, shows an edit that
    // has not gone out yet as the user left it, and sends it so.
    void reloadKeepsUnsentEdits_data()
    {
        QTest::addColumn<QString>("editor");
        QTest::addColumn<int>("command");
        QTest::addColumn<QByteArray>("payload");
        QTest::newRow("HP frequency A") << "spinBox_HP_Freq1" << 0x23 << hex("100003650000");
        QTest::newRow("LP type B") << "cb_LP_Type2" << 0x23 << hex("11010d310100");
        QTest::newRow("gain A") << "sld_HLP_gain1" << 0x50 << hex("10001f");
    }
    void reloadKeepsUnsentEdits()
    {
        QFETCH(QString, editor);
        QFETCH(int, command);
        QFETCH(QByteArray, payload);
        QWidget* w = widget(editor);
        keys(editor, w->inherits("QComboBox") ? Qt::Key_Down : Qt::Key_Up, 1);
        const QVariant edited = w->property(w->inherits("QComboBox") ? "currentIndex" : "value");
        clearFocus();
        // another send of the page reloads it; so does an answer from the amplifier
        click("btn_HP_enable2");
        harness->tick();
        dev->broadcastRefresh(cmd_lp_freq, 4, 0);
        QCOMPARE(w->property(w->inherits("QComboBox") ? "currentIndex" : "value"), edited);
        stepAndTick();
        QCOMPARE(sent(*harness, uint8_t(command)).last(), payload);
    }

    // A bridged pair is one channel: B's group is hidden and the linked
    // crossover cannot be chosen; dual again shows both on the next opening.
    void bridgedPairShowsOneChannel_data()
    {
        QTest::addColumn<int>("strip");
        QTest::addColumn<int>("pairCode");
        QTest::newRow("1-2") << 4 << 0;
        QTest::newRow("3-4") << 6 << 2;
    }
    void bridgedPairShowsOneChannel()
    {
        QFETCH(int, strip);
        QFETCH(int, pairCode);
        page->tabWidget->setCurrentIndex(0);
        dev->setOutputMode(pairCode, 1);
        openStrip(strip);
        QVERIFY(page->widget_ch2->isHidden());
        QVERIFY(!page->tabWidget->isTabEnabled(0));
        QCOMPARE(page->tabWidget->currentIndex(), 1);
        dev->setOutputMode(2 - pairCode, 1);   // the other pair's mode changes nothing here
        dev->setOutputMode(pairCode, 0);
        openStrip(strip);
        QVERIFY(!page->widget_ch2->isHidden());
        QVERIFY(page->tabWidget->isTabEnabled(0));
        dev->setOutputMode(2 - pairCode, 0);
    }

    // The amplifier keeps 255 as the type of a filter it has off: the list
    // shows "off", a reload into the focused list takes nothing, and the
    // filter's next send carries the amplifier's own value back.
    void typeOutsideTheListsShowsOff()
    {
        dev->setHpType(4, 255);
        dev->setLpType(5, 16);
        focus(page->cb_HP_Type1);
        openStrip(4);
        QCOMPARE(page->cb_HP_Type1->currentIndex(), -1);
        QCOMPARE(page->cb_HP_Type1->placeholderText(), QStringLiteral("off"));
        QCOMPARE(page->cb_LP_Type2->currentIndex(), -1);
        stepAndTick(2);
        QVERIFY(sent(*harness, 0x23).isEmpty());
        click("btn_HP_enable1");
        harness->tick(2);
        QCOMPARE(sent(*harness, 0x23), QList<QByteArray>{hex("100000640001")});
        QCOMPARE(dev->getHpType(4), uint8_t(255));
        dev->setLanguage(1);
        harness->tick();
        QCOMPARE(page->cb_HP_Type1->placeholderText(), QStringLiteral("关"));
    }

    // A page built in English shows the designer texts until the first
    // language pass, then the pass's texts.
    void listsFollowTheLanguage_data()
    {
        QTest::addColumn<QList<int>>("languages");
        QTest::addColumn<QString>("hpFirst");
        QTest::addColumn<QString>("lpLast");
        QTest::addColumn<QString>("independent");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("polarity");
        QTest::newRow("built in English") << QList<int>{} << "HP Bessel  12dB/oct" << "LP Lnk/Ril  48dB/oct"
                                          << "Independent" << "Crossover Settings" << "Polarity(-)";
        QTest::newRow("Chinese") << QList<int>{1} << "12dB高通贝塞尔" << "48dB低通林奎瑞利"
                                 << "独立通道" << "分频网络设置" << "极性(-)";
        QTest::newRow("back to English") << QList<int>{1, 0} << "HP Bessel 12dB/oct" << "LP Lnk/Ril 48dB/oct"
                                         << "Indepedent" << "Crossover Setting" << "Polarity(-)";
    }
    void listsFollowTheLanguage()
    {
        QFETCH(QList<int>, languages);
        dev->setPolarity(4, 1);
        FormXover fresh;
        openStrip(4);
        for (int language : languages) {
            dev->setLanguage(uint8_t(language));
            harness->tick();
        }
        QFETCH(QString, hpFirst);
        QFETCH(QString, lpLast);
        QFETCH(QString, independent);
        QFETCH(QString, title);
        QFETCH(QString, polarity);
        QCOMPARE(fresh.cb_HP_Type2->itemText(0), hpFirst);
        QCOMPARE(fresh.cb_LP_Type1->itemText(15), lpLast);
        QCOMPARE(fresh.tabWidget->tabText(1), independent);
        QCOMPARE(fresh.windowTitle(), title);
        QCOMPARE(fresh.sld_HLP_gain_Polarity1->text(), polarity);
        QCOMPARE(fresh.cb_HP_Type1->count(), 16);
        QCOMPARE(fresh.cb_LP_Type2->count(), 16);
    }

    // The graph's labels sit beside its level lines and under its frequency
    // lines: each within a few pixels of where the grid draws it.
    void axisLabelsMatchTheGrid()
    {
        widgetGraphXover* g = page->widgetCurve;
        const QRect drawing = g->widgetCurve->geometry();
        const struct {
            QLabel* label;
            double dB;
        } levels[] = {{g->label_23, 15},  {g->label_9, 12},   {g->label_12, 6}, {g->label_10, 0},
                      {g->label_13, -6},  {g->label_14, -12}, {g->label_15, -15}};
        for (const auto& l : levels) {
            const int y = drawing.top() + ValueCodes::dbToY(l.dB, 210, -18, 18);
            QVERIFY2(std::abs(l.label->geometry().center().y() - y) <= 8, qPrintable(l.label->text()));
            QVERIFY(l.label->geometry().right() < drawing.left() + 10);
        }
        const std::pair<QLabel*, double> frequencies[] = {{g->label_16, 20},   {g->label_21, 1000},
                                                          {g->label_19, 20000}};
        for (const auto& [label, hz] : frequencies) {
            const int x = drawing.left() + ValueCodes::freqToX(hz, 800);
            QVERIFY2(std::abs(label->geometry().center().x() - x) <= 12, qPrintable(label->text()));
            QVERIFY(label->geometry().top() >= drawing.bottom() - 4);
            QVERIFY(label->width() >= label->sizeHint().width());
        }
    }
};

QTEST_MAIN(TestFormXover)
#include "tst_formxover.moc"
