// The two EQ pages as the main window opens them: from a strip's EQ or
// OutEQ button, for that strip's channel and pair, reloaded before they show.
#include "CTOPRZM7.h"
#include "Edition.h"
#include "IDEVICE.h"
#include "MainWindow.h"
#include "ShellHarness.h"

#include <QApplication>
#include <QDoubleSpinBox>
#include <QPushButton>
#include <QTest>

// Every data row clicks one strip button on the main window, then checks the page that appears,
// the model's channel and pair, the checked channel button and the first gain box. The harness and
// the window are made once in initTestCase and shared by the rows, so a row ends by hiding the
// page, reactivating the window and putting the gain back.
class TestEqPagesOpen : public QObject {
    Q_OBJECT
private:
    std::unique_ptr<ShellHarness> harness;
    MainWindow* w = nullptr;

private slots:
    void initTestCase()
    {
        harness = std::make_unique<ShellHarness>();
        w = harness->shownWindow();
        QVERIFY(w->isActiveWindow());
    }

    // button -> page, the model's channel and pair, what the page shows
    void opensForTheStrip_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("page");
        QTest::addColumn<int>("channel");
        QTest::addColumn<int>("pair");
        QTest::addColumn<QString>("checked");
        QTest::newRow("EQ of strip 2") << "pushButton_EQ_2" << "FormInputEQset" << 1 << 0 << "pushButton_channel2";
        QTest::newRow("OutEQ of strip 1") << "pushButton_OutEQ1" << "FormOutEQ" << 4 << 0 << "pushButton_channel1";
        QTest::newRow("EQ of strip 3") << "pushButton_EQ_3" << "FormInputEQset" << 2 << 1 << "pushButton_channel1";
        QTest::newRow("OutEQ of strip 4") << "pushButton_OutEQ4" << "FormOutEQ" << 7 << 1 << "pushButton_channel2";
    }
    void opensForTheStrip()
    {
        QFETCH(QString, button);
        QFETCH(int, channel);
        // The remainder numbers the strips from 0 for input (0-3) and amplifier (4-7) channels
        // alike: channels 2 and 7 give 2 and 3 and are skipped.
        if (channel % 4 >= 2 && Edition::deviceType == 0xC2)
            QSKIP("strips 3 and 4 are not shown in this edition");
        IDEVICE* dev = g_top->device;
        // Set before the click, so the opened page has a level other than flat to show: code 30 is
        // 0 dB and code 40 reads 5.0.
        dev->setBandGain(channel, 0, 40, 0);
        QTest::mouseClick(w->findChild<QPushButton*>(button), Qt::LeftButton);
        QFETCH(QString, page);
        QWidget* shown = ShellHarness::topLevel(page);
        QVERIFY(shown && shown->isVisible());
        QCOMPARE(shown->size(), QSize(887, 578));
        QCOMPARE(int(dev->getCurChannel()), channel);
        QFETCH(int, pair);
        QCOMPARE(int(g_top->channelPair), pair);
        QFETCH(QString, checked);
        QVERIFY(shown->findChild<QPushButton*>(checked)->isChecked());
        const QString firstGain = page == QLatin1String("FormOutEQ") ? QStringLiteral("spinBox_Gain_1")
                                                                     : QStringLiteral("spinBox_LP_Gain");
        QCOMPARE(shown->findChild<QDoubleSpinBox*>(firstGain)->value(), 5.0);
        shown->hide();
        // The next row clicks a button of this window, so it has to be active again first.
        QApplication::setActiveWindow(w);
        QVERIFY(QTest::qWaitForWindowActive(w));
        dev->setBandGain(channel, 0, 30, 0);
    }
};

QTEST_MAIN(TestEqPagesOpen)
#include "tst_eqpages_open.moc"
