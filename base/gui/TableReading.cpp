/*
 * Reads header and cell contents from a table widget as plain text plus a horizontal alignment, so
 * that exporters need not know whether a cell holds an item or an editor widget.
 */
#include "gui/TableReading.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QHeaderView>
#include <QLineEdit>
#include <QSpinBox>
#include <QTableWidget>

namespace vexa {

bool isShown(const QHeaderView* header)
{
    // isHidden() is true only for an explicitly hidden header, so a table that is not on screen
    // itself still exports its headers.
    return header && !header->isHidden();
}

QString headerText(const QTableWidgetItem* item, const QString& absent)
{
    return item ? item->data(Qt::DisplayRole).toString() : absent;
}

QString tableCellText(QTableWidget* table, int row, int column, int* alignment)
{
    *alignment = Qt::AlignLeft;
    if (!table || row < 0 || column < 0 || row >= table->rowCount() || column >= table->columnCount())
        return QString();
    // A cell widget covers the item, so it decides alone: an unsupported widget gives empty text
    // even if an item exists.
    if (QWidget* widget = table->cellWidget(row, column)) {
        if (auto* edit = qobject_cast<QLineEdit*>(widget))
            return edit->text();
        if (auto* box = qobject_cast<QComboBox*>(widget))
            return box->currentText();
        if (auto* spin = qobject_cast<QSpinBox*>(widget)) {
            *alignment = Qt::AlignRight;
            return spin->text();
        }
        if (auto* check = qobject_cast<QCheckBox*>(widget)) {
            *alignment = Qt::AlignHCenter;
            // An unchecked box gives empty text, so its caption appears only when checked.
            return check->isChecked() ? check->text() : QString();
        }
        // QDateEdit derives from QDateTimeEdit and shows its text the same way.
        if (auto* dateTime = qobject_cast<QDateTimeEdit*>(widget))
            return dateTime->text();
        return QString();
    }
    const QTableWidgetItem* item = table->item(row, column);
    if (!item)
        return QString();
    // The role may also carry vertical flags, hence the bit tests; an unset role reads as 0 and
    // stays left-aligned.
    const int itemAlignment = item->data(Qt::TextAlignmentRole).toInt();
    if (itemAlignment & Qt::AlignHCenter)
        *alignment = Qt::AlignHCenter;
    else if (itemAlignment & Qt::AlignRight)
        *alignment = Qt::AlignRight;
    return item->data(Qt::DisplayRole).toString();
}

} // namespace vexa
