// The curve widget and its markers: hit test, selection, drag, wheel, the
// order curves come to the front, and where a marker's value box goes.
#include "CCurveWidget.h"
#include "CFixedGraphArea.h"
#include "CHoverPoint.h"
#include "IAUDIOCURVE.h"

#include <QPainter>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QWheelEvent>
#include <QtTest>

namespace {

// A curve that notes what the widget asks of it.
class NotingCurve : public IAUDIOCURVE {
public:
    void paint(QPainter&) override {}
    void setVisible(bool) override {}
    bool isVisible() const override { return true; }
    // Keeps the last strength the widget set; the initial -1 means that it never set one.
    void setPenAlpha(double a) override { alpha = a; }
    // Counts requests only, so a test can tell a curve that was redrawn from one left alone.
    void render() override { ++renders; }
    void setUpperLine(double) override {}
    void setLowerLine(double) override {}
    void setPenColor(const QColor&) override {}
    void setPenWidth(int) override {}
    void setFillColor(const QColor&) override {}
    void setFillUnder(bool) override {}
    double alpha = -1;
    int renders = 0;
};

// sendEvent() delivers synchronously, so the widget's signals have been emitted by the time this
// returns. The delta goes in as the vertical angle; 120 is one notch of a usual wheel.
void wheel(QWidget* w, QPoint pos, int delta)
{
    QWheelEvent e(pos, w->mapToGlobal(pos), QPoint(), QPoint(0, delta), Qt::NoButton, Qt::NoModifier,
                  Qt::NoScrollPhase, false);
    QApplication::sendEvent(w, &e);
}

} // namespace

class TestCurveWidget : public QObject {
    Q_OBJECT
private:
    std::unique_ptr<CCurveWidget> widget;
    CFixedGraphArea area{800, 210};
    CHoverPoint a;
    CHoverPoint b;
    std::unique_ptr<QSignalSpy> actived;
    std::unique_ptr<QSignalSpy> moved;
    QTemporaryDir dir;

    // Leaves the button down, so that a test can drag or look at the active marker before it calls
    // release().
    void press(QPoint pos) { QTest::mousePress(widget.get(), Qt::LeftButton, {}, pos); }
    void release(QPoint pos) { QTest::mouseRelease(widget.get(), Qt::LeftButton, {}, pos); }

private slots:
    // Qt Test runs all test functions on one object, so the markers must be set back here or a
    // position or selection would carry over. The spies come last and count only what the test
    // itself causes.
    void init()
    {
        widget = std::make_unique<CCurveWidget>();
        // Larger than the 800 wide graph area: the last pixel is (820, 210), which is where a drag
        // stops.
        widget->resize(821, 211);
        widget->setGraphArea(&area);
        a = CHoverPoint();
        b = CHoverPoint();
        a.x = 100;
        a.y = 100;
        b.x = 300;
        b.y = 100;
        widget->appendHoverPoint(&a);
        widget->appendHoverPoint(&b);
        widget->show();
        QVERIFY(QTest::qWaitForWindowExposed(widget.get()));
        actived = std::make_unique<QSignalSpy>(widget.get(), &CCurveWidget::hoverActived);
        moved = std::make_unique<QSignalSpy>(widget.get(), &CCurveWidget::hoverMoved);
    }
    // The spies watch the widget and go first. The widget goes before the next init() resets the
    // markers it lists.
    void cleanup()
    {
        actived.reset();
        moved.reset();
        widget.reset();
    }

    void hitTestEdges_data();
    void hitTestEdges();
    void overlappingMarkersHitTheFirstListed();
    void hiddenMarkerIsHitTested();
    void pressOnNothingKeepsTheSelection();
    void moveWithoutPressEmitsNothing();
    void dragFollowsAndSaturatesAtTheEdges();
    void wheelActsOnTheSelectedMarkerOnly();
    void bringCurveToFront();
    void infoBoxPlacement_data();
    void infoBoxPlacement();
    void infoBoxDrawnAboveLeftNearTheCorner();
};

// The hit square is half open, from -10 up to but not including 10 on both axes: 10 left is a hit,
// 10 right is not.
void TestCurveWidget::hitTestEdges_data()
{
    QTest::addColumn<QPoint>("offset");
    QTest::addColumn<bool>("hit");
    QTest::newRow("centre") << QPoint(0, 0) << true;
    QTest::newRow("10 left") << QPoint(-10, 0) << true;
    QTest::newRow("10 above") << QPoint(0, -10) << true;
    QTest::newRow("9 right, 9 below") << QPoint(9, 9) << true;
    QTest::newRow("10 right") << QPoint(10, 0) << false;
    QTest::newRow("10 below") << QPoint(0, 10) << false;
    QTest::newRow("11 left") << QPoint(-11, 0) << false;
}

void TestCurveWidget::hitTestEdges()
{
    QFETCH(QPoint, offset);
    QFETCH(bool, hit);
    press(QPoint(a.x, a.y) + offset);
    QCOMPARE(actived->count(), hit ? 1 : 0);
    QCOMPARE(widget->activePoint(), hit ? &a : nullptr);
    QCOMPARE(a.selected, uint8_t(hit ? 1 : 0));
    release(QPoint(a.x, a.y) + offset);
    // The active marker lasts only while the button is down.
    QCOMPARE(widget->activePoint(), nullptr);
}

void TestCurveWidget::overlappingMarkersHitTheFirstListed()
{
    b.x = a.x + 5;
    b.y = a.y + 5;
    // With a at (100, 100) and b at (105, 105) this is (102, 102): 2 past a and 3 short of b on
    // each axis, so inside both squares.
    const QPoint both(a.x + 2, a.y + 2);
    press(both);
    QCOMPARE(actived->takeFirst().at(0).value<CHoverPoint*>(), &a);
    release(both);
    // Selecting moves b to the head of the list and takes the selection from a, so the same press
    // now hits b.
    widget->selectHoverPoint(&b);
    QCOMPARE(widget->hoverPoints().first(), &b);
    QCOMPARE(a.selected, uint8_t(0));
    QCOMPARE(b.selected, uint8_t(1));
    press(both);
    QCOMPARE(actived->takeFirst().at(0).value<CHoverPoint*>(), &b);
    // Selecting the first marker again keeps the order and shows it selected.
    b.selected = 0;
    widget->selectHoverPoint(&b);
    QCOMPARE(widget->hoverPoints(), (QList<CHoverPoint*>{&b, &a}));
    QCOMPARE(b.selected, uint8_t(1));
}

// Clearing `visible` does not take a marker out of the hit test; it can still be pressed and
// become active.
void TestCurveWidget::hiddenMarkerIsHitTested()
{
    a.visible = 0;
    press(QPoint(a.x, a.y));
    QCOMPARE(actived->count(), 1);
    QCOMPARE(widget->activePoint(), &a);
}

// (600, 30) is far from both markers. Such a press neither emits hoverActived nor clears a
// selection made earlier.
void TestCurveWidget::pressOnNothingKeepsTheSelection()
{
    widget->selectHoverPoint(&b);
    press(QPoint(600, 30));
    QCOMPARE(actived->count(), 0);
    QCOMPARE(b.selected, uint8_t(1));
}

// A drag starts only from a press on a marker; passing over one later with the button held does
// not pick it up.
void TestCurveWidget::moveWithoutPressEmitsNothing()
{
    QTest::mouseMove(widget.get(), QPoint(a.x, a.y));
    QTest::mouseMove(widget.get(), QPoint(a.x + 30, a.y));
    press(QPoint(600, 30));   // on no marker
    QTest::mouseMove(widget.get(), QPoint(a.x, a.y));
    QCOMPARE(moved->count(), 0);
    QCOMPARE(QPoint(a.x, a.y), QPoint(100, 100));
}

void TestCurveWidget::dragFollowsAndSaturatesAtTheEdges()
{
    // Pressed 3 right and 2 above the centre. The marker then jumps to the mouse position itself,
    // (250, 40), without keeping that offset.
    press(QPoint(a.x + 3, a.y - 2));
    QTest::mouseMove(widget.get(), QPoint(250, 40));
    QCOMPARE(QPoint(a.x, a.y), QPoint(250, 40));
    // Each axis is clamped by itself to 0..820 and 0..210, the widget's own pixels, so x may pass
    // the graph's width of 800. A clamped move still emits hoverMoved.
    QTest::mouseMove(widget.get(), QPoint(-60, 900));
    QCOMPARE(QPoint(a.x, a.y), QPoint(0, 210));
    QTest::mouseMove(widget.get(), QPoint(5000, -7));
    QCOMPARE(QPoint(a.x, a.y), QPoint(820, 0));
    QCOMPARE(moved->count(), 3);
    QCOMPARE(moved->last().at(0).value<CHoverPoint*>(), &a);
    release(QPoint(5000, -7));
    // After the release a move emits nothing, so the count stays at 3.
    QTest::mouseMove(widget.get(), QPoint(10, 10));
    QCOMPARE(moved->count(), 3);
}

void TestCurveWidget::wheelActsOnTheSelectedMarkerOnly()
{
    QSignalSpy up(widget.get(), &CCurveWidget::hoverWheelUp);
    QSignalSpy down(widget.get(), &CCurveWidget::hoverWheelDown);
    // Nothing is selected yet, so a wheel turn right over a marker has no effect.
    wheel(widget.get(), QPoint(a.x, a.y), 120);
    wheel(widget.get(), QPoint(b.x, b.y), -120);
    QCOMPARE(up.count() + down.count(), 0);
    widget->selectHoverPoint(&a);
    wheel(widget.get(), QPoint(a.x - 10, a.y), 120);
    wheel(widget.get(), QPoint(a.x, a.y), -120);
    wheel(widget.get(), QPoint(a.x + 10, a.y), 120);   // outside its square
    // One number checks both counts: one up and one down give 1 * 10 + 1 = 11. The third turn lies
    // 10 right of the centre and must not count.
    QCOMPARE(up.count() * 10 + down.count(), 11);
    QCOMPARE(up.first().at(0).value<CHoverPoint*>(), &a);
}

// The front curve is the last in the list. Bringing another one forward dims the former front to
// 0.15, gives the new one full strength and renders just these two.
void TestCurveWidget::bringCurveToFront()
{
    NotingCurve c1, c2, c3;
    widget->bringCurveToFront(&c1);   // into an empty list
    QCOMPARE(widget->curves(), (QList<IAUDIOCURVE*>{&c1}));
    QCOMPARE(c1.alpha, 1.0);
    QCOMPARE(c1.renders, 1);
    widget->appendCurve(&c2);
    widget->appendCurve(&c3);
    widget->bringCurveToFront(&c3);   // already last: nothing
    // Still at its initial values: a curve that is already in front is neither given a strength
    // nor rendered again.
    QCOMPARE(c3.renders, 0);
    QCOMPARE(c3.alpha, -1.0);
    widget->bringCurveToFront(&c1);
    QCOMPARE(widget->curves(), (QList<IAUDIOCURVE*>{&c2, &c3, &c1}));
    QCOMPARE(c3.alpha, 0.15);
    QCOMPARE(c3.renders, 1);
    QCOMPARE(c1.alpha, 1.0);
    QCOMPARE(c1.renders, 2);
    // c2 was never in front, so its strength does not change and it needs no new image.
    QCOMPARE(c2.renders, 0);
}

// In the upper left the box runs from x to x + 79 and from y + 5 to y + 84. From half the width
// (400) on, its left edge moves to x - 150; from half the height (105) on, its top moves to y -
// 120. The right and bottom edges keep their offsets, so (790, 200) gives 640..869 by 80..284.
// QRect's corners are inclusive, and the box may reach outside the graph, as the top of -15 shows.
void TestCurveWidget::infoBoxPlacement_data()
{
    QTest::addColumn<QPoint>("at");
    QTest::addColumn<QRect>("box");
    QTest::newRow("upper left") << QPoint(100, 50) << QRect(QPoint(100, 55), QPoint(179, 134));
    QTest::newRow("just above half height") << QPoint(100, 104) << QRect(QPoint(100, 109), QPoint(179, 188));
    QTest::newRow("half height") << QPoint(100, 105) << QRect(QPoint(100, -15), QPoint(179, 189));
    QTest::newRow("half width") << QPoint(400, 50) << QRect(QPoint(250, 55), QPoint(479, 134));
    QTest::newRow("lower right corner") << QPoint(790, 200) << QRect(QPoint(640, 80), QPoint(869, 284));
}

// infoRect() works from the marker's position and the area alone, so neither the widget nor a
// selection is involved.
void TestCurveWidget::infoBoxPlacement()
{
    QFETCH(QPoint, at);
    QFETCH(QRect, box);
    a.x = at.x();
    a.y = at.y();
    QCOMPARE(a.infoRect(area), box);
}

void TestCurveWidget::infoBoxDrawnAboveLeftNearTheCorner()
{
    QImage marker(24, 24, QImage::Format_ARGB32);
    // Transparent, so the marker's own image leaves no pixels and what shows on the black ground
    // is the value text.
    marker.fill(Qt::transparent);
    const QString path = dir.filePath(QStringLiteral("active.png"));
    QVERIFY(marker.save(path));
    a.setActiveImage(path);
    a.selected = 1;
    a.x = 790;
    a.y = 200;
    a.info = QStringLiteral("19000.0Hz\n-15.0dB\nBW:1.168");
    QImage image(800, 210, QImage::Format_ARGB32);
    image.fill(Qt::black);
    QPainter painter(&image);
    a.paint(painter, area);
    // The painter must be finished before the image is read or filled again.
    painter.end();
    // Grows to the smallest rectangle around the pixels that are not black; uniting with an empty
    // QRect gives just the other one.
    QRect text;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixel(x, y) != qRgb(0, 0, 0))
                text |= QRect(x, y, 1, 1);
    QVERIFY(!text.isEmpty());
    // Inside the box grown up and left, clear of the marker's image.
    QVERIFY(a.infoRect(area).contains(text));
    // The 24-pixel image reaches 12 from its centre, so with the marker at (790, 200) the text
    // must end left of 790 and start above 188.
    QVERIFY2(text.right() < a.x && text.top() < a.y - 12, qPrintable(QStringLiteral("%1,%2 %3x%4")
                                                                  .arg(text.x()).arg(text.y())
                                                                  .arg(text.width()).arg(text.height())));
    // Without its active image a selected marker shows no value box.
    CHoverPoint bare = a;
    bare.setActiveImage(QString());
    image.fill(Qt::black);
    QPainter again(&image);
    bare.paint(again, area);
    again.end();
    QCOMPARE(image.pixel(text.center()), qRgb(0, 0, 0));
}

QTEST_MAIN(TestCurveWidget)
#include "tst_curvewidget.moc"
