/*
 * Puts a table of two-language texts into a window's widgets. apply walks the rows, has pick
 * choose the language, finds the object by name and hands it to setText, which takes the setter
 * that fits the object's class. Nothing is kept between calls, so a language change means applying
 * the table again.
 */
#include "Captions.h"

#include <QAbstractButton>
#include <QAction>
#include <QGroupBox>
#include <QLabel>
#include <QMenu>
#include <QTabWidget>

namespace {
// A tab page's caption is its tab's text.
QTabWidget* tabOwner(QWidget* page)
{
    // The page's direct parent is the tab widget's inner stack, hence the climb. The nearest tab
    // widget decides: for a widget deeper inside a page indexOf gives -1 and no tab is renamed.
    for (QWidget* w = page->parentWidget(); w; w = w->parentWidget())
        if (auto* tabs = qobject_cast<QTabWidget*>(w))
            return tabs->indexOf(page) >= 0 ? tabs : nullptr;
    return nullptr;
}
}

QString Captions::pick(const char* english, const char* chinese, bool inChinese)
{
    return QString::fromUtf8(inChinese ? chinese : english);
}

void Captions::setText(QObject* object, const QString& text)
{
    if (auto* menu = qobject_cast<QMenu*>(object))
        menu->setTitle(text);
    else if (auto* action = qobject_cast<QAction*>(object))
        action->setText(text);
    else if (auto* label = qobject_cast<QLabel*>(object))
        label->setText(text);
    else if (auto* button = qobject_cast<QAbstractButton*>(object))
        button->setText(text);
    else if (auto* box = qobject_cast<QGroupBox*>(object))
        box->setTitle(text);
    else if (auto* widget = qobject_cast<QWidget*>(object)) {
        if (QTabWidget* tabs = tabOwner(widget))
            tabs->setTabText(tabs->indexOf(widget), text);
    }
}

void Captions::apply(QWidget* root, const Caption* rows, size_t count, bool chinese)
{
    for (size_t i = 0; i < count; ++i) {
        const Caption& c = rows[i];
        const QString name = QString::fromLatin1(c.object);
        const QString text = pick(c.english, c.chinese, chinese);
        // findChild searches the descendants and not root itself, so root's own name needs this
        // test.
        if (root->objectName() == name)
            root->setWindowTitle(text);
        else if (QObject* object = root->findChild<QObject*>(name))
            setText(object, text);
    }
}
