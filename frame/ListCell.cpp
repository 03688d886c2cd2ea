#include "frame/ListCell.h"

#include <QBrush>

namespace talvix {

namespace {

// Shared by every cell.
const QBrush kFirstStripe(QColor(0xFF, 0xFF, 0xFF));
const QBrush kSecondStripe(QColor(0xF0, 0xF0, 0xF0));

} // namespace

ListCell::ListCell(const QString& text, int stripe, Qt::Alignment cellAlignment)
    : QTableWidgetItem(text, UserType)
    , alignment(cellAlignment)
    , secondStripe(stripe % 2 != 0)
{
    setFlags(Qt::ItemIsSelectable | Qt::ItemIsEnabled);
}

QVariant ListCell::data(int role) const
{
    // An alignment or background set later on the item wins over the one it was made with.
    const QVariant stored = QTableWidgetItem::data(role);
    if (stored.isValid())
        return stored;
    switch (role) {
    case Qt::TextAlignmentRole:
        return int(alignment);
    case Qt::BackgroundRole:
        return secondStripe ? kSecondStripe : kFirstStripe;
    default:
        return stored;
    }
}

} // namespace talvix
