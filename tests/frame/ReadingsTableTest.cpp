/*
 * Checks how meter readings are laid out in a QTableWidget, from the period labels to the sums and
 * merged cells. Eight fixed columns come first, then two for each sub-period, readings and
 * consumption, and optionally one for the whole period, so sub-period i uses columns 8 + 2i and 9
 * + 2i. A widget test builds its own table, sets the columns, adds rows and merges cells last. The
 * labels, colours and sums are also checked on their own, without a table.
 */
#include "frame/ReadingsTable.h"

#include <QFont>
#include <QJsonObject>
#include <QTableWidget>
#include <QTest>

using talvix::PeriodKind;
using talvix::ReadingsTable;
using talvix::ReadingSums;

// Lets the kind be stored in a QVariant, which the test data columns are built on; it must come
// before the first use of the type there.
Q_DECLARE_METATYPE(talvix::PeriodKind)

namespace {

QJsonObject valueKey(int titleId, int edId, int prefixNum = 0, int postfixNum = 0)
{
    return {{QStringLiteral("titleId"), titleId},
            {QStringLiteral("edId"), edId},
            {QStringLiteral("prefixNum"), prefixNum},
            {QStringLiteral("postfixNum"), postfixNum}};
}

// Texts for the eight fixed columns in their order, so index 2 is the ObjectId and index 5 the
// DeviceId. Only the subscriber and the object vary between rows.
QStringList fixedTexts(const QString& subscriber, const QString& objectId)
{
    return {subscriber,          QStringLiteral("ВСХ-15"), objectId,
            QStringLiteral("3"), QStringLiteral("3001"),   QStringLiteral("5001"),
            QStringLiteral("5"), QStringLiteral("10")};
}

// The cell must already hold an item, as item() gives null for a cell without one.
QRgb background(const QTableWidget& table, int row, int column)
{
    return table.item(row, column)->background().color().rgba();
}

} // namespace

class ReadingsTableTest : public QObject
{
    Q_OBJECT

private slots:
    void labels_data();
    void labels();
    void columnsWithAndWithoutWholePeriod();
    void colours_data();
    void colours();
    void rowCells();
    void sumsByValueKey();
    void sumRow();
    void mergesRunsOfOneObject();
};

void ReadingsTableTest::labels_data()
{
    QTest::addColumn<PeriodKind>("kind");
    QTest::addColumn<QDate>("start");
    QTest::addColumn<QDate>("end");
    QTest::addColumn<int>("count");
    QTest::addColumn<QString>("first");
    QTest::addColumn<QString>("last");

    const QDate any(2024, 5, 17);
    QTest::newRow("year") << PeriodKind::Year << any << any << 12 << "Январь"
                          << "Декабрь";
    // The month is taken from the start alone: the end lies in May 2024, yet January 2023 gives
    // its 31 days.
    QTest::newRow("month of 31 days") << PeriodKind::Month << QDate(2023, 1, 9) << any << 31 << "1 янв."
                                      << "31 янв.";
    QTest::newRow("february of a leap year") << PeriodKind::Month << QDate(2024, 2, 10) << any << 29 << "1 февр."
                                             << "29 февр.";
    QTest::newRow("february") << PeriodKind::Month << QDate(2023, 2, 10) << any << 28 << "1 февр."
                              << "28 февр.";
    QTest::newRow("day") << PeriodKind::Day << any << any << 24 << "00:00"
                         << "23:00";
    // Both ends of a period count, so equal dates give one label rather than none.
    QTest::newRow("one day") << PeriodKind::Period << any << any << 1 << "17.05.2024"
                             << "17.05.2024";
    QTest::newRow("leap year by day") << PeriodKind::Period << QDate(2024, 1, 1) << QDate(2024, 12, 31) << 366
                                      << "01.01.2024"
                                      << "31.12.2024";
    // A reversed period gives an empty list, not an error.
    QTest::newRow("end before start") << PeriodKind::Period << QDate(2024, 1, 2) << QDate(2024, 1, 1) << 0 << QString()
                                      << QString();
    QTest::newRow("no kind") << PeriodKind::None << any << any << 31 << QString() << QString();
}

void ReadingsTableTest::labels()
{
    QFETCH(PeriodKind, kind);
    QFETCH(QDate, start);
    QFETCH(QDate, end);
    QFETCH(int, count);
    QFETCH(QString, first);
    QFETCH(QString, last);
    const QStringList labels = talvix::periodLabels(kind, start, end);
    QCOMPARE(labels.size(), count);
    QCOMPARE(labels.value(0), first);
    // value() returns an empty string for an index outside the list. The row with a count of 0
    // asks for index -1 and so matches its empty expected text.
    QCOMPARE(labels.value(count - 1), last);
}

void ReadingsTableTest::columnsWithAndWithoutWholePeriod()
{
    QTableWidget table;
    ReadingsTable layout(&table);
    layout.setColumns({QStringLiteral("00:00"), QStringLiteral("01:00")}, true);
    // Eight fixed columns, two for each of the two labels and one for the whole period: 8 + 4 + 1
    // = 13.
    QCOMPARE(table.columnCount(), 13);
    QStringList headers;
    QList<int> hidden;
    for (int column = 0; column < table.columnCount(); ++column) {
        headers << table.horizontalHeaderItem(column)->text();
        if (table.isColumnHidden(column))
            hidden << column;
    }
    QCOMPARE(headers, (QStringList{"Абонент", "Прибор учета", "ObjectId", "ObjType", "AbonentId", "DeviceId", "TitleId",
                                   "EdId", "00:00\n(показания)", "00:00\n(расход)", "01:00\n(показания)",
                                   "01:00\n(расход)", "Расход\nза весь период"}));
    // Of the fixed columns only the subscriber and the meter stay visible; the others carry ids
    // and types along with the row.
    QCOMPARE(hidden, (QList<int>{2, 3, 4, 5, 6, 7}));
    QCOMPARE(table.horizontalHeaderItem(0)->textAlignment(), int(Qt::AlignCenter));
    QCOMPARE(table.horizontalHeaderItem(12)->textAlignment(), int(Qt::AlignCenter));
    // An invalid QVariant means that no alignment was set: the headings of hidden columns are left
    // at their defaults.
    QCOMPARE(table.horizontalHeaderItem(2)->data(Qt::TextAlignmentRole), QVariant());

    // Laid out again, for a table without the whole-period column.
    layout.setColumns({QString()}, false);
    // 8 + 2 = 10, so the columns of the earlier layout are gone and not added to.
    QCOMPARE(table.columnCount(), 10);
    // An empty label still leaves its line break in the heading.
    QCOMPARE(table.horizontalHeaderItem(9)->text(), QStringLiteral("\n(расход)"));
}

void ReadingsTableTest::colours_data()
{
    QTest::addColumn<int>("objectType");
    QTest::addColumn<uint>("first");
    QTest::addColumn<uint>("second");
    QTest::newRow("common areas") << 4 << 0xFFF0D0F5u << 0xFFE8C0EEu;
    QTest::newRow("non-residential") << 5 << 0xFFD6FDFFu << 0xFFBCEEF1u;
    QTest::newRow("whole house") << 8 << 0xFFEEE4BCu << 0xFFFFF6D1u;
    QTest::newRow("residential") << 3 << 0xFFFFFFFFu << 0xFFF0F0F0u;
    // A type without colours of its own gets the same pair as residential premises.
    QTest::newRow("unknown") << 0 << 0xFFFFFFFFu << 0xFFF0F0F0u;
}

void ReadingsTableTest::colours()
{
    QFETCH(int, objectType);
    QFETCH(uint, first);
    QFETCH(uint, second);
    // The second argument picks one of the two shades for the type.
    QCOMPARE(talvix::objectRowColour(objectType, 0), first);
    QCOMPARE(talvix::objectRowColour(objectType, 1), second);
    // The colours for negative consumption also come as a pair but take no object type, so they
    // are the same for every row of the data.
    QCOMPARE(talvix::negativeConsumptionColour(0), 0xFFFFCCCCu);
    QCOMPARE(talvix::negativeConsumptionColour(1), 0xFFFFBBBBu);
}

void ReadingsTableTest::rowCells()
{
    QTableWidget table;
    ReadingsTable layout(&table);
    layout.setColumns({QStringLiteral("Январь")}, true);
    const int row = layout.addRow(0xFFD6FDFF, QStringLiteral("кв. 1"), fixedTexts(QStringLiteral("Иванов"), "2001"));
    QCOMPARE(row, 0);
    QCOMPARE(table.verticalHeaderItem(0)->text(), QStringLiteral("кв. 1"));
    QCOMPARE(table.verticalHeaderItem(0)->textAlignment(), int(Qt::AlignCenter));
    // Columns 0 and 1 are the visible fixed ones, 8 and 9 belong to the only sub-period and 10 to
    // the whole period. The last three have items already, though addRow() was given just the
    // eight fixed texts.
    for (int column : {0, 1, 8, 9, 10}) {
        const QTableWidgetItem* cell = table.item(0, column);
        // The exact flags matter: without ItemIsEditable the user can select and copy a cell but
        // not type into it.
        QCOMPARE(cell->flags(), Qt::ItemIsSelectable | Qt::ItemIsEnabled);
        QCOMPARE(cell->textAlignment(), int(Qt::AlignLeft | Qt::AlignVCenter));
        QCOMPARE(background(table, 0, column), 0xFFD6FDFFu);
    }
    QCOMPARE(table.item(0, 0)->text(), QStringLiteral("Иванов"));
    QCOMPARE(table.item(0, 5)->text(), QStringLiteral("5001"));
    // Hidden cells keep the default flags of an item and get no background, so only their text is
    // set.
    QVERIFY(table.item(0, 5)->flags() & Qt::ItemIsEditable);
    QCOMPARE(table.item(0, 5)->data(Qt::BackgroundRole), QVariant());
}

void ReadingsTableTest::sumsByValueKey()
{
    ReadingSums sums;
    QCOMPARE(sums.text(2), QString());
    // The three values for key 5, 10 add up across the other key: 1.5 + 2.25 + 1 = 4.75. Its line
    // comes first because that key was added first, although 1, 2 is the smaller one.
    sums.add(valueKey(5, 10), 1.5);
    sums.add(valueKey(1, 2), -0.25);
    sums.add(valueKey(5, 10), 2.25);
    // A record without some of the four numbers counts them as 0.
    sums.add(QJsonObject{{QStringLiteral("titleId"), 5}, {QStringLiteral("edId"), 10}}, 1);
    const QStringList lines = sums.text(2).split(QLatin1Char('\n'));
    QCOMPARE(lines.size(), 2);
    // Only the end of the line is compared: four decimals and the unit, which differs with the
    // key.
    QVERIFY2(lines[0].endsWith(QStringLiteral(": 4.7500 м³")), qPrintable(lines[0]));
    QVERIFY2(lines[1].endsWith(QStringLiteral(": -0.2500 кВт⋅час")), qPrintable(lines[1]));
    QVERIFY(talvix::sameValueKey(valueKey(5, 10),
                                 QJsonObject{{QStringLiteral("titleId"), 5}, {QStringLiteral("edId"), 10}}));
    // A difference in postfixNum alone makes another key, so such values are summed apart.
    QVERIFY(!talvix::sameValueKey(valueKey(5, 10, 0, 1), valueKey(5, 10)));
}

void ReadingsTableTest::sumRow()
{
    QTableWidget table;
    ReadingsTable layout(&table);
    layout.setColumns({QStringLiteral("a"), QStringLiteral("b")}, true);
    // One entry for each label given to setColumns(). The first is left empty to show that a
    // sub-period without values gives an empty cell.
    QVector<ReadingSums> subPeriods(2);
    subPeriods[1].add(valueKey(5, 10), 3.75);
    ReadingSums whole;
    whole.add(valueKey(5, 10), 10.2);
    layout.addSumRow(subPeriods, whole, 2);
    QCOMPARE(table.rowCount(), 1);
    QCOMPARE(table.verticalHeaderItem(0)->text(), QStringLiteral(" Сумма расходов \n   по жилым помещениям   "));
    QCOMPARE(table.verticalHeaderItem(0)->font().weight(), 75);
    // Unlike an ordinary row, the sum row is coloured in the hidden columns too, and each column
    // must have an item.
    for (int column = 0; column < table.columnCount(); ++column)
        QCOMPARE(background(table, 0, column), 0xFFE9E2FFu);
    // Sums stand in the consumption columns: 9 for the first sub-period, 11 for the second, and 12
    // for the whole period.
    QCOMPARE(table.item(0, 9)->text(), QString());
    QVERIFY(table.item(0, 11)->text().endsWith(QStringLiteral(": 3.7500 м³")));
    QVERIFY(table.item(0, 12)->text().endsWith(QStringLiteral(": 10.2000 м³")));
    QCOMPARE(table.item(0, 11)->font().weight(), 75);
    // Column 10 holds the readings of the second sub-period. Readings are not summed, so it stays
    // empty but is still not editable.
    QCOMPARE(table.item(0, 10)->text(), QString());
    QCOMPARE(table.item(0, 10)->flags(), Qt::ItemIsSelectable | Qt::ItemIsEnabled);
}

void ReadingsTableTest::mergesRunsOfOneObject()
{
    QTableWidget table;
    ReadingsTable layout(&table);
    layout.setColumns({QStringLiteral("a")}, true);
    // The same text serves as subscriber and object, so both change together at the borders of a
    // run.
    for (const char* object : {"1", "1", "1", "2", "3", "3", "1"})
        layout.addRow(0xFFFFFFFF, QStringLiteral("кв."), fixedTexts(QLatin1String(object), QLatin1String(object)));
    // Called after the last row, since a run can only be measured once all its rows are present.
    layout.mergeSubscriberCells();
    // The runs start at rows 0, 3, 4 and 6; the last object "1" is a run of its own.
    QList<int> spans;
    for (int row : {0, 3, 4, 6})
        spans << table.rowSpan(row, 0);
    // Only neighbouring rows are joined. Runs of 3, 1, 2 and 1 add up to the seven rows, and a run
    // of one row keeps a span of 1.
    QCOMPARE(spans, (QList<int>{3, 1, 2, 1}));
    QCOMPARE(table.columnSpan(0, 0), 1);
    // The meter column is not merged, even where the subscriber cell beside it spans three rows.
    QCOMPARE(table.rowSpan(0, 1), 1);
}

QTEST_MAIN(ReadingsTableTest)
#include "ReadingsTableTest.moc"
