#include "frame/ColourCell.h"

#include "widgets/CellColours.h"

#include <QBrush>

namespace talvix {

ColourCell::ColourCell(const QString& text, QRgb light, Qt::Alignment cellAlignment)
    : QTableWidgetItem(text, UserType)
    , lightBackground(light)
    , alignment(cellAlignment)
{
    setFlags(Qt::ItemIsSelectable | Qt::ItemIsEnabled);
}

QVariant ColourCell::data(int role) const
{
    // An alignment or background set later on the item wins over the one it was made with.
    const QVariant stored = QTableWidgetItem::data(role);
    if (stored.isValid())
        return stored;
    switch (role) {
    case Qt::TextAlignmentRole:
        return int(alignment);
    case Qt::BackgroundRole:
        // Asked when painted, so the background follows the skin without a refill.
        return QBrush(QColor::fromRgba(vexa::CellColours(tableWidget()).background(lightBackground)));
    default:
        return stored;
    }
}

} // namespace talvix
