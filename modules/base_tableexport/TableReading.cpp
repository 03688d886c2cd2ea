#include "TableReading.h"

#include <QHeaderView>
#include <QTableWidget>

namespace base_tableexport {

bool isShown(const QHeaderView* header)
{
    return header && !header->isHidden();
}

QList<int> shownColumns(const QTableWidget* table)
{
    QList<int> columns;
    for (int column = 0; column < table->columnCount(); ++column) {
        if (!table->isColumnHidden(column))
            columns.append(column);
    }
    return columns;
}

QString headerText(const QTableWidgetItem* item, const QString& absent)
{
    return item ? item->data(Qt::DisplayRole).toString() : absent;
}

} // namespace base_tableexport
