// The pages as the main window opens them: from a strip's button, for that
// strip's channel and pair, reloaded (graphs included) before they show.
#include "CTOPRZM7.h"
#include "Edition.h"
#include "FormDelay.h"
#include "FormLimiterSet.h"
#include "FormOutputSet.h"
#include "FormXover.h"
#include "IDEVICE.h"
#include "MainWindow.h"
#include "ShellHarness.h"

#include <QApplication>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

class TestPagesOpen : public QObject {
    Q_OBJECT
private:
    std::unique_ptr<ShellHarness> harness;
    MainWindow* w = nullptr;

    // Pages are application-modal: the next button works only once this one is gone.
    void closePage(QWidget* page)
    {
        page->hide();
        QApplication::setActiveWindow(w);
        QVERIFY(QTest::qWaitForWindowActive(w));
    }

    static bool twoChannel() { return Edition::deviceType == 0xC2; }
    QPushButton* button(const QString& name) const { return w->findChild<QPushButton*>(name); }
    // Opens the page of that button as the user does and returns it shown.
    QWidget* openFrom(const QString& buttonName, const QString& page)
    {
        QTest::mouseClick(button(buttonName), Qt::LeftButton);
        QWidget* shown = ShellHarness::topLevel(page);
        return shown && shown->isVisible() ? shown : nullptr;
    }

private slots:
    void initTestCase()
    {
        harness = std::make_unique<ShellHarness>();
        w = harness->shownWindow();
        QVERIFY(w->isActiveWindow());
    }

    // button -> page, the model's channel and pair, what the page shows
    void eqPages_data()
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
    void eqPages()
    {
        QFETCH(QString, button);
        QFETCH(int, channel);
        if (channel % 4 >= 2 && Edition::deviceType == 0xC2)
            QSKIP("strips 3 and 4 are not shown in this edition");
        IDEVICE* dev = g_top->device;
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
        closePage(shown);
        dev->setBandGain(channel, 0, 30, 0);
    }

    void crossover_data()
    {
        QTest::addColumn<int>("strip");
        QTest::addColumn<QString>("captionA");
        QTest::addColumn<QString>("captionB");
        QTest::addColumn<QString>("marker");
        QTest::newRow("strip 2") << 2 << "Channel1" << "Channel2" << "H1";
        QTest::newRow("strip 4") << 4 << "Channel3" << "Channel4" << "H3";
    }
    void crossover()
    {
        QFETCH(int, strip);
        if (strip > 2 && Edition::deviceType == 0xC2)
            QSKIP("strips 3 and 4 are not shown in this edition");
        IDEVICE* dev = g_top->device;
        const int a = strip <= 2 ? 4 : 6;
        dev->setHpFreq(a, 150);
        dev->setLpFreq(a + 1, 250);
        dev->setCrossFreq(a, 200);
        auto* button = w->findChild<QPushButton*>(QStringLiteral("pushButton_Xover%1").arg(strip));
        QTest::mouseClick(button, Qt::LeftButton);
        FormXover* page = qobject_cast<FormXover*>(ShellHarness::topLevel(QStringLiteral("FormXover")));
        QVERIFY(page && page->isVisible());
        QCOMPARE(int(dev->getCurChannel()), 3 + strip);
        QFETCH(QString, captionA);
        QFETCH(QString, captionB);
        QFETCH(QString, marker);
        QCOMPARE(page->label_channel1->text(), captionA);
        QCOMPARE(page->label_channel2->text(), captionB);
        QCOMPARE(page->spinBox_HP_Freq1->value(), 150);
        QCOMPARE(page->spinBox_LP_Freq2->value(), 250);
        QCOMPARE(page->spinBox_crosspointFreq->value(), 200);
        QCOMPARE(page->widgetCurve->marker(0).label, marker);
        QCOMPARE(page->size(), QSize(887, 578));
        closePage(page);
    }

    // strip -> the channel caption, the sum caption of its pair
    void inputSet_data()
    {
        QTest::addColumn<int>("strip");
        QTest::addColumn<QString>("channel");
        QTest::addColumn<QString>("sum");
        QTest::newRow("strip 2") << 2 << "Channel2" << "Sum(Ch1+Ch2)";
        QTest::newRow("strip 3") << 3 << "Channel3" << "Sum(Ch3+Ch4)";
    }
    void inputSet()
    {
        QFETCH(int, strip);
        if (strip > 2 && Edition::deviceType == 0xC2)
            QSKIP("strips 3 and 4 are not shown in this edition");
        IDEVICE* dev = g_top->device;
        const int ch = 3 + strip;
        const int pairCode = strip <= 2 ? 4 : 6;
        dev->setInputSource(ch, 1);
        dev->setAnalogSens(ch, 1);
        dev->setInputMode(pairCode, 1);
        auto* button = w->findChild<QPushButton*>(QStringLiteral("pushButton_InputSet_%1").arg(strip));
        QTest::mouseClick(button, Qt::LeftButton);
        QWidget* page = ShellHarness::topLevel(QStringLiteral("FormInputSet"));
        QVERIFY(page && page->isVisible());
        QFETCH(QString, channel);
        QFETCH(QString, sum);
        QCOMPARE(page->findChild<QLabel*>(QStringLiteral("label_Channel"))->text(), channel);
        QCOMPARE(page->findChild<QRadioButton*>(QStringLiteral("btn_Sum"))->text(), sum);
        QVERIFY(page->findChild<QRadioButton*>(QStringLiteral("btn_Sum"))->isChecked());
        QVERIFY(page->findChild<QRadioButton*>(QStringLiteral("btn_Analog"))->isChecked());
        QVERIFY(page->findChild<QRadioButton*>(QStringLiteral("btn_analog_6db"))->isVisible());
        QVERIFY(page->findChild<QRadioButton*>(QStringLiteral("btn_analog_6db"))->isChecked());
        QCOMPARE(page->size(), QSize(631, 253));
        closePage(page);
        dev->setInputSource(ch, 0);
        dev->setAnalogSens(ch, 0);
        dev->setInputMode(pairCode, 0);
    }

    // Offline, Apply says so and bridges nothing: strip 2 keeps its page
    // buttons and the row of strip 1, and the pair pages opened next still
    // show channel 2.
    void applyOfflineLeavesTheWindowAlone()
    {
        if (twoChannel())
            QSKIP("the 2-channel edition offers no Apply");
        IDEVICE* dev = g_top->device;
        QCOMPARE(dev->isOnline(), uint8_t(0));
        dev->setOutputMode(0, 0);
        auto* page = qobject_cast<FormOutputSet*>(openFrom(QStringLiteral("pushButton_OutputSet_1"),
                                                           QStringLiteral("FormOutputSet")));
        QVERIFY(page);
        QTest::mouseClick(page->check_bridge, Qt::LeftButton);
        {
            MessageBoxCloser closer;
            QTest::mouseClick(page->btnModeEnter, Qt::LeftButton);
            QTRY_COMPARE(closer.shown, 1);
            QCOMPARE(closer.text, QStringLiteral("not connected"));
        }
        QCOMPARE(dev->getOutputMode(0), uint8_t(0));
        harness->tick(2);   // the window lays its strips out on every tick
        QVERIFY(harness->waitIdle());
        QCOMPARE(harness->count(0x54), 0);
        closePage(page);
        const char* prefixes[] = {"pushButton_InputSet_", "pushButton_EQ_", "pushButton_Xover", "pushButton_OutEQ",
                                  "pushButton_Delay", "pushButton_limiter", "pushButton_AMP", "pushButton_Load"};
        for (const char* p : prefixes) {
            QVERIFY2(!button(QLatin1String(p) + QLatin1Char('2'))->isHidden(), p);
            QCOMPARE(button(QLatin1String(p) + QLatin1Char('1'))->y(), 50);
        }
        auto* delay = qobject_cast<FormDelay*>(openFrom(QStringLiteral("pushButton_Delay1"), QStringLiteral("FormDelay")));
        QVERIFY(delay);
        QVERIFY(delay->widget_ch2->isVisible());
        closePage(delay);
        auto* limiter = qobject_cast<FormLimiterSet*>(
            openFrom(QStringLiteral("pushButton_limiter2"), QStringLiteral("FormLimiterSet")));
        QVERIFY(limiter);
        QVERIFY(limiter->widget_ch2->isVisible());
        closePage(limiter);
    }
};

QTEST_MAIN(TestPagesOpen)
#include "tst_pagesopen.moc"
