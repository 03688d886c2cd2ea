/*
 * Paints table cells in the skin's form of a light colour and stores that light colour on the
 * item, so that the shown one can be worked out again. Constructing a painter also hangs one event
 * filter on the table. A style or palette change there queues a recolouring, which reads the
 * stored colours back through a fresh CellColours. A painter's own colours are fixed at
 * construction, so create a new one to paint after a skin switch.
 */
#include "widgets/CellPainter.h"

#include <QEvent>
#include <QSignalBlocker>
#include <QTableWidget>

namespace vexa {

namespace {

const char kFollowerName[] = "vexa_CellPainterFollower";

// Watches a table for a new look. A skin switch sends a table several style and palette
// changes; the recolouring runs once, after them, from the event loop.
class SkinFollower : public QObject
{
public:
    explicit SkinFollower(QTableWidget *watched)
        : QObject(watched)
        , table(watched)
    {
        // The class declares no meta-object of its own, so this name is what lets follow() tell a
        // follower from the table's other children.
        setObjectName(QLatin1String(kFollowerName));
        watched->installEventFilter(this);
    }

    bool eventFilter(QObject *object, QEvent *event) override
    {
        const QEvent::Type type = event->type();
        if (object == table && !pending && (type == QEvent::StyleChange || type == QEvent::PaletteChange)) {
            // Further change events are swallowed until the queued call runs. The flag is cleared
            // before the recolouring, so a change that arrives during it queues another pass.
            pending = true;
            QMetaObject::invokeMethod(
                this,
                [this] {
                    pending = false;
                    CellPainter::recolour(table);
                },
                Qt::QueuedConnection);
        }
        return QObject::eventFilter(object, event);
    }

private:
    QTableWidget *table;
    bool pending = false;
};

void follow(QTableWidget *table)
{
    if (table && !table->findChild<SkinFollower *>(QLatin1String(kFollowerName), Qt::FindDirectChildrenOnly))
        new SkinFollower(table);
}

} // namespace

CellPainter::CellPainter(QTableWidget *table)
    : skin(table)
{
    follow(table);
}

void CellPainter::setBackground(QTableWidgetItem *item, QRgb light) const
{
    item->setData(LightBackgroundRole, light);
    item->setBackground(QColor::fromRgba(skin.background(light)));
}

void CellPainter::setStripe(QTableWidgetItem *item, int number) const
{
    setBackground(item, CellColours::lightStripe(number));
}

void CellPainter::setText(QTableWidgetItem *item, QRgb light) const
{
    item->setData(LightTextRole, light);
    item->setForeground(QColor::fromRgba(skin.text(light)));
}

void CellPainter::recolour(QTableWidget *table)
{
    const CellColours skin(table);
    // Only the look changes: nothing that listens to the table's edits is told.
    const QSignalBlocker quiet(table);
    for (int row = 0; row < table->rowCount(); ++row) {
        for (int column = 0; column < table->columnCount(); ++column) {
            QTableWidgetItem *item = table->item(row, column);
            if (!item)
                continue;
            // An item without the role was not painted here and keeps whatever colour it has.
            const QVariant background = item->data(LightBackgroundRole);
            if (background.isValid())
                item->setBackground(QColor::fromRgba(skin.background(background.value<QRgb>())));
            const QVariant text = item->data(LightTextRole);
            if (text.isValid())
                item->setForeground(QColor::fromRgba(skin.text(text.value<QRgb>())));
        }
    }
    table->viewport()->update();
}

} // namespace vexa
