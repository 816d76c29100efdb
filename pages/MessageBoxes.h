#pragma once
#include <QString>

class QWidget;

// The program's message boxes and standard dialogs. The windows' style
// sheets give their widgets light text for dark images; a box or dialog made
// with such a window as parent would inherit it and show light grey on a
// light ground. These give each one a style of its own, and show the text
// as plain text (it may carry names and paths from outside).
namespace MessageBoxes {
void information(QWidget* parent, const QString& title, const QString& text);
void warning(QWidget* parent, const QString& title, const QString& text);
// What an action that needs the amplifier says while the link is offline.
void notConnected(QWidget* parent, bool chinese);
// Dark text on a light ground, whatever the parent's style sheet says.
void makeReadable(QWidget* dialog);
}
