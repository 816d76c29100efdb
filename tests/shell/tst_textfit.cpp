// Every text the program shows must fit the room its widget gives it: the
// main window of this edition and every page and dialog it opens, as built
// (the form's own English), after the Chinese language pass and after the
// English one. The texts are measured from the fonts' metrics, laid out the
// way the style draws them, under a real X server with the program's font
// mapping, so the fonts are those a user gets. The measure itself is
// checked first against what the painter really puts on the screen.
#include "CTOPRZM7.h"
#include "ConnectProgress.h"
#include "FontMapping.h"
#include "Formlock.h"
#include "IDEVICE.h"
#include "MainWindow.h"
#include "ProgramFileDialog.h"
#include "ShellHarness.h"
#include "TextFit.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTextDocument>
#include <QTimer>
#include <functional>
#include <memory>

namespace {

// A glyph cut by less than this shows no missing pixel.
constexpr qreal kCut = 0.5;

// The pixels where red text was drawn: at least a quarter covered, the red
// channel well above the other two.
QList<QPoint> redPixels(const QImage& picture)
{
    // Both kinds of picture come in here, the premultiplied ones the tests paint and the grabs of
    // a window. With one straight-alpha format, an antialiased edge on a transparent ground keeps
    // its full red and shows its coverage in the alpha.
    const QImage image = picture.convertToFormat(QImage::Format_ARGB32);
    QList<QPoint> out;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            // On a transparent ground the alpha does the sorting, since 64 of 255 is a quarter. On
            // an opaque grab the alpha is 255 and the colour difference decides: a quarter of red
            // over a light grey of 240 gives about 244 red and 180 green, a difference of 64,
            // which still counts.
            if (c.alpha() > 64 && c.red() - qMax(c.green(), c.blue()) > 60)
                out.append(QPoint(x, y));
        }
    return out;
}

// The bounding rect of the red pixels. Uniting with a null rect gives the other rect, so the first
// pixel starts the box; without any red the result stays null.
QRect redInk(const QImage& picture)
{
    QRect ink;
    for (const QPoint& p : redPixels(picture))
        ink |= QRect(p, QSize(1, 1));
    return ink;
}

// How many drawn pixels no measured glyph accounts for (each glyph's shown
// part, a pixel wider for antialiasing).
int unexplained(const QImage& picture, const TextOverflow& o)
{
    int count = 0;
    for (const QPoint& p : redPixels(picture)) {
        const QRectF pixel(p, QSizeF(1, 1));
        bool found = false;
        // Each glyph is clipped to its room before it is widened by a pixel. Red that runs on past
        // a cut edge therefore stays unexplained, even where the whole glyph would have covered
        // it.
        for (const QRectF& glyph : o.glyphs)
            found = found || (glyph & o.space).adjusted(-1, -1, 1, 1).intersects(pixel);
        count += found ? 0 : 1;
    }
    return count;
}

// The pixels a measured ink rect covers, as an integer rect.
QRect pixelsOf(const QRectF& ink)
{
    // QRect takes its bottom right corner as the last pixel inside, hence the -1. Ink from 20.3 to
    // 27.6 covers the pixels 20 to 27; ink that ends exactly at 28.0 also stops at pixel 27. An
    // empty ink rect at the origin gives the same corners as a null QRect.
    return QRect(QPoint(qFloor(ink.left()), qFloor(ink.top())), QPoint(qCeil(ink.right()) - 1, qCeil(ink.bottom()) - 1));
}

// Compares edge by edge and not by size, so with a tolerance of 1 a rect may be shifted by a pixel
// or be up to two pixels wider or higher.
bool near(const QRect& a, const QRect& b, int by)
{
    return qAbs(a.left() - b.left()) <= by && qAbs(a.top() - b.top()) <= by && qAbs(a.right() - b.right()) <= by
           && qAbs(a.bottom() - b.bottom()) <= by;
}

QString rectText(const QRect& r)
{
    return QStringLiteral("%1,%2 %3x%4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
}

// The failure message asks for edges from 0.01 px on, far below kCut, so it also names overflows
// too small to count as a cut.
QString detail(const TextOverflow& o)
{
    auto r = [](const QRectF& f) {
        return QStringLiteral("%1,%2 %3x%4").arg(f.x(), 0, 'f', 1).arg(f.y(), 0, 'f', 1).arg(f.width(), 0, 'f', 1).arg(f.height(), 0, 'f', 1);
    };
    return QStringLiteral("ink %1, space %2, box %3; %4").arg(r(o.ink), r(o.space), r(o.box), o.edges(0.01).join(QStringLiteral(", ")));
}

QFont fontOf(const QString& family, int points, bool bold = false)
{
    QFont f(family, points);
    f.setBold(bold);
    return f;
}

using Make = std::function<QWidget*(QWidget* host)>;

// Returns the widget it was given, so that a row's lambda can build, place and return it in one
// statement.
QWidget* place(QWidget* w, const QRect& geometry, const QString& sheet)
{
    w->setGeometry(geometry);
    w->setStyleSheet(sheet);
    return w;
}

}  // namespace

// Needed for a std::function to travel through a QTest data column and QFETCH. It specialises a Qt
// template, so it has to stand outside the unnamed namespace.
Q_DECLARE_METATYPE(Make)

class TestTextFit : public QObject {
    Q_OBJECT
private:
    // Built in initTestCase and not with the test object, because the font mapping has to be
    // installed first.
    std::unique_ptr<ShellHarness> h;
    // Set in initTestCase. windowTexts_data uses it too, which works because QTest runs
    // initTestCase before it asks for any rows.
    MainWindow* w = nullptr;
    // Kept from row to row, so a switch happens only where the rows change language.
    int language = -1;   // -1: as built, no language pass yet
    int texts = 0;       // how many texts the last window showed

    // Brings the program to the row's language and returns at once if it is there already. The
    // first rows pass -1 while the member is still -1; once a language has been set there is no
    // way back to -1, so those rows must stay first.
    void setLanguage(int lang)
    {
        if (lang == language)
            return;
        QVERIFY2(lang >= 0, "the forms' own texts are measured before any language pass");
        // the lock dialog follows on a timer of its own
        QWidget* lock = w->lockDialog();
        // Read before the switch, because the wait below looks for a changed title. Two languages
        // that follow each other in the rows must therefore give the lock dialog different titles,
        // or the wait runs out.
        const QString before = lock->windowTitle();
        g_top->device->setLanguage(uint8_t(lang));
        h->tick(2);
        QTRY_VERIFY(lock->windowTitle() != before);
        // Recorded last, so a switch that failed a check above is not taken as done.
        language = lang;
    }

    // The window shown after `open`, other than the main window.
    QWidget* opened(const std::function<void()>& open)
    {
        // The window may come up some time after the call returns, so the top-level widgets are
        // polled for up to three seconds. Menus are passed over, since they are top-level widgets
        // too.
        open();
        QWidget* shown = nullptr;
        (void)QTest::qWaitFor([&] {
            for (QWidget* top : QApplication::topLevelWidgets())
                if (top != w && top->isVisible() && !top->inherits("QMenu"))
                    shown = top;
            return shown != nullptr;
        }, 3000);
        // A window that is visible but never reaches the screen is given back as null, just like
        // one that did not come.
        if (shown && !QTest::qWaitForWindowExposed(shown))
            return nullptr;
        return shown;
    }

    // The texts cut in the modal dialog that `open` runs, measured while it
    // shows and before it is closed.
    QStringList modalCuts(const std::function<void()>& open, QString* name)
    {
        // A modal dialog runs its own event loop inside `open`, so nothing after that call runs
        // until the dialog is closed. The measuring is therefore done from a timer, which keeps
        // firing inside that loop.
        QStringList cut;
        bool seen = false;
        QTimer poll;
        poll.setInterval(50);
        // The lambda holds references to locals of this function. That holds because the timer is
        // a local as well and cannot outlive them.
        connect(&poll, &QTimer::timeout, [&] {
            auto* modal = qobject_cast<QDialog*>(QApplication::activeModalWidget());
            // `seen` keeps a later tick from measuring a second time.
            if (!modal || !modal->isVisible() || seen)
                return;
            seen = true;
            *name = QLatin1String(modal->metaObject()->className());
            cut = TextFit::cuts(modal, kCut);
            texts = int(TextFit::measure(modal).size());
            // Ends the dialog's loop, so that `open` returns and the test can go on. It must come
            // after both measurements, which need the dialog on the screen.
            modal->reject();
        });
        poll.start();
        open();
        poll.stop();
        // A dialog that never showed has no cut texts, which would look like a pass. The line
        // added here makes the list non-empty, so the row fails with a reason.
        if (!seen)
            cut << QStringLiteral("(the dialog did not show)");
        return cut;
    }

    // Opens the window a row names, measures it and closes it again. Problems on the way are
    // returned as lines in brackets among the cuts, so the caller has a single list to check. The
    // name stays empty if no window came up.
    QStringList windowCuts(const QString& opener, QString* name)
    {
        // An opener is a kind and an object name: "button:pushButton_EQ_1" gives "button" and
        // "pushButton_EQ_1", while "main:" leaves the second part empty. A kind not handled by
        // name below is taken as an action.
        const QString kind = opener.section(u':', 0, 0);
        const QString what = opener.section(u':', 1);
        if (kind == QLatin1String("main")) {
            *name = w->objectName();
            // The main window is already up and stays open, so it needs no opening or closing
            // here.
            texts = int(TextFit::measure(w).size());
            return TextFit::cuts(w, kCut);
        }
        if (kind == QLatin1String("help"))
            return modalCuts([this] { w->findChild<QAction*>(QStringLiteral("actionHelp"))->trigger(); }, name);
        if (kind == QLatin1String("save"))
            return modalCuts([this] { ProgramFileDialog::askSave(w, g_top->device->isChinese()); }, name);
        // showOver returns while the window is up, so it can be measured directly, without the
        // timer that modalCuts needs.
        if (kind == QLatin1String("connecting")) {
            ConnectProgress progress(g_top->device->isChinese());
            progress.prepare();
            progress.showOver(w);
            if (!QTest::qWaitForWindowExposed(&progress.dialog()))
                return {QStringLiteral("(the progress window did not show)")};
            *name = QStringLiteral("ConnectProgress");
            texts = int(TextFit::measure(&progress.dialog()).size());
            return TextFit::cuts(&progress.dialog(), kCut);
        }
        std::function<void()> open;
        if (kind == QLatin1String("button")) {
            // Not tested for null: windowTexts_data makes a button row only for a name it found in
            // the main window.
            auto* b = w->findChild<QAbstractButton*>(what);
            // a check box takes clicks on its indicator and text only: its
            // indicator is at its left
            const QPoint at = qobject_cast<QCheckBox*>(b) ? QPoint(6, b->height() / 2) : b->rect().center();
            // Captures by value, since b and at go out of scope before `open` is called further
            // down.
            open = [b, at] { QTest::mouseClick(b, Qt::LeftButton, {}, at); };
        } else {
            auto* a = w->findChild<QAction*>(what);
            open = [a] { a->trigger(); };
        }
        // The window of an earlier row may have taken the focus, so the click or action waits
        // until the main window is active again.
        w->activateWindow();
        if (!QTest::qWaitForWindowActive(w))
            return {QStringLiteral("(the main window did not come back to the front)")};
        QWidget* window = opened(open);
        if (!window)
            return {QStringLiteral("(%1 opened no window)").arg(what)};
        *name = window->objectName();
        QStringList cut = TextFit::cuts(window, kCut);
        texts = int(TextFit::measure(window).size());
        window->close();
        // The next row must not start while this window is still visible: opened() takes any
        // visible top-level window besides the main one and would find this one again.
        if (!QTest::qWaitFor([window] { return !window->isVisible(); }))
            cut << QStringLiteral("(the window did not close)");
        return cut;
    }

private slots:
    void initTestCase()
    {
        // Installed before the harness exists and its window is asked for, so that the window's
        // texts are measured in the mapped fonts.
        FontMapping::install();
        h = std::make_unique<ShellHarness>();
        w = h->shownWindow();
        QVERIFY(QTest::qWaitForWindowExposed(w));
    }

    // The measured glyphs lie where the painter puts them: the text drawn
    // in red with room to spare, against the measure of the same layout.
    void inkIsWhereThePainterDraws_data()
    {
        QTest::addColumn<QFont>("font");
        QTest::addColumn<int>("flags");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QSize>("room");
        const QString sans = QStringLiteral("Liberation Sans");
        const QString cjk = QStringLiteral("Noto Sans CJK SC");
        const int centred = Qt::AlignCenter;
        QTest::newRow("one line, centred") << fontOf(sans, 9) << centred << QStringLiteral("Bridge-Mono") << QSize(120, 30);
        QTest::newRow("bold caps, centred")
            << fontOf(sans, 12, true) << centred << QStringLiteral("PRESET NAME") << QSize(160, 30);
        QTest::newRow("four lines, left, centred vertically")
            << fontOf(cjk, 9) << int(Qt::AlignLeft | Qt::AlignVCenter)
            << QStringLiteral("The changes made on this\npanel are inplemented as\nsoon as the apply button is\npressed.")
            << QSize(200, 100);
        QTest::newRow("word wrap, right, top")
            << fontOf(sans, 10) << int(Qt::AlignRight | Qt::AlignTop | Qt::TextWordWrap)
            << QStringLiteral("a longer text broken into lines by the width") << QSize(90, 100);
        QTest::newRow("Chinese through the Latin font's fallback")
            << fontOf(sans, 10) << centred << QStringLiteral("在按下应用键后，当前页面所") << QSize(200, 40);
        QTest::newRow("mnemonic, bottom") << fontOf(sans, 9) << int(Qt::AlignBottom | Qt::AlignHCenter | Qt::TextShowMnemonic)
                                          << QStringLiteral("&Apply") << QSize(80, 40);
    }
    void inkIsWhereThePainterDraws()
    {
        QFETCH(QFont, font);
        QFETCH(int, flags);
        QFETCH(QString, text);
        QFETCH(QSize, room);
        // The picture is 40 px larger each way and the room starts at 20,20, which leaves a margin
        // of 20 px on each side. A room of 120x30 gives a picture of 160x70, and ink that strays
        // out of the room still lands where redInk can see it.
        QImage picture(room + QSize(40, 40), QImage::Format_ARGB32_Premultiplied);
        picture.fill(Qt::transparent);
        const QRectF at(QPointF(20, 20), room);
        {
            // Lives in a block of its own, so that painting has ended before the picture is read.
            QPainter p(&picture);
            p.setFont(font);
            p.setPen(Qt::red);
            p.drawText(at, flags, text);
        }
        // The measure gets the same font, rect, flags and text as drawText did, so a difference
        // between the two can only come from the layout or the glyph positions.
        const TextOverflow o = TextFit::plain(font, &picture, at, flags, text, picture.rect());
        QVERIFY2(near(redInk(picture), pixelsOf(o.ink), 1),
                 qPrintable(rectText(redInk(picture)) + QStringLiteral(" drawn, measured ") + rectText(pixelsOf(o.ink))));
        // The check above compares outer bounds only. This one goes pixel by pixel and also
        // catches a line or glyph measured in the wrong place inside those bounds.
        QCOMPARE(unexplained(picture, o), 0);
        QVERIFY2(o.fits(0.01), qPrintable(detail(o)));
        // The laid out box, and not just the ink, must lie in the room: the rows are chosen so
        // that their texts fit.
        QVERIFY2(at.contains(o.box), qPrintable(detail(o)));
    }

    // A document's glyphs, block after block.
    void documentInk()
    {
        QImage picture(240, 120, QImage::Format_ARGB32_Premultiplied);
        picture.fill(Qt::transparent);
        QTextDocument doc;
        doc.setDefaultFont(fontOf(QStringLiteral("Liberation Sans"), 10));
        doc.setHtml(QStringLiteral("<p style='color:red'>first paragraph</p><p style='color:red'>and a <b>second</b> one</p>"));
        doc.setTextWidth(200);
        {
            QPainter p(&picture);
            // The same offset is passed to the measure below as the document's origin.
            p.translate(20, 10);
            doc.drawContents(&p);
        }
        const TextOverflow o = TextFit::document(doc, QPointF(20, 10), picture.rect(), picture.rect());
        QVERIFY2(near(redInk(picture), pixelsOf(o.ink), 1),
                 qPrintable(rectText(redInk(picture)) + QStringLiteral(" drawn, measured ") + rectText(pixelsOf(o.ink))));
        // The same layout with a room only 30 px high. The text runs out below by more than 10 px,
        // while the room's full width of 240 px keeps the sides clear, so the bottom must be the
        // one edge named.
        const TextOverflow low = TextFit::document(doc, QPointF(20, 10), QRectF(0, 0, 240, 30), picture.rect());
        QCOMPARE(low.edges(kCut).size(), 1);
        QVERIFY(low.bottom > 10);
    }

    // The room each kind of widget gives its text is the room the style
    // really leaves it: a widget drawn with red text, where the text is cut
    // the red stops at the edges the measure names, and where it fits the
    // red lies where the measure puts it.
    void widgetRoom_data()
    {
        QTest::addColumn<Make>("make");
        // The edges expected to cut the text. They are compared as whole lists, so their order
        // counts: left before right and top before bottom.
        QTest::addColumn<QStringList>("edges");
        const QString red = QStringLiteral("color: red;");
        const QString longText = QStringLiteral("a text far too long for it");
        // Returns a recipe and not a widget, because the host exists only once the row runs.
        // Everything is captured by value, so it outlives this function.
        auto label = [red](const QString& text, const QRect& g, Qt::Alignment align, const QString& more = QString()) {
            return Make([=](QWidget* host) {
                auto* l = new QLabel(text, host);
                l->setAlignment(align);
                return place(l, g, red + more);
            });
        };
        const QStringList none;
        const QStringList sides{QStringLiteral("left"), QStringLiteral("right")};
        QTest::newRow("label, fits") << label(QStringLiteral("Dual"), QRect(10, 10, 60, 20), Qt::AlignLeft | Qt::AlignVCenter) << none;
        // The alignment decides where a text that is too wide spills: left-aligned at the right,
        // right-aligned at the left, and centred at both sides.
        QTest::newRow("label, left-aligned, too narrow")
            << label(longText, QRect(10, 10, 60, 20), Qt::AlignLeft | Qt::AlignVCenter) << QStringList{QStringLiteral("right")};
        QTest::newRow("label, centred, too narrow")
            << label(longText, QRect(10, 10, 60, 20), Qt::AlignCenter) << sides;
        QTest::newRow("label, right-aligned, too narrow")
            << label(longText, QRect(10, 10, 60, 20), Qt::AlignRight | Qt::AlignVCenter) << QStringList{QStringLiteral("left")};
        // Vertically centred lines spill above and below alike, so both edges are expected.
        QTest::newRow("label, three lines, room for two")
            << label(QStringLiteral("One\nThree three\nFour"), QRect(10, 10, 80, 20), Qt::AlignLeft | Qt::AlignVCenter)
            << QStringList{QStringLiteral("top"), QStringLiteral("bottom")};
        QTest::newRow("label, four lines, too low")
            << label(QStringLiteral("One\nTwo\nThree\nFour"), QRect(10, 10, 80, 34), Qt::AlignLeft | Qt::AlignVCenter)
            << QStringList{QStringLiteral("top"), QStringLiteral("bottom")};
        QTest::newRow("label, framed and indented")
            << label(QStringLiteral("framed"), QRect(10, 10, 90, 24), Qt::AlignLeft | Qt::AlignVCenter,
                     QStringLiteral("border: 2px solid gray;"))
            << none;
        QTest::newRow("label, framed and indented, too narrow")
            << label(QStringLiteral("framed heading text"), QRect(10, 10, 90, 24), Qt::AlignLeft | Qt::AlignVCenter,
                     QStringLiteral("border: 2px solid gray;"))
            << QStringList{QStringLiteral("right")};
        // The label is 90 px wide, but it starts at 5 in a panel 50 px wide, so only its first 45
        // px show. The measure has to take the parent's clipping into account, not just the
        // label's own rect.
        QTest::newRow("label, cut by its panel") << Make([red](QWidget* host) {
            auto* panel = new QWidget(host);
            panel->setGeometry(10, 10, 50, 40);
            auto* l = new QLabel(QStringLiteral("Bridge-Mono"), panel);
            return place(l, QRect(5, 10, 90, 20), red);
        }) << QStringList{QStringLiteral("right")};
        // the two cuts first reported of the program, as they were
        QTest::newRow("bold 12 pt name in 111 px") << Make([red](QWidget* host) {
            auto* l = new QLabel(QStringLiteral("PRESET NAME"), host);
            l->setFont(fontOf(QStringLiteral("Ebrima"), 12, true));
            l->setAlignment(Qt::AlignCenter);
            return place(l, QRect(10, 10, 111, 21), red);
        }) << sides;
        QTest::newRow("four-line note in Noto's lines") << Make([red](QWidget* host) {
            auto* l = new QLabel(QStringLiteral("The changes made on this\npanel are inplemented as\n"
                                                "soon as the apply button is\npressed."), host);
            l->setFont(fontOf(QStringLiteral("Noto Sans CJK SC"), 9));
            return place(l, QRect(10, 10, 161, 61), red);
        }) << QStringList{QStringLiteral("top"), QStringLiteral("bottom")};
        QTest::newRow("label, word wrap, fits") << Make([red](QWidget* host) {
            auto* l = new QLabel(QStringLiteral("words wrapped onto the next lines"), host);
            l->setWordWrap(true);
            return place(l, QRect(10, 10, 90, 70), red);
        }) << none;
        QTest::newRow("label, word wrap, too low") << Make([red](QWidget* host) {
            auto* l = new QLabel(QStringLiteral("words wrapped onto the next lines and more"), host);
            l->setWordWrap(true);
            // With the text held at the top, what does not fit runs out at the bottom only.
            l->setAlignment(Qt::AlignLeft | Qt::AlignTop);
            return place(l, QRect(10, 10, 90, 30), red);
        }) << QStringList{QStringLiteral("bottom")};
        auto button = [red](const QString& text, int width, const QString& more) {
            return Make([=](QWidget* host) { return place(new QPushButton(text, host), QRect(10, 10, width, 24), red + more); });
        };
        QTest::newRow("push button, bare, fits") << button(QStringLiteral("Apply"), 60, QStringLiteral("border: none;")) << none;
        QTest::newRow("push button, bare, too narrow") << button(longText, 60, QStringLiteral("border: none;")) << sides;
        // The padding takes 12 px from each side and leaves 46 of the 70 px for the text.
        QTest::newRow("push button, padded") << button(QStringLiteral("Apply Apply"), 70, QStringLiteral("border: none; padding: 0 12px;"))
                                             << sides;
        // The red comes from the palette here. A style sheet would put Qt's style sheet style in
        // between, and this row is about the frame the application's own style draws.
        QTest::newRow("push button, the style's frame") << Make([](QWidget* host) {
            auto* b = new QPushButton(QStringLiteral("LoadFromPC LoadFromPC"), host);
            QPalette p = b->palette();
            p.setColor(QPalette::ButtonText, Qt::red);
            b->setPalette(p);
            b->setGeometry(10, 10, 90, 24);
            return b;
        }) << sides;
        QTest::newRow("check box, indicator of 13 x 12") << Make([red](QWidget* host) {
            return place(new QCheckBox(QStringLiteral("Bridge-Mono Bridge-Mono"), host), QRect(10, 10, 89, 16),
                         red + QStringLiteral("QCheckBox::indicator { width: 13px; height: 12px; }"));
        }) << QStringList{QStringLiteral("right")};
        QTest::newRow("radio button, the style's indicator") << Make([](QWidget* host) {
            auto* r = new QRadioButton(QStringLiteral("Bridge-Mono"), host);
            QPalette p = r->palette();
            // The radio button's label is drawn in the WindowText role, where the push button
            // above uses ButtonText.
            p.setColor(QPalette::WindowText, Qt::red);
            r->setPalette(p);
            r->setGeometry(10, 10, 110, 20);
            return r;
        }) << none;
        QTest::newRow("line edit, too narrow") << Make([red, longText](QWidget* host) {
            auto* e = new QLineEdit(longText, host);
            // A new line edit has its cursor behind the last character and scrolls to it, which
            // would cut the start of the text. With the cursor at 0 the text begins at the left
            // and is cut at the right.
            e->setCursorPosition(0);
            return place(e, QRect(10, 10, 70, 22), red);
        }) << QStringList{QStringLiteral("right")};
    }
    void widgetRoom()
    {
        QFETCH(Make, make);
        QFETCH(QStringList, edges);
        QWidget host;
        host.resize(200, 90);
        // Made before the host is shown, so it appears together with it. The host is its parent
        // and deletes it at the end of the row.
        QWidget* widget = make(&host);
        host.show();
        QVERIFY(QTest::qWaitForWindowExposed(&host));
        QApplication::processEvents();
        const QList<TextFit::Measured> all = TextFit::measure(&host);
        // Exactly one text is expected, also in the row with a panel around the label. This also
        // guards the call to first() below.
        QCOMPARE(all.size(), 1);
        const TextFit::Measured& m = all.first();
        QCOMPARE(m.widget, widget);
        QStringList named;
        // An edge's text begins with its name; the first word is kept and the amount dropped,
        // since the rows name edges only.
        for (const QString& edge : m.overflow.edges(kCut))
            named << edge.section(u' ', 0, 0);
        QVERIFY2(named == edges, qPrintable(detail(m.overflow)));
        // the window as the user sees it, over the widget's rect
        const QImage seen = host.grab(QRect(widget->mapTo(&host, QPoint(0, 0)), widget->size())).toImage();
        const QRect drawn = redInk(seen);
        // Compared with the part of the ink that shows, not with the full ink, since a cut text
        // leaves no red beyond the cut.
        const QRect measured = pixelsOf(m.overflow.shown());
        QVERIFY2(near(drawn, measured, 1), qPrintable(rectText(drawn) + QStringLiteral(" drawn, measured ") + rectText(measured)
                                                      + QStringLiteral("; ") + detail(m.overflow)));
        QCOMPARE(unexplained(seen, m.overflow), 0);
    }

    // The program's windows, in each language. The forms' own texts show
    // until the language is first switched, so they come first.
    void windowTexts_data()
    {
        QTest::addColumn<int>("lang");
        QTest::addColumn<QString>("opener");
        QStringList openers{QStringLiteral("main:")};
        const char* const buttons[] = {
            "pushButton_InputSet_1", "pushButton_InputSet_3", "pushButton_OutputSet_1", "pushButton_OutputSet_2",
            "pushButton_EQ_1", "pushButton_EQ_3", "pushButton_Xover1", "pushButton_Xover3", "pushButton_OutEQ1",
            "pushButton_OutEQ3", "pushButton_Delay1", "pushButton_Delay3", "pushButton_limiter1",
            "pushButton_limiter3", "pushButton_AMP1", "pushButton_AMP3", "pushButton_Load1", "pushButton_Load3",
            "pushButton_ProgRecall", "pushButton_ProgStore", "chbx_Lock"};
        // A name the main window lacks, or has hidden, makes no row. The visibility is read once,
        // before the first row runs.
        for (const char* name : buttons)
            if (auto* b = w->findChild<QAbstractButton*>(QLatin1String(name)); b && b->isVisible())
                openers << QStringLiteral("button:") + QLatin1String(name);
        openers << QStringLiteral("action:actionConnect_mode") << QStringLiteral("action:actionAbout")
                << QStringLiteral("help:") << QStringLiteral("save:") << QStringLiteral("connecting:");
        // The row order matters to setLanguage: it cannot return to -1, and it waits for a title
        // change at each switch. With all 21 buttons visible there are 27 openers, so 81 rows.
        const std::pair<int, const char*> languages[] = {{-1, "as built"}, {1, "Chinese"}, {0, "English"}};
        for (const auto& [lang, name] : languages)
            for (const QString& opener : openers)
                QTest::newRow(qPrintable(QStringLiteral("%1, %2").arg(QLatin1String(name), opener)))
                    << lang << opener;
    }
    void windowTexts()
    {
        QFETCH(int, lang);
        QFETCH(QString, opener);
        setLanguage(lang);
        QString name;
        // Cleared first, so that the count of the row before cannot satisfy the last check.
        texts = 0;
        const QStringList cut = windowCuts(opener, &name);
        QVERIFY2(cut.isEmpty(), qPrintable(QStringLiteral("texts cut in %1:\n  ").arg(name) + cut.join(QStringLiteral("\n  "))));
        // An empty list of cuts proves nothing if no text was measured at all, so the count must
        // be above zero as well.
        QVERIFY2(texts > 0, "every window shows some text");
    }
};

// Creates the QApplication and runs the test slots in the order they are declared, so the checks
// of the measure itself come before the program's windows.
QTEST_MAIN(TestTextFit)
#include "tst_textfit.moc"
