#pragma once

#include <QHash>
#include <QObject>
#include <QSet>

class QAction;
class QMenu;
class QTableWidget;
class QWidget;

namespace talvix {

// A table of new records where every cell is an editing widget (combo box, date, text,
// number, check box): the cells' common set-up, the context menu of the fill actions and
// the fill itself. The Form owns the actions (their slots are its own) and calls fill()
// from them; the menu gives the actions the requesting cell's "row" and "col".
class BatchTable : public QObject
{
    Q_OBJECT

public:
    enum class Fill { All, AllNext, AllNextInc, AllPrev, AllPrevDec };

    struct Actions
    {
        QAction* all;
        QAction* allNext;
        QAction* allNextInc;
        QAction* allPrev;
        QAction* allPrevDec;
    };

    BatchTable(QTableWidget* table, const Actions& actions, QObject* parent);

    // The columns whose fills may count up or down (the others only copy).
    void setIncrementColumns(const QSet<int>& columns);
    // An action of one column only (such as a copy between two columns of each row),
    // offered after the fill actions.
    void addColumnAction(int column, QAction* action);
    // An action of one column offered before the fill actions, in a table of at least
    // minimumRows rows (also where the fill actions are not offered).
    void addLeadingColumnAction(int column, QAction* action, int minimumRows);
    // A box whose items depend on another box of the row: the fill sets the leader first.
    void setLeaderColumn(int column, int leader);

    // Gives a cell widget its row and column, its size limits and the context menu, which
    // reaches receiver's menuSlot (a slot taking the QPoint) that calls showMenu().
    static void prepareCell(QWidget* cell, int row, int column, QObject* receiver, const char* menuSlot);

    // The actions offered for the cell, in menu order; the fill actions only in a table of
    // two rows or more.
    QList<QAction*> menuActions(int row, int column) const;
    // The menu of the sender cell at the mouse cursor; nothing when it has no row and column.
    void showMenu(QObject* cell);

    // Copies cell (row, column) into rows from..to (counting down when inc is negative),
    // advancing combo positions, dates and numbers by inc per row, each clamped to its range.
    void fillColumn(int row, int column, int from, int to, int inc);
    // The fill of an action, from the row and column the menu left on the actions; false
    // when they do not read.
    bool fill(Fill kind);
    // The row and column the menu left on the actions.
    bool menuCell(int* row, int* column) const;

private:
    QTableWidget* m_table;
    Actions m_actions;
    QSet<int> m_incrementColumns;
    struct LeadingAction
    {
        QAction* action;
        int minimumRows;
    };

    QList<QAction*> allActions() const;

    QHash<int, QAction*> m_columnActions;
    QMultiHash<int, LeadingAction> m_leadingActions;
    QHash<int, int> m_leaders;
};

} // namespace talvix
