// The output mode page: the reload shows the mode of the pair opened, Apply
// sends at once for that pair, and the 2-channel edition only shows "Dual".
#include "AmpHarness.h"
#include "Edition.h"
#include "FormOutputSet.h"
#include "PageDriver.h"

#include <QTest>

using namespace PageDriver;

class TestFormOutputSet : public QObject {
    Q_OBJECT
private:
    std::unique_ptr<AmpHarness> harness;
    std::unique_ptr<FormOutputSet> page;
    IDEVICE* dev = nullptr;
    RecordingDisplay recorder;

    static bool twoChannel() { return Edition::deviceType == 0xC2; }
    void requireApply()
    {
        if (twoChannel())
            QSKIP("the 2-channel edition offers no Apply");
    }
    void click(QWidget* w) { QTest::mouseClick(w, Qt::LeftButton); }

private slots:
    void initTestCase()
    {
        harness = std::make_unique<AmpHarness>();
        dev = g_top->device;
        page = std::make_unique<FormOutputSet>();
        dev->attachWidget(&recorder);
        page->show();
        QVERIFY(QTest::qWaitForWindowActive(page.get()));
    }

    void cleanupTestCase()
    {
        dev->detachWidget(&recorder);
    }

    void init()
    {
        harness->goOnline();
        dev->setOutputMode(0, 0);
        dev->setOutputMode(2, 0);
        recorder.clear();
    }

    void reloadShowsTheOpenedPair_data()
    {
        QTest::addColumn<int>("pairCode");
        QTest::addColumn<int>("mode0");
        QTest::addColumn<int>("mode2");
        QTest::addColumn<bool>("bridged");
        QTest::newRow("3-4 bridged") << 2 << 0 << 1 << true;
        QTest::newRow("1-2 dual beside a bridged 3-4") << 0 << 0 << 1 << false;
        QTest::newRow("1-2 bridged") << 0 << 1 << 0 << true;
    }
    void reloadShowsTheOpenedPair()
    {
        QFETCH(int, pairCode);
        QFETCH(int, mode0);
        QFETCH(int, mode2);
        QFETCH(bool, bridged);
        dev->setOutputMode(0, uint8_t(mode0));
        dev->setOutputMode(2, uint8_t(mode2));
        open(pairCode, pairCode / 2);
        QCOMPARE(page->check_bridge->isChecked(), bridged);
        QCOMPARE(page->check_dual->isChecked(), !bridged);
    }

    void applySendsAtOnceEveryClick()
    {
        requireApply();
        dev->setOutputMode(2, 1);
        open(2, 1);
        QVERIFY(page->check_bridge->isChecked());
        click(page->check_dual);
        QVERIFY(!page->check_bridge->isChecked());
        recorder.clear();
        click(page->btnModeEnter);
        // every display has heard of it before the click returns
        QCOMPARE(recorder.codes(), QList<int>{cmd_output_mode});
        // no tick: the command is already queued
        QCOMPARE(sent(*harness, 0x54), QList<QByteArray>{hex("1200")});
        QCOMPARE(dev->getOutputMode(2), uint8_t(0));
        click(page->btnModeEnter);
        QCOMPARE(sent(*harness, 0x54), (QList<QByteArray>{hex("1200"), hex("1200")}));
    }

    // A reload for another page's channel (an amplifier channel, or input 2
    // of the input EQ) changes nothing here, and Apply still goes to the pair
    // the page shows, in the model as on the wire.
    void otherChannelsLeaveThePageAlone_data()
    {
        QTest::addColumn<int>("channel");
        QTest::newRow("amplifier channel 5") << 5;
        QTest::newRow("input channel 1") << 1;
    }
    void otherChannelsLeaveThePageAlone()
    {
        requireApply();
        QFETCH(int, channel);
        open(0, 0);
        QVERIFY(page->check_dual->isChecked());
        dev->setOutputMode(0, 1);
        open(channel, 0);
        QVERIFY(page->check_dual->isChecked());
        click(page->check_bridge);
        click(page->btnModeEnter);
        QCOMPARE(sent(*harness, 0x54), QList<QByteArray>{hex("1001")});
        QCOMPARE(dev->getOutputMode(0), uint8_t(1));
        QCOMPARE(dev->getOutputMode(channel), uint8_t(channel == 0 ? 1 : 0));
    }

    void editionShowsWhatItCanDo()
    {
        QVERIFY(page->check_dual->isVisible());
        QVERIFY(page->label_2->isVisible());
        QVERIFY(page->label_5->isVisible());
        QCOMPARE(page->check_bridge->isVisible(), !twoChannel());
        QCOMPARE(page->btnModeEnter->isVisible(), !twoChannel());
        QCOMPARE(page->label->isVisible(), !twoChannel());
    }

    // The designer's note stays until the language has been switched there
    // and back.
    void languagePass()
    {
        QVERIFY(page->label->text().contains(QStringLiteral("inplemented")));
        dev->setLanguage(1);
        harness->tick();
        QCOMPARE(page->windowTitle(), QString::fromUtf8("输出模式设置"));
        QCOMPARE(page->check_bridge->text(), QString::fromUtf8("桥接-单声道"));
        dev->setLanguage(0);
        harness->tick();
        QCOMPARE(page->label->text(), QStringLiteral(" The changes made on this\n panel are implemented as\n"
                                                     " soon as the apply button is\n pressed"));
        QCOMPARE(page->label_2->text(), QStringLiteral("Bridge/Mono Settings"));
    }

    // Offline, Apply says so and changes nothing: no frame, the model's mode
    // as it was, no refresh for the displays; once connected the same click
    // goes out. Runs after the language pass, whose designer texts it would
    // otherwise end.
    void applyOfflineChangesNothing_data()
    {
        QTest::addColumn<int>("pairCode");
        QTest::addColumn<int>("mode");   // the model's, before and after
        QTest::addColumn<bool>("bridge");   // the button checked for Apply
        QTest::addColumn<bool>("chinese");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QByteArray>("online");   // the frame once connected
        QTest::newRow("1-2 to bridge") << 0 << 0 << true << false << "not connected" << hex("1001");
        QTest::newRow("3-4 to bridge") << 2 << 0 << true << false << "not connected" << hex("1201");
        QTest::newRow("3-4 back to dual") << 2 << 1 << false << false << "not connected" << hex("1200");
        QTest::newRow("in Chinese") << 0 << 0 << true << true << QString::fromUtf8("未连机") << hex("1001");
    }
    void applyOfflineChangesNothing()
    {
        requireApply();
        QFETCH(int, pairCode);
        QFETCH(int, mode);
        QFETCH(bool, bridge);
        QFETCH(bool, chinese);
        dev->setOutputMode(uint8_t(pairCode), uint8_t(mode));
        open(pairCode, pairCode / 2);
        dev->setLanguage(chinese ? 1 : 0);
        harness->tick();
        harness->goOffline();
        click(bridge ? page->check_bridge : page->check_dual);
        recorder.clear();
        {
            MessageBoxCloser closer;
            click(page->btnModeEnter);
            QTRY_COMPARE(closer.shown, 1);
            QTEST(closer.title, "message");
            QTEST(closer.text, "message");
        }
        QCOMPARE(dev->getOutputMode(uint8_t(pairCode)), uint8_t(mode));
        QVERIFY(!recorder.codes().contains(cmd_output_mode));
        QVERIFY(sent(*harness, 0x54).isEmpty());

        harness->goOnline();
        click(page->btnModeEnter);
        QFETCH(QByteArray, online);
        QCOMPARE(sent(*harness, 0x54), QList<QByteArray>{online});
        QCOMPARE(dev->getOutputMode(uint8_t(pairCode)), uint8_t(bridge ? 1 : 0));
        dev->setLanguage(0);
        harness->tick();
    }
};

QTEST_MAIN(TestFormOutputSet)
#include "tst_formoutputset.moc"
