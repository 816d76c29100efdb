/*
 * Watches a table's selection model and reports each new current row, restoring its selection
 * first.
 */
#include "HighlightedRow.h"

#include <QItemSelectionModel>
#include <QTableWidget>

namespace {
void keepCurrentSelected(QItemSelectionModel* rows)
{
    const QModelIndex current = rows->currentIndex();
    // Selecting here emits selectionChanged and so re-enters this function; the second pass finds
    // the row selected and stops, which ends the recursion.
    if (current.isValid() && !rows->isRowSelected(current.row(), QModelIndex()))
        rows->select(current, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
}
}

void HighlightedRow::follow(QTableWidget* table, QObject* context, std::function<void(int row)> picked)
{
    QItemSelectionModel* rows = table->selectionModel();
    QObject::connect(rows, &QItemSelectionModel::currentRowChanged, context,
                     [rows, picked = std::move(picked)](const QModelIndex& current) {
                         keepCurrentSelected(rows);
                         picked(current.isValid() ? current.row() : -1);
                     });
    QObject::connect(rows, &QItemSelectionModel::selectionChanged, context, [rows] { keepCurrentSelected(rows); });
}
