/*
 * Runs typed text, shown text and mouse clicks through the unit boxes and the dB box, with German
 * as the default locale so that a decimal comma slipping in would show. The unit boxes hold
 * integer codes (a frequency index, a bandwidth index, a sample count) and the tests go from code
 * to text and back. The window and its six boxes are built anew by init for a test or data row, so
 * no value or focus carries over. The click test needs a window that can become active, since it
 * depends on real keyboard focus.
 */
#include "CDelayFeetSpinBox.h"
#include "CDelayMeterSpinBox.h"
#include "CDelaySecSpinBox.h"
#include "CEQQSpinBox.h"
#include "CFreqSpinBox.h"
#include "QDoubleSpinBoxCliced.h"

#include <QLineEdit>
#include <QLocale>
#include <QVBoxLayout>
#include <QtTest>

#include <memory>

namespace {

// Gives the tests access to the boxes' line edits.
template <class Box>
class Exposed : public Box {
public:
    using Box::Box;
    using Box::lineEdit;
    using Box::textFromValue;
};

} // namespace

class TestSpinBoxes : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void textsUnderACommaLocale();
    void typedTextMapsToCodes_data();
    void typedTextMapsToCodes();
    void validatorsAcceptTheirOwnTexts();
    void leavingADelayBoxKeepsItsValue();
    void doubleBoxKeepsTheDot();
    void clickAndTypeReplacesTheText();

private:
    std::unique_ptr<QWidget> m_window;
    // These six are children of m_window and owned by it, so the pointers dangle between cleanup
    // and the next init.
    Exposed<CFreqSpinBox>* m_freq = nullptr;
    Exposed<CEQQSpinBox>* m_q = nullptr;
    Exposed<CDelaySecSpinBox>* m_ms = nullptr;
    Exposed<CDelayFeetSpinBox>* m_feet = nullptr;
    Exposed<CDelayMeterSpinBox>* m_metres = nullptr;
    QDoubleSpinBoxCliced* m_db = nullptr;
};

void TestSpinBoxes::initTestCase()
{
    // A decimal comma must not reach the boxes' texts or parsing.
    QLocale::setDefault(QLocale(QLocale::German));
}

void TestSpinBoxes::init()
{
    m_window = std::make_unique<QWidget>();
    auto* layout = new QVBoxLayout(m_window.get());
    m_freq = new Exposed<CFreqSpinBox>(m_window.get());
    // No range is set on this one below: textsUnderACommaLocale checks the maximum of 39 that it
    // brings itself.
    m_q = new Exposed<CEQQSpinBox>(m_window.get());
    m_ms = new Exposed<CDelaySecSpinBox>(m_window.get());
    m_feet = new Exposed<CDelayFeetSpinBox>(m_window.get());
    m_metres = new Exposed<CDelayMeterSpinBox>(m_window.get());
    m_db = new QDoubleSpinBoxCliced(m_window.get());
    m_freq->setRange(35, 394);
    // The casts give the list one element type, which could not be deduced from three different
    // Exposed types. The top, 48000, is 1000 ms at 48 samples to the millisecond.
    for (QSpinBox* box : {static_cast<QSpinBox*>(m_ms), static_cast<QSpinBox*>(m_feet), static_cast<QSpinBox*>(m_metres)})
        box->setRange(0, 48000);
    m_db->setRange(-15.0, 15.0);
    m_db->setDecimals(1);
    for (QWidget* w : {static_cast<QWidget*>(m_freq), static_cast<QWidget*>(m_q), static_cast<QWidget*>(m_ms),
                       static_cast<QWidget*>(m_feet), static_cast<QWidget*>(m_metres), static_cast<QWidget*>(m_db)})
        layout->addWidget(w);
}

void TestSpinBoxes::cleanup()
{
    m_window.reset();
}

void TestSpinBoxes::textsUnderACommaLocale()
{
    QCOMPARE(m_q->maximum(), 39);
    QCOMPARE(m_q->text(), QString("0.011")); // shown at once, not "0"
    m_q->setValue(32);
    QCOMPARE(m_q->text(), QString("1.168"));
    m_freq->setValue(35);
    QCOMPARE(m_freq->text(), QString("19.7"));
    m_freq->setValue(238);
    QCOMPARE(m_freq->text(), QString("1000"));
    m_ms->setValue(7);
    QCOMPARE(m_ms->text(), QString("0.14"));
    m_ms->setValue(48000);
    m_feet->setValue(48000);
    m_metres->setValue(48000);
    QCOMPARE(m_ms->text(), QString("1000.00"));
    QCOMPARE(m_feet->text(), QString("1127.501"));
    QCOMPARE(m_metres->text(), QString("343.662"));
    // A form or the application setting its own locale changes nothing.
    m_q->setLocale(QLocale(QLocale::German));
    QCOMPARE(m_q->locale(), QLocale::c());
}

// The box column picks a box by position: 0 frequency, 1 bandwidth, 2 ms, 3 feet, 4 metres.
// typedTextMapsToCodes lists its boxes in that same order.
void TestSpinBoxes::typedTextMapsToCodes_data()
{
    QTest::addColumn<int>("box");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("value");
    QTest::newRow("freq 20") << 0 << "20" << 36;
    QTest::newRow("freq tie 100") << 0 << "100" << 118;
    // The text alone maps to index 0; the box's range then lifts it to 35.
    QTest::newRow("freq 5 stops at the minimum") << 0 << "5" << 35;
    QTest::newRow("freq 30000") << 0 << "30000" << 394;
    QTest::newRow("freq with unit") << 0 << "1000 Hz" << 238;
    QTest::newRow("bw 1.168") << 1 << "1.168" << 32;
    QTest::newRow("bw 1.2") << 1 << "1.2" << 33;
    QTest::newRow("bw 5 stops at 39") << 1 << "5" << 39;
    QTest::newRow("bw 0") << 1 << "0" << 0;
    QTest::newRow("ms 1000") << 2 << "1000" << 48000;
    // 5000 ms would be 240000 samples and the -5 ms of the next row -240; both are brought into 0
    // to 48000 instead of being refused.
    QTest::newRow("ms 5000 stops at the maximum") << 2 << "5000" << 48000;
    QTest::newRow("ms negative stops at 0") << 2 << "-5" << 0;
    QTest::newRow("ft 1127") << 3 << "1127ft" << 47978;
    QTest::newRow("m 343") << 4 << "343 m" << 47907;
}

void TestSpinBoxes::typedTextMapsToCodes()
{
    QFETCH(int, box);
    QFETCH(QString, typed);
    QFETCH(int, value);
    CUnitSpinBox* boxes[] = {m_freq, m_q, m_ms, m_feet, m_metres};
    // lineEdit() is protected in Qt's spin boxes and opened up by Exposed, hence a second array,
    // which must keep the order of the first.
    QLineEdit* edits[] = {m_freq->lineEdit(), m_q->lineEdit(), m_ms->lineEdit(), m_feet->lineEdit(), m_metres->lineEdit()};
    CUnitSpinBox* spin = boxes[box];
    // Start one above the minimum, so that a row ending on the minimum proves a change.
    spin->setValue(spin->minimum() + 1);
    edits[box]->setText(typed);
    int pos = 0;
    // Out-of-range numbers such as 5 Hz are Acceptable as well; bounding is left to the value, not
    // to the validator.
    QVERIFY(spin->validate(typed, pos) == QValidator::Acceptable);
    spin->interpretText();
    QCOMPARE(spin->value(), value);
}

void TestSpinBoxes::validatorsAcceptTheirOwnTexts()
{
    int pos = 0;
    for (int i = 35; i <= 394; ++i) {
        QString text = m_freq->textFromValue(i);
        QVERIFY2(m_freq->validate(text, pos) == QValidator::Acceptable, qPrintable(text));
    }
    for (int i = 0; i <= 39; ++i) {
        QString text = m_q->textFromValue(i);
        QVERIFY2(m_q->validate(text, pos) == QValidator::Acceptable, qPrintable(text));
    }
    QString comma("1,168");
    QCOMPARE(m_q->validate(comma, pos), QValidator::Invalid);
    QString partial("1000 H");
    QCOMPARE(m_freq->validate(partial, pos), QValidator::Intermediate);
    QString decimals("0.14");
    // This box takes whole numbers from the user although its own text carries decimals;
    // leavingADelayBoxKeepsItsValue covers what follows from that.
    QCOMPARE(m_ms->validate(decimals, pos), QValidator::Invalid);
}

void TestSpinBoxes::leavingADelayBoxKeepsItsValue()
{
    // The shown text has decimals the pattern does not take; leaving the box
    // must keep the value, not read "0.14" with the dot removed as "014".
    m_ms->setValue(7);
    // Reading "014" would mean 14 ms, that is 14 * 48 = 672 samples in place of 7.
    m_ms->interpretText();
    QCOMPARE(m_ms->value(), 7);
    m_feet->setValue(1000);
    m_feet->interpretText();
    QCOMPARE(m_feet->value(), 1000);
}

void TestSpinBoxes::doubleBoxKeepsTheDot()
{
    m_db->setValue(-1.5);
    QCOMPARE(m_db->text(), QString("-1.5"));
    QCOMPARE(m_db->valueFromText("2.5"), 2.5);
}

void TestSpinBoxes::clickAndTypeReplacesTheText()
{
    m_window->show();
    // Keyboard focus needs an active window; without this wait the hasFocus checks below could not
    // be relied on.
    QVERIFY(QTest::qWaitForWindowActive(m_window.get()));
    // The window gives its first box the focus on showing; start elsewhere.
    m_db->setFocus();
    QTRY_VERIFY(m_db->hasFocus());
    m_freq->setValue(35);
    QLineEdit* edit = m_freq->lineEdit();
    QTest::mouseClick(edit, Qt::LeftButton, Qt::NoModifier, QPoint(3, edit->height() / 2));
    QTRY_VERIFY(m_freq->hasFocus());
    QTRY_COMPARE(edit->selectedText(), QString("19.7"));
    // The keys replace the selection. Were nothing selected, they would be inserted into "19.7"
    // and the value would not be 238.
    QTest::keyClicks(edit, "1000");
    QTest::keyClick(edit, Qt::Key_Return);
    QCOMPARE(m_freq->value(), 238);

    m_q->setValue(32);
    QTest::mouseClick(m_q->lineEdit(), Qt::LeftButton, Qt::NoModifier, QPoint(3, m_q->height() / 2));
    QTRY_COMPARE(m_q->lineEdit()->selectedText(), QString("1.168"));
    QTest::keyClicks(m_q->lineEdit(), "1.2");
    // Tab commits by moving the focus on, where the first box was committed by Return.
    QTest::keyClick(m_q->lineEdit(), Qt::Key_Tab);
    QCOMPARE(m_q->value(), 33);

    // Back into the first box: selected again, once.
    QTest::mouseClick(edit, Qt::LeftButton, Qt::NoModifier, QPoint(3, edit->height() / 2));
    QTRY_COMPARE(edit->selectedText(), QString("1000"));

    // The dB box selects the same way.
    m_db->setValue(-1.5);
    // This box is not wrapped in Exposed, so its line edit is looked up as a child object.
    QLineEdit* dbEdit = m_db->findChild<QLineEdit*>();
    QVERIFY(dbEdit);
    QTest::mouseClick(dbEdit, Qt::LeftButton, Qt::NoModifier, QPoint(3, dbEdit->height() / 2));
    QTRY_VERIFY(m_db->hasFocus());
    QTRY_COMPARE(dbEdit->selectedText(), QString("-1.5"));
    QTest::keyClicks(dbEdit, "6.5");
    QTest::keyClick(dbEdit, Qt::Key_Return);
    QCOMPARE(m_db->value(), 6.5);
}

QTEST_MAIN(TestSpinBoxes)
#include "tst_spinboxes.moc"
