// The input EQ page against the emulated amplifier: band frames (0x20) and
// bypass frames (0x22) of the shelves, the peaking bands and the channel
// bypass, the gain's second send, the strip of channel and bypass buttons,
// edits that reach the channel and band they were made on, and drags that
// take over the typed edits of what they move.
#include "AmpHarness.h"
#include "CWidgetGraph.h"
#include "EqDriver.h"
#include "FormInputEQset.h"
#include "PageDriver.h"
#include "StepTimer.h"
#include "ValueCodes.h"

#include <QApplication>
#include <QMap>
#include <QSet>
#include <QSpinBox>
#include <QTest>

using namespace PageDriver;

class TestFormInputEQset : public QObject {
    Q_OBJECT
private:
    std::unique_ptr<AmpHarness> harness;
    std::unique_ptr<FormInputEQset> page;
    IDEVICE* dev = nullptr;
    int builtStepMs = 0;   // the period the constructor started the step at

    void settle()
    {
        EqDriver::step(page.get());
        harness->tick(3);
    }
    QList<QByteArray> bandFrames() { return sent(*harness, 0x20); }
    QList<QByteArray> bypassFrames() { return sent(*harness, 0x22); }
    void chooseType(QComboBox* combo, int index)
    {
        combo->setFocus(Qt::MouseFocusReason);
        combo->setCurrentIndex(index);   // as the wheel or the keys do
    }

private slots:
    void initTestCase()
    {
        harness = std::make_unique<AmpHarness>();
        dev = g_top->device;
        page = std::make_unique<FormInputEQset>();
        builtStepMs = StepTimer::runningPeriod(page.get());
        EqDriver::holdStep(page.get());
        page->show();
        QVERIFY(QTest::qWaitForWindowActive(page.get()));
    }

    void init()
    {
        harness->goOnline();
        EqDriver::resetBands();
        dev->setOutputMode(0, 0);
        dev->setOutputMode(2, 0);
        open(0, 0);
        harness->clearFrames();
    }

    void cleanup()
    {
        if (QWidget* focused = QApplication::focusWidget())
            focused->clearFocus();
        for (PendingEdits* p : {&page->enable, &page->freq, &page->gain, &page->q, &page->type, &page->bypass,
                                &page->gainRepeat})
            p->clear();
        harness->tick(3);
    }

    // Runs first: the designer texts stand until the language changes.
    void languageFollowsTheModel()
    {
        QCOMPARE(page->windowTitle(), QStringLiteral("Input EQ Settings"));
        QCOMPARE(page->label_24->text(), QStringLiteral("Freq"));
        dev->setLanguage(1);
        harness->tick();
        QCOMPARE(page->windowTitle(), QString::fromUtf8("输入均衡设置"));
        QCOMPARE(page->label_2->text(), QString::fromUtf8("低架滤波器"));
        QCOMPARE(page->label_3->text(), QString::fromUtf8("高架滤波器"));
        QCOMPARE(page->label_8->text(), QString::fromUtf8("类型"));
        QCOMPARE(page->label_14->text(), QString::fromUtf8("类型"));
        QCOMPARE(page->label_13->text(), QString::fromUtf8("频率"));
        QCOMPARE(page->label_16->text(), QString::fromUtf8("带宽"));
        QCOMPARE(page->label_21->text(), QString::fromUtf8("增益"));
        QCOMPARE(page->btn_HP_Enable->text(), QString::fromUtf8("直通"));
        // the graph's labels of the same names keep their texts
        QCOMPARE(page->widgetCurve->label_14->text(), QStringLiteral("-12"));
        QCOMPARE(page->widgetCurve->label_24->text(), QStringLiteral("50Hz"));
        QCOMPARE(page->comboBox_LP_Type->itemText(5), QStringLiteral("LP Shelf EQ"));
        open(2, 1);
        QCOMPARE(page->btn_ch1_bypass->text(), QString::fromUtf8("通道3直通"));
        QCOMPARE(page->pushButton_channel2->text(), QString::fromUtf8("通道4"));
        dev->setLanguage(0);
        harness->tick();
        QCOMPARE(page->windowTitle(), QStringLiteral("Input EQ Setting"));
        QCOMPARE(page->label_9->text(), QStringLiteral("Frequency"));
        QCOMPARE(page->label_24->text(), QStringLiteral("Freq"));   // the long caption would be cut
        QCOMPARE(page->btn_ch1_bypass->text(), QString::fromUtf8("通道3直通"));   // until the reload
        open(2, 1);
        QCOMPARE(page->btn_ch1_bypass->text(), QStringLiteral("Ch3 Bypassed"));
    }

    // dB typed -> the band frame, sent twice (the second on a third tick)
    void typedGain_data()
    {
        QTest::addColumn<QString>("box");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QByteArray>("frame");
        QTest::newRow("low shelf -1.3") << "spinBox_LP_Gain" << "-1.3" << hex("000080ee001c002000");
        QTest::newRow("high shelf -1.3") << "spinBox_HP_Gain" << "-1.3" << hex("000180ee001b002000");
        QTest::newRow("high shelf 1.3") << "spinBox_HP_Gain" << "1.3" << hex("000180ee0020002000");
        QTest::newRow("PEQ 1 1.3") << "spinBox_Gain_1" << "1.3" << hex("000280ee0020002000");
        QTest::newRow("PEQ 4 -1.3") << "spinBox_Gain_4" << "-1.3" << hex("000580ee001c002000");
    }
    void typedGain()
    {
        QFETCH(QString, box);
        QFETCH(QString, typed);
        type(page->findChild<QDoubleSpinBox*>(box), typed);
        settle();
        harness->tick(3);
        QFETCH(QByteArray, frame);
        QCOMPARE(bandFrames(), (QList<QByteArray>{frame, frame}));
    }

    // slider moves -> frames; a gain back at the model's still goes out once
    void sliderGain_data()
    {
        QTest::addColumn<QList<int>>("moves");
        QTest::addColumn<QList<QByteArray>>("frames");
        const QByteArray at45 = hex("000380ee002d002000");
        QTest::newRow("a drag") << QList<int>{31, 35, 40, 45} << QList<QByteArray>{at45, at45};
        QTest::newRow("back to 0 dB") << QList<int>{31, 30} << QList<QByteArray>{hex("000380ee001e002000")};
    }
    void sliderGain()
    {
        QFETCH(QList<int>, moves);
        page->Slider_Gain_2->setFocus(Qt::MouseFocusReason);
        for (int v : moves)
            page->Slider_Gain_2->setValue(v);
        QCOMPARE(page->spinBox_Gain_2->value(), (moves.last() - 30) * 0.5);
        for (int i = 0; i < 3; ++i)
            settle();
        QFETCH(QList<QByteArray>, frames);
        QCOMPARE(bandFrames(), frames);
    }

    // Both sends of a gain go to the channel it was edited on, even when
    // another channel is shown before they go out.
    void gainSendsStayOnTheirChannel()
    {
        page->Slider_Gain_1->setFocus(Qt::MouseFocusReason);
        page->Slider_Gain_1->setValue(40);
        QTest::mouseClick(page->pushButton_channel2, Qt::LeftButton);
        QCOMPARE(int(dev->getCurChannel()), 1);
        settle();
        harness->tick(3);
        const QByteArray frame = hex("000280ee0028002000");
        QCOMPARE(bandFrames(), (QList<QByteArray>{frame, frame}));
        QCOMPARE(dev->getBandGain(1, 2), uint16_t(30));
    }

    void shelfTypeAndItsQBox()
    {
        chooseType(page->comboBox_LP_Type, 5);
        QCOMPARE(int(dev->getCurBand()), 0);
        harness->tick(2);
        QVERIFY(bandFrames().isEmpty());   // behind the step
        settle();
        QCOMPARE(bandFrames(), QList<QByteArray>{hex("000085ee001e002000")});
        QVERIFY(page->spinBox_LP_Q->isHidden());
        harness->clearFrames();
        chooseType(page->comboBox_LP_Type, 0);
        settle();
        QCOMPARE(bandFrames(), QList<QByteArray>{hex("000080ee001e002000")});
        QVERIFY(!page->spinBox_LP_Q->isHidden());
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
        QCOMPARE(bandFrames(), QList<QByteArray>{hex("00028012011e002000")});
    }

    // A long burst of type changes within one step still sends the last.
    void longTypeBurstIsSent()
    {
        chooseType(page->comboBox_HP_Type, 5);
        for (int i = 0; i < 255; ++i)
            page->comboBox_HP_Type->setCurrentIndex(i % 2 == 0 ? 6 : 5);
        QCOMPARE(page->comboBox_HP_Type->currentIndex(), 6);
        settle();
        QCOMPARE(bandFrames(), QList<QByteArray>{hex("000186ee001e002000")});
    }

    // A frequency of the high shelf, then one of PEQ 1 before the step:
    // both go out.
    void everyEditedBandIsSent()
    {
        type(page->spinBox_HP_Freq, QStringLiteral("2000"));
        type(page->spinBox_Freq_1, QStringLiteral("2000"));
        QCOMPARE(int(dev->getCurBand()), 2);
        settle();
        QCOMPARE(bandFrames(), (QList<QByteArray>{hex("00018012011e002000"), hex("00028012011e002000")}));
    }

    // clicks on the bypass of channel 1 or 2 before a tick -> frames
    void bypassClicks_data()
    {
        QTest::addColumn<int>("channel");
        QTest::addColumn<int>("clicks");
        QTest::addColumn<QList<QByteArray>>("frames");
        QTest::newRow("one") << 0 << 1 << QList<QByteArray>{hex("0001")};
        QTest::newRow("two: back where the model is") << 0 << 2 << QList<QByteArray>{};
        QTest::newRow("three: the last state once") << 0 << 3 << QList<QByteArray>{hex("0001")};
        QTest::newRow("channel 2") << 1 << 1 << QList<QByteArray>{hex("0101")};
    }
    void bypassClicks()
    {
        QFETCH(int, channel);
        QFETCH(int, clicks);
        open(channel, 0);
        QPushButton* button = channel == 0 ? page->btn_ch1_bypass : page->btn_ch2_bypass;
        QVERIFY(button->isVisible());
        for (int i = 0; i < clicks; ++i)
            QTest::mouseClick(button, Qt::LeftButton);
        harness->tick(4);
        QFETCH(QList<QByteArray>, frames);
        QCOMPARE(bypassFrames(), frames);
    }

    void bypassStaysOnItsChannel()
    {
        QTest::mouseClick(page->btn_ch1_bypass, Qt::LeftButton);
        QTest::mouseClick(page->pushButton_channel2, Qt::LeftButton);
        harness->tick(3);
        QCOMPARE(bypassFrames(), QList<QByteArray>{hex("0001")});
        QCOMPARE(dev->getEqBypass(1), uint8_t(0));
        QVERIFY(!page->btn_ch2_bypass->isChecked());
    }

    // channel, output modes -> the strip of channel and bypass buttons
    void strip_data()
    {
        QTest::addColumn<int>("channel");
        QTest::addColumn<int>("mode0");
        QTest::addColumn<int>("mode2");
        QTest::addColumn<QString>("channels");
        QTest::addColumn<bool>("firstChecked");
        QTest::addColumn<QString>("bypass");
        QTest::addColumn<bool>("channelsShown");
        QTest::addColumn<bool>("secondBypassShown");
        QTest::newRow("channel 1") << 0 << 0 << 0 << "CH1 CH2" << true << "Ch1 Bypassed" << true << false;
        QTest::newRow("channel 2") << 1 << 0 << 0 << "CH1 CH2" << false << "Ch2 Bypassed" << true << true;
        QTest::newRow("channel 4") << 3 << 0 << 0 << "CH3 CH4" << false << "Ch4 Bypassed" << true << true;
        QTest::newRow("channel 3, other pair bridged")
            << 2 << 1 << 0 << "CH3 CH4" << true << "Ch3 Bypassed" << true << false;
        QTest::newRow("channels 1 and 2 bridged")
            << 0 << 1 << 0 << "CH1 CH2" << true << QString::fromUtf8("Ch1＆2 Bypassed") << false << false;
        QTest::newRow("channels 3 and 4 bridged")
            << 2 << 0 << 1 << "CH3 CH4" << true << QString::fromUtf8("Ch3＆4 Bypassed") << false << false;
    }
    void strip()
    {
        QFETCH(int, channel);
        QFETCH(int, mode0);
        QFETCH(int, mode2);
        dev->setOutputMode(0, uint8_t(mode0));
        dev->setOutputMode(2, uint8_t(mode2));
        open(channel, channel / 2);
        QFETCH(QString, channels);
        QFETCH(bool, firstChecked);
        QFETCH(QString, bypass);
        QFETCH(bool, channelsShown);
        QFETCH(bool, secondBypassShown);
        QCOMPARE(page->pushButton_channel1->text() + QLatin1Char(' ') + page->pushButton_channel2->text(), channels);
        QCOMPARE(page->pushButton_channel1->isChecked(), firstChecked);
        QCOMPARE(page->pushButton_channel2->isChecked(), !firstChecked);
        QCOMPARE(page->pushButton_channel1->isVisible(), channelsShown);
        QCOMPARE(page->pushButton_channel2->isVisible(), channelsShown);
        QCOMPARE(page->btn_ch2_bypass->isVisible(), secondBypassShown);
        QCOMPARE(page->btn_ch1_bypass->isVisible(), !secondBypassShown);
        QPushButton* shown = secondBypassShown ? page->btn_ch2_bypass : page->btn_ch1_bypass;
        QCOMPARE(shown->text(), bypass);
    }

    void bridgedBypassIsTheCurrentChannels()
    {
        dev->setOutputMode(0, 1);
        dev->setEqBypass(1, 1);
        open(0, 0);
        QVERIFY(!page->btn_ch1_bypass->isChecked());
        QTest::mouseClick(page->btn_ch1_bypass, Qt::LeftButton);
        harness->tick(3);
        QCOMPARE(bypassFrames(), QList<QByteArray>{hex("0001")});
        QCOMPARE(dev->getEqBypass(0), uint8_t(1));
    }

    void channelButtonsFollowThePair()
    {
        dev->setBandFreq(3, 2, 274);
        open(2, 1);
        QTest::mouseClick(page->pushButton_channel2, Qt::LeftButton);
        QCOMPARE(int(dev->getCurChannel()), 3);
        QCOMPARE(page->spinBox_Freq_1->value(), 274);
        QTest::mouseClick(page->pushButton_channel1, Qt::LeftButton);
        QCOMPARE(int(dev->getCurChannel()), 2);
        QCOMPARE(page->spinBox_Freq_1->value(), 238);
    }

    // PEQ 5 and 6 lie outside the band panel and take no focus, so the
    // keyboard cannot edit bands an input channel does not have.
    void hiddenColumnsAreOutOfReach()
    {
        const QList<QWidget*> hidden = {page->btn_Q5_Enable, page->btn_Q6_Enable, page->spinBox_Freq_5,
                                        page->spinBox_Freq_6, page->Slider_Gain_5, page->Slider_Gain_6,
                                        page->spinBox_Q_5, page->spinBox_Q_6};
        for (QWidget* w : hidden)
            QVERIFY2(w->mapTo(page->widget_3, QPoint(0, 0)).x() >= page->widget_3->width(),
                     qPrintable(w->objectName()));
        QTest::mouseClick(page->spinBox_Q_4, Qt::LeftButton, {}, QPoint(5, 5));
        QSet<QWidget*> reached;
        for (int i = 0; i < 80; ++i) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            reached.insert(QApplication::focusWidget());
        }
        for (QWidget* w : hidden)
            QVERIFY2(!reached.contains(w), qPrintable(w->objectName()));
        QVERIFY(reached.contains(page->btn_Q4_Enable));   // the walk went past the shown ones
    }

    // "box:key" entries into the Q boxes -> the band frames after the step;
    // every band with a new Q goes out, in band order, a Q back at the
    // model's not at all.
    void qSends_data()
    {
        QTest::addColumn<QStringList>("edits");
        QTest::addColumn<QList<QByteArray>>("frames");
        QTest::newRow("low shelf up") << QStringList{"spinBox_LP_Q:up"}
                                      << QList<QByteArray>{hex("000080ee001e002100")};
        QTest::newRow("high shelf down twice: one send")
            << QStringList{"spinBox_HP_Q:down", "spinBox_HP_Q:down"} << QList<QByteArray>{hex("000180ee001e001e00")};
        QTest::newRow("PEQ 4 up and back") << QStringList{"spinBox_Q_4:up", "spinBox_Q_4:down"} << QList<QByteArray>{};
        QTest::newRow("PEQ 1 past the top")
            << QStringList{"spinBox_Q_1:pageup", "spinBox_Q_1:up"} << QList<QByteArray>{hex("000280ee001e002700")};
        QTest::newRow("PEQ 2 past the bottom")
            << QStringList{"spinBox_Q_2:pagedown", "spinBox_Q_2:pagedown", "spinBox_Q_2:pagedown",
                           "spinBox_Q_2:pagedown"}
            << QList<QByteArray>{hex("000380ee001e000000")};
        QTest::newRow("two bands, the selected one last")
            << QStringList{"spinBox_Q_3:down", "spinBox_LP_Q:up"}
            << QList<QByteArray>{hex("000080ee001e002100"), hex("000480ee001e001f00")};
    }
    void qSends()
    {
        QFETCH(QStringList, edits);
        static const QMap<QString, Qt::Key> keys{{"up", Qt::Key_Up}, {"down", Qt::Key_Down},
                                                 {"pageup", Qt::Key_PageUp}, {"pagedown", Qt::Key_PageDown}};
        for (const QString& edit : edits) {
            auto* box = page->findChild<QSpinBox*>(edit.section(QLatin1Char(':'), 0, 0));
            if (!box->hasFocus())
                QTest::mouseClick(box, Qt::LeftButton);
            QTest::keyClick(box, keys.value(edit.section(QLatin1Char(':'), 1)));
        }
        harness->tick(2);
        QVERIFY(bandFrames().isEmpty());   // behind the step
        settle();
        settle();
        QFETCH(QList<QByteArray>, frames);
        QCOMPARE(bandFrames(), frames);
    }

    // Clicks on a band's enable ("Bypass") button before a tick -> the band
    // frames of the next ticks: the enable in bit 7 over the band's type,
    // sent on the next tick without waiting for the step, once, and only
    // when it differs from the model's.
    void enableClicks_data()
    {
        QTest::addColumn<int>("channel");
        QTest::addColumn<QString>("button");
        QTest::addColumn<int>("band");
        QTest::addColumn<int>("type");   // the model's type of that band
        QTest::addColumn<int>("enabled");   // the model's enable before
        QTest::addColumn<int>("clicks");
        QTest::addColumn<QList<QByteArray>>("frames");
        QTest::newRow("low shelf bypassed") << 0 << "btn_LP_Enable" << 0 << 0 << 1 << 1
                                            << QList<QByteArray>{hex("000000ee001e002000")};
        QTest::newRow("high shelf of type 6 bypassed") << 0 << "btn_HP_Enable" << 1 << 6 << 1 << 1
                                                       << QList<QByteArray>{hex("000106ee001e002000")};
        QTest::newRow("PEQ 3 bypassed") << 0 << "btn_Q3_Enable" << 4 << 0 << 1 << 1
                                        << QList<QByteArray>{hex("000400ee001e002000")};
        QTest::newRow("PEQ 4 enabled again") << 0 << "btn_Q4_Enable" << 5 << 0 << 0 << 1
                                             << QList<QByteArray>{hex("000580ee001e002000")};
        QTest::newRow("two clicks: back where the model is") << 0 << "btn_Q1_Enable" << 2 << 0 << 1 << 2
                                                             << QList<QByteArray>{};
        QTest::newRow("three clicks: the last state once") << 0 << "btn_HP_Enable" << 1 << 0 << 1 << 3
                                                           << QList<QByteArray>{hex("000100ee001e002000")};
        QTest::newRow("channel 4") << 3 << "btn_Q2_Enable" << 3 << 0 << 1 << 1
                                   << QList<QByteArray>{hex("030300ee001e002000")};
    }
    void enableClicks()
    {
        QFETCH(int, channel);
        QFETCH(QString, button);
        QFETCH(int, band);
        QFETCH(int, type);
        QFETCH(int, enabled);
        QFETCH(int, clicks);
        dev->setBandType(channel, band, uint8_t(type));
        dev->setBandEnable(channel, band, uint8_t(enabled));
        open(channel, channel / 2);
        auto* b = page->findChild<QPushButton*>(button);
        QCOMPARE(b->isChecked(), enabled != 0);
        for (int i = 0; i < clicks; ++i)
            QTest::mouseClick(b, Qt::LeftButton);
        QCOMPARE(int(dev->getCurBand()), band);
        harness->tick();
        QFETCH(QList<QByteArray>, frames);
        QCOMPARE(bandFrames(), frames);
        harness->tick(3);
        QCOMPARE(bandFrames(), frames);
        QCOMPARE(int(dev->getBandEnable(channel, band)), clicks % 2 ? 1 - enabled : enabled);
    }

    // An enable click and a Q edit of one band: the enable goes on the next
    // tick, the Q after the step, and its frame carries the new enable.
    void qFrameCarriesTheNewEnable()
    {
        QTest::mouseClick(page->btn_Q2_Enable, Qt::LeftButton);
        QTest::mouseClick(page->spinBox_Q_2, Qt::LeftButton);
        QTest::keyClick(page->spinBox_Q_2, Qt::Key_Up);
        harness->tick();
        QCOMPARE(bandFrames(), QList<QByteArray>{hex("000300ee001e002000")});
        settle();
        QCOMPARE(bandFrames(), (QList<QByteArray>{hex("000300ee001e002000"), hex("000300ee001e002100")}));
        QCOMPARE(dev->getBandQ(0, 3), uint16_t(33));
    }

    // The graph takes no focus, so the band's widget the user worked last
    // keeps it while the band's marker is dragged, and every reload of the
    // drag writes into it. None of those writes is an edit: the frames
    // follow the marker and end where it was let go.
    void dragWithTheBandFocused_data()
    {
        QTest::addColumn<int>("band");
        QTest::addColumn<QString>("focused");
        QTest::addColumn<QString>("freqBox");
        QTest::addColumn<QString>("gainBox");
        QTest::newRow("PEQ 2 slider") << 3 << "Slider_Gain_2" << "spinBox_Freq_2" << "spinBox_Gain_2";
        QTest::newRow("PEQ 2 dB box") << 3 << "spinBox_Gain_2" << "spinBox_Freq_2" << "spinBox_Gain_2";
        QTest::newRow("PEQ 2 frequency box") << 3 << "spinBox_Freq_2" << "spinBox_Freq_2" << "spinBox_Gain_2";
        QTest::newRow("low shelf frequency box") << 0 << "spinBox_LP_Freq" << "spinBox_LP_Freq" << "spinBox_LP_Gain";
        QTest::newRow("high shelf dB box") << 1 << "spinBox_HP_Gain" << "spinBox_HP_Freq" << "spinBox_HP_Gain";
    }
    void dragWithTheBandFocused()
    {
        QFETCH(int, band);
        QFETCH(QString, focused);
        dev->setBandFreq(0, band, uint16_t(ValueCodes::freqToIndex(200)));
        open(0, 0);
        auto* w = page->findChild<QWidget*>(focused);
        EqDriver::focusAsUser(w);
        QVERIFY(w->hasFocus());
        harness->clearFrames();
        const QPoint end = EqDriver::dragMarker(page.get(), page->widgetCurve, band, QPoint(5, -2), 40, *harness);
        QVERIFY(w->hasFocus());
        const QWidget* surface = page->widgetCurve->widgetCurve;
        const int freq = EqDriver::freqAt(surface, end);
        const int gain = EqDriver::gainAt(surface, end);
        const QList<EqDriver::BandFrame> frames = EqDriver::bandFrames(*harness, 0x00, band);
        const QString wrong = EqDriver::followTheDrag(frames, freq, gain);
        QVERIFY2(wrong.isEmpty(), qPrintable(wrong));
        QCOMPARE(harness->count(0x20), frames.size());   // no other band
        QCOMPARE(int(dev->getBandFreq(0, band)), freq);
        QCOMPARE(int(dev->getBandGain(0, band)), gain);
        QFETCH(QString, freqBox);
        QFETCH(QString, gainBox);
        QCOMPARE(page->findChild<QSpinBox*>(freqBox)->value(), freq);
        QCOMPARE(page->findChild<QDoubleSpinBox*>(gainBox)->value(), (gain - 30) * 0.5);
        if (band == 3)
            QCOMPARE(page->Slider_Gain_2->value(), gain);
    }

    // A typed edit of PEQ 2 still pending while the user drags PEQ 4's
    // marker, the box keeping the focus: the edit goes out to its own
    // channel and band (twice, as every gain does), and the drag to PEQ 4.
    void typedEditOutlivesAnotherBandsDrag_data()
    {
        QTest::addColumn<int>("channel");
        QTest::addColumn<QString>("box");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QByteArray>("frame");
        QTest::addColumn<int>("sends");
        QTest::newRow("dB box") << 0 << "spinBox_Gain_2" << "4.5" << hex("000380ee0027002000") << 2;
        QTest::newRow("frequency box, channel 4") << 3 << "spinBox_Freq_2" << "2000" << hex("03038012011e002000") << 1;
    }
    void typedEditOutlivesAnotherBandsDrag()
    {
        QFETCH(int, channel);
        dev->setBand(channel, 5, uint16_t(ValueCodes::freqToIndex(5000)), 42, 32);
        open(channel, channel / 2);
        QFETCH(QString, box);
        QFETCH(QString, typed);
        auto* typedInto = page->findChild<QAbstractSpinBox*>(box);
        type(typedInto, typed);
        EqDriver::dragMarker(page.get(), page->widgetCurve, 5, QPoint(-4, 0), 20, *harness);
        QVERIFY(typedInto->hasFocus());
        QCOMPARE(int(dev->getCurBand()), 5);
        QFETCH(QByteArray, frame);
        QFETCH(int, sends);
        const QList<QByteArray> frames = bandFrames();
        QCOMPARE(frames.count(frame), sends);
        const int dragFrames = EqDriver::bandFrames(*harness, uint8_t(channel), 5).size();
        QVERIFY(dragFrames > 0);
        QCOMPARE(frames.size(), dragFrames + sends);
        QCOMPARE(dev->getBandFreq(channel, 3), uint16_t(uint8_t(frame[3]) | uint8_t(frame[4]) << 8));
        QCOMPARE(dev->getBandGain(channel, 3), uint16_t(uint8_t(frame[5])));
    }

    // A value typed into a band and taken by Enter, then within 0.2 s a
    // drag of that band's marker, held still past the page's step or let
    // go at once: the drag takes over what the typing still owed, its
    // second send included. The band's last frame is the drag's, and the
    // amplifier, the model, the editors and the marker end where the
    // marker was let go.
    void dragTakesOverTypedEdits_data()
    {
        QTest::addColumn<int>("band");
        QTest::addColumn<QString>("box");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("holdMs");
        QTest::addColumn<QString>("freqBox");
        QTest::addColumn<QString>("gainBox");
        QTest::addColumn<QString>("slider");
        QTest::newRow("PEQ 1 -6 dB, held")
            << 2 << "spinBox_Gain_1" << "-6" << 1000 << "spinBox_Freq_1" << "spinBox_Gain_1" << "Slider_Gain_1";
        QTest::newRow("PEQ 1 3.0 dB, let go")
            << 2 << "spinBox_Gain_1" << "3.0" << 0 << "spinBox_Freq_1" << "spinBox_Gain_1" << "Slider_Gain_1";
        QTest::newRow("low shelf 3.0 dB, let go")
            << 0 << "spinBox_LP_Gain" << "3.0" << 0 << "spinBox_LP_Freq" << "spinBox_LP_Gain" << "";
        QTest::newRow("high shelf 2000 Hz, held")
            << 1 << "spinBox_HP_Freq" << "2000" << 1000 << "spinBox_HP_Freq" << "spinBox_HP_Gain" << "";
    }
    void dragTakesOverTypedEdits()
    {
        QFETCH(int, band);
        QFETCH(QString, box);
        QFETCH(QString, typed);
        QFETCH(int, holdMs);
        dev->setBandFreq(0, band, uint16_t(ValueCodes::freqToIndex(200)));
        open(0, 0);
        harness->clearFrames();
        type(page->findChild<QAbstractSpinBox*>(box), typed);
        const QPoint end =
            EqDriver::dragMarker(page.get(), page->widgetCurve, band, QPoint(3, -6), 5, *harness, holdMs);
        const QWidget* surface = page->widgetCurve->widgetCurve;
        const int freq = EqDriver::freqAt(surface, end);
        const int gain = EqDriver::gainAt(surface, end);
        const QString wrong = EqDriver::bandEndsAt(*harness, page->widgetCurve, 0, band, freq, gain);
        QVERIFY2(wrong.isEmpty(), qPrintable(wrong));
        QFETCH(QString, freqBox);
        QFETCH(QString, gainBox);
        QFETCH(QString, slider);
        QCOMPARE(page->findChild<QSpinBox*>(freqBox)->value(), freq);
        QCOMPARE(page->findChild<QDoubleSpinBox*>(gainBox)->value(), (gain - 30) * 0.5);
        if (!slider.isEmpty())
            QCOMPARE(page->findChild<QSlider*>(slider)->value(), gain);
    }

    // A drag moves a band's frequency and gain only: a type or a Q edit of
    // the same band, pending while it goes on, still reaches the
    // amplifier, beside the drag's frequency and gain.
    void dragKeepsTheBandsOtherEdits_data()
    {
        QTest::addColumn<int>("band");
        QTest::addColumn<QString>("editor");
        QTest::addColumn<int>("typeEnable");
        QTest::addColumn<int>("q");
        QTest::newRow("low shelf type") << 0 << "comboBox_LP_Type" << 0x85 << 32;
        QTest::newRow("PEQ 2 Q") << 3 << "spinBox_Q_2" << 0x80 << 33;
    }
    void dragKeepsTheBandsOtherEdits()
    {
        QFETCH(int, band);
        QFETCH(QString, editor);
        dev->setBandFreq(0, band, uint16_t(ValueCodes::freqToIndex(200)));
        open(0, 0);
        harness->clearFrames();
        if (auto* combo = page->findChild<QComboBox*>(editor)) {
            chooseType(combo, 5);
        } else {
            auto* q = page->findChild<QSpinBox*>(editor);
            QTest::mouseClick(q, Qt::LeftButton, {}, QPoint(5, 5));
            QTest::keyClick(q, Qt::Key_Up);
        }
        const QPoint end = EqDriver::dragMarker(page.get(), page->widgetCurve, band, QPoint(3, -6), 5, *harness);
        const QWidget* surface = page->widgetCurve->widgetCurve;
        QFETCH(int, typeEnable);
        QFETCH(int, q);
        const QByteArray expected =
            EqDriver::bandRecord(typeEnable, EqDriver::freqAt(surface, end), EqDriver::gainAt(surface, end), q);
        QCOMPARE(EqDriver::amplifierBand(*harness, 0, band).toHex(), expected.toHex());
        QCOMPARE(EqDriver::lastBandRecord(*harness, 0x00, band).toHex(), expected.toHex());
    }

    void reloadShowsTheChannelAndKeepsPendingEdits()
    {
        dev->setBandType(1, 1, 5);
        dev->setEqBypass(1, 1);
        dev->setBandEnable(1, 6, 0);
        open(1, 0);
        QCOMPARE(page->comboBox_HP_Type->currentIndex(), 5);
        QVERIFY(page->spinBox_HP_Q->isHidden());
        QVERIFY(page->btn_ch2_bypass->isChecked());
        QVERIFY(!page->btn_Q5_Enable->isChecked());
        chooseType(page->comboBox_HP_Type, 0);
        dev->broadcastRefresh(cmd_reload, 0, 0);
        QCOMPARE(page->comboBox_HP_Type->currentIndex(), 0);
        QVERIFY(!page->spinBox_HP_Q->isHidden());
        settle();
        QCOMPARE(bandFrames(), QList<QByteArray>{hex("010180ee001e002000")});
    }
};

QTEST_MAIN(TestFormInputEQset)
#include "tst_forminputeqset.moc"
