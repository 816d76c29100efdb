/*
 * Runs a modal Qt file dialog set up by ask() for saving or opening, and hands the chosen path
 * back through askSave() and askOpen().
 */
#include "ProgramFileDialog.h"

#include "MessageBoxes.h"
#include "ProgramFile.h"

#include <QFileDialog>
#include <QFileInfo>

namespace {
QString ask(QWidget* parent, bool chinese, QFileDialog::AcceptMode mode)
{
    QFileDialog dialog(parent);
    dialog.setAcceptMode(mode);
    dialog.setFileMode(mode == QFileDialog::AcceptSave ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    dialog.setNameFilter(ProgramFile::filter(chinese));
    // suffix() is passed without its first character; askSave() appends it whole to a path that
    // still has no suffix.
    dialog.setDefaultSuffix(ProgramFile::suffix().mid(1));
    MessageBoxes::makeReadable(&dialog);
    if (dialog.exec() != QDialog::Accepted)
        return QString();
    // value(0) gives an empty string for an empty list, where indexing would be out of range.
    return dialog.selectedFiles().value(0);
}
}

namespace ProgramFileDialog {

QString askSave(QWidget* parent, bool chinese)
{
    QString path = ask(parent, chinese, QFileDialog::AcceptSave);
    // A platform's own dialog may ignore the default suffix.
    if (!path.isEmpty() && QFileInfo(path).suffix().isEmpty())
        path += ProgramFile::suffix();
    return path;
}

QString askOpen(QWidget* parent, bool chinese)
{
    return ask(parent, chinese, QFileDialog::AcceptOpen);
}

} // namespace ProgramFileDialog
