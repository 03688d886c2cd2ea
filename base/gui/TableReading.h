#pragma once

#include <QString>

class QHeaderView;
class QTableWidget;
class QTableWidgetItem;

// What the table writers read of a table: they export it as the user sees it.
namespace vexa {

// A header counts as shown while its view is not hidden.
bool isShown(const QHeaderView* header);
// A header item's display text; the given text for a section without item.
QString headerText(const QTableWidgetItem* item, const QString& absent = QString());
// The text the user sees in the cell and its horizontal alignment (Qt::AlignLeft,
// Qt::AlignRight or Qt::AlignHCenter): a cell widget's shown text, else the item's.
QString tableCellText(QTableWidget* table, int row, int column, int* alignment);

} // namespace vexa
