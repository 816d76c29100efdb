// The rules every page shares, on a small page of its own: the focus gate,
// the burst rule of the send pass, edits sent to the channel they were made
// for, offline edits, abandoned typing, pair captions, the bridged pair and
// the language pass. Sends are checked as frames at the emulated amplifier.
#include "AmpEmulator.h"
#include "AmpHarness.h"
#include "CPage.h"
#include "CTOPRZM7.h"
#include "IDEVICE.h"
#include "PendingEdits.h"
#include "RefreshCode.h"
#include "StepTimer.h"

#include <QElapsedTimer>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>
#include <QVBoxLayout>
#include <thread>

namespace {

// A pair page with a polarity button per channel and a delay box for
// channel A, written the way every page is.
class TestPage : public CPage {
public:
    // Builds the widgets, then the connections, and calls attach() last, when everything
    // loadValues() touches exists. The buttons take the focus on a click because byUser() is the
    // gate their edits have to pass.
    TestPage()
    {
        auto* layout = new QVBoxLayout(this);
        captionA = new QLabel;
        captionB = new QLabel;
        polarityA = new QPushButton(QStringLiteral("A"));
        groupB = new QWidget;
        delayBox = new QSpinBox;
        other = new QPushButton(QStringLiteral("other"));
        for (QWidget* w : std::initializer_list<QWidget*>{captionA, captionB, polarityA, groupB, delayBox, other})
            layout->addWidget(w);
        // A child of groupB outside the layout: hiding the group for a bridged pair takes this
        // button away with it.
        polarityB = new QPushButton(QStringLiteral("B"), groupB);
        for (QPushButton* b : {polarityA, polarityB, other}) {
            b->setCheckable(true);
            b->setFocusPolicy(Qt::ClickFocus);
        }
        delayBox->setRange(0, 48000);
        delayBox->setFocusPolicy(Qt::WheelFocus);
        // Typing that was never entered goes back to the last taken value when the focus leaves;
        // enterTakesTypingFocusOutDoesNot() relies on it.
        revertUntakenTyping(delayBox);
        // Stays until the language changes: languagePass() still finds this title at its start and
        // "Test Page" only after switching there and back.
        setWindowTitle(QStringLiteral("Designer Title"));
        connect(polarityA, &QPushButton::clicked, this, [this] { polarityClicked(polarityA, 0); });
        connect(polarityB, &QPushButton::clicked, this, [this] { polarityClicked(polarityB, 1); });
        // valueChanged also fires when loadValues() calls setValue(), so without the byUser() test
        // a reload would be queued as an edit and sent back.
        connect(delayBox, qOverload<int>(&QSpinBox::valueChanged), this, [this](int v) {
            if (byUser(delayBox))
                delay.edit(pairFirst(), v);
        });
        attach();
    }

    // Edits wait here under their channel until sendPass(). One store per parameter keeps the
    // sends owed for polarity apart from those owed for delay.
    PendingEdits polarity{4, 7};
    PendingEdits delay{4, 7};
    QLabel* captionA;
    QLabel* captionB;
    QPushButton* polarityA;
    QPushButton* polarityB;
    QPushButton* other;
    QWidget* groupB;
    QSpinBox* delayBox;

protected:
    // shown() is given the model's value but lets a pending edit win, so a reload between a click
    // and the next tick does not flip the button back. setChecked() emits no clicked signal,
    // whereas setValue() does emit valueChanged and depends on the gate.
    void loadValues() override
    {
        IDEVICE* dev = g_top->device;
        const int a = pairFirst();
        polarityA->setChecked(polarity.shown(a, dev->getPolarity(a)) != 0);
        polarityB->setChecked(polarity.shown(a + 1, dev->getPolarity(a + 1)) != 0);
        delayBox->setValue(delay.shown(a, int(dev->getDelay(a))));
        captionA->setText(channelCaption(0));
        captionB->setText(channelCaption(1));
        groupB->setVisible(!pairBridged());
    }

    void applyLanguage() override { setWindowTitle(text("Test Page", "测试页")); }

    // Writes each edit into the model before sending it. The channel comes from the stored edit
    // and not from pairFirst(), which may have moved to another pair since the click.
    void sendPass() override
    {
        IDEVICE* dev = g_top->device;
        polarity.sendEach([dev](int ch, int, int v) {
            dev->setPolarity(ch, uint8_t(v));
            dev->sendPolarity(uint8_t(ch), uint8_t(v));
        });
        delay.sendEach([dev](int ch, int, int v) {
            dev->setDelay(ch, uint32_t(v));
            // The delay frame carries the enable state too; it is read from the model because this
            // page has no control for it.
            dev->sendDelay(uint8_t(ch), uint32_t(v), dev->getDelayEnable(ch));
        });
    }

private:
    // second is 0 or 1, the place within the pair. clicked arrives after the toggle, so
    // isChecked() is already the new state.
    void polarityClicked(QPushButton* button, int second)
    {
        if (byUser(button))
            polarity.edit(pairFirst() + second, button->isChecked() ? 1 : 0);
    }
};

// A page with the 500 ms step of the EQ and crossover pages, counting it.
class SteppedPage : public CPage {
public:
    // Starts the step on construction, so a test can time it from the moment the object is made.
    SteppedPage() { startStep(); }
    int steps = 0;

protected:
    void timera_run() override { ++steps; }
    void loadValues() override {}
    void applyLanguage() override {}
};

// Expected payload: channel 4 becomes byte 0x10 and channel 7 byte 0x13, followed by 01 or 00.
// Channel 6 switched off is therefore 12 00.
QByteArray polarityFrame(int ch, int v)
{
    return QByteArray::fromHex(QByteArray::number(0x10 + ch - 4, 16) + (v ? "01" : "00"));
}

} // namespace

// Drives one TestPage through real clicks and keys, advances the send pass with harness->tick(),
// and compares the payloads the harness collected. init() and cleanup() run around each test and
// each data row, so the page, model and pair shared by the tests start from the same values.
class TestPageFramework : public QObject {
    Q_OBJECT
private:
    std::unique_ptr<AmpHarness> harness;
    // Declared after the harness, so it is destroyed before it.
    std::unique_ptr<TestPage> page;
    IDEVICE* dev = nullptr;

    // The pair is set first because the reload reads it: pair 0 shows channels 4 and 5, pair 1
    // channels 6 and 7.
    void openPair(int pair)
    {
        g_top->channelPair = uint8_t(pair);
        dev->broadcastRefresh(cmd_reload, 0, 0);
    }
    // Waits before reading, so that frames still under way are counted and an empty list means
    // nothing was sent.
    QList<QByteArray> sent(uint8_t cmd)
    {
        harness->waitIdle();
        return harness->payloads(cmd);
    }
    void click(QWidget* w) { QTest::mouseClick(w, Qt::LeftButton); }

private slots:
    // The harness comes first, since the device is reached through g_top. The page must be the
    // active window, or its widgets would not get the focus that edits need.
    void initTestCase()
    {
        harness = std::make_unique<AmpHarness>();
        dev = g_top->device;
        page = std::make_unique<TestPage>();
        page->show();
        QVERIFY(QTest::qWaitForWindowActive(page.get()));
    }

    // Zeroes polarity and delay of channels 4 to 7 and makes both pairs dual. openPair() comes
    // last so that its reload shows these values.
    void init()
    {
        harness->goOnline();
        for (int ch = 4; ch < 8; ++ch) {
            dev->setPolarity(ch, 0);
            dev->setDelay(ch, 0);
        }
        dev->setOutputMode(0, 0);
        dev->setOutputMode(2, 0);
        openPair(0);
    }

    // Lets the sends still owed go out, then drops what is left, so that no late frame shows up in
    // the next test.
    void cleanup()
    {
        harness->tick(3);
        page->polarity.clear();
        page->delay.clear();
    }

    // clicks before each tick -> the polarity frames on the wire
    void burstRule_data()
    {
        QTest::addColumn<QList<int>>("clicks");
        QTest::addColumn<QList<QByteArray>>("frames");
        // Each click toggles, so three clicks from off end on, and a fourth ends off. In the last
        // row the first tick sends on; the click after it makes the two remaining sends carry off.
        const QByteArray on = polarityFrame(4, 1), off = polarityFrame(4, 0);
        QTest::newRow("one edit, one send") << QList<int>{1, 0, 0} << QList<QByteArray>{on};
        QTest::newRow("three edits, two sends with the last value") << QList<int>{3, 0, 0}
                                                                     << QList<QByteArray>{on, on};
        QTest::newRow("an edit between the two sends, three in all") << QList<int>{3, 1, 0, 0}
                                                                      << QList<QByteArray>{on, off, off};
    }
    // Each number is the clicks made before one tick; a zero is a tick with no new edit, where
    // only an owed repeat can go out.
    void burstRule()
    {
        QFETCH(QList<int>, clicks);
        for (int n : clicks) {
            for (int i = 0; i < n; ++i)
                click(page->polarityA);
            harness->tick();
        }
        QFETCH(QList<QByteArray>, frames);
        QCOMPARE(sent(0x52), frames);
    }

    void longBurstStillSendsTwice()
    {
        for (int i = 0; i < 301; ++i)   // past 255: a wrapped counter would owe 45 or nothing
            click(page->polarityA);
        // 301 clicks are an odd number, so the button ends checked. Four ticks leave room for a
        // surplus third send to appear.
        harness->tick(4);
        QCOMPARE(sent(0x52), (QList<QByteArray>{polarityFrame(4, 1), polarityFrame(4, 1)}));
    }

    // The delay box is not worked by the user here, so the reload's setValue() must not queue
    // anything; three ticks would show it.
    void valuesWrittenByTheProgramAreNotEdits()
    {
        dev->setPolarity(4, 1);
        dev->setDelay(4, 777);
        dev->broadcastRefresh(cmd_reload, 0, 0);
        QVERIFY(page->polarityA->isChecked());
        QCOMPARE(page->delayBox->value(), 777);
        harness->tick(3);
        QVERIFY(sent(0x52).isEmpty());
        QVERIFY(sent(0x51).isEmpty());
    }

    // The box the user worked keeps the focus while a reload writes the
    // model's value into it, at once or queued from the protocol thread as
    // replies come: that write is no edit; what the user types next is.
    void reloadIntoTheFocusedBoxIsNoEdit_data()
    {
        QTest::addColumn<bool>("fromProtocolThread");
        QTest::newRow("on the GUI thread") << false;
        QTest::newRow("from the protocol thread") << true;
    }
    void reloadIntoTheFocusedBoxIsNoEdit()
    {
        QFETCH(bool, fromProtocolThread);
        page->delayBox->setFocus(Qt::MouseFocusReason);
        dev->setDelay(4, 777);
        if (fromProtocolThread)
            std::thread([this] { dev->broadcastRefresh(cmd_reload, 0, 0); }).join();
        else
            dev->broadcastRefresh(cmd_reload, 0, 0);
        // Retries while events are processed: a reload queued from the other thread is not carried
        // out when join() returns.
        QTRY_COMPARE(page->delayBox->value(), 777);
        harness->tick(3);
        QVERIFY(sent(0x51).isEmpty());
        // Shows that the gate held with the focus still in the box, not because the focus had
        // gone.
        QVERIFY(page->delayBox->hasFocus());
        page->delayBox->selectAll();
        QTest::keyClicks(page->delayBox, QStringLiteral("1234"));
        QTest::keyClick(page->delayBox, Qt::Key_Return);
        harness->tick();
        // 10 is channel 4, and 1234 is 0x04D2, sent low byte first as d2 04.
        QCOMPARE(sent(0x51), QList<QByteArray>{QByteArray::fromHex("10d20400")});
        // Moves the focus out of the box, so the next test does not begin with it there.
        click(page->other);
    }

    void editReachesTheChannelItWasMadeFor()
    {
        click(page->polarityA);   // channel 4
        openPair(1);              // another strip's page moves the pair before the tick
        harness->tick(2);
        QCOMPARE(sent(0x52), QList<QByteArray>{polarityFrame(4, 1)});
        QCOMPARE(dev->getPolarity(4), uint8_t(1));
        QCOMPARE(dev->getPolarity(6), uint8_t(0));
    }

    void reloadKeepsAPendingEdit()
    {
        click(page->polarityA);
        dev->broadcastRefresh(cmd_reload, 0, 0);   // a reload before the tick
        // The model still holds 0 before the tick, so a checked button can only come from the
        // pending edit.
        QVERIFY(page->polarityA->isChecked());
        harness->tick();
        QCOMPARE(sent(0x52), QList<QByteArray>{polarityFrame(4, 1)});
    }

    void enterTakesTypingFocusOutDoesNot()
    {
        page->delayBox->setFocus();
        page->delayBox->selectAll();
        QTest::keyClicks(page->delayBox, QStringLiteral("1234"));
        QTest::keyClick(page->delayBox, Qt::Key_Return);
        harness->tick();
        QCOMPARE(sent(0x51), QList<QByteArray>{QByteArray::fromHex("10d20400")});

        // Drops the frame of 1234, so that the empty list below speaks for the abandoned 999
        // alone.
        harness->clearFrames();
        page->delayBox->selectAll();
        QTest::keyClicks(page->delayBox, QStringLiteral("999"));
        click(page->other);   // the focus moves away: the typing is abandoned
        harness->tick(2);
        QVERIFY(sent(0x51).isEmpty());
        QTRY_COMPARE(page->delayBox->value(), 1234);
    }

    // Three clicks online would owe two sends. Offline the last value still reaches the model, but
    // no frame goes out and nothing stays pending to be sent on a later connection.
    void offlineEditsStayInTheModel()
    {
        harness->goOffline();
        click(page->polarityA);
        click(page->polarityA);
        click(page->polarityA);
        harness->tick(2);
        QCOMPARE(dev->getPolarity(4), uint8_t(1));
        QVERIFY(!page->polarity.anyPending());
        QVERIFY(sent(0x52).isEmpty());
    }

    // The step repeats every 500 ms from its start, on the page's own timer.
    void stepEvery500ms()
    {
        // Started before the page exists, so it covers the whole first period. The bounds of 450
        // and 900 ms allow a timer that fires slightly early, and the 2500 ms waits allow a slow
        // machine.
        QElapsedTimer clock;
        clock.start();
        SteppedPage stepped;
        QCOMPARE(StepTimer::runningPeriod(&stepped), 500);
        QVERIFY(QTest::qWaitFor([&] { return stepped.steps >= 1; }, 2500));
        QVERIFY2(clock.elapsed() >= 450, qPrintable(QString::number(clock.elapsed())));
        QVERIFY(QTest::qWaitFor([&] { return stepped.steps >= 2; }, 2500));
        QVERIFY2(clock.elapsed() >= 900, qPrintable(QString::number(clock.elapsed())));
    }

    void pairCaptionsAndBridgedPair()
    {
        openPair(1);
        QCOMPARE(page->captionA->text(), QStringLiteral("Channel3"));
        QCOMPARE(page->captionB->text(), QStringLiteral("Channel4"));
        // Output modes are addressed by the pair's first channel counted from 0, so 2 is the pair
        // of channels 3 and 4. The mode is read on the reload, hence openPair() after each change.
        dev->setOutputMode(2, 1);
        openPair(1);
        QVERIFY(page->groupB->isHidden());
        dev->setOutputMode(2, 0);
        openPair(1);
        QVERIFY(!page->groupB->isHidden());
        QCOMPARE(page->captionA->text(), QStringLiteral("Channel3"));
    }

    // The title follows on the tick, the caption on the next reload. The first check needs the
    // earlier tests to leave the language alone, since one page serves them all.
    void languagePass()
    {
        QCOMPARE(page->windowTitle(), QStringLiteral("Designer Title"));
        dev->setLanguage(1);
        harness->tick();
        QCOMPARE(page->windowTitle(), QString::fromUtf8("测试页"));
        openPair(0);
        QCOMPARE(page->captionA->text(), QString::fromUtf8("通道1"));
        dev->setLanguage(0);
        harness->tick();
        QCOMPARE(page->windowTitle(), QStringLiteral("Test Page"));
    }
};

QTEST_MAIN(TestPageFramework)
#include "tst_pageframework.moc"
