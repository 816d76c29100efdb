#pragma once
#include <QString>

#include <cstddef>

class QObject;
class QWidget;

// A window's translated captions: one row per widget, addressed by object
// name, with its English and Chinese text. The program's own texts are
// UTF-8 literals.
struct Caption {
    const char* object;
    const char* english;
    const char* chinese;
};

namespace Captions {
QString pick(const char* english, const char* chinese, bool inChinese);
// Writes each row's text into the object of that name under root: menus,
// actions, labels, buttons and tab pages; the root's own name sets the
// window title. Rows naming no object are skipped.
void apply(QWidget* root, const Caption* rows, size_t count, bool chinese);
template <size_t N> void apply(QWidget* root, const Caption (&rows)[N], bool chinese)
{
    apply(root, rows, N, chinese);
}
void setText(QObject* object, const QString& text);
}
