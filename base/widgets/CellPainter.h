#pragma once

#include "widgets/CellColours.h"

#include <QRgb>

class QTableWidget;
class QTableWidgetItem;

namespace vexa {

// Gives cells of one table the colours of the light look as the table's skin shows them
// (CellColours) and keeps the light colour on each cell, so that the cells take their
// colours again when the table's look changes: a skin switched while the table is filled
// recolours it without a refill.
class CellPainter
{
public:
    // The data roles under which a painted cell keeps its light colours.
    static const int LightBackgroundRole = Qt::UserRole + 0x7C1;
    static const int LightTextRole = LightBackgroundRole + 1;

    explicit CellPainter(QTableWidget *table);

    const CellColours &colours() const { return skin; }
    void setBackground(QTableWidgetItem *item, QRgb light) const;
    // Stripe 0 (white) or 1 (light grey), by the parity of the number.
    void setStripe(QTableWidgetItem *item, int number) const;
    void setText(QTableWidgetItem *item, QRgb light) const;

    // Every painted cell of the table takes its colours from the table's look again.
    static void recolour(QTableWidget *table);

private:
    CellColours skin;
};

} // namespace vexa
