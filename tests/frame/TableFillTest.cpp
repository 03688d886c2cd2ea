/*
 * Exercises the filling of a QTableWidget from reply rows: what the fill switches off while it
 * runs, what it leaves behind after a malformed row, and how the cells it uses are made. The main
 * case is data-driven: QtTest calls the _data method first, then runs the test once per row, and
 * QFETCH finds the columns by name, so names and types must match on both sides. Each test builds
 * its own table or cells, so the order of the tests does not matter.
 */
#include "frame/TableFill.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QTableWidget>
#include <QTest>

#include <memory>

using talvix::ReplyRow;
using talvix::ReplyRows;

namespace {

// The id is kept in the name cell itself, so it moves with its row when the table is sorted.
const int kIdRole = Qt::UserRole;

// Takes the id as a raw JSON value so that a case can pass a number that is no valid id, such as
// 2.5.
QJsonObject device(const QJsonValue& id, const QString& name)
{
    return {{QStringLiteral("id"), id}, {QStringLiteral("name"), name}};
}

} // namespace

class TableFillTest : public QObject
{
    Q_OBJECT

private slots:
    void fillsWithSortingAndUpdatesOff_data();
    void fillsWithSortingAndUpdatesOff();
    void dataThatIsNoTable();
    void listCellsAlternateByStripe();
    void fillScopeRestoresTheTable();
};

void TableFillTest::fillsWithSortingAndUpdatesOff_data()
{
    QTest::addColumn<QJsonArray>("data");
    QTest::addColumn<QStringList>("names"); // the rows that stay, sorted by name
    QTest::addColumn<QString>("error");

    // The id 0x100000001 is 4294967297, which cut to 32 bits would become 1; a double still holds
    // it exactly. The input order differs from the expected one, which is sorted.
    QTest::newRow("all rows") << QJsonArray{device(3, "Вода"), device(double(0x100000001), "Газ"), device(-2, "Бойлер")}
                              << QStringList{"Бойлер", "Вода", "Газ"} << QString();
    QTest::newRow("no rows") << QJsonArray() << QStringList() << QString();
    // The bad row has index 2 and is reported as row 3. The two rows before it stay, and the good
    // row after it is not filled.
    QTest::newRow("fractional id in the third row")
        << QJsonArray{device(3, "Вода"), device(4, "Газ"), device(2.5, "Свет"), device(6, "Тепло")}
        << QStringList{"Вода", "Газ"} << QStringLiteral("Неверный формат данных: строка 3, поле id.");
    // 1e30 is far above the qint64 maximum of about 9.2e18. With the first row bad, nothing stays,
    // though the second is good.
    QTest::newRow("id beyond 64 bits in the first row")
        << QJsonArray{device(1e30, "Вода"), device(4, "Газ")} << QStringList()
        << QStringLiteral("Неверный формат данных: строка 1, поле id.");
    QTest::newRow("row that is no object") << QJsonArray{device(3, "Вода"), 7} << QStringList{"Вода"}
                                           << QStringLiteral("Неверный формат данных: строка 2.");
}

void TableFillTest::fillsWithSortingAndUpdatesOff()
{
    QFETCH(QJsonArray, data);
    QFETCH(QStringList, names);
    QFETCH(QString, error);

    QTableWidget table;
    // Sorting is on before the fill, so the checks can see it go off for the callback and come
    // back afterwards.
    table.setSortingEnabled(true);
    talvix::setColumns(&table, {QStringLiteral("Прибор"), QStringLiteral("Id")});
    // Whatever was there before goes.
    table.setRowCount(9);
    int calls = 0;
    QString fillError;
    const bool filled = talvix::fillTableFromRows(
        &table, ReplyRows(data),
        [&](const ReplyRow& row, int tableRow) {
            ++calls;
            // A failing check in here returns from the lambda only, so the test function still
            // runs on.
            QVERIFY(!table.isSortingEnabled());
            QVERIFY(!table.updatesEnabled());
            // The table has its full size before the rows are filled; after a failure the surplus
            // rows are gone, as the comparison with names shows.
            QCOMPARE(table.rowCount(), data.size());
            const qint64 id = row.id(QLatin1String("id"));
            table.setItem(tableRow, 0, talvix::newTableItem(row.text(QLatin1String("name")), {{kIdRole, id}}));
            table.setItem(tableRow, 1, talvix::newTableItem(QString::number(id)));
        },
        &fillError);
    QCOMPARE(filled, error.isEmpty());
    QCOMPARE(fillError, error);
    // Only an upper bound, because a malformed row ends the fill early.
    QVERIFY(calls <= data.size());
    QVERIFY(table.isSortingEnabled());
    QVERIFY(table.updatesEnabled());
    QCOMPARE(table.columnCount(), 2);
    QCOMPARE(table.horizontalHeaderItem(0)->text(), QStringLiteral("Прибор"));
    table.sortItems(0);
    QStringList shown;
    for (int row = 0; row < table.rowCount(); ++row) {
        shown << table.item(row, 0)->text();
        QCOMPARE(table.item(row, 0)->data(kIdRole).toString(), table.item(row, 1)->text());
        // The stored type must stay 64-bit, or large ids would not survive the way back out of the
        // cell.
        QCOMPARE(table.item(row, 0)->data(kIdRole).type(), QVariant::LongLong);
    }
    QCOMPARE(shown, names);
}

// An object in place of the array fails as a whole: the callback never runs, the three old rows
// are cleared and the message names no row.
void TableFillTest::dataThatIsNoTable()
{
    QTableWidget table;
    table.setRowCount(3);
    QString error;
    bool called = false;
    QVERIFY(!talvix::fillTableFromRows(
        &table, ReplyRows(QJsonValue(QJsonObject{{"id", 1}})), [&](const ReplyRow&, int) { called = true; }, &error));
    QVERIFY(!called);
    QCOMPARE(table.rowCount(), 0);
    QCOMPARE(error, QStringLiteral("Неверный формат данных."));
}

void TableFillTest::listCellsAlternateByStripe()
{
    const QColor white(0xFF, 0xFF, 0xFF);
    const QColor grey(0xF0, 0xF0, 0xF0);
    // Stripe 7 shows that the colour follows the parity of any row number, not a 0 or 1 flag: 7 %
    // 2 is 1, so grey.
    for (int stripe : {0, 1, 2, 7}) {
        // The item is never put in a table, which would own it, so the test has to delete it.
        std::unique_ptr<QTableWidgetItem> cell(talvix::newListCell(QStringLiteral("Вода"), stripe, Qt::AlignCenter));
        QCOMPARE(cell->text(), QStringLiteral("Вода"));
        QCOMPARE(cell->background().color(), stripe % 2 ? grey : white);
        QCOMPARE(cell->textAlignment(), int(Qt::AlignCenter));
        // Read-only: selectable and enabled, never editable.
        QCOMPARE(cell->flags(), Qt::ItemIsSelectable | Qt::ItemIsEnabled);
    }
}

void TableFillTest::fillScopeRestoresTheTable()
{
    QTableWidget table;
    table.setColumnCount(1);
    table.setSortingEnabled(true);
    {
        // The inner block ends the scope's life before the last two checks, which test what its
        // destructor restores.
        talvix::TableFillScope scope(&table);
        QVERIFY(!table.isSortingEnabled());
        QVERIFY(!table.updatesEnabled());
        table.setRowCount(2);
        table.setItem(0, 0, new QTableWidgetItem(QStringLiteral("Б")));
        table.setItem(1, 0, new QTableWidgetItem(QStringLiteral("А")));
        // Rows placed during the fill stay where they were put.
        QCOMPARE(table.item(0, 0)->text(), QStringLiteral("Б"));
    }
    QVERIFY(table.isSortingEnabled());
    QVERIFY(table.updatesEnabled());
}

QTEST_MAIN(TableFillTest)
#include "TableFillTest.moc"
