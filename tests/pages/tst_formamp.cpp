// The amplifier protection page: limits stored for amplifier index 0 and
// the page's channel and sent for that channel, limits kept apart, thermal
// switches of the pair, edits kept for the channel they were made for, and
// the measured values copied every sixth tick, for every TEMP lamp.
#include "AmpHarness.h"
#include "AmpState.h"
#include "FormAmp.h"
#include "PageDriver.h"

#include <QApplication>
#include <QTest>

using namespace PageDriver;

class TestFormAmp : public QObject {
    Q_OBJECT
private:
    std::unique_ptr<AmpHarness> harness;
    std::unique_ptr<FormAmp> page;
    IDEVICE* dev = nullptr;

    void click(const QString& name) { QTest::mouseClick(page->findChild<QWidget*>(name), Qt::LeftButton); }
    // Ticks until the page's periodic copy has just run (the page counts its
    // ticks from its construction); every temperature is then 99.
    void alignToRefresh()
    {
        for (int k = 0; k < 4; ++k) {
            dev->setTemperature(k, 0);
            dev->setThermalActual(4 + k, 99);
        }
        for (int n = 0; n < 6 && dev->getTemperature(0) != 99; ++n)
            harness->tick();
        QCOMPARE(dev->getTemperature(0), 99u);
    }

private slots:
    void initTestCase()
    {
        harness = std::make_unique<AmpHarness>();
        dev = g_top->device;
        page = std::make_unique<FormAmp>();
    }

    void init()
    {
        page->show();
        QVERIFY(QTest::qWaitForWindowActive(page.get()));
        harness->goOnline();
        for (int k = 0; k < 4; ++k) {
            dev->setVoltHighLimit(k, 240);
            dev->setVoltLowLimit(k, 200);
            dev->setThermalEnable(k, 0);
        }
        dev->setReportEnable1(0);
        dev->setReportEnable2(0);
        openStrip(4);
    }

    void cleanup()
    {
        if (QWidget* focused = QApplication::focusWidget())
            focused->clearFocus();
        // the focus-out defers a reload to the event loop; run it now, before
        // the next test's model values can meet it
        QCoreApplication::sendPostedEvents();
        harness->tick(3);
        for (PendingEdits* e : {&page->highLimit, &page->lowLimit, &page->report1, &page->report2,
                                &page->thermalLevel, &page->thermalEnable})
            e->clear();
    }

    // The voltage section stands for the whole amplifier, whatever pair the
    // thermal section shows.
    void highLimitFromStrip3()
    {
        dev->setLineVoltage(4, 231);
        dev->setLineVoltage(6, 199);
        dev->setVoltHighLimit(0, 260);
        dev->setVoltHighLimit(2, 111);
        openStrip(6);
        QCOMPARE(page->ch_lable1->text(), QStringLiteral("Channel3"));
        QCOMPARE(page->ch_lable2->text(), QStringLiteral("Channel4"));
        QCOMPARE(page->spx_apmvoltActual1->value(), 231);
        QCOMPARE(page->spx_apmvoltH1->value(), 260);
        type(page->spx_apmvoltH1, QStringLiteral("250"));
        harness->tick(3);
        QCOMPARE(sent(*harness, 0x43), QList<QByteArray>{hex("1200fa00")});
        QCOMPARE(dev->getVoltHighLimit(0), uint16_t(250));
        QCOMPARE(dev->getVoltHighLimit(2), uint16_t(250));
        QCOMPARE(dev->getVoltHighLimit(1), uint16_t(240));
        QCOMPARE(dev->getVoltHighLimit(3), uint16_t(240));
    }

    void switchSends_data()
    {
        QTest::addColumn<int>("channel");
        QTest::addColumn<QString>("button");
        QTest::addColumn<QByteArray>("payload");
        QTest::addColumn<int>("thermalIndex");   // -1: the report switch
        QTest::newRow("thermal of channel 2, pair 0") << 4 << "btn_thermalEn2" << hex("110501") << 1;
        QTest::newRow("thermal of channel 3, pair 1") << 7 << "btn_thermalEn1" << hex("120501") << 2;
        QTest::newRow("report from strip 4") << 7 << "btn_apmreportEn1" << hex("131c01") << -1;
        QTest::newRow("report from strip 1") << 4 << "btn_apmreportEn1" << hex("101c01") << -1;
    }
    void switchSends()
    {
        QFETCH(int, channel);
        QFETCH(QString, button);
        QFETCH(QByteArray, payload);
        QFETCH(int, thermalIndex);
        openStrip(channel);
        click(button);
        harness->tick(3);
        QCOMPARE(sent(*harness, 0x43), QList<QByteArray>{payload});
        if (thermalIndex < 0)
            QCOMPARE(dev->getReportEnable1(), uint8_t(1));
        else
            QCOMPARE(dev->getThermalEnable(thermalIndex), uint8_t(1));
    }

    // Low 200 and high 240 stored: an entry that would meet or cross the
    // other limit stops one volt short of it.
    void limitsStayApart_data()
    {
        QTest::addColumn<QString>("box");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("shown");
        QTest::addColumn<QByteArray>("payload");
        QTest::newRow("high below low") << "spx_apmvoltH1" << "150" << 201 << hex("1000c900");
        QTest::newRow("high equal to low") << "spx_apmvoltH1" << "200" << 201 << hex("1000c900");
        QTest::newRow("high in range") << "spx_apmvoltH1" << "270" << 270 << hex("10000e01");
        QTest::newRow("low above high") << "spx_apmvoltL1" << "260" << 239 << hex("1001ef00");
        QTest::newRow("low in range") << "spx_apmvoltL1" << "100" << 100 << hex("10016400");
    }
    void limitsStayApart()
    {
        QFETCH(QString, box);
        QFETCH(QString, typed);
        QFETCH(int, shown);
        QFETCH(QByteArray, payload);
        auto* spin = page->findChild<QSpinBox*>(box);
        type(spin, typed);
        QCOMPARE(spin->value(), shown);
        harness->tick(3);
        QCOMPARE(sent(*harness, 0x43), QList<QByteArray>{payload});
        const bool high = box == QLatin1String("spx_apmvoltH1");
        QCOMPARE(int(high ? dev->getVoltHighLimit(0) : dev->getVoltLowLimit(0)), shown);
    }

    // The bound is the other limit as the page holds it, an unsent edit
    // included.
    void boundFollowsThePendingOtherLimit()
    {
        type(page->spx_apmvoltH1, QStringLiteral("220"));
        type(page->spx_apmvoltL1, QStringLiteral("230"));
        QCOMPARE(page->spx_apmvoltL1->value(), 219);
        harness->tick(3);
        QCOMPARE(sent(*harness, 0x43), (QList<QByteArray>{hex("1000dc00"), hex("1001db00")}));
    }

    void tabAbandonsTheTyping()
    {
        type(page->spx_apmvoltH1, QStringLiteral("250"), Qt::Key_Tab);
        harness->tick(3);
        QVERIFY(sent(*harness, 0x43).isEmpty());
        QTRY_COMPARE(page->spx_apmvoltH1->value(), 240);
    }

    // Another page opened before the tick (here the input EQ of strip 3,
    // current channel 2) leaves the edits with the channels they were made
    // for; nothing goes out for a channel below 4.
    void editsKeepTheirChannel()
    {
        openStrip(5);
        click(QStringLiteral("btn_thermalEn1"));
        type(page->spx_apmvoltH1, QStringLiteral("250"));
        open(2, 1);
        harness->tick(3);
        QCOMPARE(sent(*harness, 0x43), (QList<QByteArray>{hex("1100fa00"), hex("100501")}));
        QCOMPARE(dev->getVoltHighLimit(1), uint16_t(250));
        QCOMPARE(dev->getVoltHighLimit(2), uint16_t(240));
        QCOMPARE(dev->getThermalEnable(0), uint8_t(1));
    }

    // Measured values from the amplifier's status reply, shown as they are:
    // 300 V on channel 1 (above the limits' range) and 120, 86, 40, 90 per
    // cent.
    void measuredValuesEverySixthTick()
    {
        openStrip(4);
        page->hide();   // closed, it keeps refreshing
        alignToRefresh();
        harness->amplifier().setAmpStatus(hex("2c01e600e600e600" "7856285a"));
        dev->readAmpStatus();
        QTRY_COMPARE(dev->getThermalActual(5), uint8_t(86));
        harness->tick(5);
        QCOMPARE(dev->getTemperature(1), 99u);
        QCOMPARE(page->spx_thermalActual2->value(), 99);
        harness->tick();
        QCOMPARE(dev->getTemperature(0), 120u);
        QCOMPARE(dev->getTemperature(1), 86u);
        // every channel's lamp, not only the pair's
        QCOMPARE(dev->getTemperature(2), 40u);
        QCOMPARE(dev->getTemperature(3), 90u);
        QCOMPARE(page->spx_apmvoltActual1->value(), 300);
        QCOMPARE(page->spx_thermalActual1->value(), 120);
        QCOMPARE(page->spx_thermalActual2->value(), 86);

        // and again six ticks later, not sooner
        dev->setThermalActual(5, 70);
        harness->tick(5);
        QCOMPARE(dev->getTemperature(1), 86u);
        QCOMPARE(page->spx_thermalActual2->value(), 86);
        harness->tick();
        QCOMPARE(dev->getTemperature(1), 70u);
        QCOMPARE(page->spx_thermalActual2->value(), 70);
    }

    void languagePass()
    {
        dev->setLanguage(1);
        harness->tick();
        QCOMPARE(page->windowTitle(), QString::fromUtf8("电压&温度 设置"));
        QCOMPARE(page->btn_thermalEn1->text(), QString::fromUtf8("开启"));
        dev->setLanguage(0);
        harness->tick();
        QCOMPARE(page->btn_apmreportEn1->text(), QStringLiteral("Enable"));
    }
};

QTEST_MAIN(TestFormAmp)
#include "tst_formamp.moc"
