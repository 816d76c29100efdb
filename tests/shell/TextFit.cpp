#include "TextFit.h"

#include <QAbstractTextDocumentLayout>
#include <QCheckBox>
#include <QComboBox>
#include <QGlyphRun>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPainterPath>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QRawFont>
#include <QStyle>
#include <QStyleOption>
#include <QTabBar>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextLayout>
#include <cmath>

namespace {

// What a widget hands to the painter for one of its texts.
struct Drawn {
    QString text;
    QFont font;
    QRect room;
    int flags;
};

// The style option a widget fills for its painting (initStyleOption is
// protected; a pointer to it taken through a derived name is not).
template <class W, class O>
void optionOf(const W* w, O* option)
{
    struct Access : W {
        using W::initStyleOption;
    };
    void (W::*init)(O*) const = &Access::initStyleOption;
    (w->*init)(option);
}

// The text as the painter lays it out: mnemonic marks dropped where the
// flags ask for it, line breaks as the layout's separators.
QString shownText(const QString& text, int flags)
{
    QString out;
    const bool mnemonic = flags & (Qt::TextShowMnemonic | Qt::TextHideMnemonic);
    for (int i = 0; i < text.size(); ++i) {
        QChar c = text.at(i);
        if (mnemonic && c == u'&') {
            if (++i == text.size())
                break;
            c = text.at(i);
        }
        if (c == u'\n' || c == QChar::LineSeparator)
            c = (flags & Qt::TextSingleLine) ? QChar(u' ') : QChar::LineSeparator;
        out += c;
    }
    return out;
}

void inkOf(const QList<QGlyphRun>& runs, const QPointF& at, QList<QRectF>* ink)
{
    for (const QGlyphRun& run : runs) {
        const QRawFont font = run.rawFont();
        const QList<quint32> glyphs = run.glyphIndexes();
        const QList<QPointF> positions = run.positions();
        for (qsizetype i = 0; i < glyphs.size() && i < positions.size(); ++i) {
            // the outline's own bounds: the rasterised box has a pixel of
            // faint antialiasing to spare on either side
            const QRectF glyph = font.pathForGlyph(glyphs.at(i)).boundingRect();
            if (!glyph.isEmpty())
                ink->append(glyph.translated(positions.at(i) + at));
        }
    }
}

TextOverflow overflowOf(const QList<QRectF>& glyphs, const QRectF& space)
{
    TextOverflow o;
    for (const QRectF& glyph : glyphs)
        o.ink |= glyph;
    const QRectF ink = o.ink;
    o.glyphs = glyphs;
    o.space = space;
    if (ink.isEmpty())
        return o;
    if (space.isEmpty()) {   // nothing of it can show
        o.left = o.right = ink.width();
        o.top = o.bottom = ink.height();
        return o;
    }
    o.left = qMax<qreal>(0, space.left() - ink.left());
    o.top = qMax<qreal>(0, space.top() - ink.top());
    o.right = qMax<qreal>(0, ink.right() - space.right());
    o.bottom = qMax<qreal>(0, ink.bottom() - space.bottom());
    return o;
}

// The part of `w` that shows: its own rect cut by every parent's up to its
// window, in w's coordinates.
QRect visibleRect(const QWidget* w)
{
    QRect visible = w->rect();
    for (const QWidget* p = w; !p->isWindow() && p->parentWidget(); p = p->parentWidget()) {
        const QWidget* parent = p->parentWidget();
        visible &= QRect(w->mapFrom(parent, QPoint(0, 0)), parent->size());
    }
    return visible;
}

// The rect a plain-text label draws in (its contents rect, less its margin
// and the indent a framed label takes on its aligned sides).
QRect labelRoom(const QLabel* label)
{
    QRect room = label->contentsRect();
    const int margin = label->margin();
    room.adjust(margin, margin, -margin, -margin);
    const int align = QStyle::visualAlignment(label->layoutDirection(), label->alignment());
    int indent = label->indent();
    if (indent < 0 && label->frameWidth())
        indent = label->fontMetrics().horizontalAdvance(u'x') / 2 - margin;
    if (indent > 0) {
        if (align & Qt::AlignLeft)
            room.setLeft(room.left() + indent);
        if (align & Qt::AlignRight)
            room.setRight(room.right() - indent);
        if (align & Qt::AlignTop)
            room.setTop(room.top() + indent);
        if (align & Qt::AlignBottom)
            room.setBottom(room.bottom() - indent);
    }
    return room;
}

bool needsDocument(const QLabel* label)
{
    const bool rich = label->textFormat() == Qt::RichText
                      || (label->textFormat() == Qt::AutoText && Qt::mightBeRichText(label->text()));
    const auto selectable = Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard;
    return rich || (label->textInteractionFlags() & selectable);
}

// A label drawn through a text document: laid out to its room's width and
// centred vertically only as far as it fits.
TextOverflow labelDocument(QLabel* label)
{
    const QRect room = labelRoom(label);
    QTextDocument doc;
    doc.setDefaultFont(label->font());
    doc.documentLayout()->setPaintDevice(label);
    if (label->textFormat() == Qt::PlainText || !(label->textFormat() == Qt::RichText || Qt::mightBeRichText(label->text())))
        doc.setPlainText(label->text());
    else
        doc.setHtml(label->text());
    QTextOption option = doc.defaultTextOption();
    option.setAlignment(label->alignment());
    option.setWrapMode(label->wordWrap() ? QTextOption::WordWrap : QTextOption::ManualWrap);
    doc.setDefaultTextOption(option);
    QTextFrameFormat frame = doc.rootFrame()->frameFormat();
    frame.setMargin(0);
    doc.rootFrame()->setFrameFormat(frame);
    doc.setTextWidth(room.width());
    const qreal height = doc.documentLayout()->documentSize().height();
    qreal y = 0;
    if (label->alignment() & Qt::AlignVCenter)
        y = qMax<qreal>((room.height() - height) / 2, 0);
    else if (label->alignment() & Qt::AlignBottom)
        y = qMax<qreal>(room.height() - height, 0);
    return TextFit::document(doc, QPointF(room.x(), room.y() + y), room, visibleRect(label));
}

QList<Drawn> labelTexts(const QLabel* label)
{
    int flags = QStyle::visualAlignment(label->layoutDirection(), label->alignment()) | Qt::TextExpandTabs;
    if (label->wordWrap())
        flags |= Qt::TextWordWrap;
    if (label->buddy() && label->text().contains(u'&'))
        flags |= Qt::TextShowMnemonic;
    return {{label->text(), label->font(), labelRoom(label), flags}};
}

// A push button's label is centred in the style's contents rect; an icon
// takes its width and a spacing of 4 from a left-aligned text.
QList<Drawn> pushButtonTexts(const QPushButton* button)
{
    QStyleOptionButton option;
    optionOf(button, &option);
    QRect room = button->style()->subElementRect(QStyle::SE_PushButtonContents, &option, button);
    int flags = Qt::AlignVCenter | Qt::AlignHCenter | Qt::TextShowMnemonic;
    if (!option.icon.isNull() && !option.text.isEmpty()) {
        const int textWidth = button->fontMetrics().boundingRect(room, flags, option.text).width();
        const int labelWidth = option.iconSize.width() + 4 + textWidth;
        room.setLeft(room.x() + (room.width() - labelWidth) / 2 + option.iconSize.width() + 4);
        flags = (flags & ~Qt::AlignHCenter) | Qt::AlignLeft;
    }
    return {{option.text, button->font(), room, flags}};
}

template <class B>
QList<Drawn> indicatorButtonTexts(const B* button, QStyle::SubElement contents)
{
    QStyleOptionButton option;
    optionOf(button, &option);
    const QRect room = button->style()->subElementRect(contents, &option, button);
    const int flags = QStyle::visualAlignment(option.direction, Qt::AlignLeft | Qt::AlignVCenter) | Qt::TextShowMnemonic;
    return {{option.text, button->font(), room, flags}};
}

QList<Drawn> groupBoxTexts(const QGroupBox* box)
{
    QStyleOptionGroupBox option;
    optionOf(box, &option);
    const QRect room = box->style()->subControlRect(QStyle::CC_GroupBox, &option, QStyle::SC_GroupBoxLabel, box);
    return {{option.text, box->font(), room, int(Qt::AlignHCenter | Qt::AlignVCenter | Qt::TextShowMnemonic)}};
}

// Each tab with its whole text (the bar elides a text that runs over).
QList<Drawn> tabTexts(const QTabBar* bar)
{
    struct Access : QTabBar {
        using QTabBar::initStyleOption;
    };
    void (QTabBar::*init)(QStyleOptionTab*, int) const = &Access::initStyleOption;
    QList<Drawn> out;
    for (int i = 0; i < bar->count(); ++i) {
        if (!bar->isTabVisible(i))
            continue;
        QStyleOptionTab option;
        (bar->*init)(&option, i);
        const QRect room = bar->style()->subElementRect(QStyle::SE_TabBarTabText, &option, bar);
        out.append({bar->tabText(i), bar->font(), room, int(Qt::AlignCenter | Qt::TextShowMnemonic)});
    }
    return out;
}

QList<Drawn> headerTexts(const QHeaderView* header)
{
    struct Access : QHeaderView {
        using QHeaderView::initStyleOptionForIndex;
    };
    void (QHeaderView::*init)(QStyleOptionHeader*, int) const = &Access::initStyleOptionForIndex;
    QList<Drawn> out;
    const QPoint viewport = header->viewport()->geometry().topLeft();
    for (int i = 0; i < header->count(); ++i) {
        if (header->isSectionHidden(i) || header->sectionSize(i) <= 0)
            continue;
        QStyleOptionHeader option;
        option.initFrom(header);
        if (header->orientation() == Qt::Horizontal)   // the sort arrow's room depends on it
            option.state |= QStyle::State_Horizontal;
        (header->*init)(&option, i);
        const int at = header->sectionViewportPosition(i);
        option.rect = header->orientation() == Qt::Horizontal
                          ? QRect(at, 0, header->sectionSize(i), header->viewport()->height())
                          : QRect(0, at, header->viewport()->width(), header->sectionSize(i));
        option.rect.translate(viewport);
        // a section the view has scrolled partly or wholly away is not cut
        if (!header->viewport()->geometry().contains(option.rect))
            continue;
        QFont font = header->font();
        const QVariant role = header->model() ? header->model()->headerData(i, header->orientation(), Qt::FontRole)
                                              : QVariant();
        if (role.canConvert<QFont>())
            font = qvariant_cast<QFont>(role).resolve(font);
        const QRect room = header->style()->subElementRect(QStyle::SE_HeaderLabel, &option, header);
        out.append({option.text, font, room, int(option.textAlignment)});
    }
    return out;
}

// A line edit draws its one line from the top of a line rect inside its
// contents, 2 pixels in from the sides, clipped to those contents.
QList<Drawn> lineEditTexts(const QLineEdit* edit, QRect* clip)
{
    QStyleOptionFrame option;
    optionOf(edit, &option);
    QRect contents = edit->style()->subElementRect(QStyle::SE_LineEditContents, &option, edit);
    contents = contents.marginsRemoved(edit->textMargins());
    const QString text = edit->displayText().isEmpty() ? edit->placeholderText() : edit->displayText();
    const QFontMetrics metrics = edit->fontMetrics();
    const int height = qMax(metrics.boundingRect(text).height(), metrics.height());
    const Qt::Alignment align = QStyle::visualAlignment(edit->layoutDirection(), edit->alignment());
    int top = contents.y() + (contents.height() - height + 1) / 2;
    if (align & Qt::AlignBottom)
        top = contents.y() + contents.height() - height - 1;
    else if (align & Qt::AlignTop)
        top = contents.y() + 1;
    // the text starts 2 pixels in but scrolls, clipped to the contents only
    *clip = contents;
    const QRect line(contents.x() + 2, top, contents.width() - 4, height);
    const int horizontal = int(align & Qt::AlignHorizontal_Mask) | Qt::AlignTop | Qt::TextSingleLine | Qt::TextDontClip;
    return {{text, edit->font(), line, horizontal}};
}

QList<Drawn> comboTexts(const QComboBox* combo)
{
    if (combo->isEditable())
        return {};   // its line edit is measured as a widget of its own
    QStyleOptionComboBox option;
    optionOf(combo, &option);
    const QRect field = combo->style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, combo);
    const int flags = QStyle::visualAlignment(option.direction, option.textAlignment);
    return {{option.currentText, combo->font(), field.adjusted(1, 0, -1, 0), flags}};
}

QList<Drawn> progressTexts(const QProgressBar* bar)
{
    if (!bar->isTextVisible())
        return {};
    QStyleOptionProgressBar option;
    optionOf(bar, &option);
    const QRect room = bar->style()->subElementRect(QStyle::SE_ProgressBarLabel, &option, bar);
    return {{option.text, bar->font(), room, int(option.textAlignment | Qt::TextSingleLine)}};
}

// Menu bar entries are drawn unclipped, centred in their own rects; one the
// bar has no room for shows nowhere.
QList<Drawn> menuBarTexts(const QMenuBar* bar)
{
    QList<Drawn> out;
    for (QAction* action : bar->actions()) {
        if (!action->isVisible() || action->isSeparator())
            continue;
        const QRect room = bar->actionGeometry(action);
        out.append({action->text(), bar->font(), room.isEmpty() ? QRect() : room,
                    int(Qt::AlignCenter | Qt::TextShowMnemonic | Qt::TextDontClip | Qt::TextSingleLine)});
    }
    return out;
}

QList<Drawn> textsOf(const QWidget* w, QRect* clip)
{
    if (auto* label = qobject_cast<const QLabel*>(w))
        return labelTexts(label);
    if (auto* button = qobject_cast<const QPushButton*>(w))
        return pushButtonTexts(button);
    if (auto* box = qobject_cast<const QCheckBox*>(w))
        return indicatorButtonTexts(box, QStyle::SE_CheckBoxContents);
    if (auto* radio = qobject_cast<const QRadioButton*>(w))
        return indicatorButtonTexts(radio, QStyle::SE_RadioButtonContents);
    if (auto* group = qobject_cast<const QGroupBox*>(w))
        return groupBoxTexts(group);
    if (auto* tabs = qobject_cast<const QTabBar*>(w))
        return tabTexts(tabs);
    if (auto* header = qobject_cast<const QHeaderView*>(w))
        return headerTexts(header);
    if (auto* edit = qobject_cast<const QLineEdit*>(w))
        return lineEditTexts(edit, clip);
    if (auto* combo = qobject_cast<const QComboBox*>(w))
        return comboTexts(combo);
    if (auto* progress = qobject_cast<const QProgressBar*>(w))
        return progressTexts(progress);
    if (auto* menuBar = qobject_cast<const QMenuBar*>(w))
        return menuBarTexts(menuBar);
    return {};
}

QString describe(const QWidget* w, const QString& text, const QStringList& edges)
{
    QString shown = text;
    shown.replace(u'\n', QStringLiteral("\\n"));
    const QString name = w->objectName().isEmpty() ? QStringLiteral("(unnamed)") : w->objectName();
    return QStringLiteral("%1 (%2) \"%3\": %4")
        .arg(name, QLatin1String(w->metaObject()->className()), shown, edges.join(QStringLiteral(", ")));
}

}  // namespace

TextOverflow TextFit::plain(const QFont& font, QPaintDevice* device, const QRectF& room, int flags,
                            const QString& text, const QRectF& visible)
{
    QTextLayout layout(shownText(text, flags), font, device);
    QTextOption option;
    const bool wrap = flags & (Qt::TextWordWrap | Qt::TextWrapAnywhere);
    option.setWrapMode((flags & Qt::TextWordWrap)     ? QTextOption::WordWrap
                       : (flags & Qt::TextWrapAnywhere) ? QTextOption::WrapAnywhere
                                                        : QTextOption::ManualWrap);
    layout.setTextOption(option);
    const bool clip = !(flags & Qt::TextDontClip);
    const qreal leading = QFontMetricsF(font, device).leading();

    // The painter stops laying out after the first line that reaches the
    // room's bottom and centres what it laid out; later lines never show.
    qreal height = -leading;
    qreal drawnHeight = -1;
    layout.beginLayout();
    for (;;) {
        QTextLine line = layout.createLine();
        if (!line.isValid())
            break;
        line.setLineWidth(wrap ? qMax<qreal>(0, room.width()) : 0x01000000);
        height = std::ceil(height + leading);
        line.setPosition(QPointF(0, height));
        height += line.ascent() + line.descent();
        if (drawnHeight < 0 && clip && height >= room.height())
            drawnHeight = height;
    }
    layout.endLayout();
    if (drawnHeight < 0)
        drawnHeight = height;

    qreal y = 0;
    if (flags & Qt::AlignBottom)
        y = room.height() - drawnHeight;
    else if (flags & Qt::AlignVCenter)
        y = (room.height() - drawnHeight) / 2;
    QList<QRectF> ink;
    for (int i = 0; i < layout.lineCount(); ++i) {
        const QTextLine line = layout.lineAt(i);
        const qreal advance = line.horizontalAdvance();
        qreal x = 0;
        if (flags & Qt::AlignRight)
            x = room.width() - advance;
        else if (flags & Qt::AlignHCenter)
            x = (room.width() - advance) / 2;
        inkOf(line.glyphRuns(), room.topLeft() + QPointF(x, y), &ink);
    }
    // (lines the painter never reached lie below the room: their ink counts
    // as cut at the bottom)

    // a text given no room at all shows nowhere
    const QRectF space = room.isEmpty() ? QRectF() : clip ? room.intersected(visible) : visible;
    TextOverflow o = overflowOf(ink, space);
    o.box = QFontMetricsF(font, device).boundingRect(room, flags, text);
    return o;
}

TextOverflow TextFit::document(QTextDocument& doc, const QPointF& origin, const QRectF& room, const QRectF& visible)
{
    QList<QRectF> ink;
    for (QTextBlock block = doc.begin(); block.isValid(); block = block.next()) {
        const QTextLayout* layout = block.layout();
        if (!layout)
            continue;
        const QPointF at = origin + layout->position();
        for (int i = 0; i < layout->lineCount(); ++i)
            inkOf(layout->lineAt(i).glyphRuns(), at, &ink);
    }
    TextOverflow o = overflowOf(ink, room.intersected(visible));
    o.box = QRectF(origin, doc.documentLayout()->documentSize());
    return o;
}

QList<TextFit::Measured> TextFit::measure(QWidget* window)
{
    QList<Measured> out;
    QList<QWidget*> widgets = window->findChildren<QWidget*>();
    widgets.prepend(window);
    for (QWidget* w : widgets) {
        // a widget its parents hide whole (one parked beyond a panel's edge)
        // shows no text to cut
        if (!w->isVisible() || w->window() != window || visibleRect(w).isEmpty())
            continue;
        if (auto* label = qobject_cast<QLabel*>(w); label && !label->text().isEmpty() && needsDocument(label)) {
            out.append({w, label->text(), labelDocument(label)});
            continue;
        }
        QRect clip = w->rect();
        for (const Drawn& d : textsOf(w, &clip))
            if (!d.text.isEmpty())
                out.append({w, d.text, plain(d.font, w, d.room, d.flags, d.text, visibleRect(w) & clip)});
    }
    return out;
}

QStringList TextFit::cuts(QWidget* window, qreal atLeast)
{
    QStringList out;
    for (const Measured& m : measure(window))
        if (const QStringList edges = m.overflow.edges(atLeast); !edges.isEmpty())
            out << describe(m.widget, m.text, edges);
    return out;
}
