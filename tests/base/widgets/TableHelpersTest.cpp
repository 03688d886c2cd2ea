/*
 * Exercises helpers for QTableWidget that search, copy, remove, resize, swap and wrap. Most tests
 * build a small table from lists of texts, call one helper and compare cells, selection or sizes
 * afterwards. Size tests fit a second table holding the same texts with Qt's own functions and
 * expect fixed margins on top, so they do not depend on the font. Cells are written as
 * QPoint(column, row), the reverse of the order in which QTableWidget takes them. Null tables and
 * row numbers out of range must be ignored.
 */
#include "widgets/TableHelpers.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QLineEdit>
#include <QTableWidget>
#include <QtTest>

using namespace vexa;

namespace {

// A table whose cells hold the given texts; an empty text leaves the cell without an item.
QTableWidget *makeTable(const QList<QStringList> &rows, QWidget *parent = nullptr)
{
    // The first row sets the number of columns, so no later row may be longer. Without a parent
    // the table belongs to the caller, who holds it in a QScopedPointer.
    auto *table = new QTableWidget(rows.size(), rows.isEmpty() ? 0 : rows.first().size(), parent);
    for (int r = 0; r < rows.size(); ++r) {
        for (int c = 0; c < rows.at(r).size(); ++c) {
            if (!rows.at(r).at(c).isEmpty())
                table->setItem(r, c, new QTableWidgetItem(rows.at(r).at(c)));
        }
    }
    return table;
}

QPoint currentCell(const QTableWidget &table)
{
    // Gives (-1, -1) when the table has no current cell, the same value the data rows use for it.
    return QPoint(table.currentColumn(), table.currentRow());
}

} // namespace

class TableHelpersTest : public QObject
{
    Q_OBJECT

private slots:
    void wrappedColumnShowsWhole();
    void findText_data();
    void findText();
    void findTextEmpty();
    void findTextCycles();
    void copySelection_data();
    void copySelection();
    void removeAndClear();
    void resizeAddsMargins();
    void resizeOnASample();
    void resizeWideTableOnItsSampleRows();
    void swapRows();
    void swapRowsIgnoresBadRows_data();
    void swapRowsIgnoresBadRows();
    void nullTablesAreIgnored();
    void shownColumnsSkipHidden_data();
    void shownColumnsSkipHidden();
};

void TableHelpersTest::findText_data()
{
    QTest::addColumn<QList<QStringList>>("cells");
    QTest::addColumn<QPoint>("start"); // (column, row); (-1, -1): no current cell
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("hiddenRow");
    QTest::addColumn<int>("hiddenColumn");
    QTest::addColumn<bool>("found");
    QTest::addColumn<QPoint>("cell");

    // The empty text in the middle leaves a cell without an item, which the search has to step
    // over.
    const QList<QStringList> grid = {{"alpha", "beta", "gamma"}, {"delta", "", "Beta two"}, {"eta", "theta", "iota"}};
    QTest::newRow("after current, same row") << grid << QPoint(0, 0) << "beta" << -1 << -1 << true << QPoint(1, 0);
    QTest::newRow("case ignored, next row") << grid << QPoint(1, 0) << "BETA" << -1 << -1 << true << QPoint(2, 1);
    // From (2, 1) the rest of the table has no "beta", so the search goes on from the top and
    // stops at (1, 0).
    QTest::newRow("wraps to the top") << grid << QPoint(2, 1) << "beta" << -1 << -1 << true << QPoint(1, 0);
    // The search starts after the current cell: "eta" itself is at (0, 2), but the next cell,
    // "theta", holds it too.
    QTest::newRow("last row, next cell") << grid << QPoint(0, 2) << "eta" << -1 << -1 << true << QPoint(1, 2);
    // The current cell is not a match for itself: after a full round the result is false and the
    // current cell stays.
    QTest::newRow("only current cell holds it") << grid << QPoint(1, 2) << "theta" << -1 << -1 << false << QPoint(1, 2);
    // Without a current cell the search starts as if the top left one were current, so "alpha",
    // found nowhere else, is missed.
    QTest::newRow("no current cell skips top-left")
        << grid << QPoint(-1, -1) << "alpha" << -1 << -1 << false << QPoint(-1, -1);
    QTest::newRow("no current cell starts after top-left")
        << grid << QPoint(-1, -1) << "a" << -1 << -1 << true << QPoint(1, 0);
    // Hidden rows and hidden columns differ: a match in a hidden row is found, one in a hidden
    // column is not.
    QTest::newRow("hidden row searched") << grid << QPoint(0, 0) << "iota" << 2 << -1 << true << QPoint(2, 2);
    QTest::newRow("hidden column skipped") << grid << QPoint(0, 0) << "theta" << -1 << 1 << false << QPoint(0, 0);
    QTest::newRow("substring") << grid << QPoint(0, 0) << "ET" << -1 << -1 << true << QPoint(1, 0);
}

void TableHelpersTest::findText()
{
    QFETCH(QList<QStringList>, cells);
    QFETCH(QPoint, start);
    QFETCH(QString, text);
    QFETCH(int, hiddenRow);
    QFETCH(int, hiddenColumn);
    QFETCH(bool, found);
    QFETCH(QPoint, cell);

    QScopedPointer<QTableWidget> table(makeTable(cells));
    // setCurrentCell() takes the row first, hence y before x. With (-1, -1) no cell becomes
    // current.
    table->setCurrentCell(start.y(), start.x());
    if (hiddenRow >= 0)
        table->setRowHidden(hiddenRow, true);
    if (hiddenColumn >= 0)
        table->setColumnHidden(hiddenColumn, true);
    QCOMPARE(findTextInTable(table.data(), text), found);
    // A match becomes the current cell, which is how the next search knows where to go on; without
    // a match it must not move.
    QCOMPARE(currentCell(*table), cell);
}

void TableHelpersTest::findTextEmpty()
{
    QScopedPointer<QTableWidget> table(makeTable({{"a", "b"}}));
    // An empty text would be contained in every cell, so it counts as not found.
    QVERIFY(!findTextInTable(table.data(), QString()));
    QTableWidget noRows(0, 3);
    QVERIFY(!findTextInTable(&noRows, "a"));
    QTableWidget noColumns(3, 0);
    QVERIFY(!findTextInTable(&noColumns, "a"));
}

void TableHelpersTest::findTextCycles()
{
    // Repeated searches visit every match in turn and come round again.
    QScopedPointer<QTableWidget> table(makeTable({{"x1", "y", "x2"}, {"y", "x3", "y"}}));
    table->setCurrentCell(0, 0);
    QList<QPoint> visited;
    // Three cells match, so the fourth search shows the round closing. From (0, 0) it goes to (2,
    // 0), (1, 1), back to (0, 0) and again to (2, 0).
    for (int i = 0; i < 4; ++i) {
        QVERIFY(findTextInTable(table.data(), "x"));
        visited << currentCell(*table);
    }
    QCOMPARE(visited, (QList<QPoint>{QPoint(2, 0), QPoint(1, 1), QPoint(0, 0), QPoint(2, 0)}));
}

void TableHelpersTest::copySelection_data()
{
    QTest::addColumn<QList<QStringList>>("cells");
    QTest::addColumn<QRect>("selection"); // columns x..right, rows y..bottom
    QTest::addColumn<QString>("expected");

    QTest::newRow("two rows") << QList<QStringList>{{"a", "b", "c"}, {"d", "e", "f"}} << QRect(0, 0, 3, 2)
                              << "a\tb\tc\nd\te\tf";
    // An empty cell is left out together with its tab, so the line is "b" and not "\tb".
    QTest::newRow("empty first cell") << QList<QStringList>{{"x", "b"}} << QRect(0, 0, 2, 1) << "b";
    QTest::newRow("one column") << QList<QStringList>{{"a"}, {"b"}, {"c"}} << QRect(0, 0, 1, 3) << "a\nb\nc";
    // A cell without an item is treated in the same way; the copied columns are then not aligned
    // with those of the table.
    QTest::newRow("cell without item") << QList<QStringList>{{"a", "", "c"}} << QRect(0, 0, 3, 1) << "a\tc";
}

void TableHelpersTest::copySelection()
{
    QFETCH(QList<QStringList>, cells);
    QFETCH(QRect, selection);
    QFETCH(QString, expected);

    QScopedPointer<QTableWidget> table(makeTable(cells));
    // makeTable() creates no item for an empty text. The row therefore starts with "x" and is
    // emptied here, which gives an item that holds no text.
    if (QTest::currentDataTag() == QByteArray("empty first cell"))
        table->item(0, 0)->setText(QString());
    table->setSelectionMode(QAbstractItemView::ExtendedSelection);
    // QRect's right and bottom are the last column and row inside it, as the selection range
    // expects: QRect(0, 0, 3, 2) means columns 0 to 2 and rows 0 to 1.
    table->setRangeSelected(
        QTableWidgetSelectionRange(selection.top(), selection.left(), selection.bottom(), selection.right()), true);
    // A known old text shows whether the copy has replaced what was on the clipboard.
    QApplication::clipboard()->setText("old");
    copyTableSelection(table.data());
    QCOMPARE(QApplication::clipboard()->text(), expected);
}

void TableHelpersTest::removeAndClear()
{
    QScopedPointer<QTableWidget> table(makeTable({{"a", "b"}, {"c", "d"}, {"e", "f"}}));
    // The table owns its cell widgets. A QPointer turns null when its widget is deleted, so the
    // test can see the deletion without touching freed memory.
    QPointer<QLineEdit> editor = new QLineEdit;
    table->setCellWidget(1, 1, editor);
    QPointer<QLineEdit> lastEditor = new QLineEdit;
    table->setCellWidget(2, 0, lastEditor);

    // Valid rows are 0 to 2, so 3 is the first one past the end.
    removeTableRow(table.data(), 3);
    removeTableRow(table.data(), -1);
    QCOMPARE(table->rowCount(), 3);

    removeTableRow(table.data(), 1);
    QCOMPARE(table->rowCount(), 2);
    // No events are processed in between, so the widget has to be gone as soon as the helper
    // returns.
    QVERIFY(editor.isNull());
    QCOMPARE(table->item(1, 0)->text(), QString("e"));
    // The last row moves up from 2 to 1 and takes its item and its widget along.
    QCOMPARE(table->cellWidget(1, 0), lastEditor.data());

    table->setHorizontalHeaderLabels({"one", "two"});
    // Removes the rows with their widgets but keeps the columns and header labels, unlike
    // clearTable() below.
    clearTableRows(table.data());
    QCOMPARE(table->rowCount(), 0);
    QVERIFY(lastEditor.isNull());
    QCOMPARE(table->columnCount(), 2);
    QCOMPARE(table->horizontalHeaderItem(1)->text(), QString("two"));

    table->setRowCount(2);
    table->setItem(0, 0, new QTableWidgetItem("z"));
    clearTable(table.data());
    QCOMPARE(table->rowCount(), 0);
    QCOMPARE(table->columnCount(), 0);
    // New columns must come without the old labels, so clearTable() has to drop the header items
    // and not just hide the columns.
    table->setColumnCount(2);
    QVERIFY(!table->horizontalHeaderItem(0));
    QVERIFY(!table->horizontalHeaderItem(1));
}

void TableHelpersTest::resizeAddsMargins()
{
    QScopedPointer<QTableWidget> table(makeTable({{"short", "a much longer cell text"}, {"x", "y"}}));
    QTableWidget reference(2, 2);
    // An item can belong to one table only, so the reference gets clones.
    for (int r = 0; r < 2; ++r)
        for (int c = 0; c < 2; ++c)
            reference.setItem(r, c, table->item(r, c)->clone());
    reference.resizeColumnsToContents();
    reference.resizeRowsToContents();

    resizeTableToContents(table.data());
    // The margins are 8 pixels on each column and 2 on each row, on top of Qt's own fit.
    for (int c = 0; c < 2; ++c)
        QCOMPARE(table->columnWidth(c), reference.columnWidth(c) + 8);
    for (int r = 0; r < 2; ++r)
        QCOMPARE(table->rowHeight(r), reference.rowHeight(r) + 2);
}

void TableHelpersTest::resizeOnASample()
{
    QScopedPointer<QTableWidget> table(
        makeTable({{"short", "text"}, {"x", "two\nlines"}, {"a much longer text than the others", "y"}}));
    QTableWidget reference(3, 2);
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 2; ++c)
            reference.setItem(r, c, table->item(r, c)->clone());
    reference.resizeColumnsToContents();
    reference.resizeRowsToContents();

    // Each row as high as a measured row of its number of lines: the heights of the exact
    // fit, though only the first two rows are measured.
    resizeTableToSample(table.data());
    // Column 0 is widest in the third row, so its width has to take that row in although its
    // height is not measured.
    for (int c = 0; c < 2; ++c)
        QCOMPARE(table->columnWidth(c), reference.columnWidth(c) + 8);
    for (int r = 0; r < 3; ++r)
        QCOMPARE(table->rowHeight(r), reference.rowHeight(r) + 2);
    // Makes sure that two lines are really higher than one; otherwise the height check above could
    // pass with one height for all rows.
    QVERIFY(reference.rowHeight(1) > reference.rowHeight(0));
    resizeTableToSample(nullptr);
}

void TableHelpersTest::resizeWideTableOnItsSampleRows()
{
    // Column 0 has its long text in the last row (measured), column 1 in a middle row
    // beyond the sample (not measured).
    QScopedPointer<QTableWidget> table(makeTable({{"a", "b"}, {"a", "b"}, {"a", "b"}, {"a", "b"}}));
    table->item(3, 0)->setText(QStringLiteral("a much longer text than the others"));
    table->item(2, 1)->setText(QStringLiteral("a much longer text than the others"));
    QTableWidget reference(4, 2);
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 2; ++c)
            reference.setItem(r, c, table->item(r, c)->clone());
    // The reference loses the long text of the row that is not measured, so column 1 is expected
    // as narrow as if that text were not there.
    reference.item(2, 1)->setText(QStringLiteral("b"));
    reference.resizeColumnsToContents();
    reference.resizeRowsToContents();

    resizeWideTableToSample(table.data(), 2);
    for (int c = 0; c < 2; ++c)
        QCOMPARE(table->columnWidth(c), reference.columnWidth(c) + 8);
    // Only the first row's height is compared, as the test is about the widths.
    QCOMPARE(table->rowHeight(0), reference.rowHeight(0) + 2);
    resizeWideTableToSample(nullptr, 2);
}

void TableHelpersTest::swapRows()
{
    QWidget window;
    // The window owns the table, so the table and its cell widgets go when the window leaves the
    // scope.
    auto *table = makeTable({{"a0", "a1"}, {"b0", "b1"}}, &window);
    table->item(0, 0)->setBackground(Qt::red);
    table->item(1, 0)->setBackground(Qt::green);
    auto *editA = new QLineEdit("first");
    auto *editB = new QLineEdit("second");
    auto *comboA = new QComboBox;
    comboA->addItems({"1", "2"});
    // The first box shows "2", its second entry; the second box shows "x", since the first entry
    // added becomes current.
    comboA->setCurrentIndex(1);
    auto *comboB = new QComboBox;
    comboB->addItems({"x", "y", "z"});
    table->setCellWidget(0, 0, editA);
    table->setCellWidget(1, 0, editB);
    table->setCellWidget(0, 1, comboA);
    table->setCellWidget(1, 1, comboB);

    swapTableRows(table, 0, 1);
    // The texts trade places while the items' backgrounds, checked next, stay with the row.
    QCOMPARE(table->item(0, 0)->text(), QString("b0"));
    QCOMPARE(table->item(1, 0)->text(), QString("a0"));
    QCOMPARE(table->item(0, 1)->text(), QString("b1"));
    // Each row keeps its own background.
    QCOMPARE(table->item(0, 0)->background().color(), QColor(Qt::red));
    QCOMPARE(table->item(1, 0)->background().color(), QColor(Qt::green));
    // The widgets stay where they are and exchange their values.
    QCOMPARE(table->cellWidget(0, 0), editA);
    QCOMPARE(editA->text(), QString("second"));
    QCOMPARE(editB->text(), QString("first"));
    // A box takes over the other's list as well as its choice: the first had two entries and now
    // has three, with "x" current.
    QCOMPARE(comboA->count(), 3);
    QCOMPARE(comboA->currentText(), QString("x"));
    QCOMPARE(comboB->currentText(), QString("2"));
}

void TableHelpersTest::swapRowsIgnoresBadRows_data()
{
    QTest::addColumn<int>("rowA");
    QTest::addColumn<int>("rowB");
    QTest::newRow("same") << 1 << 1;
    QTest::newRow("negative") << -1 << 0;
    // The table has rows 0 and 1, so 2 is just past the end. One bad row is enough to leave both
    // rows unchanged.
    QTest::newRow("beyond") << 0 << 2;
}

void TableHelpersTest::swapRowsIgnoresBadRows()
{
    QFETCH(int, rowA);
    QFETCH(int, rowB);
    QScopedPointer<QTableWidget> table(makeTable({{"a"}, {"b"}}));
    swapTableRows(table.data(), rowA, rowB);
    QCOMPARE(table->item(0, 0)->text(), QString("a"));
    QCOMPARE(table->item(1, 0)->text(), QString("b"));
}

void TableHelpersTest::nullTablesAreIgnored()
{
    removeTableRow(nullptr, 0);
    clearTableRows(nullptr);
    clearTable(nullptr);
    resizeTableToContents(nullptr);
    swapTableRows(nullptr, 0, 1);
    // Coming this far without a crash is the whole check.
    QVERIFY(true);
}

void TableHelpersTest::shownColumnsSkipHidden_data()
{
    QTest::addColumn<int>("columns");
    QTest::addColumn<QList<int>>("hidden");
    QTest::addColumn<QList<int>>("shown");
    QTest::newRow("all shown") << 3 << QList<int>{} << QList<int>{0, 1, 2};
    // Columns 1 and 3 of the four are hidden, which leaves 0 and 2, in ascending order.
    QTest::newRow("middle and last hidden") << 4 << QList<int>{1, 3} << QList<int>{0, 2};
    QTest::newRow("all hidden") << 2 << QList<int>{0, 1} << QList<int>{};
    QTest::newRow("no columns") << 0 << QList<int>{} << QList<int>{};
}

void TableHelpersTest::shownColumnsSkipHidden()
{
    QFETCH(int, columns);
    QFETCH(QList<int>, hidden);
    QFETCH(QList<int>, shown);
    QTableWidget table(1, columns);
    for (int column : hidden)
        table.setColumnHidden(column, true);
    QCOMPARE(shownColumns(&table), shown);
    // A null table gives an empty list, so callers can loop over the result without a check.
    QCOMPARE(shownColumns(nullptr), QList<int>());
}

// A long flags text in the last column: the columns end inside the view and the row is
// as high as the wrapped text, before and after the view is made narrower.
void TableHelpersTest::wrappedColumnShowsWhole()
{
    QTableWidget table(1, 2);
    table.setItem(0, 0, new QTableWidgetItem(QStringLiteral("г. Тула, ул. Ленина, д. 5")));
    const QString flags = QStringLiteral("Воздействие внешнего магнитного поля Признак утечки Обрыв токовой цепи "
                                         "Разность температур ниже минимальной");
    table.setItem(0, 1, new QTableWidgetItem(flags));
    // The ordinary fit comes first and gives column 0 its width; the wrapping then has to fit
    // column 1 into what is left of the view.
    resizeTableToContents(&table);
    wrapColumnInView(&table, 1);
    wrapColumnInView(&table, 2); // out of range: nothing
    // Starts at 0, so the first pass just needs a row with some height; the second has to beat the
    // first.
    int previousHeight = 0;
    for (int width : {600, 420}) {
        table.resize(width, 300);
        table.show();
        QVERIFY(QTest::qWaitForWindowExposed(&table));
        // Lets pending resize and layout events run, so that the sizes read below belong to the
        // new width.
        QCoreApplication::processEvents();
        const int used = table.columnWidth(0) + table.columnWidth(1);
        // If the columns were wider than the viewport, the end of the text would be reached by
        // scrolling sideways only.
        QVERIFY2(used <= table.viewport()->width(), qPrintable(QString::number(used)));
        // As high as the cell needs at its width now, and higher in a narrower view.
        const QAbstractItemView &view = table;
        // The call goes through the base class because QTableView declares sizeHintForRow()
        // protected.
        QVERIFY2(
            table.rowHeight(0) >= view.sizeHintForRow(0),
            qPrintable(QStringLiteral("%1 < %2 at %3").arg(table.rowHeight(0)).arg(view.sizeHintForRow(0)).arg(width)));
        QVERIFY(table.rowHeight(0) > previousHeight);
        // Kept for the pass at 420, where the same text has less width, wraps into more lines and
        // needs a higher row.
        previousHeight = table.rowHeight(0);
    }
}

QTEST_MAIN(TableHelpersTest)
#include "TableHelpersTest.moc"
