#pragma once

#include <QTableWidgetItem>

namespace talvix {

// A cell of a read-only list: selectable and enabled, never editable, with an alignment
// A cell of a read-only list: selectable and enabled, never editable, with an alignment
// and its stripe fixed when it is made (the stripe's colour comes from the skin). It keeps
// both in two small fields instead of two item data entries (an alignment or background
// set later on the item wins), so a 100,000-row list costs about what a table of plain
// text items does.
class ListCell : public QTableWidgetItem
{
public:
    ListCell(const QString& text, int stripe, Qt::Alignment alignment);

    QVariant data(int role) const override;

private:
    const Qt::Alignment alignment;
    const bool secondStripe;
};

} // namespace talvix
