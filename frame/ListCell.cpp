#include "frame/ListCell.h"

#include "widgets/CellColours.h"

#include <QBrush>

namespace talvix {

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
        // Asked when painted, so the stripe follows the skin without a refill.
        return QBrush(QColor::fromRgba(vexa::CellColours(tableWidget()).stripe(secondStripe ? 1 : 0)));
    default:
        return stored;
    }
}

} // namespace talvix
