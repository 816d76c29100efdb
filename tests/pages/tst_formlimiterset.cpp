// The limiter page: a level click is sent on the tick to the channel it was
// made for, a burst twice with the last level, an arrow key in a level group
// as a click, and a stored level the page cannot show checks nothing.
#include "AmpHarness.h"
#include "AmpState.h"
#include "FormLimiterSet.h"
#include "PageDriver.h"

#include <QApplication>
#include <QRadioButton>
#include <QTest>

using namespace PageDriver;

// Drives the limiter page with real mouse and key events and compares three things: the 0x30
// frames the emulated amplifier receives, the level the device model holds, and the buttons the
// page shows checked. One harness and one page serve all tests, so init puts the four amplifier
// channels and both pairs back to a known state and cleanup lets pending sends go out. A test
// opens a channel strip, acts on a button, then ticks the harness, because a click sends nothing
// before the tick.
class TestFormLimiterSet : public QObject {
    Q_OBJECT
private:
    // Declared before the page, so it is destroyed after it: members go in reverse order.
    std::unique_ptr<AmpHarness> harness;
    std::unique_ptr<FormLimiterSet> page;
    // Borrowed from g_top once the harness exists; not owned here.
    IDEVICE* dev = nullptr;

    QRadioButton* radio(const QString& name) { return page->findChild<QRadioButton*>(name); }
    void click(const QString& name) { QTest::mouseClick(radio(name), Qt::LeftButton); }
    // The object names of the checked buttons of one channel's group.
    QStringList checked(int second) const
    {
        // Collects every checked button instead of stopping at the first, so a test can tell none
        // checked, or two at once, from the one it expects.
        QStringList names;
        for (QRadioButton* b : (second ? page->widget_ch2 : page->widget)->findChildren<QRadioButton*>())
            if (b->isChecked())
                names << b->objectName();
        return names;
    }

private slots:
    void initTestCase()
    {
        harness = std::make_unique<AmpHarness>();
        dev = g_top->device;
        page = std::make_unique<FormLimiterSet>();
        page->show();
        // Keyboard focus needs an active window; without this wait the arrow key test could find
        // no focus widget.
        QVERIFY(QTest::qWaitForWindowActive(page.get()));
    }

    void init()
    {
        // Amplifier channels 4 to 7 start with level 0, which is the off button, and both pairs in
        // output mode 0.
        harness->goOnline();
        for (int ch = 4; ch < 8; ++ch)
            dev->setLimiter(ch, 0);
        dev->setOutputMode(0, 0);
        dev->setOutputMode(2, 0);
        openStrip(4);
    }

    void cleanup()
    {
        // Some tests end with a click still unsent, such as the last one in
        // reloadChecksTheStoredLevel; these ticks let it go out before the next test counts
        // frames.
        harness->tick(3);
        page->level.clear();
    }

    void levelClickSendsOnTheTick_data()
    {
        QTest::addColumn<int>("channel");
        QTest::addColumn<QString>("button");
        QTest::addColumn<int>("level");
        QTest::addColumn<QByteArray>("payload");
        // The first payload byte is 0x10 plus the channel less 4, the third is the level: channel
        // 7 at level 2 gives 13 00 02.
        QTest::newRow("-6dB of B, pair 1") << 7 << "btb_db6_2" << 2 << hex("130002000000");
        QTest::newRow("-3dB of A, pair 0") << 4 << "btb_db3_1" << 1 << hex("100001000000");
        QTest::newRow("-12dB of B, pair 0") << 5 << "btb_db12_2" << 3 << hex("110003000000");
        // init has already stored level 0, so this button is checked before the click, and the
        // click must still send.
        QTest::newRow("the checked off again") << 6 << "btn_off1" << 0 << hex("120000000000");
    }
    void levelClickSendsOnTheTick()
    {
        QFETCH(int, channel);
        QFETCH(QString, button);
        QFETCH(int, level);
        QFETCH(QByteArray, payload);
        openStrip(channel);
        click(button);
        QVERIFY(sent(*harness, 0x30).isEmpty());
        harness->tick(3);
        QCOMPARE(sent(*harness, 0x30), QList<QByteArray>{payload});
        // The button's suffix picks the channel within the pair, 1 for the first and 2 for the
        // second: strip 7 with btb_db6_2 gives 6 + 1 = 7.
        const int ch = pairFirst(channel) + (button.endsWith(QLatin1Char('2')) ? 1 : 0);
        QCOMPARE(int(dev->getLimiter(ch)), level);
    }

    void burstSendsTheLastLevelTwice()
    {
        click(QStringLiteral("btn_off1"));
        click(QStringLiteral("btb_db12_1"));
        harness->tick(3);
        // Two clicks before one tick make two sends, and both carry level 3 of the second click.
        QCOMPARE(sent(*harness, 0x30), (QList<QByteArray>{hex("100003000000"), hex("100003000000")}));
    }

    // The arrow keys move the check within a group, as Qt moves it: the
    // level so chosen is the user's, sent once, and the model, the amplifier
    // and the reopened page all have it.
    void arrowKeyChoosesTheLevel_data()
    {
        QTest::addColumn<int>("channel");   // of the strip the page is opened from
        QTest::addColumn<QString>("focused");   // the checked button, where Tab puts the focus
        QTest::addColumn<int>("from");
        QTest::addColumn<int>("key");
        QTest::addColumn<QString>("chosen");
        QTest::addColumn<int>("level");
        QTest::addColumn<QByteArray>("payload");
        // Levels 0 to 3 follow the button order off, -3dB, -6dB, -12dB, so Down adds one and Up
        // takes one away.
        QTest::newRow("B of pair 0, Down from off")
            << 5 << "btn_off2" << 0 << int(Qt::Key_Down) << "btb_db3_2" << 1 << hex("110001000000");
        QTest::newRow("B of pair 0, Up from -3dB")
            << 5 << "btb_db3_2" << 1 << int(Qt::Key_Up) << "btn_off2" << 0 << hex("110000000000");
        QTest::newRow("A of pair 0, Up from -6dB")
            << 4 << "btb_db6_1" << 2 << int(Qt::Key_Up) << "btb_db3_1" << 1 << hex("100001000000");
        QTest::newRow("A of pair 1, Down from -6dB")
            << 6 << "btb_db6_1" << 2 << int(Qt::Key_Down) << "btb_db12_1" << 3 << hex("120003000000");
    }
    void arrowKeyChoosesTheLevel()
    {
        QFETCH(int, channel);
        QFETCH(QString, focused);
        QFETCH(int, from);
        QFETCH(int, key);
        QFETCH(QString, chosen);
        QFETCH(int, level);
        QFETCH(QByteArray, payload);
        const int second = focused.endsWith(QLatin1Char('2')) ? 1 : 0;
        const int ch = pairFirst(channel) + second;
        dev->setLimiter(ch, uint8_t(from));
        // The amplifier's own copy gets the same starting level as the model, in byte 36 of the
        // channel's block 3, so the check after the key shows that the sent frame changed it.
        QByteArray block3 = harness->amplifier().block(0, ch - 4, 3);
        block3[36] = char(from);
        harness->amplifier().setBlock(0, ch - 4, 3, block3);
        openStrip(channel);
        // Only frames caused by the key may count, not those from setting up.
        harness->clearFrames();
        QVERIFY(radio(focused)->isChecked());
        radio(focused)->setFocus(Qt::TabFocusReason);
        // The key goes to whichever widget really holds the focus, as a user's would.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key(key));
        QCOMPARE(checked(second), QStringList{chosen});
        QCOMPARE(QApplication::focusWidget(), radio(chosen));
        harness->tick(3);
        QCOMPARE(sent(*harness, 0x30), QList<QByteArray>{payload});
        QCOMPARE(int(dev->getLimiter(ch)), level);
        QCOMPARE(int(harness->amplifier().block(0, ch - 4, 3).at(36)), level);
        radio(chosen)->clearFocus();
        openStrip(channel);
        QCOMPARE(checked(second), QStringList{chosen});
    }

    void reloadChecksTheStoredLevel_data()
    {
        QTest::addColumn<int>("levelA");
        QTest::addColumn<QStringList>("checkedA");
        QTest::newRow("-6dB") << 2 << QStringList{"btb_db6_1"};
        QTest::newRow("off") << 0 << QStringList{"btn_off1"};
        QTest::newRow("above -12dB: none, not the last one") << 7 << QStringList{};
    }
    void reloadChecksTheStoredLevel()
    {
        QFETCH(int, levelA);
        QFETCH(QStringList, checkedA);
        // Channel 4 is first shown at -12dB, so a button left checked from the earlier level would
        // show up in the level 7 row.
        dev->setLimiter(4, 3);
        dev->setLimiter(5, 1);
        openStrip(4);
        dev->setLimiter(4, uint8_t(levelA));
        openStrip(4);
        QCOMPARE(checked(0), checkedA);
        QCOMPARE(checked(1), QStringList{"btb_db3_2"});
        // Reloading is not an edit: nothing is sent, and even level 7, which has no button, stays
        // in the model.
        harness->tick(3);
        QVERIFY(sent(*harness, 0x30).isEmpty());
        QCOMPARE(int(dev->getLimiter(4)), levelA);
        // a level is still chosen with one click
        click(QStringLiteral("btb_db6_1"));
        QCOMPARE(checked(0), QStringList{"btb_db6_1"});
    }

    void pairCaptionsAndTheBridgedPair()
    {
        openStrip(6);
        QCOMPARE(page->ch_label1->text(), QStringLiteral("Channel3"));
        QCOMPARE(page->ch_label2->text(), QStringLiteral("Channel4"));
        // Mode 1 on the pair starting at index 2 bridges channels 6 and 7, so the second group is
        // hidden once the strip is reopened.
        dev->setOutputMode(2, 1);
        openStrip(6);
        QVERIFY(page->widget_ch2->isHidden());
        QVERIFY(!page->widget->isHidden());
    }

    void levelCaptionsKeepTheirTextInChinese()
    {
        dev->setLanguage(1);
        harness->tick();
        QCOMPARE(page->btn_off1->text(), QString::fromUtf8("关"));
        QCOMPARE(page->btb_db12_2->text(), QStringLiteral("-12dB"));
        QCOMPARE(page->windowTitle(), QString::fromUtf8("压限设置"));
        // init does not reset the language, so the test returns to English itself.
        dev->setLanguage(0);
        harness->tick();
        QCOMPARE(page->btn_off2->text(), QStringLiteral("off"));
    }

private:
    // Gives the first channel of a pair: 4 for 4 and 5, 6 for 6 and 7. It stays outside the slots
    // section, since Qt Test runs private slots as tests.
    static int pairFirst(int channel) { return channel >= 6 ? 6 : 4; }
};

QTEST_MAIN(TestFormLimiterSet)
#include "tst_formlimiterset.moc"
