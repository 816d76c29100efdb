#pragma once
#include <functional>

class QObject;
class QTableWidget;

// A table whose highlighted row is the row its window acts on, however it
// was highlighted: a click, the keys, the row numbers or a drag. `picked`
// runs with the table's current row each time it changes (-1 once there is
// none), and the current row stays selected, so a Ctrl-click or Ctrl+Space
// on it cannot leave the buttons acting on a row the table no longer shows.
namespace HighlightedRow {
void follow(QTableWidget* table, QObject* context, std::function<void(int row)> picked);
}
