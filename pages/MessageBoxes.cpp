/*
 * Shows modal information and warning boxes through one helper, which sets plain text and a
 * readable style before running the box. Callers wait until the user closes it.
 */
#include "MessageBoxes.h"

#include "Captions.h"

#include <QMessageBox>

namespace {
void show(QMessageBox::Icon icon, QWidget* parent, const QString& title, const QString& text)
{
    QMessageBox box(icon, title, text, QMessageBox::Ok, parent);
    // Without this Qt guesses the format, and text that looks like markup would be rendered as
    // such.
    box.setTextFormat(Qt::PlainText);
    MessageBoxes::makeReadable(&box);
    box.exec();
}
}

namespace MessageBoxes {

void information(QWidget* parent, const QString& title, const QString& text)
{
    show(QMessageBox::Information, parent, title, text);
}

void warning(QWidget* parent, const QString& title, const QString& text)
{
    show(QMessageBox::Warning, parent, title, text);
}

void notConnected(QWidget* parent, bool chinese)
{
    // The one text serves as both title and message.
    const QString text = Captions::pick("not connected", "未连机", chinese);
    warning(parent, text, text);
}

void makeReadable(QWidget* dialog)
{
    // A widget's own style sheet wins over every inherited one.
    dialog->setStyleSheet(QStringLiteral("QWidget { color: rgb(0, 0, 0); }\n"
                                         "QDialog { background-color: rgb(240, 240, 240); }"));
}

} // namespace MessageBoxes
