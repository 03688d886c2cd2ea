#pragma once

#include <QRgb>
#include <QTableWidgetItem>

namespace talvix {

// A read-only cell (selectable and enabled) with the alignment and the background of the
// light look it is made with kept in two small fields instead of two item data entries (an
// alignment or background set later on the item wins): a table of hundreds of coloured
// columns is built as fast as one of plain text items. The background is shown as the
// table's skin makes it readable.
class ColourCell : public QTableWidgetItem
{
public:
    ColourCell(const QString& text, QRgb lightBackground, Qt::Alignment alignment);

    QVariant data(int role) const override;

private:
    const QRgb lightBackground;
    const Qt::Alignment alignment;
};

} // namespace talvix
