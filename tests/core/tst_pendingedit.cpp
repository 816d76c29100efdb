// Pending edits: the two sending rules, saturation, the 500 ms step, and
// the table by channel and band that sends each edit where it was made.
#include "PendingEdits.h"

#include <QTest>

using Sends = QList<QList<int>>;   // {channel, band, value} per send

// The counters and the channel table are checked without a timer: a test plays a tick by calling
// the send functions itself. PendingEdit covers the rules for one value, PendingEdits the lookup
// by channel and band around it.
class TestPendingEdit : public QObject {
    Q_OBJECT
private:
    // Returns what one tick sends, in the order the table hands it over. `once` picks the rule
    // under test: sendEachOnce goes with change() and step(), sendEach with edit().
    static Sends tick(PendingEdits& edits, bool once = false)
    {
        Sends out;
        auto record = [&out](int ch, int band, int v) { out.append({ch, band, v}); };
        if (once)
            edits.sendEachOnce(record);
        else
            edits.sendEach(record);
        return out;
    }

private slots:
    // edits made before each tick (a digit per tick) -> sends per tick
    void sendRule_data()
    {
        QTest::addColumn<QString>("edits");
        QTest::addColumn<QString>("sends");
        QTest::newRow("one") << "1000" << "1000";
        QTest::newRow("burst") << "3000" << "1100";
        // Three edits earn a send at this tick and one at the next. The single edit before the
        // second tick keeps the burst alive, so a third send follows: 1110.
        QTest::newRow("burst extended") << "3100" << "1110";
        QTest::newRow("two bursts") << "2020" << "1111";
        QTest::newRow("past 255") << QString(QChar('9')) + "000" << "1100";
    }
    void sendRule()
    {
        QFETCH(QString, edits);
        QFETCH(QString, sends);
        PendingEdit e;
        QString got;
        for (QChar c : edits) {
            // One digit cannot spell 300, so 9 stands for it; the other digits mean themselves.
            const int n = c == QChar('9') ? 300 : c.digitValue();
            for (int i = 0; i < n; ++i)
                e.edit(i);
            got += e.takeSend() ? QChar('1') : QChar('0');
        }
        QCOMPARE(got, sends);
    }

    // Both counters must stop at 255. A byte that wrapped would show 300 - 256 = 44, and the value
    // must still follow the last call, 299.
    void countersSaturate()
    {
        PendingEdit e;
        for (int i = 0; i < 300; ++i) {
            e.edit(i);
            e.change(i);
        }
        QCOMPARE(int(e.sends()), 255);
        QCOMPARE(int(e.changes()), 255);
        QCOMPARE(e.value(), 299);
        // The second argument is a ceiling for the count: five changes with ceiling 2 leave 2.
        PendingEdit capped;
        for (int i = 0; i < 5; ++i)
            capped.change(i, 2);
        QCOMPARE(int(capped.changes()), 2);
    }

    // Seven changes, 100 to 106, wait for step() and then leave as one send with the last value.
    // That send clears the pending state, so a further step() has nothing to release.
    void stepTurnsChangesIntoOneSend()
    {
        PendingEdit e;
        QVERIFY(!e.takeOnce());
        for (int i = 0; i < 7; ++i)
            e.change(100 + i);
        QVERIFY(!e.takeOnce());   // nothing is sent before the step
        e.step();
        QVERIFY(e.takeOnce());
        QCOMPARE(e.value(), 106);
        QVERIFY(!e.pending());
        e.step();
        QVERIFY(!e.takeOnce());
    }

    void editsGoWhereTheyWereMade()
    {
        PendingEdits edits(4, 7, 8);
        QVERIFY(edits.edit(5, 3, 11));
        QVERIFY(edits.edit(4, 7, 22));
        QVERIFY(edits.edit(5, 3, 33));   // the same band again: the latest value
        // Sends come by channel and band, not by time of edit: channel 4 precedes channel 5, which
        // was edited first. Two edits of channel 5 band 3 earn the second send below; the single
        // edit of channel 4 does not.
        QCOMPARE(tick(edits), (Sends{{4, 7, 22}, {5, 3, 33}}));
        QCOMPARE(tick(edits), (Sends{{5, 3, 33}}));
        QVERIFY(tick(edits).isEmpty());
    }

    void channelsOutsideTheRangeAreRefused_data()
    {
        QTest::addColumn<int>("channel");
        QTest::addColumn<int>("band");
        QTest::newRow("input channel on an amplifier page") << 3 << 0;
        QTest::newRow("past the last channel") << 8 << 0;
        QTest::newRow("negative channel") << -1 << 0;
        QTest::newRow("band past the last") << 4 << 8;
        QTest::newRow("negative band") << 4 << -1;
    }
    void channelsOutsideTheRangeAreRefused()
    {
        QFETCH(int, channel);
        QFETCH(int, band);
        // Channels 4 to 7 with bands 0 to 7, so each row lies just outside one of the limits.
        PendingEdits edits(4, 7, 8);
        QVERIFY(!edits.edit(channel, band, 1));
        QVERIFY(!edits.change(channel, band, 1));
        edits.step();
        QVERIFY(tick(edits).isEmpty());
        QVERIFY(!edits.anyPending());
        QCOMPARE(edits.shown(channel, band, 42), 42);
    }

    void reloadShowsThePendingValue()
    {
        // Without a band count the edits land in band 0, as the send below shows. The pending 90
        // hides the loaded 10 until it has been sent.
        PendingEdits edits(0, 3);
        edits.change(2, 90);
        QCOMPARE(edits.shown(2, 10), 90);
        QCOMPARE(edits.shown(1, 10), 10);
        edits.step();
        QCOMPARE(tick(edits, true), (Sends{{2, 0, 90}}));
        QCOMPARE(edits.shown(2, 10), 10);
    }
};

QTEST_APPLESS_MAIN(TestPendingEdit)
#include "tst_pendingedit.moc"
