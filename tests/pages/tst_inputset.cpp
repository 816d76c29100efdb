// The input page against the emulated amplifier over UDP: the pair's input
// mode and its picture, the channel's source and sensitivity, the generator
// (noises exclusive, the sine switching both off), the timed sine sweep with
// its clock driven step by step, and when the window may close.
#include "AmpHarness.h"
#include "AmpState.h"
#include "CTOPRZM7.h"
#include "FormInputSet.h"
#include "IDEVICE.h"
#include "RefreshCode.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QSpinBox>
#include <QTest>

namespace {

// The page with its sweep clock stepped by the test, so a sweep's length is
// counted in steps and ticks, not waited for. The page's own clock is still
// started, so the period it runs at shows, and stopped again at once unless
// the test lets it run.
class DrivenInputSet : public FormInputSet {
public:
    bool clockRunning = false;
    bool realClock = false;
    int startedMs = 0;   // the period of the page's clock at the last start

    bool pageClockActive() const { return sweepClock().isActive(); }

protected:
    void startSweepClock() override
    {
        FormInputSet::startSweepClock();
        const QTimer& clock = sweepClock();
        startedMs = clock.isActive() && !clock.isSingleShot() ? clock.interval() : 0;
        if (!realClock)
            FormInputSet::stopSweepClock();
        clockRunning = true;
    }
    void stopSweepClock() override
    {
        FormInputSet::stopSweepClock();
        clockRunning = false;
    }
    bool sweepClockRunning() const override { return clockRunning; }
};

QByteArray hex(const char* text)
{
    return QByteArray::fromHex(text);
}

QString picture(const char* file)
{
    return QStringLiteral("QWidget#widget_ModeImage{background-image: url(:/MoLaTi/Image/Image/%1);}")
        .arg(QLatin1String(file));
}

} // namespace

class TestInputSet : public QObject {
    Q_OBJECT
private:
    std::unique_ptr<AmpHarness> harness;
    std::unique_ptr<DrivenInputSet> page;
    IDEVICE* dev = nullptr;

    template <class T> T* child(const char* name)
    {
        T* w = page->findChild<T*>(QLatin1String(name));
        if (!w)
            qFatal("no widget %s", name);
        return w;
    }
    // As a strip's Input button opens the page: strips 1 to 4.
    void openStrip(int strip)
    {
        dev->setCurChannel(uint8_t(3 + strip));
        g_top->channelPair = uint8_t(strip <= 2 ? 0 : 1);
        dev->broadcastRefresh(cmd_reload, 0, 0);
    }
    void click(const char* name)
    {
        QWidget* w = child<QWidget>(name);
        QTest::mouseClick(w, Qt::LeftButton, {}, QPoint(8, w->height() / 2));
    }
    QList<QByteArray> sent(uint8_t cmd)
    {
        harness->waitIdle();
        return harness->payloads(cmd);
    }
    // Steps the sweep clock as the program's clocks run: five 20 ms steps
    // per 100 ms tick. Returns the tick after the start on which the clock
    // stopped, or -1.
    int runSweep(int maxTicks)
    {
        for (int tick = 1; tick <= maxTicks; ++tick) {
            for (int step = 0; step < 5 && page->clockRunning; ++step)
                page->countProcess();
            harness->tick();
            if (!page->clockRunning)
                return tick;
        }
        return -1;
    }
    void showPage()
    {
        page->show();
        // the offscreen platform does not activate a window shown again
        QApplication::setActiveWindow(page.get());
        QVERIFY(QTest::qWaitForWindowActive(page.get()));
        QCOMPARE(QApplication::activeWindow(), page.get());
    }
    // Tab from wherever the focus is, as the user presses it, until
    // `target` has the focus; false when it never comes there.
    bool tabTo(QWidget* target)
    {
        for (int i = 0; i < 60 && QApplication::focusWidget() != target; ++i) {
            QWidget* focused = QApplication::focusWidget();
            QTest::keyClick(focused ? focused : page.get(), Qt::Key_Tab);
        }
        return QApplication::focusWidget() == target;
    }
    void startSweep()
    {
        click("btn_SineEnable");
        harness->tick();
        QVERIFY(page->clockRunning);
        QCOMPARE(page->startedMs, 20);   // a repeating 20 ms step
    }

private slots:
    void initTestCase()
    {
        harness = std::make_unique<AmpHarness>();
        dev = g_top->device;
        page = std::make_unique<DrivenInputSet>();
    }

    void init()
    {
        page->realClock = false;
        harness->goOnline();
        for (int ch = 4; ch <= 7; ++ch) {
            dev->setInputSource(ch, 0);
            dev->setAnalogSens(ch, 0);
            dev->setWhiteNoiseGain(ch, 100);
            dev->setWhiteNoiseEnable(ch, 0);
            dev->setPinkNoiseGain(ch, 100);
            dev->setPinkNoiseEnable(ch, 0);
            dev->setSineGain(ch, 100);
            dev->setSineSpeed(ch, 0);
            dev->setSineEnable(ch, 0);
        }
        dev->setInputMode(4, 0);
        dev->setInputMode(6, 0);
        dev->setLanguage(0);
        harness->tick();
        // a reload into the widget the last test left focused would count as an edit
        if (QWidget* focused = QApplication::focusWidget())
            focused->clearFocus();
        openStrip(1);
        showPage();
        harness->clearFrames();
    }

    void cleanup()
    {
        harness->tick(3);
        QVERIFY(!page->clockRunning);
    }

    // strip, button, language -> input-mode payload, picture
    void modeUnderPairCode_data()
    {
        QTest::addColumn<int>("strip");
        QTest::addColumn<QByteArray>("button");
        QTest::addColumn<int>("language");
        QTest::addColumn<QByteArray>("payload");
        QTest::addColumn<QString>("shown");
        QTest::newRow("sum, channels 1-2") << 2 << QByteArray("btn_Sum") << 0 << hex("1001") << picture("SumCH1.png");
        QTest::newRow("sum, channels 3-4") << 3 << QByteArray("btn_Sum") << 0 << hex("1201") << picture("SumCH3.png");
        QTest::newRow("sum, channels 3-4, Chinese") << 4 << QByteArray("btn_Sum") << 1 << hex("1201")
                                                    << picture("SumCH3_ch.png");
        QTest::newRow("Y input, channels 3-4") << 3 << QByteArray("btn_InputY") << 1 << hex("1202")
                                               << picture("InputY.png");
    }
    void modeUnderPairCode()
    {
        QFETCH(int, strip);
        QFETCH(QByteArray, button);
        QFETCH(int, language);
        dev->setLanguage(uint8_t(language));
        harness->tick();
        dev->setInputMode(strip <= 2 ? 6 : 4, 2);   // the other pair's mode stays out of it
        openStrip(strip);
        click(button.constData());
        harness->tick();
        QFETCH(QByteArray, payload);
        QCOMPARE(sent(0x53), QList<QByteArray>{payload});
        QFETCH(QString, shown);
        QCOMPARE(child<QWidget>("widget_ModeImage")->styleSheet(), shown);
        QCOMPARE(dev->getInputMode(strip <= 2 ? 4 : 6), uint8_t(payload.at(1)));
        QCOMPARE(dev->getInputMode(strip <= 2 ? 6 : 4), uint8_t(2));
    }

    void threeModeClicksSendTwice()
    {
        for (int i = 0; i < 3; ++i)
            click("btn_Sum");
        harness->tick(3);
        QCOMPARE(sent(0x53), (QList<QByteArray>{hex("1001"), hex("1001")}));
    }

    void sourceShowsAndHidesSensitivity()
    {
        openStrip(2);
        auto* sens0 = child<QRadioButton>("btn_analog_0db");
        auto* sens6 = child<QRadioButton>("btn_analog_6db");
        QVERIFY(sens0->isHidden() && sens6->isHidden());
        click("btn_Analog");
        QVERIFY(sens0->isVisible() && sens6->isVisible());   // at once, before any tick
        harness->tick();
        QCOMPARE(sent(0x43), QList<QByteArray>{hex("111701")});
        click("btn_Gneerator");
        QVERIFY(sens0->isHidden() && sens6->isHidden());
        harness->tick();
        QCOMPARE(sent(0x43), (QList<QByteArray>{hex("111701"), hex("111700")}));
        QCOMPARE(dev->getInputSource(5), uint8_t(0));
        QCOMPARE(dev->getInputSource(4), uint8_t(0));
    }

    void sensitivitySentAtOnceAndShownFromTheModel()
    {
        dev->setInputSource(5, 1);
        openStrip(2);
        QCOMPARE(child<QLabel>("label_Channel")->text(), QStringLiteral("Channel2"));
        QVERIFY(child<QRadioButton>("btn_Analog")->isChecked());
        QVERIFY(child<QRadioButton>("btn_analog_0db")->isChecked());
        click("btn_analog_6db");
        QCOMPARE(sent(0x43), QList<QByteArray>{hex("111801")});   // no tick needed
        QCOMPARE(dev->getAnalogSens(5), uint8_t(1));
        // away from analog and back, without a reload: the box shows what was sent
        click("btn_Gneerator");
        click("btn_Analog");
        QVERIFY(child<QRadioButton>("btn_analog_6db")->isChecked());
    }

    // which noise is on, which is clicked -> the enables sent in order
    void noisesExcludeEachOther_data()
    {
        QTest::addColumn<bool>("whiteOn");
        QTest::addColumn<QByteArray>("button");
        QTest::addColumn<QList<QByteArray>>("frames");
        QTest::newRow("white on while pink is on") << false << QByteArray("btn_WhiteNoiseEnable")
                                                   << QList<QByteArray>{hex("111201"), hex("111000")};
        QTest::newRow("pink on while white is on") << true << QByteArray("btn_PinkNoiseEnable")
                                                   << QList<QByteArray>{hex("111200"), hex("111001")};
    }
    void noisesExcludeEachOther()
    {
        QFETCH(bool, whiteOn);
        QFETCH(QByteArray, button);
        for (int ch = 4; ch <= 7; ++ch) {
            dev->setWhiteNoiseEnable(ch, whiteOn);
            dev->setPinkNoiseEnable(ch, !whiteOn);
        }
        openStrip(2);
        click(button.constData());
        QCOMPARE(child<QPushButton>("btn_WhiteNoiseEnable")->isChecked(), !whiteOn);
        QCOMPARE(child<QPushButton>("btn_PinkNoiseEnable")->isChecked(), whiteOn);
        harness->tick();
        QFETCH(QList<QByteArray>, frames);
        QCOMPARE(sent(0x43), frames);
        for (int ch = 4; ch <= 7; ++ch) {
            QCOMPARE(dev->getWhiteNoiseEnable(ch), uint8_t(!whiteOn));
            QCOMPARE(dev->getPinkNoiseEnable(ch), uint8_t(whiteOn));
        }
    }

    void sineEnableClearsBothNoises()
    {
        for (int ch = 4; ch <= 7; ++ch) {
            dev->setWhiteNoiseEnable(ch, 1);
            dev->setPinkNoiseEnable(ch, 1);
        }
        openStrip(1);
        startSweep();
        QCOMPARE(sent(0x43), (QList<QByteArray>{hex("101200"), hex("101000"), hex("101401")}));
        QVERIFY(!child<QPushButton>("btn_WhiteNoiseEnable")->isChecked());
        QVERIFY(!child<QPushButton>("btn_PinkNoiseEnable")->isChecked());
        for (int ch = 4; ch <= 7; ++ch)
            QCOMPARE(dev->getSineEnable(ch), uint16_t(1));   // a reload shows what was sent
        // while it sweeps only the sine level, the sine switch and Stereo stay usable
        for (const char* name : {"btn_Sum", "btn_InputY", "btn_Analog", "spx_SineFreq", "sld_PinkGain",
                                 "btn_WhiteNoiseEnable", "btn_PinkNoiseEnable"})
            QVERIFY2(!child<QWidget>(name)->isEnabled(), name);
        for (const char* name : {"btn_Stereo", "spx_SineGain", "sld_SineGain", "btn_SineEnable"})
            QVERIFY2(child<QWidget>(name)->isEnabled(), name);
        QVERIFY(child<QProgressBar>("progressBar")->isVisible());
        click("btn_SineEnable");   // stopped by the user
        harness->tick();
        QVERIFY(!page->clockRunning);
        QCOMPARE(sent(0x43).last(), hex("101400"));
        QCOMPARE(dev->getSineEnable(4), uint16_t(0));
        QVERIFY(child<QWidget>("spx_SineFreq")->isEnabled());
    }

    // speed typed by the user -> its payload, the bar's length, the tick
    // after the start that sends the stop
    void sweepRunsTheSpeedsLength_data()
    {
        QTest::addColumn<QString>("speed");
        QTest::addColumn<QByteArray>("speedPayload");
        QTest::addColumn<int>("steps");
        QTest::addColumn<int>("stopTick");
        QTest::newRow("speed 8, about 6 s") << QStringLiteral("8") << hex("10160700") << 300 << 61;
        QTest::newRow("speed 1, about 34 s") << QStringLiteral("1") << hex("10160000") << 1700 << 341;
    }
    void sweepRunsTheSpeedsLength()
    {
        dev->setSineSpeed(4, 3);
        openStrip(1);
        auto* box = child<QSpinBox>("spx_SineFreq");
        box->setFocus();
        box->selectAll();
        QFETCH(QString, speed);
        QTest::keyClicks(box, speed);
        QTest::keyClick(box, Qt::Key_Return);
        startSweep();
        QFETCH(QByteArray, speedPayload);
        QCOMPARE(sent(0x43), (QList<QByteArray>{speedPayload, hex("101401")}));
        auto* bar = child<QProgressBar>("progressBar");
        QFETCH(int, steps);
        QCOMPARE(bar->maximum(), steps);
        QFETCH(int, stopTick);
        QCOMPARE(runSweep(stopTick + 10), stopTick);
        QCOMPARE(bar->value(), steps);
        QVERIFY(bar->isHidden());
        QVERIFY(!child<QPushButton>("btn_SineEnable")->isChecked());
        harness->tick(2);
        // the steps after the end raised the stop again: it goes out twice
        QCOMPARE(sent(0x43).mid(2), (QList<QByteArray>{hex("101400"), hex("101400")}));
        QCOMPARE(harness->amplifier().param(0x10, 20), hex("00"));
    }

    // The page's own clock drives the steps, one per 20 ms and no sooner:
    // the bar shows step 10 from the eleventh step on, 220 ms after the start.
    void sweepClockStepsEvery20ms()
    {
        page->realClock = true;
        auto* bar = child<QProgressBar>("progressBar");
        QElapsedTimer clock;
        qint64 elapsed = -1;
        QObject watch;   // the connection ends with the test, however it ends
        connect(bar, &QProgressBar::valueChanged, &watch, [&](int value) {
            if (value == 10 && elapsed < 0)
                elapsed = clock.elapsed();
        });
        clock.start();
        startSweep();
        QVERIFY(QTest::qWaitFor([&] { return elapsed >= 0; }, 5000));
        click("btn_SineEnable");
        harness->tick();
        QVERIFY2(elapsed >= 200, qPrintable(QString::number(elapsed)));
        QVERIFY(!page->pageClockActive());
    }

    // how the sweep ends -> the window closes after it
    void closingRefusedDuringASweep_data()
    {
        QTest::addColumn<bool>("byUser");
        QTest::newRow("switched off by the user") << true;
        QTest::newRow("run to its end") << false;
    }
    void closingRefusedDuringASweep()
    {
        click("btn_SineEnable");
        QVERIFY(!page->close());   // the start is still owed
        harness->tick();
        QVERIFY(!page->close());
        QVERIFY(page->isVisible());
        QFETCH(bool, byUser);
        if (byUser) {
            click("btn_SineEnable");
            harness->tick();
        } else {
            QVERIFY(runSweep(400) > 0);
        }
        QVERIFY(page->close());
        QVERIFY(page->isHidden());
    }

    void sineFoundOnByAReloadLetsTheWindowClose()
    {
        for (int ch = 4; ch <= 7; ++ch)
            dev->setSineEnable(ch, 1);
        openStrip(1);
        QVERIFY(child<QPushButton>("btn_SineEnable")->isChecked());
        QVERIFY(!child<QWidget>("spx_SineFreq")->isEnabled());
        QVERIFY(child<QProgressBar>("progressBar")->isHidden());
        QVERIFY(!page->clockRunning);
        QVERIFY(page->close());
        showPage();
        click("btn_SineEnable");   // one click switches it off
        harness->tick();
        QCOMPARE(sent(0x43), QList<QByteArray>{hex("101400")});
        QCOMPARE(dev->getSineEnable(4), uint16_t(0));
    }

    // slider, key -> the spin box's dB, the payload of its gain
    void levelsBySlider_data()
    {
        QTest::addColumn<QByteArray>("slider");
        QTest::addColumn<QByteArray>("spin");
        QTest::addColumn<int>("key");
        QTest::addColumn<double>("dB");
        QTest::addColumn<QByteArray>("payload");
        QTest::newRow("white to 0 dB") << QByteArray("sld_WhiteNoiseGain") << QByteArray("spx_WhiteNoiseGain")
                                       << int(Qt::Key_End) << 0.0 << hex("1013c8");
        QTest::newRow("pink to -100 dB") << QByteArray("sld_PinkGain") << QByteArray("spx_PinkGain")
                                         << int(Qt::Key_Home) << -100.0 << hex("101100");
        QTest::newRow("sine to 0 dB, one byte") << QByteArray("sld_SineGain") << QByteArray("spx_SineGain")
                                                << int(Qt::Key_End) << 0.0 << hex("1015c8");
    }
    void levelsBySlider()
    {
        QFETCH(QByteArray, slider);
        QFETCH(QByteArray, spin);
        QFETCH(int, key);
        auto* s = child<QSlider>(slider.constData());
        s->setFocus();
        QTest::keyClick(s, Qt::Key(key));
        QFETCH(double, dB);
        QCOMPARE(child<QDoubleSpinBox>(spin.constData())->value(), dB);
        harness->tick(2);
        QFETCH(QByteArray, payload);
        QCOMPARE(sent(0x43), QList<QByteArray>{payload});
    }

    void typedLevelTakenOnEnterOnly()
    {
        auto* spin = child<QDoubleSpinBox>("spx_SineGain");
        auto* slider = child<QSlider>("sld_SineGain");
        spin->setFocus();
        spin->selectAll();
        QTest::keyClicks(spin, QStringLiteral("-20"));
        QCOMPARE(slider->value(), 100);   // nothing taken while typing
        QTest::keyClick(spin, Qt::Key_Return);
        QCOMPARE(slider->value(), 160);
        harness->tick();
        QCOMPARE(sent(0x43), QList<QByteArray>{hex("1015a0")});

        harness->clearFrames();
        spin->selectAll();
        QTest::keyClicks(spin, QStringLiteral("-70"));
        click("btn_Stereo");   // the focus moves away: the typing is abandoned
        QTRY_COMPARE(spin->value(), -20.0);
        QCOMPARE(slider->value(), 160);
        harness->tick(2);
        QCOMPARE(sent(0x43), QList<QByteArray>{});
    }

    void editsGoToTheChannelTheyWereMadeFor()
    {
        openStrip(2);
        click("btn_Sum");
        click("btn_WhiteNoiseEnable");
        openStrip(4);   // another strip's Input button before the tick
        harness->tick();
        QCOMPARE(sent(0x53), QList<QByteArray>{hex("1001")});
        QCOMPARE(sent(0x43), QList<QByteArray>{hex("111201")});
        QCOMPARE(dev->getInputMode(6), uint8_t(0));
        QCOMPARE(child<QWidget>("widget_ModeImage")->styleSheet(), picture("StereoCH3.png"));
    }

    // The arrow keys move the check within the mode, source and sensitivity
    // groups, as Qt moves it: the choice so made is the user's, sent once,
    // and the model, the amplifier and the reopened page all have it.
    void arrowKeyChooses_data()
    {
        QTest::addColumn<int>("strip");
        QTest::addColumn<QString>("group");   // "mode", "source" or "sensitivity"
        QTest::addColumn<int>("from");
        QTest::addColumn<QString>("focused");   // the checked button, where Tab puts the focus
        QTest::addColumn<int>("key");
        QTest::addColumn<QString>("chosen");
        QTest::addColumn<int>("to");
        QTest::addColumn<QByteArray>("frame");   // command byte, then the payload
        QTest::newRow("mode 1-2, Down from Stereo")
            << 1 << "mode" << 0 << "btn_Stereo" << int(Qt::Key_Down) << "btn_Sum" << 1 << hex("531001");
        QTest::newRow("mode 1-2, Up from Input Y")
            << 2 << "mode" << 2 << "btn_InputY" << int(Qt::Key_Up) << "btn_Sum" << 1 << hex("531001");
        QTest::newRow("mode 3-4, Down from Sum")
            << 3 << "mode" << 1 << "btn_Sum" << int(Qt::Key_Down) << "btn_InputY" << 2 << hex("531202");
        QTest::newRow("source 2, Right from Generator")
            << 2 << "source" << 0 << "btn_Gneerator" << int(Qt::Key_Right) << "btn_Analog" << 1 << hex("431117" "01");
        QTest::newRow("source 1, Down from Generator")
            << 1 << "source" << 0 << "btn_Gneerator" << int(Qt::Key_Down) << "btn_Aes3" << 2 << hex("431017" "02");
        QTest::newRow("source 4, Down from Analog")
            << 4 << "source" << 1 << "btn_Analog" << int(Qt::Key_Down) << "btn_Dante" << 3 << hex("431317" "03");
        QTest::newRow("source 1, Up from Dante")
            << 1 << "source" << 3 << "btn_Dante" << int(Qt::Key_Up) << "btn_Analog" << 1 << hex("431017" "01");
        QTest::newRow("sensitivity 2, Right from 0dB")
            << 2 << "sensitivity" << 0 << "btn_analog_0db" << int(Qt::Key_Right) << "btn_analog_6db" << 1
            << hex("431118" "01");
        QTest::newRow("sensitivity 3, Left from -6dB")
            << 3 << "sensitivity" << 1 << "btn_analog_6db" << int(Qt::Key_Left) << "btn_analog_0db" << 0
            << hex("431218" "00");
    }
    void arrowKeyChooses()
    {
        QFETCH(int, strip);
        QFETCH(QString, group);
        QFETCH(int, from);
        QFETCH(QString, focused);
        QFETCH(int, key);
        QFETCH(QString, chosen);
        QFETCH(int, to);
        QFETCH(QByteArray, frame);
        const int ch = 3 + strip;
        const int pairCode = strip <= 2 ? 4 : 6;
        const uint8_t code = uint8_t(0x10 + ch - 4);
        AmpState& amp = harness->amplifier();
        const auto model = [&]() -> int {
            if (group == "mode")
                return dev->getInputMode(uint8_t(pairCode));
            return group == "source" ? dev->getInputSource(ch) : dev->getAnalogSens(ch);
        };
        const auto atTheAmplifier = [&]() -> int {
            if (group == "mode")
                return uint8_t(amp.block(0, pairCode - 4, 3).at(0));
            const QByteArray v = amp.param(code, group == "source" ? 23 : 24);
            return v.isEmpty() ? -1 : uint8_t(v.at(0));
        };
        if (group == "mode") {
            dev->setInputMode(uint8_t(pairCode), uint8_t(from));
            QByteArray block3 = amp.block(0, pairCode - 4, 3);
            block3[0] = char(from);
            amp.setBlock(0, pairCode - 4, 3, block3);
        } else {
            dev->setInputSource(ch, group == "source" ? uint8_t(from) : 1);
            dev->setAnalogSens(ch, group == "source" ? 0 : uint8_t(from));
        }
        openStrip(strip);
        harness->clearFrames();
        auto* start = child<QRadioButton>(focused.toLatin1().constData());
        QVERIFY(start->isChecked());
        start->setFocus(Qt::TabFocusReason);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key(key));
        auto* now = child<QRadioButton>(chosen.toLatin1().constData());
        QVERIFY(now->isChecked());
        QCOMPARE(QApplication::focusWidget(), now);
        harness->tick(3);
        QCOMPARE(sent(uint8_t(frame.at(0))), QList<QByteArray>{frame.mid(1)});
        QCOMPARE(model(), to);
        QCOMPARE(atTheAmplifier(), to);
        now->clearFocus();
        openStrip(strip);
        QVERIFY(now->isChecked());
    }

    // The generator's switches are reached with Tab, and Space switches
    // each as a click does, with its frame on the tick.
    void tabAndSpaceOnTheGeneratorSwitches_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<QList<QByteArray>>("frames");
        QTest::newRow("white noise") << "btn_WhiteNoiseEnable" << QList<QByteArray>{hex("111201")};
        QTest::newRow("pink noise") << "btn_PinkNoiseEnable" << QList<QByteArray>{hex("111001")};
        QTest::newRow("sine sweep, on and off")
            << "btn_SineEnable" << QList<QByteArray>{hex("111401"), hex("111400")};
    }
    void tabAndSpaceOnTheGeneratorSwitches()
    {
        QFETCH(QString, button);
        QFETCH(QList<QByteArray>, frames);
        openStrip(2);
        harness->clearFrames();
        auto* b = child<QPushButton>(button.toLatin1().constData());
        QVERIFY(tabTo(b));
        for (int press = 0; press < frames.size(); ++press) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
            QCOMPARE(b->isChecked(), press % 2 == 0);
            harness->tick();
        }
        QCOMPARE(sent(0x43), frames);
    }

    void captionsByLanguageAndPair()
    {
        dev->setLanguage(1);
        harness->tick();
        QCOMPARE(page->windowTitle(), QString::fromUtf8("输入设置"));
        QCOMPARE(child<QLabel>("label_4")->text(), QString::fromUtf8("噪声发生器是独立于前面板的操作，请小心\n使用"));
        openStrip(4);
        QCOMPARE(child<QRadioButton>("btn_Sum")->text(), QString::fromUtf8("叠加(Ch3+Ch4)"));
        QCOMPARE(child<QLabel>("label_Channel")->text(), QString::fromUtf8("  通道4"));
        dev->setLanguage(0);
        harness->tick();
        QCOMPARE(child<QLabel>("label")->text(), QStringLiteral("Warning"));
        openStrip(3);
        QCOMPARE(child<QRadioButton>("btn_Sum")->text(), QStringLiteral("Sum(Ch3+Ch4)"));
        QCOMPARE(child<QLabel>("label_Channel")->text(), QStringLiteral("Channel3"));
    }
};

QTEST_MAIN(TestInputSet)
#include "tst_inputset.moc"
