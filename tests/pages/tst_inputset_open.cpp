// The input page as the main window opens it: from a strip's Input button,
// reloaded for that strip's channel and pair before it shows.
#include "CTOPRZM7.h"
#include "Edition.h"
#include "IDEVICE.h"
#include "MainWindow.h"
#include "ShellHarness.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

// Clicks a strip's Input button in a window shared by the rows and checks that the page comes up
// with what the model held just before the click. Each row writes a source, sensitivity and mode
// of 1 into the model, clicks, compares captions and checked buttons, then hides the page and puts
// zeros back. The main window has to be active again before the next row clicks in it.
class TestInputSetOpen : public QObject {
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

    // strip -> the channel caption, the sum caption of its pair
    void opensForTheStrip_data()
    {
        QTest::addColumn<int>("strip");
        QTest::addColumn<QString>("channel");
        QTest::addColumn<QString>("sum");
        QTest::newRow("strip 2") << 2 << "Channel2" << "Sum(Ch1+Ch2)";
        QTest::newRow("strip 3") << 3 << "Channel3" << "Sum(Ch3+Ch4)";
    }
    void opensForTheStrip()
    {
        QFETCH(int, strip);
        if (strip > 2 && Edition::deviceType == 0xC2)
            QSKIP("strips 3 and 4 are not shown in this edition");
        IDEVICE* dev = g_top->device;
        // Strip 2 works on channel 5 and pair code 4, strip 3 on channel 6 and pair code 6: source
        // and sensitivity belong to one channel, the mode to the pair.
        const int ch = 3 + strip;
        const int pairCode = strip <= 2 ? 4 : 6;
        // Written before the click, so that the checks below exercise the load done while the page
        // opens.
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
        page->hide();
        QApplication::setActiveWindow(w);
        QVERIFY(QTest::qWaitForWindowActive(w));
        // Back to zero, so the next row does not start from this row's values.
        dev->setInputSource(ch, 0);
        dev->setAnalogSens(ch, 0);
        dev->setInputMode(pairCode, 0);
    }
};

QTEST_MAIN(TestInputSetOpen)
#include "tst_inputset_open.moc"
