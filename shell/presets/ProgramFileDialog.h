#pragma once
#include <QString>

class QWidget;

// The standard save and open dialogs for program files, with the edition's
// filters. Both add the edition's suffix to a name typed without one; an
// empty result means the user cancelled.
namespace ProgramFileDialog {
QString askSave(QWidget* parent, bool chinese);
QString askOpen(QWidget* parent, bool chinese);
}
