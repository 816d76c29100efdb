// The load page and its sweep against the emulated amplifier over UDP: the
// frames of Test and Record, the pacing (shortened by the sweep's pacing
// hook, recorded at its nominal lengths), the curve and reference the sweep
// leaves, an amplifier that stops answering, refusals during a sweep and
// offline, pending values that keep their channel, the status texts, and a
// GUI that keeps ticking and repainting while the sweep runs.
#include "AmpBehaviour.h"
#include "AmpEmulator.h"
#include "AmpHarness.h"
#include "AmpState.h"
#include "CTOPRZM7.h"
#include "FormLoad.h"
#include "FormWave.h"
#include "IDEVICE.h"
#include "IPROTOCOL.h"
#include "LoadSweep.h"
#include "RefreshCode.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QImage>
#include <QLoggingCategory>
#include <QScopeGuard>
#include <QSpinBox>
#include <QTest>
#include <QTimer>
#include <atomic>

namespace {

// The amplifier of the harness, made to stop answering impedance requests
// from one step on, load-status requests, or the level and status polls.
class FadingAmp : public AmpBehaviour {
public:
    explicit FadingAmp(AmpBehaviour& whole) : whole(whole) {}
    Answer answer(uint8_t cmd, const QByteArray& payload) override
    {
        const int step = payload.size() < 2 ? 0 : uint8_t(payload[0]) | uint8_t(payload[1]) << 8;
        const int from = silentFrom.load();
        if ((cmd == 0xA3 && from > 0 && step >= from) || (cmd == 0xA2 && statusSilent.load())
            || ((cmd == 0xA0 || cmd == 0xA1) && pollsSilent.load())) {
            Answer none;
            none.silent = true;
            return none;
        }
        return whole.answer(cmd, payload);
    }
    std::atomic<int> silentFrom{0};
    std::atomic<bool> statusSilent{false};
    std::atomic<bool> pollsSilent{false};   // the level and status polls

private:
    AmpBehaviour& whole;
};

// What the amplifier answers at each step: s / 10 ohms and s % 10 tenths,
// which the model stores as 2 * s, so every point is told apart.
uint32_t storedAt(int step)
{
    return uint32_t(2 * step);
}

QByteArray stepPayload(int step)
{
    return QByteArray(1, char(step & 0xFF)) + char(step >> 8);
}

// The pauses of a sweep whose last step is `lastStep`, as the amplifier's
// timing asks for them: 1 s before step 35, 150 ms after each of the first
// 101 answers (steps 35 to 135), 50 ms after each later one, and 200 ms
// before the load status.
QList<int> nominalPacing(int lastStep)
{
    QList<int> list{1000};
    for (int s = 35; s <= lastStep; ++s)
        list.append(s <= 135 ? 150 : 50);
    list.append(200);
    return list;
}

bool isGreen(QRgb c)
{
    return qAlpha(c) > 0 && qGreen(c) > 100 && qRed(c) < 80 && qBlue(c) < 80;
}

bool isRed(QRgb c)
{
    return qAlpha(c) > 0 && qRed(c) > 100 && qGreen(c) < 80 && qBlue(c) < 80;
}

// Either curve, or both where one is drawn over the other; not the grey
// axis nor the cyan grid.
bool isCurve(QRgb c)
{
    return qAlpha(c) > 0 && qBlue(c) < 80 && (qRed(c) > 100 || qGreen(c) > 100);
}

// The rows of column x holding pixels of a curve colour.
QList<int> curveRows(const QImage& image, int x, bool (*colour)(QRgb))
{
    QList<int> rows;
    for (int y = 0; y < image.height(); ++y)
        if (colour(image.pixel(x, y)))
            rows.append(y);
    return rows;
}

// The user's entry into a limit box: a click into it, the typed text over
// the old, then the key that ends it (or only the key: an arrow).
void enterLimit(QSpinBox* box, const QString& typed, Qt::Key key = Qt::Key_Return)
{
    QTest::mouseClick(box, Qt::LeftButton);
    box->selectAll();
    QTest::keyClicks(box, typed);
    QTest::keyClick(box, key);
}

// Leaves no box with the focus, so the next test's reload is no edit.
struct FocusReleased {
    ~FocusReleased()
    {
        if (QWidget* focused = QApplication::focusWidget())
            focused->clearFocus();
    }
};

} // namespace

class TestFormLoad : public QObject {
    Q_OBJECT
private:
    std::unique_ptr<AmpHarness> harness;
    std::unique_ptr<FadingAmp> fading;
    std::unique_ptr<FormLoad> page;
    IDEVICE* dev = nullptr;
    QList<int> paces;            // nominal pauses, in the order asked
    QList<int> answeredAtPause;  // waitReply clear when each pause began
    int finishedCount = 0;
    LoadSweep::Outcome lastOutcome;

    LoadSweep& sweep() { return page->widget_wave->sweep(); }

    void open(int ch)
    {
        dev->setCurChannel(uint8_t(ch));
        g_top->channelPair = uint8_t(ch >= 6 ? 1 : 0);
        dev->broadcastRefresh(cmd_reload, 0, 0);
    }
    void click(QWidget* w) { QTest::mouseClick(w, Qt::LeftButton); }
    QList<QByteArray> sent(uint8_t cmd)
    {
        harness->waitIdle();
        return harness->payloads(cmd);
    }
    // Pauses shortened to `realMs` each, recorded at their nominal length.
    void pace(int realMs)
    {
        sweep().setPacing([this, realMs](int nominal) {
            paces.append(nominal);
            answeredAtPause.append(g_top->waitReply ? 0 : 1);
            return realMs;
        });
    }
    // The event loop as the program runs it: QTest's waits sleep 10 ms
    // between passes, which would stretch every step of the sweep.
    bool waitFinished(int count, int ms = 30000)
    {
        if (finishedCount >= count)
            return true;
        QEventLoop loop;
        QTimer::singleShot(ms, &loop, &QEventLoop::quit);
        const auto c = connect(page->widget_wave, &FormWave::sweepFinished, &loop, [&] {
            if (finishedCount >= count)
                loop.quit();
        });
        loop.exec();
        disconnect(c);
        return finishedCount >= count;
    }
    void runSweepFrom(QPushButton* button)
    {
        const int before = finishedCount;
        click(button);
        harness->tick();
        QVERIFY(waitFinished(before + 1));
    }

private slots:
    void initTestCase()
    {
        QLoggingCategory::setFilterRules(QStringLiteral("dovan.*.debug=false"));
        harness = std::make_unique<AmpHarness>();
        dev = g_top->device;
        fading = std::make_unique<FadingAmp>(harness->amplifier());
        harness->emulator().setBehaviour(fading.get());
        for (int s = LoadSweep::firstStep; s <= LoadSweep::lastStep; ++s)
            harness->amplifier().setImpedance(uint16_t(s), uint8_t(s / 10), uint8_t(s % 10));
        page = std::make_unique<FormLoad>();
        connect(page->widget_wave, &FormWave::sweepFinished, this, [this](const LoadSweep::Outcome& o) {
            ++finishedCount;
            lastOutcome = o;
        });
        page->show();
        QVERIFY(QTest::qWaitForWindowActive(page.get()));
    }

    void init()
    {
        harness->goOnline();
        fading->silentFrom = 0;
        fading->statusSilent = false;
        fading->pollsSilent = false;
        paces.clear();
        answeredAtPause.clear();
        pace(0);
        dev->setLoadRecord(0);
        for (int a = 0; a < 4; ++a)
            for (int i = 0; i < LoadSweep::points; ++i)
                dev->setWaveValue(a, i, 300);   // an old reference at 30 ohms (row 81)
        open(5);
    }

    void cleanup()
    {
        QVERIFY(QTest::qWaitFor([&] { return !sweep().running(); }, 30000));
        harness->tick(3);
        QTest::qWait(150);   // a pending start after the test-mode pause
        QVERIFY(QTest::qWaitFor([&] { return !sweep().running(); }, 30000));
        harness->tick(3);
        page->show();
        page->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(page.get()));
    }

    // Test and Record on channel 2 while the current channel is 5: the mode,
    // then every step after the answer to the one before, then the status.
    void sweepFramesAndCurve_data()
    {
        QTest::addColumn<bool>("record");
        QTest::addColumn<QByteArray>("modeFrame");
        QTest::newRow("test") << false << QByteArray::fromHex("110601");
        QTest::newRow("record") << true << QByteArray::fromHex("110602");
    }
    void sweepFramesAndCurve()
    {
        QFETCH(bool, record);
        QFETCH(QByteArray, modeFrame);
        MessageBoxCloser closer;
        runSweepFrom(record ? page->btn_RecordEnable : page->btn_TestEnable);

        QCOMPARE(sent(0x43), QList<QByteArray>{modeFrame});
        QList<QByteArray> steps;
        for (int s = 35; s <= 396; ++s)
            steps.append(stepPayload(s));
        QCOMPARE(sent(0xA3), steps);
        QList<uint8_t> order = harness->commands();
        order.removeIf([](uint8_t c) { return c == 0xA3; });
        QCOMPARE(order, (QList<uint8_t>{0x43, 0xA2}));
        QCOMPARE(harness->commands().last(), uint8_t(0xA2));

        QCOMPARE(paces, nominalPacing(396));
        QCOMPARE(paces.count(150), 101);
        QCOMPARE(answeredAtPause.count(0), 0);   // every pause counted from an answer
        QVERIFY(lastOutcome.complete());
        QCOMPARE(lastOutcome.ampIndex, 1);
        QCOMPARE(dev->getSweepRunning(), uint8_t(0));
        QCOMPARE(dev->getLoadTestEnable(1), uint8_t(record ? 2 : 1));
        for (int i = 0; i < 362; ++i) {
            QCOMPARE(g_top->waveCurve[1][i], storedAt(35 + i));
            QCOMPARE(dev->getWaveValue(1, i), uint16_t(record ? storedAt(35 + i) : 300));
        }
        QCOMPARE(closer.shown, 0);

        // a later reload draws the sweep green and the reference red dotted
        open(5);
        const QImage& image = page->widget_wave->image();
        const int x = 150, row = FormWave::rowFor(storedAt(35 + x));
        // drawn over each other when the sweep became the reference
        const QList<int> sweptRows = curveRows(image, x, record ? isCurve : isGreen);
        QVERIFY(!sweptRows.isEmpty());
        QVERIFY2(sweptRows.first() >= row - 2 && sweptRows.last() <= row + 1,
                 qPrintable(QString::number(sweptRows.first())));
        if (!record) {
            const QList<int> refRows = curveRows(image, x, isRed);
            QVERIFY(!refRows.isEmpty());
            QVERIFY(refRows.first() >= 80 && refRows.last() <= 81);
        } else {
            const QList<int> refRows = curveRows(image, x, [](QRgb c) { return isCurve(c) && qRed(c) > 100; });
            QVERIFY(!refRows.isEmpty());
            QVERIFY(refRows.first() >= row - 2 && refRows.last() <= row + 1);
        }
    }

    // A step left unanswered ends the sweep after that step: no point for
    // it, the status is still read, and the page says what happened.
    void amplifierStopsAnsweringAtStep100_data()
    {
        QTest::addColumn<bool>("record");
        QTest::newRow("test") << false;
        QTest::newRow("record keeps the old reference") << true;
    }
    void amplifierStopsAnsweringAtStep100()
    {
        QFETCH(bool, record);
        fading->silentFrom = 100;
        MessageBoxCloser closer;
        QElapsedTimer t;
        t.start();
        runSweepFrom(record ? page->btn_RecordEnable : page->btn_TestEnable);
        QVERIFY(t.elapsed() >= 1500);   // the silent step awaited 1500 ms

        const QList<QByteArray> steps = sent(0xA3);
        QCOMPARE(steps.first(), stepPayload(35));
        QCOMPARE(steps.last(), stepPayload(100));
        // given up on during its first attempt (2 s), which is cut short:
        // no second attempt follows the sweep's end
        QCOMPARE(steps.count(stepPayload(100)), 1);
        QVERIFY(!steps.contains(stepPayload(101)));
        QCOMPARE(harness->commands().last(), uint8_t(0xA2));
        QCOMPARE(paces, nominalPacing(100));
        QCOMPARE(dev->getSweepRunning(), uint8_t(0));
        QCOMPARE(lastOutcome.answered, 65);   // steps 35 to 99
        QCOMPARE(sweep().storedPoints(1), 65);
        QCOMPARE(g_top->waveCurve[1][64], storedAt(99));
        QCOMPARE(g_top->waveCurve[1][65], 0u);   // no stale reading for step 100
        for (int i = 0; i < 362; ++i)
            QCOMPARE(dev->getWaveValue(1, i), uint16_t(300));
        QTRY_COMPARE(closer.shown, 1);
        QVERIFY(closer.text.contains(QStringLiteral("incomplete")));
        QVERIFY(closer.text.contains(QStringLiteral(" 65 ")));
        QCOMPARE(closer.text.contains(QStringLiteral("reference")), record);
    }

    // A whole sweep whose load status is not answered keeps its curve (and,
    // recording, its reference) and says that the status is not the new one.
    void unansweredStatusIsSaid()
    {
        fading->statusSilent = true;
        MessageBoxCloser closer;
        runSweepFrom(page->btn_RecordEnable);
        QVERIFY(lastOutcome.complete());
        QVERIFY(!lastOutcome.statusAnswered);
        QCOMPARE(dev->getSweepRunning(), uint8_t(0));
        QCOMPARE(dev->getWaveValue(1, 361), uint16_t(storedAt(396)));
        QTRY_COMPARE(closer.shown, 1);
        QVERIFY(closer.text.contains(QStringLiteral("load status")));
    }

    // Record queued behind polls the amplifier leaves unanswered, each
    // costing its attempts' real time-outs: the sweep gives up on its first
    // step and then on the load status before any of it went out, and says
    // so. What the test queued (its start, the step, the status read) is
    // taken back, so none of it reaches the amplifier once the page has told
    // the test incomplete; the polls and a limit edited beside it go out.
    void givesUpBehindUnansweredPolls_data()
    {
        QTest::addColumn<bool>("usb");
        QTest::newRow("network") << false;
        QTest::newRow("USB") << true;
    }
    void givesUpBehindUnansweredPolls()
    {
        QFETCH(bool, usb);
        const FocusReleased released;
        dev->setLoadHighLimit(1, 30);
        dev->setLoadLowLimit(1, 0);
        open(5);
        if (usb) {
            harness->useUsb();
            QVERIFY(g_top->protocol->openUsb());
        }
        auto restore = qScopeGuard([&] {
            fading->pollsSilent = false;
            harness->waitIdle(40000);
            if (usb)
                g_top->protocol->closeUsb();
            harness->useNetwork();
        });
        fading->pollsSilent = true;
        MessageBoxCloser closer;
        dev->readLevels();
        dev->readAmpStatus();
        const int before = finishedCount;
        click(page->btn_RecordEnable);
        page->spx_LoadH->setFocus();
        page->spx_LoadH->selectAll();
        QTest::keyClicks(page->spx_LoadH, QStringLiteral("4"));
        harness->tick();
        QVERIFY(waitFinished(before + 1));
        QCOMPARE(lastOutcome.answered, 0);
        QVERIFY(!lastOutcome.statusAnswered);
        QTRY_COMPARE(closer.shown, 1);
        QVERIFY(closer.text.contains(QStringLiteral("after 0 of 362")));
        const qint64 told = closer.shownAtMs.first();
        QVERIFY(harness->waitIdle(40000));

        QStringList all, afterTold;
        for (const AmpEmulator::ReceivedFrame& f : harness->emulator().received()) {
            const QByteArray frame = QByteArray(1, char(f.request.cmd)) + f.request.payload;
            const QString seen = QStringLiteral("%1 at %2 ms").arg(QString::fromLatin1(frame.toHex(' '))).arg(f.atMs - told);
            all << seen;
            const bool ofTheTest = f.request.cmd == 0xA3 || f.request.cmd == 0xA2
                || (f.request.cmd == 0x43 && f.request.payload.startsWith(QByteArray::fromHex("1106")));
            if (ofTheTest && f.atMs >= told)
                afterTold << seen;
        }
        qInfo("%s, frames by their time from the box: %s", usb ? "USB" : "network", qPrintable(all.join(", ")));
        QVERIFY2(afterTold.isEmpty(), qPrintable(afterTold.join(", ")));
        QVERIFY(sent(0xA0).size() >= 1);
        QVERIFY(sent(0xA1).size() >= 1);
        QVERIFY(sent(0x43).contains(QByteArray::fromHex("110704")));
    }

    // The value-to-row table of the plot, on the image's pixels: a flat
    // curve lights row y (and, antialiased, y - 1); row 311 is the axis,
    // whose inner half lies in the last row.
    void valueToRow_data()
    {
        QTest::addColumn<uint32_t>("value");
        QTest::addColumn<int>("row");
        QTest::newRow("450 on the top border") << 450u << 11;
        QTest::newRow("401") << 401u << 11;
        QTest::newRow("400 is 40 ohms") << 400u << 31;
        QTest::newRow("300") << 300u << 81;
        QTest::newRow("201 truncates") << 201u << 131;
        QTest::newRow("200") << 200u << 131;
        QTest::newRow("100") << 100u << 231;
        QTest::newRow("30") << 30u << 301;
        QTest::newRow("25 on the axis") << 25u << 311;
        QTest::newRow("0 on the axis") << 0u << 311;
        QTest::newRow("largest value on the top border") << 0xFFFFFFFFu << 11;
    }
    void valueToRow()
    {
        QFETCH(uint32_t, value);
        QFETCH(int, row);
        for (int i = 0; i < LoadSweep::points; ++i) {
            g_top->waveCurve[0][i] = value;
            dev->setWaveValue(0, i, uint16_t(std::min<uint32_t>(value, 0xFFFF)));
        }
        open(4);
        const QImage& image = page->widget_wave->image();
        QCOMPARE(image.size(), QSize(511, 311));
        for (int x : {130, 150, 170}) {
            const QList<int> rows = curveRows(image, x, isCurve);
            QVERIFY2(!rows.isEmpty(), qPrintable(QStringLiteral("column %1").arg(x)));
            QVERIFY2(rows.first() >= row - 1 && rows.last() <= std::min(row, 310),
                     qPrintable(QStringLiteral("rows %1-%2").arg(rows.first()).arg(rows.last())));
        }
        QVERIFY(curveRows(image, 400, isGreen).isEmpty());   // the curves end at x 361
    }

    // A reload for another page's channel leaves the caption, the values and
    // the plot as they are.
    void otherChannelsLeaveThePage()
    {
        dev->setLoadHighLimit(1, 44);
        open(5);
        const QImage before = page->widget_wave->image();
        QCOMPARE(page->ch_label->text(), QStringLiteral("Channel2 Load Settings"));
        dev->setLoadHighLimit(1, 55);
        for (int i = 0; i < LoadSweep::points; ++i)
            dev->setWaveValue(1, i, 100);
        open(0);
        QCOMPARE(page->ch_label->text(), QStringLiteral("Channel2 Load Settings"));
        QCOMPARE(page->spx_LoadH->value(), 44);
        QCOMPARE(page->widget_wave->image(), before);
        QCOMPARE(page->widget_wave->shownIndex(), uint8_t(1));
    }

    // Test, Record and a second start during a sweep change nothing; nor
    // does closing the page, from the click on; the page's second send of a
    // double click goes out during the sweep and starts nothing.
    void refusedDuringSweep()
    {
        sweep().setPacing([](int nominal) { return nominal == 1000 ? 600 : 0; });   // the lead
        click(page->btn_TestEnable);
        click(page->btn_TestEnable);
        page->close();   // the test is on its way: the page stays
        QVERIFY(page->isVisible());
        harness->tick();
        page->close();
        QVERIFY(page->isVisible());
        QTRY_VERIFY(sweep().running());
        harness->tick();   // the second send of the burst
        click(page->btn_RecordEnable);
        click(page->btn_TestEnable);
        dev->broadcastRefresh(cmd_start_testload, 6, 0);
        page->close();
        QVERIFY(page->isVisible());
        QCOMPARE(dev->getLoadRecord(), uint8_t(0));
        harness->tick(3);
        QVERIFY(waitFinished(finishedCount + 1));
        QCOMPARE(sent(0x43), (QList<QByteArray>{QByteArray::fromHex("110601"), QByteArray::fromHex("110601")}));
        QCOMPARE(sent(0xA3).size(), 362);
        QCOMPARE(lastOutcome.ampIndex, 1);
        page->close();
        QVERIFY(!page->isVisible());
    }

    void refusedOffline()
    {
        harness->goOffline();
        click(page->btn_TestEnable);
        click(page->btn_RecordEnable);
        harness->tick(2);
        QCOMPARE(dev->getLoadRecord(), uint8_t(0));
        harness->goOnline();
        harness->tick(2);
        QTest::qWait(200);
        QVERIFY(!sweep().running());
        QVERIFY(sent(0x43).isEmpty());
        QVERIFY(sent(0xA3).isEmpty());
    }

    // The sweep belongs to the channel Test was clicked for, even when
    // another page makes an input channel current before the tick; a start
    // naming no amplifier channel never sweeps.
    void sweepKeepsItsChannel()
    {
        const int before = finishedCount;
        click(page->btn_TestEnable);
        open(0);
        harness->tick();
        QVERIFY(waitFinished(before + 1));
        QCOMPARE(sent(0x43), QList<QByteArray>{QByteArray::fromHex("110601")});
        QCOMPARE(lastOutcome.ampIndex, 1);
        QCOMPARE(g_top->waveCurve[1][0], storedAt(35));

        harness->clearFrames();
        dev->broadcastRefresh(cmd_start_testload, 0, 0);
        QVERIFY(!sweep().running());
        QTest::qWait(50);
        QVERIFY(sent(0xA3).isEmpty());
    }

    // Each limit is sent to the channel it was edited for.
    void limitKeepsItsChannel_data()
    {
        QTest::addColumn<QString>("box");
        QTest::addColumn<QByteArray>("frame");
        QTest::addColumn<int>("id");
        QTest::newRow("high limit") << "spx_LoadH" << QByteArray::fromHex("110718") << 7;
        QTest::newRow("low limit") << "spx_LoadL" << QByteArray::fromHex("110818") << 8;
    }
    // Typing "24" is two edits: sent on two ticks, both with 24, to channel 2
    // although the next page opened was channel 3's.
    void limitKeepsItsChannel()
    {
        QFETCH(QString, box);
        QFETCH(QByteArray, frame);
        QFETCH(int, id);
        dev->setLoadHighLimit(2, 0);
        dev->setLoadLowLimit(2, 0);
        dev->setLoadHighLimit(1, 99);   // room for 24 on either side of the other limit
        dev->setLoadLowLimit(1, 0);
        open(5);
        auto* spin = page->findChild<QSpinBox*>(box);
        spin->setFocus();
        spin->selectAll();
        QTest::keyClicks(spin, QStringLiteral("24"));
        page->close();
        open(6);   // another strip's page before the tick
        harness->tick(2);
        QCOMPARE(sent(0x43), (QList<QByteArray>{frame, frame}));
        const uint8_t stored = id == 7 ? dev->getLoadHighLimit(1) : dev->getLoadLowLimit(1);
        const uint8_t other = id == 7 ? dev->getLoadHighLimit(2) : dev->getLoadLowLimit(2);
        QCOMPARE(stored, uint8_t(24));
        QCOMPARE(other, uint8_t(0));
    }

    // Model limits of channel 2, an entry into one box -> what the box
    // shows, what goes out, what the model holds. An entry that would meet
    // or cross the other limit stops one short of it. A box with keyboard
    // tracking takes each keystroke: a value on its way is taken bounded but
    // left as typed, so 60 can be typed above a low limit of 50 although its
    // 6 alone would cross.
    void limitsStayApart_data()
    {
        QTest::addColumn<int>("low");
        QTest::addColumn<int>("high");
        QTest::addColumn<QString>("box");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("shown");
        QTest::addColumn<QList<QByteArray>>("frames");
        QTest::addColumn<int>("heldLow");
        QTest::addColumn<int>("heldHigh");
        const auto twice = [](const char* hex) {
            const QByteArray frame = QByteArray::fromHex(hex);
            return QList<QByteArray>{frame, frame};
        };
        const int enter = Qt::Key_Return;
        QTest::newRow("low 50 above a high of 10")
            << 0 << 10 << "spx_LoadL" << "50" << enter << 9 << twice("110809") << 9 << 10;
        QTest::newRow("low 50 left with Tab")
            << 0 << 10 << "spx_LoadL" << "50" << int(Qt::Key_Tab) << 9 << twice("110809") << 9 << 10;
        QTest::newRow("low equal to the high")
            << 0 << 10 << "spx_LoadL" << "10" << enter << 9 << twice("110809") << 9 << 10;
        QTest::newRow("low below the high")
            << 0 << 10 << "spx_LoadL" << "7" << enter << 7 << twice("110807") << 7 << 10;
        QTest::newRow("low arrow up onto the high")
            << 10 << 11 << "spx_LoadL" << "" << int(Qt::Key_Up) << 10
            << QList<QByteArray>{QByteArray::fromHex("11080a")} << 10 << 11;
        QTest::newRow("high 20 below a low of 50")
            << 50 << 99 << "spx_LoadH" << "20" << enter << 51 << twice("110733") << 50 << 51;
        QTest::newRow("high equal to the low")
            << 50 << 99 << "spx_LoadH" << "50" << enter << 51 << twice("110733") << 50 << 51;
        QTest::newRow("high 60 typed past its crossing 6")
            << 50 << 99 << "spx_LoadH" << "60" << enter << 60 << twice("11073c") << 50 << 60;
        QTest::newRow("high 60 left with Tab")
            << 50 << 99 << "spx_LoadH" << "60" << int(Qt::Key_Tab) << 60 << twice("11073c") << 50 << 60;
        QTest::newRow("high arrow down onto the low")
            << 10 << 11 << "spx_LoadH" << "" << int(Qt::Key_Down) << 11
            << QList<QByteArray>{QByteArray::fromHex("11070b")} << 10 << 11;
        QTest::newRow("high 0 above the lowest low")
            << 0 << 50 << "spx_LoadH" << "0" << enter << 1 << twice("110701") << 0 << 1;
        QTest::newRow("low 99 below the highest high")
            << 0 << 99 << "spx_LoadL" << "99" << enter << 98 << twice("110862") << 98 << 99;
    }
    void limitsStayApart()
    {
        QFETCH(int, low);
        QFETCH(int, high);
        QFETCH(QString, box);
        QFETCH(QString, typed);
        QFETCH(int, key);
        QFETCH(int, shown);
        FocusReleased released;
        dev->setLoadLowLimit(1, uint8_t(low));
        dev->setLoadHighLimit(1, uint8_t(high));
        open(5);
        auto* spin = page->findChild<QSpinBox*>(box);
        enterLimit(spin, typed, Qt::Key(key));
        QCOMPARE(spin->value(), shown);
        QCOMPARE(spin->text(), QString::number(shown));   // no typed text left behind
        harness->tick(3);
        QTEST(sent(0x43), "frames");
        QTEST(int(dev->getLoadLowLimit(1)), "heldLow");
        QTEST(int(dev->getLoadHighLimit(1)), "heldHigh");
        QCOMPARE(page->spx_LoadL->value(), int(dev->getLoadLowLimit(1)));
        QCOMPARE(page->spx_LoadH->value(), int(dev->getLoadHighLimit(1)));
    }

    // The bound is the other limit as the page shows it, an edit not yet
    // sent included; both go out in the page's order, high then low.
    void boundFollowsThePendingOtherLimit()
    {
        FocusReleased released;
        dev->setLoadLowLimit(1, 0);
        dev->setLoadHighLimit(1, 99);
        open(5);
        enterLimit(page->spx_LoadH, QStringLiteral("20"));
        enterLimit(page->spx_LoadL, QStringLiteral("30"));
        QCOMPARE(page->spx_LoadL->value(), 19);
        harness->tick(3);
        const QByteArray high = QByteArray::fromHex("110714"), low = QByteArray::fromHex("110813");
        QCOMPARE(sent(0x43), (QList<QByteArray>{high, low, high, low}));
        QCOMPARE(dev->getLoadHighLimit(1), uint8_t(20));
        QCOMPARE(dev->getLoadLowLimit(1), uint8_t(19));
    }

    // Limits the amplifier reported the wrong way round show as they are and
    // go out only when edited, then bounded by the other box.
    void reportedCrossedLimitsAreBoundedOnEdit()
    {
        FocusReleased released;
        dev->setLoadLowLimit(1, 40);
        dev->setLoadHighLimit(1, 20);
        open(5);
        QCOMPARE(page->spx_LoadL->value(), 40);
        QCOMPARE(page->spx_LoadH->value(), 20);
        harness->tick(3);
        QVERIFY(sent(0x43).isEmpty());
        enterLimit(page->spx_LoadH, QString(), Qt::Key_Up);
        QCOMPARE(page->spx_LoadH->value(), 41);
        harness->tick(3);
        QCOMPARE(sent(0x43), QList<QByteArray>{QByteArray::fromHex("110729")});
    }

    // The amplifier's load-status answer as the page shows it after its
    // sixth tick, in both languages.
    void statusTexts_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<int>("whole");
        QTest::addColumn<int>("tenths");
        QTest::addColumn<bool>("chinese");
        QTest::addColumn<QString>("statusText");
        QTest::addColumn<QString>("averageText");
        QTest::newRow("normal, zero") << 0 << 0 << 0 << false << "Normal" << "0.0";
        QTest::newRow("one digit") << 1 << 0 << 4 << false << "LowFreq Error" << "0.8";
        QTest::newRow("M-H") << 6 << 61 << 7 << false << "M-H Freq Error" << "123.4";
        QTest::newRow("M-H in Chinese") << 6 << 4 << 0 << true << QString::fromUtf8("中高频错误") << "8.0";
        QTest::newRow("L-M-H") << 7 << 8 << 5 << false << "L-M-H Freq Error" << "17.0";
        QTest::newRow("testing") << 8 << 0 << 0 << true << QString::fromUtf8("测试中") << "0.0";
        QTest::newRow("unknown code") << 9 << 0 << 0 << false << "Normal" << "0.0";
    }
    void statusTexts()
    {
        QFETCH(int, status);
        QFETCH(int, whole);
        QFETCH(int, tenths);
        QFETCH(bool, chinese);
        QByteArray reply(12, '\0');
        reply[1] = char(status);     // amplifier channel 2
        reply[6] = char(whole);
        reply[7] = char(tenths);
        harness->amplifier().setLoadStatus(reply);
        dev->setLanguage(chinese ? 1 : 0);
        g_top->waitReply = 1;
        dev->readLoadStatus();
        QTRY_VERIFY(!g_top->waitReply);
        harness->tick(6);
        QTEST(page->btn_LoadStatus->text(), "statusText");
        QTEST(page->btn_Averrange->text(), "averageText");
        dev->setLanguage(0);
        harness->tick();
    }

    void languagePass()
    {
        dev->setLanguage(1);
        harness->tick();
        open(7);
        QCOMPARE(page->windowTitle(), QString::fromUtf8("负载设置"));
        QCOMPARE(page->label_3->text(), QString::fromUtf8("监测平均阻值"));
        QCOMPARE(page->ch_label->text(), QString::fromUtf8("通道4负载设置"));
        dev->setLanguage(0);
        harness->tick();
        open(4);
        QCOMPARE(page->windowTitle(), QStringLiteral("Load Setting"));
        QCOMPARE(page->ch_label->text(), QStringLiteral("Channel1 Load Settings"));
    }

    // Between the steps the event loop runs: the tick of every display and
    // the plot's repaints go on, and the page's own status refresh replaces
    // "Testing" while the sweep runs.
    void guiStaysLiveDuringSweep()
    {
        sweep().setPacing([](int nominal) { return nominal / 10; });
        struct PaintCounter : QObject {
            int paints = 0;
            bool eventFilter(QObject*, QEvent* e) override
            {
                if (e->type() == QEvent::Paint)
                    ++paints;
                return false;
            }
        } counter;
        page->widget_wave->installEventFilter(&counter);
        int ticks = 0;
        qint64 longestGap = 0, last = -1;
        QElapsedTimer clock;
        clock.start();
        QTimer tickTimer;
        QStringList shown;   // the status text as each tick during the sweep found it
        connect(&tickTimer, &QTimer::timeout, this, [&] {
            if (sweep().running() && (shown.isEmpty() || shown.last() != page->btn_LoadStatus->text()))
                shown.append(page->btn_LoadStatus->text());
            harness->tick();
            if (sweep().running()) {
                ++ticks;
                if (last >= 0)
                    longestGap = std::max(longestGap, clock.elapsed() - last);
                last = clock.elapsed();
            }
        });
        tickTimer.start(100);
        const int before = finishedCount;
        click(page->btn_TestEnable);
        QTRY_VERIFY(sweep().running());
        const int paintsAtStart = counter.paints;
        QVERIFY(waitFinished(before + 1));
        tickTimer.stop();
        page->widget_wave->removeEventFilter(&counter);
        QVERIFY2(ticks >= 15, qPrintable(QString::number(ticks)));
        QVERIFY2(longestGap < 1000, qPrintable(QString::number(longestGap)));
        QVERIFY2(counter.paints - paintsAtStart >= 15, qPrintable(QString::number(counter.paints)));
        QVERIFY(lastOutcome.complete());
        QCOMPARE(shown, (QStringList{QStringLiteral("Testing"), QStringLiteral("Normal")}));
    }
};

QTEST_MAIN(TestFormLoad)
#include "tst_formload.moc"
