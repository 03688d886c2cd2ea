#include "frame/ColourCell.h"

#include <QBrush>

namespace talvix {

ColourCell::ColourCell(const QString& text, QRgb cellBackground, Qt::Alignment cellAlignment)
    : QTableWidgetItem(text, UserType)
    , background(cellBackground)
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
        return QBrush(QColor::fromRgba(background));
    default:
        return stored;
    }
}

} // namespace talvix
