// The pages as the main window opens them: from a strip's button, for that
// strip's channel and pair, reloaded (graphs included) before they show;
// and the strips' own reload, behind the same focus gate as the pages'.
#include "CTOPRZM7.h"
#include "Edition.h"
#include "FormDelay.h"
#include "FormLimiterSet.h"
#include "FormOutputSet.h"
#include "FormXover.h"
#include "IDEVICE.h"
#include "MainWindow.h"
#include "RefreshCode.h"
#include "ShellHarness.h"

#include <QApplication>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QSlider>
#include <QTest>

// Clicks the strip buttons of one shared main window and checks which page comes up, for which
// channel and pair, and with which values. The tests write distinct values into the model first,
// open the page, compare it with the model and the expected captions, and close it again so the
// window can take the next click. Channel and pair are read back from the device and g_top, where
// the click leaves them. The last two tests also count frames: an offline Apply sends none, and a
// strip reload sends none until the user moves the slider.
class TestPagesOpen : public QObject {
    Q_OBJECT
private:
    std::unique_ptr<ShellHarness> harness;
    MainWindow* w = nullptr;

    // Pages are application-modal: the next button works only once this one is gone.
    void closePage(QWidget* page)
    {
        // Hidden, not destroyed. The wait matters because the next test clicks and sets the focus
        // in the main window.
        page->hide();
        QApplication::setActiveWindow(w);
        QVERIFY(QTest::qWaitForWindowActive(w));
    }

    static bool twoChannel() { return Edition::deviceType == 0xC2; }
    QPushButton* button(const QString& name) const { return w->findChild<QPushButton*>(name); }
    // Opens the page of that button as the user does and returns it shown.
    QWidget* openFrom(const QString& buttonName, const QString& page)
    {
        // Gives null when the page does not exist or stayed hidden, so callers verify the result
        // before using it.
        QTest::mouseClick(button(buttonName), Qt::LeftButton);
        QWidget* shown = ShellHarness::topLevel(page);
        return shown && shown->isVisible() ? shown : nullptr;
    }
    // "object=text": a label's text, a spin box's value, or a button's
    // "checked" / "unchecked", as the page shows it.
    static QString shownAs(const QWidget* page, const QString& object)
    {
        // A missing object, or one of another type, falls through the casts to a text that fails
        // the comparison instead of dereferencing null.
        const QObject* o = page->findChild<QObject*>(object);
        if (auto* label = qobject_cast<const QLabel*>(o))
            return label->text();
        if (auto* spin = qobject_cast<const QSpinBox*>(o))
            return QString::number(spin->value());
        if (auto* b = qobject_cast<const QAbstractButton*>(o))
            return QLatin1String(b->isChecked() ? "checked" : "unchecked");
        return QStringLiteral("no such widget");
    }

private slots:
    void initTestCase()
    {
        // One window serves the whole class, so the model and the page state carry over from test
        // to test unless a test puts them back.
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
        // Input channels count from 0 and output channels from 4: the EQ of strip 2 is channel 1,
        // the OutEQ of strip 1 is channel 4. The checked button is the place within the pair, so
        // strip 3 checks the first one.
        QTest::newRow("EQ of strip 2") << "pushButton_EQ_2" << "FormInputEQset" << 1 << 0 << "pushButton_channel2";
        QTest::newRow("OutEQ of strip 1") << "pushButton_OutEQ1" << "FormOutEQ" << 4 << 0 << "pushButton_channel1";
        QTest::newRow("EQ of strip 3") << "pushButton_EQ_3" << "FormInputEQset" << 2 << 1 << "pushButton_channel1";
        QTest::newRow("OutEQ of strip 4") << "pushButton_OutEQ4" << "FormOutEQ" << 7 << 1 << "pushButton_channel2";
    }
    void eqPages()
    {
        QFETCH(QString, button);
        QFETCH(int, channel);
        // The remainder folds input and output channels onto the strips: 2 and 7 give 2 and 3,
        // strips 3 and 4, while 4 gives 0, strip 1.
        if (channel % 4 >= 2 && Edition::deviceType == 0xC2)
            QSKIP("strips 3 and 4 are not shown in this edition");
        IDEVICE* dev = g_top->device;
        // Changed before the click, so that the 5.0 expected below shows the page loaded this
        // channel's first band.
        dev->setBandGain(channel, 0, 40, 0);
        // The fetched button name hides the button() helper in this function, hence the direct
        // findChild().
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
        // The first band's gain box has a different object name on each of the two pages.
        const QString firstGain = page == QLatin1String("FormOutEQ") ? QStringLiteral("spinBox_Gain_1")
                                                                     : QStringLiteral("spinBox_LP_Gain");
        QCOMPARE(shown->findChild<QDoubleSpinBox*>(firstGain)->value(), 5.0);
        closePage(shown);
        // Puts the band back, so the gain of this row does not stay in the shared model.
        dev->setBandGain(channel, 0, 30, 0);
    }

    void crossover_data()
    {
        QTest::addColumn<int>("strip");
        QTest::addColumn<QString>("captionA");
        QTest::addColumn<QString>("captionB");
        QTest::addColumn<QString>("marker");
        // Both rows open from the second strip of a pair, where the current channel, 5 or 7,
        // differs from the pair's first. Captions and marker must still start at channel 1 or 3.
        QTest::newRow("strip 2") << 2 << "Channel1" << "Channel2" << "H1";
        QTest::newRow("strip 4") << 4 << "Channel3" << "Channel4" << "H3";
    }
    void crossover()
    {
        QFETCH(int, strip);
        if (strip > 2 && Edition::deviceType == 0xC2)
            QSKIP("strips 3 and 4 are not shown in this edition");
        IDEVICE* dev = g_top->device;
        // The pair's first output channel: strip 2 gives 4 and strip 4 gives 6, while the current
        // channel checked below is 3 + strip.
        const int a = strip <= 2 ? 4 : 6;
        // Three different frequencies, with the high-pass on the first channel and the low-pass on
        // the second, so a box filled from the wrong channel or field shows up.
        dev->setHpFreq(a, 150);
        dev->setLpFreq(a + 1, 250);
        dev->setCrossFreq(a, 200);
        auto* button = w->findChild<QPushButton*>(QStringLiteral("pushButton_Xover%1").arg(strip));
        QTest::mouseClick(button, Qt::LeftButton);
        // The cast gives null for a window of another class, which the next line catches before
        // the members are used.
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
        // Strip 3 gives channel 6 and pair code 6, strip 2 channel 5 and pair code 4. Source and
        // sensitivity are set per channel, the input mode per pair.
        const int ch = 3 + strip;
        const int pairCode = strip <= 2 ? 4 : 6;
        dev->setInputSource(ch, 1);
        dev->setAnalogSens(ch, 1);
        dev->setInputMode(pairCode, 1);
        auto* button = w->findChild<QPushButton*>(QStringLiteral("pushButton_InputSet_%1").arg(strip));
        QTest::mouseClick(button, Qt::LeftButton);
        // Looked up by object name after the click; the null test that follows has to come before
        // the findChild() calls.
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
        // Undoes the three settings only after the page is closed, so the next row begins from
        // zero.
        dev->setInputSource(ch, 0);
        dev->setAnalogSens(ch, 0);
        dev->setInputMode(pairCode, 0);
    }

    // The pages of the amplifier strips and the output mode page, from each
    // strip: the channels and values of the strip's pair. The 2-channel
    // edition has only the pair of channels 1 and 2: the buttons of strips
    // 3 and 4 (and of the second output mode) are out of reach, its pages
    // show channels 1 and 2 both, and the output mode page offers no Bridge.
    void stripPages_data()
    {
        QTest::addColumn<QString>("opener");
        QTest::addColumn<QString>("page");
        QTest::addColumn<int>("channel");
        QTest::addColumn<int>("pair");
        QTest::addColumn<int>("bridgedPair");   // -1: both pairs dual
        QTest::addColumn<QStringList>("shown");   // object=what it shows
        QTest::addColumn<QStringList>("fourChannelsOnly");   // objects the 2-channel edition hides
        QTest::addColumn<bool>("stripsThreeAndFour");
        // The expected texts follow from the loop in stripPages(): delays are 100 per channel, so
        // strips 1 and 2 show 100 and 200, strips 3 and 4 show 300 and 400, whichever strip of the
        // pair was clicked.
        QTest::newRow("delay strip 1")
            << "pushButton_Delay1" << "FormDelay" << 4 << 0 << -1
            << QStringList{"ch_lable1=Channel1", "ch_lable2=Channel2", "spx_sec1=100", "spx_sec2=200"}
            << QStringList{} << false;
        QTest::newRow("delay strip 4")
            << "pushButton_Delay4" << "FormDelay" << 7 << 1 << -1
            << QStringList{"ch_lable1=Channel3", "ch_lable2=Channel4", "spx_sec1=300", "spx_sec2=400"}
            << QStringList{} << true;
        // Limiter values run from 0 to 3 over channels 4 to 7, which the page shows as off, 3 dB,
        // 6 dB and 12 dB.
        QTest::newRow("limiter strip 2")
            << "pushButton_limiter2" << "FormLimiterSet" << 5 << 0 << -1
            << QStringList{"ch_label1=Channel1", "ch_label2=Channel2", "btn_off1=checked", "btb_db3_2=checked"}
            << QStringList{} << false;
        QTest::newRow("limiter strip 3")
            << "pushButton_limiter3" << "FormLimiterSet" << 6 << 1 << -1
            << QStringList{"ch_label1=Channel3", "ch_label2=Channel4", "btb_db6_1=checked", "btb_db12_2=checked"}
            << QStringList{} << true;
        QTest::newRow("protection strip 1")
            << "pushButton_AMP1" << "FormAmp" << 4 << 0 << -1
            << QStringList{"ch_lable1=Channel1", "ch_lable2=Channel2", "btn_thermalEn1=unchecked",
                           "btn_thermalEn2=checked"}
            << QStringList{} << false;
        QTest::newRow("protection strip 4")
            << "pushButton_AMP4" << "FormAmp" << 7 << 1 << -1
            << QStringList{"ch_lable1=Channel3", "ch_lable2=Channel4", "btn_thermalEn1=unchecked",
                           "btn_thermalEn2=checked"}
            << QStringList{} << true;
        // The load page shows one channel, not a pair: channel 5 gets a high limit of 16 + 5 = 21
        // and a low limit of 5 - 4 = 1.
        QTest::newRow("load strip 2")
            << "pushButton_Load2" << "FormLoad" << 5 << 0 << -1
            << QStringList{"ch_label=Channel2 Load Settings", "spx_LoadH=21", "spx_LoadL=1"} << QStringList{}
            << false;
        QTest::newRow("load strip 3")
            << "pushButton_Load3" << "FormLoad" << 6 << 1 << -1
            << QStringList{"ch_label=Channel3 Load Settings", "spx_LoadH=22", "spx_LoadL=2"} << QStringList{}
            << true;
        // These two buttons set the current channel to the pair's first channel counted from 0, so
        // 0 and 2 are expected here instead of 4 to 7.
        QTest::newRow("output mode 1-2")
            << "pushButton_OutputSet_1" << "FormOutputSet" << 0 << 0 << -1
            << QStringList{"check_dual=checked", "check_bridge=unchecked"}
            << QStringList{"check_bridge", "btnModeEnter", "label"} << false;
        QTest::newRow("output mode 3-4 bridged")
            << "pushButton_OutputSet_2" << "FormOutputSet" << 2 << 1 << 2
            << QStringList{"check_dual=unchecked", "check_bridge=checked"}
            << QStringList{"check_bridge", "btnModeEnter", "label"} << true;
    }
    void stripPages()
    {
        QFETCH(QString, opener);
        QFETCH(bool, stripsThreeAndFour);
        // Checked before the early return, so the 2-channel edition also proves that the buttons
        // of strips 3 and 4 are hidden.
        QCOMPARE(button(opener)->isVisibleTo(w), !(stripsThreeAndFour && twoChannel()));
        if (stripsThreeAndFour && twoChannel())
            return;   // nothing of the second pair can be opened
        QFETCH(int, bridgedPair);
        IDEVICE* dev = g_top->device;
        // Gives each channel its own delay, limiter and load values. Delay and limiter take
        // channels 4 to 7, thermal and load 0 to 3, hence the ch - 4. Thermal is on for odd ch,
        // the second channel of each pair.
        for (int ch = 4; ch < 8; ++ch) {
            dev->setDelay(ch, uint32_t((ch - 3) * 100));
            dev->setLimiter(ch, uint8_t(ch - 4));
            dev->setThermalEnable(ch - 4, uint8_t(ch % 2));
            dev->setLoadHighLimit(ch - 4, uint8_t(16 + ch));
            dev->setLoadLowLimit(ch - 4, uint8_t(ch - 4));
        }
        // Has to be set before the click, because the page reads the mode as it opens.
        if (bridgedPair >= 0)
            dev->setOutputMode(uint8_t(bridgedPair), 1);
        QFETCH(QString, page);
        QWidget* opened = openFrom(opener, page);
        // Undone before the checks, since a failing check returns at once and would leave the pair
        // bridged for later tests. The page has loaded by then and still shows the bridged state.
        if (bridgedPair >= 0)
            dev->setOutputMode(uint8_t(bridgedPair), 0);
        QVERIFY(opened);
        QFETCH(int, channel);
        QFETCH(int, pair);
        QCOMPARE(int(dev->getCurChannel()), channel);
        QCOMPARE(int(g_top->channelPair), pair);
        QFETCH(QStringList, shown);
        // The text before the first equals sign names the widget. Comparing the rebuilt pair
        // rather than the bare value makes a failure message say which widget was wrong.
        for (const QString& entry : shown) {
            const QString object = entry.section(QLatin1Char('='), 0, 0);
            QCOMPARE(object + QLatin1Char('=') + shownAs(opened, object), entry);
        }
        // Only some of the pages have this group; on the others the check is skipped.
        if (QWidget* second = opened->findChild<QWidget*>(QStringLiteral("widget_ch2")))
            QVERIFY(second->isVisible());   // both channels of a dual pair
        QFETCH(QStringList, fourChannelsOnly);
        for (const QString& object : fourChannelsOnly)
            QCOMPARE(opened->findChild<QWidget*>(object)->isVisible(), !twoChannel());
        closePage(opened);
    }

    // Offline, Apply says so and bridges nothing: strip 2 keeps its page
    // buttons and the row of strip 1, and the pair pages opened next still
    // show channel 2.
    void applyOfflineLeavesTheWindowAlone()
    {
        if (twoChannel())
            QSKIP("the 2-channel edition offers no Apply");
        IDEVICE* dev = g_top->device;
        // The test depends on this: it runs before stripReloadIntoTheFocusedSlider(), the one test
        // here that goes online.
        QCOMPARE(dev->isOnline(), uint8_t(0));
        // Starts the first pair as dual, so the zero read back after Apply means that the mode was
        // left alone.
        dev->setOutputMode(0, 0);
        auto* page = qobject_cast<FormOutputSet*>(openFrom(QStringLiteral("pushButton_OutputSet_1"),
                                                           QStringLiteral("FormOutputSet")));
        QVERIFY(page);
        // Only picks Bridge on the page; the click on btnModeEnter is what applies it.
        QTest::mouseClick(page->check_bridge, Qt::LeftButton);
        {
            // In place before the click that brings the message up, and gone at the end of the
            // block, before the window is used again.
            MessageBoxCloser closer;
            QTest::mouseClick(page->btnModeEnter, Qt::LeftButton);
            QTRY_COMPARE(closer.shown, 1);
            QCOMPARE(closer.text, QStringLiteral("not connected"));
        }
        // Three things must be untouched: the mode in the model, the wire, where no 0x54 frame may
        // appear, and the layout of the strips after two ticks.
        QCOMPARE(dev->getOutputMode(0), uint8_t(0));
        harness->tick(2);   // the window lays its strips out on every tick
        QVERIFY(harness->waitIdle());
        QCOMPARE(harness->count(0x54), 0);
        closePage(page);
        // The object names differ in whether an underscore precedes the strip number, so each
        // prefix is written out in full and only the digit is added.
        const char* prefixes[] = {"pushButton_InputSet_", "pushButton_EQ_", "pushButton_Xover", "pushButton_OutEQ",
                                  "pushButton_Delay", "pushButton_limiter", "pushButton_AMP", "pushButton_Load"};
        for (const char* p : prefixes) {
            // isHidden() tells whether the button itself was hidden, which is the question here,
            // apart from the state of its parents.
            QVERIFY2(!button(QLatin1String(p) + QLatin1Char('2'))->isHidden(), p);
            QCOMPARE(button(QLatin1String(p) + QLatin1Char('1'))->y(), 50);
        }
        // Opened once from strip 1 and once from strip 2, so both ways into the pair must still
        // show the second channel.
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

    // A strip's gain slider the user left focused while the strips are
    // loaded from a read program block: the model's gain shows and is not
    // sent back; the user's next move of it is.
    void stripReloadIntoTheFocusedSlider()
    {
        // Online, so that a wrongly queued edit would reach the emulated amplifier and be counted.
        harness->goOnline();
        IDEVICE* dev = g_top->device;
        auto* slider = w->findChild<QSlider*>(QStringLiteral("SlGainIn1"));
        slider->setFocus(Qt::MouseFocusReason);
        QVERIFY(slider->hasFocus());
        // Has to differ from the slider's present value: setting an equal value emits no
        // valueChanged, and the test would pass without trying the gate. A slider at 150 gets 151,
        // any other gets 150.
        const uint8_t gain = slider->value() == 150 ? 151 : 150;
        dev->setInputGain(0, gain);
        w->display().refresh(cmd_read_block3, 0, 0);   // as the block's answer does
        QCOMPARE(slider->value(), int(gain));
        harness->tick(2);
        QVERIFY(harness->waitIdle());
        // Two ticks have passed with the slider focused, so a reload mistaken for an edit would
        // have been sent by now.
        QCOMPARE(harness->count(0x50), 0);
        // One key press moves the slider up by one, so a loaded 150 becomes 151, the value
        // expected in the last byte of the payload.
        QTest::keyClick(slider, Qt::Key_Up);
        harness->tick(2);
        QVERIFY(harness->waitIdle());
        // Exactly one frame over two ticks: a single edit is sent once, and nothing from the
        // reload comes with it.
        QCOMPARE(harness->payloads(0x50), QList<QByteArray>{QByteArray::fromHex("0000") + char(gain + 1)});
        // Drops the focus and goes offline again, the state in which the test found the harness.
        slider->clearFocus();
        harness->goOffline();
    }
};

QTEST_MAIN(TestPagesOpen)
#include "tst_pagesopen.moc"
