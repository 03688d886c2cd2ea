/*
 * Copies one cell's value over the other rows of its column, plainly or counting up or down.
 * prepareCell stores row and column as properties of each cell widget; showMenu reads them from
 * the cell that asked, writes them onto the actions and opens the menu. Once an action is
 * triggered, fill reads the position back and hands fillColumn a range and a direction. Between
 * menu and fill the position lives only on the actions, so fill returns false until a menu has set
 * it.
 */
#include "frame/BatchTable.h"

#include <QAbstractSpinBox>
#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QCursor>
#include <QDateEdit>
#include <QDoubleSpinBox>
#include <QLineEdit>
#include <QMenu>
#include <QSpinBox>
#include <QTableWidget>

namespace talvix {

namespace {

const char kRow[] = "row";
const char kColumn[] = "col";
const int kCellMinHeight = 22;
const int kCellMaxHeight = 26;

// A missing property converts to 0 with ok false, so the result, not the value, tells whether the
// object carries a position.
bool readInt(const QObject* object, const char* name, int* value)
{
    bool ok = false;
    *value = object->property(name).toInt(&ok);
    return ok;
}

template <typename Number> Number clamped(Number value, Number minimum, Number maximum)
{
    return value > maximum ? maximum : (value < minimum ? minimum : value);
}

} // namespace

BatchTable::BatchTable(QTableWidget* table, const Actions& actions, QObject* parent)
    : QObject(parent)
    , m_table(table)
    , m_actions(actions)
{
}

void BatchTable::setIncrementColumns(const QSet<int>& columns)
{
    m_incrementColumns = columns;
}

void BatchTable::addColumnAction(int column, QAction* action)
{
    // A second action for the same column replaces the first, whereas leading actions of one
    // column add up.
    m_columnActions.insert(column, action);
}

void BatchTable::addLeadingColumnAction(int column, QAction* action, int minimumRows)
{
    m_leadingActions.insert(column, {action, minimumRows});
}

void BatchTable::setLeaderColumn(int column, int leader)
{
    m_leaders.insert(column, leader);
}

void BatchTable::prepareCell(QWidget* cell, int row, int column, QObject* receiver, const char* menuSlot)
{
    cell->setProperty(kRow, row);
    cell->setProperty(kColumn, column);
    cell->setMinimumHeight(kCellMinHeight);
    cell->setMaximumHeight(kCellMaxHeight);
    cell->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    cell->setContextMenuPolicy(Qt::CustomContextMenu);
    // The signal is emitted only under the custom policy set above. The slot is given by name, so
    // the receiver may be any QObject that declares it.
    QObject::connect(cell, SIGNAL(customContextMenuRequested(QPoint)), receiver, menuSlot);
}

// In a counting column of 4 rows, the first row gets all, allNext and allNextInc, the middle rows
// all five fills, and the last row all, allPrev and allPrevDec. Other columns go without the two
// counting fills.
QList<QAction*> BatchTable::menuActions(int row, int column) const
{
    const int count = m_table->rowCount();
    QList<QAction*> actions;
    // QMultiHash gives the values of a key newest first.
    const QList<LeadingAction> leading = m_leadingActions.values(column);
    // Walking backwards restores the order in which the actions were added.
    for (auto it = leading.crbegin(); it != leading.crend(); ++it) {
        if (count >= it->minimumRows)
            actions << it->action;
    }
    // A single row has no other cell to fill; the column's own action is withheld as well.
    if (count < 2)
        return actions;
    const bool counts = m_incrementColumns.contains(column);
    actions << m_actions.all;
    if (row < count - 1)
        actions << m_actions.allNext;
    if (row < count - 1 && counts)
        actions << m_actions.allNextInc;
    if (row > 0)
        actions << m_actions.allPrev;
    if (row > 0 && counts)
        actions << m_actions.allPrevDec;
    if (QAction* own = m_columnActions.value(column))
        actions << own;
    return actions;
}

void BatchTable::showMenu(QObject* cell)
{
    int row = 0;
    int column = 0;
    if (!qobject_cast<QWidget*>(cell) || !readInt(cell, kRow, &row) || !readInt(cell, kColumn, &column))
        return;
    const QList<QAction*> actions = menuActions(row, column);
    if (actions.isEmpty())
        return;
    // Actions that are not in this menu are marked too, because menuCell reads the position from
    // the "all" action alone.
    for (QAction* action : allActions()) {
        action->setProperty(kRow, row);
        action->setProperty(kColumn, column);
    }
    auto* menu = new QMenu;
    // popup returns at once, so the menu has to outlive this call. deleteLater waits for the event
    // loop, which lets the chosen action fire first; the actions do not belong to the menu and
    // stay.
    connect(menu, &QMenu::aboutToHide, menu, &QObject::deleteLater);
    menu->addActions(actions);
    menu->popup(QCursor::pos());
}

QList<QAction*> BatchTable::allActions() const
{
    QList<QAction*> actions{m_actions.all, m_actions.allNext, m_actions.allNextInc, m_actions.allPrev,
                            m_actions.allPrevDec};
    actions << m_columnActions.values();
    for (const LeadingAction& leading : m_leadingActions)
        actions << leading.action;
    return actions;
}

bool BatchTable::menuCell(int* row, int* column) const
{
    return readInt(m_actions.all, kRow, row) && readInt(m_actions.all, kColumn, column);
}

bool BatchTable::fill(Fill kind)
{
    int row = 0;
    int column = 0;
    if (!menuCell(&row, &column))
        return false;
    // From row 2 of 6, All covers rows 0 to 5, AllNext 3 to 5 and AllPrev 0 to 1, while AllPrevDec
    // runs from 1 down to 0 so that values fall with the distance from the source. At an edge row
    // the range is empty and nothing changes.
    const int last = m_table->rowCount() - 1;
    switch (kind) {
    case Fill::All:
        fillColumn(row, column, 0, last, 0);
        break;
    case Fill::AllNext:
        fillColumn(row, column, row + 1, last, 0);
        break;
    case Fill::AllNextInc:
        fillColumn(row, column, row + 1, last, 1);
        break;
    case Fill::AllPrev:
        fillColumn(row, column, 0, row - 1, 0);
        break;
    case Fill::AllPrevDec:
        fillColumn(row, column, row - 1, 0, -1);
        break;
    }
    return true;
}

void BatchTable::fillColumn(int row, int column, int from, int to, int inc)
{
    QWidget* source = m_table->cellWidget(row, column);
    if (!source)
        return;
    const int step = inc < 0 ? -1 : 1;
    const int leader = m_leaders.value(column, -1);
    auto* sourceLeader = leader >= 0 ? qobject_cast<QComboBox*>(m_table->cellWidget(row, leader)) : nullptr;
    // The running value of every kind, carried clamped from row to row.
    auto* combo = qobject_cast<QComboBox*>(source);
    // A column is expected to hold one kind of widget: a target of another kind than the source
    // would take the start value set here, such as 0 or an empty text.
    int comboIndex = combo ? combo->currentIndex() : 0;
    QDate date = qobject_cast<QDateEdit*>(source) ? qobject_cast<QDateEdit*>(source)->date() : QDate();
    auto* spin = qobject_cast<QSpinBox*>(source);
    int number = spin ? spin->value() : 0;
    auto* real = qobject_cast<QDoubleSpinBox*>(source);
    double realNumber = real ? real->value() : 0.0;
    auto* line = qobject_cast<QLineEdit*>(source);
    const QString text = line ? line->text() : QString();
    auto* check = qobject_cast<QCheckBox*>(source);
    const bool checked = check && check->isChecked();
    // The end row is included, hence to + step. With 10 in row 2 and inc -1, rows 1 and 0 receive
    // 9 and 8, and the loop stops at -1.
    for (int target = from; target >= 0 && target != to + step && target < m_table->rowCount(); target += step) {
        QWidget* cell = m_table->cellWidget(target, column);
        // A row without a widget does not advance the running value.
        if (!cell)
            continue;
        // The leader goes first because its change may refill the dependent box, whose item count
        // limits the index below.
        if (auto* targetLeader =
                sourceLeader ? qobject_cast<QComboBox*>(m_table->cellWidget(target, leader)) : nullptr) {
            if (targetLeader->currentIndex() != sourceLeader->currentIndex())
                targetLeader->setCurrentIndex(sourceLeader->currentIndex());
        }
        if (auto* box = qobject_cast<QComboBox*>(cell)) {
            comboIndex = clamped(comboIndex + inc, 0, qMax(box->count() - 1, 0));
            if (box->currentIndex() != comboIndex)
                box->setCurrentIndex(comboIndex);
        } else if (auto* edit = qobject_cast<QDateEdit*>(cell)) {
            date = date.addDays(inc);
            edit->setDate(date);
        } else if (auto* box = qobject_cast<QSpinBox*>(cell)) {
            // The clamped number is carried on: starting from 10 with a maximum of 12, the next
            // rows get 11, 12 and 12.
            number = clamped(number + inc, box->minimum(), box->maximum());
            box->setValue(number);
        } else if (auto* box = qobject_cast<QDoubleSpinBox*>(cell)) {
            realNumber = clamped(realNumber + inc, box->minimum(), box->maximum());
            box->setValue(realNumber);
        } else if (auto* edit = qobject_cast<QLineEdit*>(cell)) {
            edit->setText(text);
        } else if (auto* box = qobject_cast<QCheckBox*>(cell)) {
            box->setChecked(checked);
        }
    }
}

} // namespace talvix
