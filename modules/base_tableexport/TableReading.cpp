/*
 * Both helpers accept null: a missing header view counts as hidden, a missing item gives the
 * fallback text.
 */
#include "TableReading.h"

#include <QHeaderView>
#include <QTableWidget>

namespace base_tableexport {

bool isShown(const QHeaderView* header)
{
    return header && !header->isHidden();
}

QString headerText(const QTableWidgetItem* item, const QString& absent)
{
    return item ? item->data(Qt::DisplayRole).toString() : absent;
}

} // namespace base_tableexport
