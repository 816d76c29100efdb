// The crossover page as the main window opens it: from a strip's X-Over
// button, reloaded for that strip's pair, its graph with it, before it shows.
#include "CTOPRZM7.h"
#include "Edition.h"
#include "FormXover.h"
#include "IDEVICE.h"
#include "MainWindow.h"
#include "ShellHarness.h"

#include <QApplication>
#include <QPushButton>
#include <QTest>

// Clicks a strip's X-Over button in the shown main window and checks the page that comes up
// against values put in the device model just before. The harness and window are made once and
// shared by the data rows, so each row ends by hiding the page and making the main window active
// again. Both rows use the second strip of a pair, so the page must show the whole pair, not start
// at the clicked channel.
class TestFormXoverOpen : public QObject {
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

    void opensForTheStrip_data()
    {
        QTest::addColumn<int>("strip");
        QTest::addColumn<QString>("captionA");
        QTest::addColumn<QString>("captionB");
        QTest::addColumn<QString>("marker");
        QTest::newRow("strip 2") << 2 << "Channel1" << "Channel2" << "H1";
        QTest::newRow("strip 4") << 4 << "Channel3" << "Channel4" << "H3";
    }
    void opensForTheStrip()
    {
        QFETCH(int, strip);
        // Skips this row only, before anything is written to the model.
        if (strip > 2 && Edition::deviceType == 0xC2)
            QSKIP("strips 3 and 4 are not shown in this edition");
        IDEVICE* dev = g_top->device;
        // First channel of the strip's pair: strip 4 gives 6, so the settings go to channels 6 and
        // 7.
        const int a = strip <= 2 ? 4 : 6;
        // Three different values, so a box filled from the wrong setting fails. They must be set
        // before the click, as nothing reloads the page afterwards.
        dev->setHpFreq(a, 150);
        dev->setLpFreq(a + 1, 250);
        dev->setCrossFreq(a, 200);
        auto* button = w->findChild<QPushButton*>(QStringLiteral("pushButton_Xover%1").arg(strip));
        QTest::mouseClick(button, Qt::LeftButton);
        FormXover* page = qobject_cast<FormXover*>(ShellHarness::topLevel(QStringLiteral("FormXover")));
        QVERIFY(page && page->isVisible());
        // The clicked strip's own channel, not the pair's first: strip 4 gives 7.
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
        page->hide();
        QApplication::setActiveWindow(w);
        QVERIFY(QTest::qWaitForWindowActive(w));
    }
};

QTEST_MAIN(TestFormXoverOpen)
#include "tst_formxover_open.moc"
