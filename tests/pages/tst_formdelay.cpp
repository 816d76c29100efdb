// The delay page: four editors of one delay per channel kept in step, the
// enable, the send order of the tick, the pair shown and the bridged pair.
// Sends are checked as frames at the emulated amplifier.
#include "AmpHarness.h"
#include "FormDelay.h"
#include "PageDriver.h"

#include <QApplication>
#include <QLabel>
#include <QSpinBox>
#include <QTest>

using namespace PageDriver;

// One page stays shown for the whole run and is worked with clicks, keys and focused slider
// changes; harness ticks then turn its pending edits into 0x51 commands, whose payloads are
// compared byte for byte. A payload is 0x10 plus the channel less 4, the delay in samples low byte
// first, and a last byte of 80 when enabled or 00 when not. The harness, page and model are
// shared, so init zeroes the model and reloads the page before each row, and cleanup drops the
// edits still pending.
class TestFormDelay : public QObject {
    Q_OBJECT
private:
    std::unique_ptr<AmpHarness> harness;
    std::unique_ptr<FormDelay> page;
    IDEVICE* dev = nullptr;

    // The boxes' value() is in samples whatever unit they display, so editors in step give four
    // equal numbers. A nonzero `second` picks the pair's second channel.
    QList<int> editorValues(int second) const
    {
        if (second)
            return {page->spx_sec2->value(), page->spx_feet2->value(), page->spx_Meter2->value(),
                    page->sld_delay2->value()};
        return {page->spx_sec1->value(), page->spx_feet1->value(), page->spx_Meter1->value(),
                page->sld_delay1->value()};
    }
    static QList<int> all(int v) { return {v, v, v, v}; }
    // The window title, a label's or button's text, or a spin box's suffix.
    QString caption(const QString& object) const
    {
        // findChild searches the page's descendants only, so the page's own name has to be handled
        // before it.
        if (object == page->objectName())
            return page->windowTitle();
        const QObject* o = page->findChild<QObject*>(object);
        if (auto* label = qobject_cast<const QLabel*>(o))
            return label->text();
        if (auto* button = qobject_cast<const QAbstractButton*>(o))
            return button->text();
        if (auto* spin = qobject_cast<const QSpinBox*>(o))
            return spin->suffix();
        // Reached for a missing object too, since qobject_cast of null is null; the text then
        // fails the comparison instead of crashing.
        return QStringLiteral("no such widget");
    }

private slots:
    void initTestCase()
    {
        harness = std::make_unique<AmpHarness>();
        dev = g_top->device;
        page = std::make_unique<FormDelay>();
        page->show();
        // Typing and QApplication::focusWidget() depend on the window being active.
        QVERIFY(QTest::qWaitForWindowActive(page.get()));
    }

    // The model is set first and the strip opened last, so that the reload brings the zeroed
    // delays and enables into the editors.
    void init()
    {
        harness->goOnline();
        for (int ch = 4; ch < 8; ++ch) {
            dev->setDelay(ch, 0);
            dev->setDelayEnable(ch, 0);
        }
        dev->setOutputMode(0, 0);
        dev->setOutputMode(2, 0);
        openStrip(4);
    }

    void cleanup()
    {
        // a reload writing into the box the user left focused would be an edit
        if (QWidget* focused = QApplication::focusWidget())
            focused->clearFocus();
        harness->tick(3);
        // Dropped after the ticks, so an edit they did not send cannot go out in the next test.
        page->delay.clear();
        page->enable.clear();
    }

    // Enter takes the typed value: every editor of the channel shows it and
    // one command carries it with the channel's enable.
    void typedValueWithEnter_data()
    {
        QTest::addColumn<QString>("box");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("enabled");
        QTest::addColumn<int>("samples");
        QTest::addColumn<QByteArray>("payload");
        // A millisecond is 48 samples: 500 ms gives 24000, or 0x5DC0, sent as c0 5d.
        QTest::newRow("500 ms") << "spx_sec1" << "500" << false << 24000 << hex("10c05d00");
        QTest::newRow("500 ms enabled") << "spx_sec1" << "500" << true << 24000 << hex("10c05d80");
        QTest::newRow("1000 ms, the top") << "spx_sec1" << "1000" << false << 48000 << hex("1080bb00");
        QTest::newRow("1000 ms enabled") << "spx_sec1" << "1000" << true << 48000 << hex("1080bb80");
        // 1127 ft and 343 m are just under one second of sound travel, so they give 47978 and
        // 47907 and stay below the 48000 bound.
        QTest::newRow("1127 ft") << "spx_feet1" << "1127" << false << 47978 << hex("106abb00");
        QTest::newRow("343 m, channel B") << "spx_Meter2" << "343" << false << 47907 << hex("1123bb00");
        // 2000 ms would be 96000 samples; the editors, the command and the model all stop at
        // 48000.
        QTest::newRow("past the top is bounded") << "spx_sec2" << "2000" << true << 48000 << hex("1180bb80");
    }
    void typedValueWithEnter()
    {
        QFETCH(QString, box);
        QFETCH(QString, typed);
        QFETCH(bool, enabled);
        QFETCH(int, samples);
        QFETCH(QByteArray, payload);
        const int second = box.endsWith(QLatin1Char('2')) ? 1 : 0;
        // Set before the strip is opened, so the page already holds the enable when the delay is
        // typed.
        dev->setDelayEnable(4 + second, enabled ? 1 : 0);
        openStrip(4);
        type(page->findChild<QAbstractSpinBox*>(box), typed);
        QCOMPARE(editorValues(second), all(samples));
        QCOMPARE(editorValues(1 - second), all(0));
        // Three ticks, yet exactly one command is expected: a repeated send would fail the list
        // comparison.
        harness->tick(3);
        QCOMPARE(sent(*harness, 0x51), QList<QByteArray>{payload});
        QCOMPARE(dev->getDelay(4 + second), uint32_t(samples));
    }

    // Typing left with Tab must neither send nor reach the model. The box is polled because its
    // old value may come back only once the event loop has run.
    void tabAbandonsTheTyping()
    {
        type(page->spx_sec1, QStringLiteral("500"), Qt::Key_Tab);
        harness->tick(3);
        QVERIFY(sent(*harness, 0x51).isEmpty());
        QTRY_COMPARE(page->spx_sec1->value(), 0);
        QCOMPARE(editorValues(0), all(0));
        QCOMPARE(dev->getDelay(4), 0u);
    }

    // The delay step and then the enable step each send the channel's new
    // delay with its new enable.
    void delayAndEnableBeforeOneTick()
    {
        type(page->spx_sec1, QStringLiteral("500"));
        QTest::mouseClick(page->btn_delayEn1, Qt::LeftButton);
        harness->tick();
        QCOMPARE(sent(*harness, 0x51), (QList<QByteArray>{hex("10c05d80"), hex("10c05d80")}));
        // The first tick used up both edits, so two more must leave the count at 2.
        harness->tick(2);
        QCOMPARE(harness->count(0x51), 2);
        QCOMPARE(dev->getDelay(4), 24000u);
        QCOMPARE(dev->getDelayEnable(4), uint8_t(1));
    }

    // The delay is put into the model, not typed, so only the enable is pending and one command
    // goes out: 480 is 0x01E0, sent as e0 01, then 80 for the enable.
    void enableAloneCarriesTheStoredDelay()
    {
        dev->setDelay(5, 480);
        openStrip(5);
        QTest::mouseClick(page->btn_delayEn2, Qt::LeftButton);
        harness->tick(2);
        QCOMPARE(sent(*harness, 0x51), QList<QByteArray>{hex("11e00180")});
    }

    // The focus makes setValue count as the user's drag, as a write into a focused editor is taken
    // for an edit. No tick runs between the four values, so 100, 5000 and 30000 are never sent.
    void sliderDragSendsTheLastValueTwice()
    {
        page->sld_delay1->setFocus(Qt::MouseFocusReason);
        for (int v : {100, 5000, 30000, 48000})
            page->sld_delay1->setValue(v);
        QCOMPARE(editorValues(0), all(48000));
        harness->tick(3);
        QCOMPARE(sent(*harness, 0x51), (QList<QByteArray>{hex("1080bb00"), hex("1080bb00")}));
    }

    void stripShowsItsPair_data()
    {
        QTest::addColumn<int>("channel");
        QTest::addColumn<QString>("captionA");
        QTest::addColumn<QString>("captionB");
        QTest::addColumn<int>("delayA");
        QTest::addColumn<int>("delayB");
        QTest::newRow("strip 2") << 5 << "Channel1" << "Channel2" << 100 << 200;
        QTest::newRow("strip 4") << 7 << "Channel3" << "Channel4" << 300 << 400;
    }
    void stripShowsItsPair()
    {
        QFETCH(int, channel);
        // Channels 4 to 7 get 100, 200, 300 and 400, so an editor showing the wrong channel is
        // caught.
        for (int ch = 4; ch < 8; ++ch)
            dev->setDelay(ch, uint32_t((ch - 3) * 100));
        // Both rows open the pair by its second channel, so only the second enable button may be
        // checked.
        dev->setDelayEnable(channel, 1);
        openStrip(channel);
        QFETCH(QString, captionA);
        QFETCH(QString, captionB);
        QFETCH(int, delayA);
        QFETCH(int, delayB);
        QCOMPARE(page->ch_lable1->text(), captionA);
        QCOMPARE(page->ch_lable2->text(), captionB);
        QCOMPARE(editorValues(0), all(delayA));
        QCOMPARE(editorValues(1), all(delayB));
        QVERIFY(!page->btn_delayEn1->isChecked());
        QVERIFY(page->btn_delayEn2->isChecked());
        harness->tick(2);
        QVERIFY(sent(*harness, 0x51).isEmpty());   // a reload is no edit
    }

    // Output mode index 2 belongs to the pair of channels 6 and 7. Bridging it hides the second
    // channel's widgets and the edit goes out once, for code 12 alone; the reload after unbridging
    // has to show them again.
    void bridgedPairEditsChannelAOnly()
    {
        dev->setOutputMode(2, 1);
        openStrip(6);
        QVERIFY(page->widget_ch2->isHidden());
        type(page->spx_sec1, QStringLiteral("500"));
        harness->tick(3);
        QCOMPARE(sent(*harness, 0x51), QList<QByteArray>{hex("12c05d00")});
        dev->setOutputMode(2, 0);
        openStrip(6);
        QVERIFY(!page->widget_ch2->isHidden());
    }

    // Every caption of the page: the designer's, then after a switch to
    // Chinese, then after one back to English; the channel captions come
    // from the reload of the strip opened, the unit suffixes stay. Runs
    // last: the designer texts stand only until the first switch.
    void languagePass_data()
    {
        QTest::addColumn<QList<int>>("switches");   // languages set in turn, a tick after each
        QTest::addColumn<int>("channel");
        QTest::addColumn<QStringList>("captions");   // object=text
        const QStringList suffixes{"spx_sec1=ms", "spx_sec2=ms", "spx_feet1=ft", "spx_feet2=ft", "spx_Meter1=m",
                                   "spx_Meter2=m"};
        // No language is set here, and the leading space in label_5 tells the designer's text from
        // the English one of the last row.
        QTest::newRow("designer texts")
            << QList<int>{} << 4
            << QStringList{"FormDelay=Delay Settings", "label_5= Delay Setting", "label_3=Seconds",
                           "label_7=Seconds", "label_4=Feet", "label_9=Feet", "label_6=Meters", "label_8=Meters",
                           "btn_delayEn1=Enable", "btn_delayEn2=Enable", "ch_lable1=Channel1", "ch_lable2=Channel2"}
                   + suffixes;
        QTest::newRow("Chinese")
            << QList<int>{1} << 6
            << QStringList{"FormDelay=延时设置", "label_5=延时设置", "label_3=秒(s)", "label_7=秒(s)",
                           "label_4=英尺(ft)", "label_9=英尺(ft)", "label_6=米(m)", "label_8=米(m)",
                           "btn_delayEn1=开启", "btn_delayEn2=开启", "ch_lable1=通道3", "ch_lable2=通道4"}
                   + suffixes;
        // Goes through Chinese first, so the English texts have to come from a switch back.
        QTest::newRow("English again")
            << QList<int>{1, 0} << 5
            << QStringList{"FormDelay=Delay Settings", "label_5=Delay Setting", "label_3=Seconds",
                           "label_7=Seconds", "label_4=Feet", "label_9=Feet", "label_6=Meters", "label_8=Meters",
                           "btn_delayEn1=Enable", "btn_delayEn2=Enable", "ch_lable1=Channel1", "ch_lable2=Channel2"}
                   + suffixes;
    }
    void languagePass()
    {
        QFETCH(QList<int>, switches);
        QFETCH(int, channel);
        QFETCH(QStringList, captions);
        // The page takes up a language on the tick, so each one needs its own before the next is
        // set.
        for (int language : switches) {
            dev->setLanguage(uint8_t(language));
            harness->tick();
        }
        openStrip(channel);
        for (const QString& entry : captions) {
            const QString object = entry.section(QLatin1Char('='), 0, 0);
            // The name is joined on again so that a failure tells which widget is wrong.
            QCOMPARE(object + QLatin1Char('=') + caption(object), entry);
        }
        dev->setLanguage(0);
        harness->tick();
    }
};

QTEST_MAIN(TestFormDelay)
#include "tst_formdelay.moc"
