// The output EQ page against the emulated amplifier: the band frames (0x20)
// that typing, drags and clicks put on the wire, the selected band, the
// pair's channel buttons, the editors' bounds, and edits that reach the
// channel and band they were made on whatever happens before they go out,
// unless a drag of their band's marker takes them over.
#include "AmpHarness.h"
#include "CWidgetGraph.h"
#include "EqDriver.h"
#include "FormOutEQ.h"
#include "PageDriver.h"
#include "StepTimer.h"
#include "ValueCodes.h"

#include <QApplication>
#include <QTest>

using namespace PageDriver;

class TestFormOutEQ : public QObject {
    Q_OBJECT
private:
    std::unique_ptr<AmpHarness> harness;
    std::unique_ptr<FormOutEQ> page;
    IDEVICE* dev = nullptr;
    int builtStepMs = 0;   // the period the constructor started the step at

    template <class T> T* widget(const QString& name) const
    {
        auto* w = page->findChild<T*>(name);
        Q_ASSERT_X(w, "widget", qPrintable(name));
        return w;
    }
    // The step turns the changes into sends; the ticks send them.
    void settle()
    {
        EqDriver::step(page.get());
        harness->tick(3);
    }
    QList<QByteArray> bandFrames() { return sent(*harness, 0x20); }

private slots:
    void initTestCase()
    {
        harness = std::make_unique<AmpHarness>();
        dev = g_top->device;
        page = std::make_unique<FormOutEQ>();
        builtStepMs = StepTimer::runningPeriod(page.get());
        EqDriver::holdStep(page.get());
        page->show();
        QVERIFY(QTest::qWaitForWindowActive(page.get()));
    }

    void init()
    {
        if (page->isHidden()) {
            page->show();
            QApplication::setActiveWindow(page.get());
            QVERIFY(QTest::qWaitForWindowActive(page.get()));
        }
        harness->goOnline();
        EqDriver::resetBands();
        dev->setOutputMode(0, 0);
        dev->setOutputMode(2, 0);
        openStrip(4);
        harness->clearFrames();
    }

    void cleanup()
    {
        // a reload writing into the box the user left focused would be an edit
        if (QWidget* focused = QApplication::focusWidget())
            focused->clearFocus();
        for (PendingEdits* p : {&page->enable, &page->freq, &page->gain, &page->q})
            p->clear();
        harness->tick(3);
    }

    // Runs first: the designer texts stand until the language changes.
    void languageFollowsTheModel()
    {
        QCOMPARE(page->windowTitle(), QStringLiteral("Output EQ Settings"));
        QCOMPARE(page->pushButton_channel1->text(), QStringLiteral("Ch1"));
        dev->setLanguage(1);
        harness->tick();
        QCOMPARE(page->windowTitle(), QString::fromUtf8("输出均衡设置"));
        QCOMPARE(page->label->text(), QString::fromUtf8("输出均衡设置"));
        QCOMPARE(page->label_33->text(), QString::fromUtf8("频率"));
        QCOMPARE(page->label_32->text(), QString::fromUtf8("带宽"));
        QCOMPARE(page->label_36->text(), QString::fromUtf8("增益"));
        QCOMPARE(page->btn_Enable_Q8->text(), QString::fromUtf8("直通"));
        QVERIFY(page->pushButton_channel1->styleSheet().contains(QStringLiteral("7pt")));
        // the graph's axis labels share some names and keep their texts
        QCOMPARE(page->widgetCurve->label_24->text(), QStringLiteral("50Hz"));
        openStrip(6);
        QCOMPARE(page->pushButton_channel1->text(), QString::fromUtf8("通道3"));
        dev->setLanguage(0);
        harness->tick();
        // until the next reload the pass names the first pair
        QCOMPARE(page->pushButton_channel1->text(), QStringLiteral("CH1"));
        QCOMPARE(page->label_33->text(), QStringLiteral("Freq"));
        QVERIFY(page->pushButton_channel1->styleSheet().contains(QStringLiteral("9pt")));
        openStrip(6);
        QCOMPARE(page->pushButton_channel1->text(), QStringLiteral("Ch3"));
    }

    // dB typed -> the gain code kept, the dB shown after the send, the frame
    void typedGain_data()
    {
        QTest::addColumn<QString>("box");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("code");
        QTest::addColumn<double>("shown");
        QTest::addColumn<QByteArray>("frame");
        QTest::newRow("1.3 dB") << "spinBox_Gain_1" << "1.3" << 32 << 1.0 << hex("100080ee0020002000");
        QTest::newRow("-1.3 dB") << "spinBox_Gain_1" << "-1.3" << 28 << -1.0 << hex("100080ee001c002000");
        QTest::newRow("7.5 dB, band 8") << "spinBox_Gain_8" << "7.5" << 45 << 7.5 << hex("100780ee002d002000");
        QTest::newRow("the top") << "spinBox_Gain_2" << "15" << 60 << 15.0 << hex("100180ee003c002000");
        QTest::newRow("the bottom") << "spinBox_Gain_2" << "-15" << 0 << -15.0 << hex("100180ee0000002000");
    }
    void typedGain()
    {
        QFETCH(QString, box);
        QFETCH(QString, typed);
        QFETCH(int, code);
        auto* gainBox = widget<QDoubleSpinBox>(box);
        auto* slider = widget<QSlider>(QString(box).replace(QLatin1String("spinBox"), QLatin1String("Slider")));
        type(gainBox, typed);
        QCOMPARE(slider->value(), code);
        settle();
        QFETCH(QByteArray, frame);
        QCOMPARE(bandFrames(), QList<QByteArray>{frame});
        QFETCH(double, shown);
        QCOMPARE(gainBox->value(), shown);
        settle();   // the reload into the focused box is the same code: nothing more
        QCOMPARE(harness->count(0x20), 1);
    }

    void sliderDragSendsOnce()
    {
        page->Slider_Gain_3->setFocus(Qt::MouseFocusReason);
        for (int v = 31; v <= 45; ++v)
            page->Slider_Gain_3->setValue(v);
        QCOMPARE(page->spinBox_Gain_3->value(), 7.5);
        harness->tick(3);
        QVERIFY(bandFrames().isEmpty());   // behind the step
        settle();
        QCOMPARE(bandFrames(), QList<QByteArray>{hex("100280ee002d002000")});
        QCOMPARE(dev->getBandGain(4, 2), uint16_t(45));
        // the graph follows: its marker of band 3 shows the new gain
        QVERIFY(page->widgetCurve->marker(2).info.contains(QStringLiteral("7.5dB")));
    }

    // The page's own timer takes the step every 500 ms from construction:
    // an edit waits for it and goes out on a tick after it.
    void stepEvery500ms()
    {
        QCOMPARE(builtStepMs, 500);
        type(page->spinBox_Freq_1, QStringLiteral("2000"));
        const StepTimer::Timing t =
            StepTimer::untilSent(page.get(), *harness, [&] { return harness->count(0x20) > 0; });
        const QString early = StepTimer::stepThenFrame(t);
        QVERIFY2(early.isEmpty(), qPrintable(early));
        QCOMPARE(bandFrames(), QList<QByteArray>{hex("10008012011e002000")});
    }

    // An edit of band 4 (column 4) while band 1 is selected selects band 4
    // first and is sent for it.
    void editSelectsItsBand_data()
    {
        QTest::addColumn<QString>("editor");
        QTest::addColumn<QByteArray>("frame");
        QTest::newRow("enable") << "btn_Enable_Q4" << hex("100300ee001e002000");
        QTest::newRow("frequency") << "spinBox_Freq_4" << hex("10038012011e002000");
        QTest::newRow("slider") << "Slider_Gain_4" << hex("100380ee0028002000");
        QTest::newRow("dB box") << "spinBox_Gain_4" << hex("100380ee0024002000");
        QTest::newRow("Q") << "spinBox_Q_4" << hex("100380ee001e002100");
    }
    void editSelectsItsBand()
    {
        QFETCH(QString, editor);
        QWidget* w = widget<QWidget>(editor);
        if (auto* box = qobject_cast<CFreqSpinBox*>(w))
            type(box, QStringLiteral("2000"));
        else if (auto* slider = qobject_cast<QSlider*>(w)) {
            slider->setFocus(Qt::MouseFocusReason);
            slider->setValue(40);
        } else if (auto* db = qobject_cast<QDoubleSpinBox*>(w))
            type(db, QStringLiteral("3"));
        else if (auto* q = qobject_cast<CEQQSpinBox*>(w)) {
            QTest::mouseClick(q, Qt::LeftButton, {}, QPoint(5, q->height() / 2));
            QTest::keyClick(q, Qt::Key_Up);
        } else
            QTest::mouseClick(w, Qt::LeftButton);
        QCOMPARE(int(dev->getCurBand()), 3);
        settle();
        QFETCH(QByteArray, frame);
        QCOMPARE(bandFrames(), QList<QByteArray>{frame});
    }

    // clicks on one enable button before a tick -> frames
    void enableClicks_data()
    {
        QTest::addColumn<int>("clicks");
        QTest::addColumn<int>("frames");
        QTest::newRow("one") << 1 << 1;
        QTest::newRow("two: back where the model is") << 2 << 0;
        QTest::newRow("three: the last state once") << 3 << 1;
    }
    void enableClicks()
    {
        QFETCH(int, clicks);
        for (int i = 0; i < clicks; ++i)
            QTest::mouseClick(page->btn_Enable_Q2, Qt::LeftButton);
        harness->tick(4);
        QFETCH(int, frames);
        const QList<QByteArray> got = bandFrames();
        QCOMPARE(got.size(), frames);
        if (frames)
            QCOMPARE(got.first(), hex("100100ee001e002000"));
    }

    // channel, output modes -> the channel buttons
    void channelButtons_data()
    {
        QTest::addColumn<int>("channel");
        QTest::addColumn<int>("mode0");
        QTest::addColumn<int>("mode2");
        QTest::addColumn<QString>("first");
        QTest::addColumn<QString>("second");
        QTest::addColumn<bool>("firstChecked");
        QTest::addColumn<bool>("shown");
        QTest::newRow("strip 1") << 4 << 0 << 0 << "Ch1" << "Ch2" << true << true;
        QTest::newRow("strip 2") << 5 << 0 << 1 << "Ch1" << "Ch2" << false << true;
        QTest::newRow("strip 4") << 7 << 0 << 0 << "Ch3" << "Ch4" << false << true;
        QTest::newRow("strip 1 bridged") << 4 << 1 << 0 << "Ch1" << "Ch2" << true << false;
        QTest::newRow("strip 2 bridged") << 5 << 1 << 0 << "Ch1" << "Ch2" << false << false;
        QTest::newRow("strip 3 bridged") << 6 << 0 << 1 << "Ch3" << "Ch4" << true << false;
    }
    void channelButtons()
    {
        QFETCH(int, channel);
        QFETCH(int, mode0);
        QFETCH(int, mode2);
        dev->setOutputMode(0, uint8_t(mode0));
        dev->setOutputMode(2, uint8_t(mode2));
        openStrip(channel);
        QFETCH(QString, first);
        QFETCH(QString, second);
        QFETCH(bool, firstChecked);
        QFETCH(bool, shown);
        QCOMPARE(page->pushButton_channel1->text(), first);
        QCOMPARE(page->pushButton_channel2->text(), second);
        QCOMPARE(page->pushButton_channel1->isChecked(), firstChecked);
        QCOMPARE(page->pushButton_channel2->isChecked(), !firstChecked);
        QCOMPARE(page->pushButton_channel1->isVisible(), shown);
        QCOMPARE(page->pushButton_channel2->isVisible(), shown);
    }

    void channelButtonShowsTheOtherChannel()
    {
        dev->setBandFreq(7, 0, 274);
        openStrip(6);
        QTest::mouseClick(page->pushButton_channel2, Qt::LeftButton);
        QCOMPARE(int(dev->getCurChannel()), 7);
        QVERIFY(page->pushButton_channel2->isChecked());
        QVERIFY(!page->pushButton_channel1->isChecked());
        QCOMPARE(page->spinBox_Freq_1->value(), 274);
        harness->tick(2);
        QVERIFY(bandFrames().isEmpty());   // a reload is no edit
    }

    void reloadWhileAnInputChannelIsCurrent()
    {
        dev->setBandFreq(1, 0, 274);
        open(1, 0);
        QCOMPARE(page->spinBox_Freq_1->value(), 274);
        QVERIFY(page->pushButton_channel1->isChecked());   // left as they were
        QCOMPARE(page->pushButton_channel1->text(), QStringLiteral("Ch1"));
    }

    // typed -> the index kept and sent (19.7 Hz to 20200 Hz)
    void frequencyBounds_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("index");
        QTest::addColumn<QByteArray>("frame");
        QTest::newRow("below the range") << "5" << 35 << hex("10008023001e002000");
        QTest::newRow("the lowest") << "19.7" << 35 << hex("10008023001e002000");
        QTest::newRow("above the range") << "30000" << 394 << hex("1000808a011e002000");
    }
    void frequencyBounds()
    {
        QFETCH(QString, typed);
        type(page->spinBox_Freq_1, typed);
        QFETCH(int, index);
        QCOMPARE(page->spinBox_Freq_1->value(), index);
        settle();
        QFETCH(QByteArray, frame);
        QCOMPARE(bandFrames(), QList<QByteArray>{frame});
    }

    void qBounds_data()
    {
        QTest::addColumn<int>("start");
        QTest::addColumn<int>("key");
        QTest::newRow("the top") << 39 << int(Qt::Key_Up);
        QTest::newRow("the bottom") << 0 << int(Qt::Key_Down);
    }
    void qBounds()
    {
        QFETCH(int, start);
        QFETCH(int, key);
        dev->setBand(4, 0, 238, 30, uint8_t(start));
        openStrip(4);
        QTest::mouseClick(page->spinBox_Q_1, Qt::LeftButton, {}, QPoint(5, 5));
        for (int i = 0; i < 3; ++i)
            QTest::keyClick(page->spinBox_Q_1, Qt::Key(key));
        QCOMPARE(page->spinBox_Q_1->value(), start);
        settle();
        QVERIFY(bandFrames().isEmpty());
    }

    // The Q box shows only for a peaking band.
    void qBoxFollowsTheType()
    {
        dev->setBandType(4, 2, 5);
        openStrip(4);
        QVERIFY(page->spinBox_Q_3->isHidden());
        QVERIFY(!page->spinBox_Q_2->isHidden());
        dev->setBandType(4, 2, 0);
        openStrip(4);
        QVERIFY(!page->spinBox_Q_3->isHidden());
    }

    // One band frame with every field away from its default.
    void exactBandFrame()
    {
        dev->setBand(7, 5, 238, 40, 10);
        dev->setBandEnable(7, 5, 1);
        dev->setBandType(7, 5, 0);
        openStrip(7);
        type(page->spinBox_Freq_6, QStringLiteral("2000"));
        settle();
        QCOMPARE(bandFrames(), QList<QByteArray>{hex("130580120128000a00")});
    }

    // What happens between the edit and the step -> the frames at the end.
    // Each edit is sent to the channel and band it was made on.
    void editGoesWhereItWasMade_data()
    {
        QTest::addColumn<QString>("between");
        QTest::addColumn<QList<QByteArray>>("frames");
        const QByteArray band2At2kHz = hex("10018012011e002000");
        QTest::newRow("the other channel button") << "channel" << QList<QByteArray>{band2At2kHz};
        QTest::newRow("another page opened") << "page" << QList<QByteArray>{band2At2kHz};
        QTest::newRow("another band edited")
            << "band" << QList<QByteArray>{band2At2kHz, hex("100580ee001e002100")};
    }
    void editGoesWhereItWasMade()
    {
        type(page->spinBox_Freq_2, QStringLiteral("2000"));
        QFETCH(QString, between);
        if (between == QLatin1String("channel")) {
            QTest::mouseClick(page->pushButton_channel2, Qt::LeftButton);
        } else if (between == QLatin1String("page")) {
            page->hide();
            open(0, 0);   // the input EQ page of strip 1
        } else {
            QTest::mouseClick(page->spinBox_Q_6, Qt::LeftButton, {}, QPoint(5, 5));
            QTest::keyClick(page->spinBox_Q_6, Qt::Key_Up);
        }
        settle();
        QFETCH(QList<QByteArray>, frames);
        QCOMPARE(bandFrames(), frames);
        QCOMPARE(dev->getBandFreq(4, 1), uint16_t(274));
        QCOMPARE(dev->getBandFreq(5, 1), uint16_t(238));
        QCOMPARE(dev->getBandFreq(0, 1), uint16_t(238));
    }

    // A reload (the amplifier's values read again) before the step shows
    // the edits still pending, and they go out as the user left them.
    void reloadKeepsPendingEdits()
    {
        type(page->spinBox_Freq_1, QStringLiteral("2000"));
        page->Slider_Gain_3->setFocus(Qt::MouseFocusReason);
        page->Slider_Gain_3->setValue(40);
        dev->setBand(4, 0, 100, 30, 32);
        dev->setBand(4, 2, 100, 20, 32);
        dev->broadcastRefresh(cmd_reload, 0, 0);
        QCOMPARE(page->spinBox_Freq_1->value(), 274);
        QCOMPARE(page->Slider_Gain_3->value(), 40);
        QCOMPARE(page->spinBox_Gain_3->value(), 5.0);
        QCOMPARE(page->spinBox_Freq_3->value(), 100);   // not edited: the model's
        settle();
        QCOMPARE(bandFrames(), (QList<QByteArray>{hex("10008012011e002000"), hex("100280640028002000")}));
    }

    // The graph takes no focus, so the band's widget the user worked last
    // keeps it while the band's marker is dragged, and every reload of the
    // drag writes into it. None of those writes is an edit: the frames
    // follow the marker and end where it was let go.
    void dragWithTheBandFocused_data()
    {
        QTest::addColumn<QString>("focused");
        QTest::newRow("slider") << "Slider_Gain_3";
        QTest::newRow("dB box") << "spinBox_Gain_3";
        QTest::newRow("frequency box") << "spinBox_Freq_3";
    }
    void dragWithTheBandFocused()
    {
        QFETCH(QString, focused);
        dev->setBandFreq(4, 2, uint16_t(ValueCodes::freqToIndex(200)));
        openStrip(4);
        QWidget* w = widget<QWidget>(focused);
        EqDriver::focusAsUser(w);
        QVERIFY(w->hasFocus());
        harness->clearFrames();
        const QPoint end = EqDriver::dragMarker(page.get(), page->widgetCurve, 2, QPoint(5, -2), 40, *harness);
        QVERIFY(w->hasFocus());
        const QWidget* surface = page->widgetCurve->widgetCurve;
        const int freq = EqDriver::freqAt(surface, end);
        const int gain = EqDriver::gainAt(surface, end);
        const QList<EqDriver::BandFrame> frames = EqDriver::bandFrames(*harness, 0x10, 2);
        const QString wrong = EqDriver::followTheDrag(frames, freq, gain);
        QVERIFY2(wrong.isEmpty(), qPrintable(wrong));
        QCOMPARE(harness->count(0x20), frames.size());   // no other band
        QCOMPARE(int(dev->getBandFreq(4, 2)), freq);
        QCOMPARE(int(dev->getBandGain(4, 2)), gain);
        QCOMPARE(page->spinBox_Freq_3->value(), freq);
        QCOMPARE(page->Slider_Gain_3->value(), gain);
        QCOMPARE(page->spinBox_Gain_3->value(), (gain - 30) * 0.5);
    }

    // A typed edit of band 3 still pending while the user drags band 6's
    // marker, the box keeping the focus: the edit goes out to its own
    // channel and band, and the drag to band 6.
    void typedEditOutlivesAnotherBandsDrag_data()
    {
        QTest::addColumn<QString>("box");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QByteArray>("frame");
        QTest::newRow("dB box") << "spinBox_Gain_3" << "4.5" << hex("100280ee0027002000");
        QTest::newRow("frequency box") << "spinBox_Freq_3" << "2000" << hex("10028012011e002000");
    }
    void typedEditOutlivesAnotherBandsDrag()
    {
        dev->setBand(4, 5, uint16_t(ValueCodes::freqToIndex(5000)), 42, 32);
        openStrip(4);
        QFETCH(QString, box);
        QFETCH(QString, typed);
        auto* typedInto = widget<QAbstractSpinBox>(box);
        type(typedInto, typed);
        EqDriver::dragMarker(page.get(), page->widgetCurve, 5, QPoint(-4, 0), 20, *harness);
        QVERIFY(typedInto->hasFocus());
        QCOMPARE(int(dev->getCurBand()), 5);
        QFETCH(QByteArray, frame);
        const QList<QByteArray> frames = bandFrames();
        QCOMPARE(frames.count(frame), 1);
        QVERIFY(!EqDriver::bandFrames(*harness, 0x10, 5).isEmpty());
        QCOMPARE(frames.size(), EqDriver::bandFrames(*harness, 0x10, 5).size() + 1);
        QCOMPARE(dev->getBandFreq(4, 2), uint16_t(uint8_t(frame[3]) | uint8_t(frame[4]) << 8));
        QCOMPARE(dev->getBandGain(4, 2), uint16_t(uint8_t(frame[5])));
    }

    // A value typed into a band and taken by Enter, then within 0.2 s a
    // drag of that band's marker, held still past the page's step or let
    // go at once: the drag takes over what the typing still owed. The
    // band's last frame is the drag's, and the amplifier, the model, the
    // editors and the marker end where the marker was let go.
    void dragTakesOverTypedEdits_data()
    {
        QTest::addColumn<int>("band");
        QTest::addColumn<QString>("box");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("holdMs");
        QTest::newRow("-6 dB, held") << 0 << "spinBox_Gain_1" << "-6" << 1000;
        QTest::newRow("3.0 dB, let go") << 0 << "spinBox_Gain_1" << "3.0" << 0;
        QTest::newRow("2000 Hz, held") << 0 << "spinBox_Freq_1" << "2000" << 1000;
        QTest::newRow("2000 Hz, let go, band 8") << 7 << "spinBox_Freq_8" << "2000" << 0;
    }
    void dragTakesOverTypedEdits()
    {
        QFETCH(int, band);
        QFETCH(QString, box);
        QFETCH(QString, typed);
        QFETCH(int, holdMs);
        dev->setBandFreq(4, band, uint16_t(ValueCodes::freqToIndex(200)));
        openStrip(4);
        harness->clearFrames();
        type(widget<QAbstractSpinBox>(box), typed);
        const QPoint end =
            EqDriver::dragMarker(page.get(), page->widgetCurve, band, QPoint(3, -6), 5, *harness, holdMs);
        const QWidget* surface = page->widgetCurve->widgetCurve;
        const int freq = EqDriver::freqAt(surface, end);
        const int gain = EqDriver::gainAt(surface, end);
        const QString wrong = EqDriver::bandEndsAt(*harness, page->widgetCurve, 4, band, freq, gain);
        QVERIFY2(wrong.isEmpty(), qPrintable(wrong));
        const QString column = QString::number(band + 1);
        QCOMPARE(widget<QSpinBox>(QStringLiteral("spinBox_Freq_") + column)->value(), freq);
        QCOMPARE(widget<QSlider>(QStringLiteral("Slider_Gain_") + column)->value(), gain);
        QCOMPARE(widget<QDoubleSpinBox>(QStringLiteral("spinBox_Gain_") + column)->value(), (gain - 30) * 0.5);
    }

    // A drag moves a band's frequency and gain only: an enable click and a
    // Q edit of the same band, pending while it goes on, still reach the
    // amplifier, beside the drag's frequency and gain.
    void dragKeepsTheBandsOtherEdits()
    {
        dev->setBandFreq(4, 2, uint16_t(ValueCodes::freqToIndex(200)));
        openStrip(4);
        harness->clearFrames();
        QTest::mouseClick(page->btn_Enable_Q3, Qt::LeftButton);
        QTest::mouseClick(page->spinBox_Q_3, Qt::LeftButton, {}, QPoint(5, 5));
        QTest::keyClick(page->spinBox_Q_3, Qt::Key_Up);
        const QPoint end = EqDriver::dragMarker(page.get(), page->widgetCurve, 2, QPoint(3, -6), 5, *harness);
        const QWidget* surface = page->widgetCurve->widgetCurve;
        const QByteArray expected =
            EqDriver::bandRecord(0x00, EqDriver::freqAt(surface, end), EqDriver::gainAt(surface, end), 33);
        QCOMPARE(EqDriver::amplifierBand(*harness, 4, 2).toHex(), expected.toHex());
        QCOMPARE(EqDriver::lastBandRecord(*harness, 0x10, 2).toHex(), expected.toHex());
        QCOMPARE(dev->getBandQ(4, 2), uint16_t(33));
        QCOMPARE(dev->getBandEnable(4, 2), uint8_t(0));
    }

    // With an input channel current (another strip's EQ page set it) an
    // edit here has no amplifier channel to go to: nothing is sent.
    void editOnAnInputChannelIsRefused()
    {
        open(1, 0);
        QTest::mouseClick(page->btn_Enable_Q1, Qt::LeftButton);
        type(page->spinBox_Freq_2, QStringLiteral("2000"));
        settle();
        QVERIFY(bandFrames().isEmpty());
        QCOMPARE(dev->getBandEnable(1, 0), uint8_t(1));
        QCOMPARE(dev->getBandFreq(1, 1), uint16_t(238));
    }

    void abandonedTypingShowsTheModel()
    {
        type(page->spinBox_Freq_1, QStringLiteral("2000"), Qt::Key_Tab);
        QTRY_COMPARE(page->spinBox_Freq_1->value(), 238);
        settle();
        QVERIFY(bandFrames().isEmpty());
    }

    // The page's axis labels: the hub's graph size, the levels from top to
    // bottom and the frequencies from left to right, inside the graph and
    // none over another.
    void graphAxisLabels()
    {
        QCOMPARE(g_top->graphWidth, 800);
        QCOMPARE(g_top->graphHeight, 210);
        CWidgetGraph* g = page->widgetCurve;
        const QRect inside = g->rect();
        const QList<QLabel*> levels = {g->label_23, g->label_9, g->label_12, g->label_10,
                                       g->label_13, g->label_14, g->label_15};
        const QList<QLabel*> freqs = {g->label_16, g->label_24, g->label_20, g->label_17, g->label_25,
                                      g->label_21, g->label_18, g->label_26, g->label_22, g->label_19};
        for (const QList<QLabel*>& axis : {levels, freqs}) {
            for (int i = 0; i < axis.size(); ++i) {
                const QLabel* l = axis[i];
                QVERIFY2(inside.contains(l->geometry()), qPrintable(l->text()));
                if (i == 0)
                    continue;
                const QRect before = axis[i - 1]->geometry();
                if (axis == levels)
                    QVERIFY2(l->y() >= before.bottom(), qPrintable(l->text()));
                else
                    QVERIFY2(l->x() > before.right(), qPrintable(l->text()));
            }
        }
    }
};

QTEST_MAIN(TestFormOutEQ)
#include "tst_formouteq.moc"
