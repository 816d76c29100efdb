#pragma once

class QWidget;

// Where the program puts its top-level windows: every window opens centred
// on the desktop, and pages and dialogs carry no minimise or maximise button.
namespace WindowPlacement {
void centreOnDesktop(QWidget* window);
void dropMinMaxButtons(QWidget* window);
}
