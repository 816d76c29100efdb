// The sweep's progress window driven by a transport's sweep signals: its
// window set-up, the values it shows, when it opens and closes, and that it
// only follows queued signals.
#include "CNetSweep.h"
#include "SweepProgress.h"

#include <QProgressBar>
#include <QPushButton>
#include <QTest>

#include <memory>

Q_DECLARE_METATYPE(QList<int>)

class TstSweepProgress : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void windowSetUp();
    void showsEachSentRequest_data();
    void showsEachSentRequest();
    void nextSweepStartsEmpty();
    void lateProgressNeverReopens();
    void destroyedTransportClosesIt();

private:
    void runSweep(const QList<int>& sent);
    const QProgressDialog& dialog() const { return ui->dialog(); }

    std::unique_ptr<CNetSweep> sweep;
    std::unique_ptr<SweepProgress> ui;
};

void TstSweepProgress::init()
{
    sweep = std::make_unique<CNetSweep>();
    ui = std::make_unique<SweepProgress>();
    ui->attach(sweep.get());
}

void TstSweepProgress::cleanup()
{
    ui.reset();
    sweep.reset();
}

// Started, the given requests sent, each step delivered before the next.
void TstSweepProgress::runSweep(const QList<int>& sent)
{
    emit sweep->sig_sweepStarted();
    QTRY_VERIFY(dialog().isVisible());
    for (int i : sent) {
        emit sweep->sig_sweepProgress(i);
        QTRY_COMPARE(dialog().value(), i);
    }
}

void TstSweepProgress::windowSetUp()
{
    const QProgressDialog& d = dialog();
    QVERIFY(!d.isVisible());
    QCOMPARE(d.parentWidget(), nullptr);
    QVERIFY(d.isWindow());
    QCOMPARE(d.findChild<QPushButton*>(), nullptr);
    QCOMPARE(d.windowModality(), Qt::WindowModal);
    QVERIFY(d.isModal());
    const Qt::WindowFlags flags = d.windowFlags();
    QVERIFY(flags.testFlag(Qt::WindowTitleHint));
    QVERIFY(flags.testFlag(Qt::CustomizeWindowHint));
    for (Qt::WindowType button : {Qt::WindowCloseButtonHint, Qt::WindowMinimizeButtonHint,
                                  Qt::WindowMaximizeButtonHint, Qt::WindowSystemMenuHint,
                                  Qt::WindowContextHelpButtonHint})
        QVERIFY2(!flags.testFlag(button), qPrintable(QString::number(button, 16)));
    QCOMPARE(d.minimum(), 0);
    QCOMPARE(d.maximum(), 255);
    QVERIFY(d.windowTitle().isEmpty());
    QVERIFY(d.labelText().isEmpty());
}

void TstSweepProgress::showsEachSentRequest_data()
{
    QTest::addColumn<QList<int>>("sent");
    QList<int> all;
    for (int i = 0; i < CNetSweep::sweepCount; ++i)
        all << i;
    QTest::newRow("first request") << QList<int>{0};
    QTest::newRow("a few") << QList<int>{0, 1, 2, 3};
    QTest::newRow("whole subnet") << all;
}

void TstSweepProgress::showsEachSentRequest()
{
    QFETCH(QList<int>, sent);
    runSweep(sent);
    // the last request (254) is one short of the range's end: no auto-reset
    QVERIFY(dialog().isVisible());
    QCOMPARE(dialog().value(), sent.last());

    // queued: nothing changes before the event loop runs
    emit sweep->sig_sweepSent();
    QVERIFY(dialog().isVisible());
    QTRY_VERIFY(!dialog().isVisible());
    QVERIFY(!dialog().wasCanceled());
}

void TstSweepProgress::nextSweepStartsEmpty()
{
    runSweep({0, 1, 200});
    emit sweep->sig_sweepSent();
    QTRY_VERIFY(!dialog().isVisible());

    emit sweep->sig_sweepStarted();
    QVERIFY(!dialog().isVisible());
    QTRY_VERIFY(dialog().isVisible());
    QCOMPARE(dialog().value(), -1);   // nothing sent yet
    emit sweep->sig_sweepProgress(0);
    QTRY_COMPARE(dialog().value(), 0);
}

void TstSweepProgress::lateProgressNeverReopens()
{
    runSweep({0});
    // past the dialog's own 50 ms first look, so that its time estimate
    // would have it show itself on the next value
    QTest::qWait(100);
    emit sweep->sig_sweepSent();
    for (int i = 1; i < CNetSweep::sweepCount; ++i)
        emit sweep->sig_sweepProgress(i);
    QTRY_COMPARE(dialog().value(), CNetSweep::sweepCount - 1);
    QCoreApplication::processEvents();
    QVERIFY(!dialog().isVisible());
}

void TstSweepProgress::destroyedTransportClosesIt()
{
    runSweep({0, 1, 2});
    sweep.reset();
    QTRY_VERIFY(!dialog().isVisible());
}

QTEST_MAIN(TstSweepProgress)
#include "tst_sweepprogress.moc"
