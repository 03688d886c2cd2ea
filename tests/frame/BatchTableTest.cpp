/*
 * Tests how a value is spread from one cell of a table of editors to other rows, and how the meter
 * combo boxes are filled. Most tests build a Batch, set a source cell and start a fill, either
 * directly or from the row and col properties that the context menu leaves on the actions; then
 * they read the whole column back as text. The menu test compares the offered actions and the
 * remembered cell instead. The last two tests need no table: they fill a bare QComboBox and
 * compare item data and selection.
 */
#include "frame/BatchTable.h"
#include "frame/MeterCatalogue.h"

#include "testkit/ComboItems.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QSpinBox>
#include <QTableWidget>
#include <QTest>

using talvix::BatchTable;

namespace {

// The constructor's cells list follows this order, and ColumnCount gives the table's width, so a
// new column has to be added in both places.
enum Column { Object, Date, Text, Number, Check, Maker, Model, ColumnCount };

// A batch of rows whose model box holds as many models as the maker's position plus two,
// so a fill of the model column shows whether the maker was set first.
class Batch : public QObject
{
    Q_OBJECT

public:
    explicit Batch(int rows)
        : actions{new QAction(this), new QAction(this), new QAction(this), new QAction(this), new QAction(this)}
        , table(new QTableWidget(rows, ColumnCount))
        , batch(&*table, {actions[0], actions[1], actions[2], actions[3], actions[4]}, this)
    {
        // Only these two columns count up or down. menuOffersByCell expects the next+ and prev-
        // actions on them and not on Date, Text or Check.
        batch.setIncrementColumns({Object, Number});
        // A fill of Model has to set Maker in the target row first, because a change of maker
        // replaces that row's list of models.
        batch.setLeaderColumn(Model, Maker);
        batch.addColumnAction(Text, &copy);
        // The last arguments act as least row counts: menuOffersByCell expects generate alone in a
        // table of one row and both actions in one of three.
        batch.addLeadingColumnAction(Check, &generate, 1);
        batch.addLeadingColumnAction(Check, &generateAll, 2);
        for (int row = 0; row < rows; ++row) {
            auto* object = new QComboBox;
            object->addItems({"кв. 1", "кв. 2", "кв. 3", "кв. 4", "кв. 5"});
            // Rows that a fill leaves alone keep this date; the date case of fills_data expects it
            // in row 0.
            auto* date = new QDateEdit(QDate(2026, 12, 1));
            auto* number = new QSpinBox;
            // The increment and decrement cases run into both ends of this range.
            number->setRange(0, 99999999);
            auto* maker = new QComboBox;
            maker->addItems({"Бетар", "Пульсар"});
            auto* model = new QComboBox;
            // The maker box chose index 0 when its items were added, before the connection below
            // existed, so the first list of models is filled by hand.
            fillModels(model, 0);
            // The connection is direct, so the new models are in place when setCurrentIndex on the
            // maker returns, and a model chosen earlier is lost.
            connect(maker, qOverload<int>(&QComboBox::currentIndexChanged), this,
                    [model](int index) { fillModels(model, index); });
            const QList<QWidget*> cells{object, date, new QLineEdit, number, new QCheckBox, maker, model};
            for (int column = 0; column < ColumnCount; ++column) {
                // The slot is given by its text, so a rename of menuRequested would still compile
                // and fail only at run time.
                BatchTable::prepareCell(cells[column], row, column, this, SLOT(menuRequested(QPoint)));
                // The table takes ownership of the cell widget, which is why the boxes have no
                // parent until here.
                table->setCellWidget(row, column, cells[column]);
            }
        }
    }

    template <typename Widget> Widget* cell(int row, int column) const
    {
        // Gives null if the column holds another class of widget; callers use the result
        // unchecked, so they must name the class the constructor put there.
        return qobject_cast<Widget*>(table->cellWidget(row, column));
    }

    // Each row's value of the column as text.
    QStringList column(int column) const
    {
        QStringList values;
        for (int row = 0; row < table->rowCount(); ++row) {
            QWidget* widget = table->cellWidget(row, column);
            // None of the tested classes derives from another, so the order of the checks is free.
            // A widget of any other kind would add no text and make the list shorter than the row
            // count.
            if (auto* box = qobject_cast<QComboBox*>(widget))
                values << box->currentText();
            else if (auto* date = qobject_cast<QDateEdit*>(widget))
                values << date->date().toString(Qt::ISODate);
            else if (auto* line = qobject_cast<QLineEdit*>(widget))
                values << line->text();
            else if (auto* spin = qobject_cast<QSpinBox*>(widget))
                values << QString::number(spin->value());
            else if (auto* check = qobject_cast<QCheckBox*>(widget))
                values << (check->isChecked() ? "да" : "нет");
        }
        return values;
    }

    // Members are built in this order and destroyed in reverse, so the table and the actions exist
    // before batch receives them and outlive it. The five in this array are children of the object
    // and go last, with the base class.
    QAction* actions[5];
    QAction copy;
    QAction generate;
    QAction generateAll;
    std::unique_ptr<QTableWidget> table;
    BatchTable batch;

public slots:
    // sender() is the cell whose signal is being handled, so this slot works only when a signal
    // calls it; a direct call would pass null.
    void menuRequested(const QPoint&) { batch.showMenu(sender()); }

private:
    // Gives the maker at position 0 the models М0-0 and М0-1, and the one at position 1 the models
    // М1-0 to М1-2. Index 2 therefore exists only under the second maker. Adding the first item
    // after the clear selects index 0.
    static void fillModels(QComboBox* model, int maker)
    {
        model->clear();
        for (int index = 0; index < maker + 2; ++index)
            model->addItem(QStringLiteral("М%1-%2").arg(maker).arg(index));
    }
};

} // namespace

class BatchTableTest : public QObject
{
    Q_OBJECT

private slots:
    void fills_data();
    void fills();
    void modelColumnTakesTheMakerFirst();
    void menuOffersByCell_data();
    void menuOffersByCell();
    void fillWithoutMenuCellDoesNothing();
    void devTypeItems();
    void channelTitlesAndUnits_data();
    void channelTitlesAndUnits();
};

void BatchTableTest::fills_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("row");
    QTest::addColumn<int>("column");
    QTest::addColumn<QString>("source"); // the source cell's value, set before the fill
    QTest::addColumn<QStringList>("values");

    // The fill kind travels as an int, which Qt Test can store without a metatype declaration, and
    // fills() casts it back.
    const auto kind = [](BatchTable::Fill fill) { return int(fill); };
    // Row 1 gets 99999998 + 1 = 99999999, the top of the range; rows 2 and 3 would go beyond it
    // and stay there.
    QTest::newRow("increment stops at the maximum")
        << kind(BatchTable::Fill::AllNextInc) << 0 << int(Number) << "99999998"
        << QStringList{"99999998", "99999999", "99999999", "99999999"};
    // The distance from the source row is subtracted: row 2 gets 100 - 1 = 99, row 1 gets 98 and
    // row 0 gets 97.
    QTest::newRow("decrement upwards from 100")
        << kind(BatchTable::Fill::AllPrevDec) << 3 << int(Number) << "100" << QStringList{"97", "98", "99", "100"};
    // Row 2 reaches 0; rows 1 and 0 would be -1 and -2 and are held at 0.
    QTest::newRow("decrement stops at the minimum")
        << kind(BatchTable::Fill::AllPrevDec) << 3 << int(Number) << "1" << QStringList{"0", "0", "0", "1"};
    // For a combo box the source is an index, so 3 means кв. 4. Row 1 takes index 4, the last one,
    // and the rows below stay on it.
    QTest::newRow("object increments to the last one") << kind(BatchTable::Fill::AllNextInc) << 0 << int(Object) << "3"
                                                       << QStringList{"кв. 4", "кв. 5", "кв. 5", "кв. 5"};
    QTest::newRow("text to all, increment ignored")
        << kind(BatchTable::Fill::All) << 2 << int(Text) << "BMT" << QStringList{"BMT", "BMT", "BMT", "BMT"};
    // The source is row 1, so row 0 above it must keep its starting date.
    QTest::newRow("date to the next rows") << kind(BatchTable::Fill::AllNext) << 1 << int(Date) << "2027-03-05"
                                           << QStringList{"2026-12-01", "2027-03-05", "2027-03-05", "2027-03-05"};
    QTest::newRow("check box to the previous rows")
        << kind(BatchTable::Fill::AllPrev) << 2 << int(Check) << "да" << QStringList{"да", "да", "да", "нет"};
    QTest::newRow("next of the last row changes nothing")
        << kind(BatchTable::Fill::AllNext) << 3 << int(Number) << "7" << QStringList{"0", "0", "0", "7"};
}

void BatchTableTest::fills()
{
    QFETCH(int, kind);
    QFETCH(int, row);
    QFETCH(int, column);
    QFETCH(QString, source);
    QFETCH(QStringList, values);

    Batch batch(4);
    QWidget* cell = batch.table->cellWidget(row, column);
    // The source text is read by the kind of cell: a value for a spin box, an index for a combo
    // box, an ISO date for a date box and да for a ticked check box.
    if (auto* spin = qobject_cast<QSpinBox*>(cell))
        spin->setValue(source.toInt());
    else if (auto* box = qobject_cast<QComboBox*>(cell))
        box->setCurrentIndex(source.toInt());
    else if (auto* line = qobject_cast<QLineEdit*>(cell))
        line->setText(source);
    else if (auto* date = qobject_cast<QDateEdit*>(cell))
        date->setDate(QDate::fromString(source, Qt::ISODate));
    else if (auto* check = qobject_cast<QCheckBox*>(cell))
        check->setChecked(source == "да");
    // The menu's cell, as the context menu leaves it on the actions.
    for (QAction* action : batch.actions) {
        action->setProperty("row", row);
        action->setProperty("col", column);
    }
    // A known menu cell is enough for true, even in the case where the source is the last row and
    // no other cell changes.
    QVERIFY(batch.batch.fill(BatchTable::Fill(kind)));
    QCOMPARE(batch.column(column), values);
}

// Rows 1 and 2 start with the first maker and its two models, so index 2 does not exist there yet.
// It appears once their maker has become Пульсар; a fill that set the model first could not select
// it, and the change of maker would then reset the box to index 0.
void BatchTableTest::modelColumnTakesTheMakerFirst()
{
    Batch batch(3);
    // The source row needs the same order: choosing the maker second would rebuild its model box
    // and drop index 2.
    batch.cell<QComboBox>(0, Maker)->setCurrentIndex(1);
    batch.cell<QComboBox>(0, Model)->setCurrentIndex(2);
    batch.batch.fillColumn(0, Model, 1, 2, 0);
    QCOMPARE(batch.column(Maker), (QStringList{"Пульсар", "Пульсар", "Пульсар"}));
    QCOMPARE(batch.column(Model), (QStringList{"М1-2", "М1-2", "М1-2"}));
}

void BatchTableTest::menuOffersByCell_data()
{
    QTest::addColumn<int>("rows");
    QTest::addColumn<int>("row");
    QTest::addColumn<int>("column");
    // Indexes into all, next, next+, prev, prev-, the column's own, then the leading two.
    QTest::addColumn<QList<int>>("offered");

    // With a single row there is no other cell to fill, so no fill action is offered.
    QTest::newRow("one row: no menu") << 1 << 0 << int(Number) << QList<int>();
    // The first row has nothing above it, so both prev actions are missing; the last row lacks
    // both next actions in the same way.
    QTest::newRow("first row of a counting column") << 3 << 0 << int(Number) << QList<int>{0, 1, 2};
    QTest::newRow("last row of a counting column") << 3 << 2 << int(Object) << QList<int>{0, 3, 4};
    QTest::newRow("middle row of a copying column") << 3 << 1 << int(Date) << QList<int>{0, 1, 3};
    QTest::newRow("the column's own action") << 3 << 1 << int(Text) << QList<int>{0, 1, 3, 5};
    QTest::newRow("one row: a leading action alone") << 1 << 0 << int(Check) << QList<int>{6};
    // The order counts here: 6 and 7 have to come before the fill actions 0 and 3.
    QTest::newRow("leading actions come first") << 3 << 2 << int(Check) << QList<int>{6, 7, 0, 3};
}

void BatchTableTest::menuOffersByCell()
{
    QFETCH(int, rows);
    QFETCH(int, row);
    QFETCH(int, column);
    QFETCH(QList<int>, offered);

    Batch batch(rows);
    // The positions in this list are the indexes used in the data rows, so the two have to change
    // together.
    const QList<QAction*> all{batch.actions[0], batch.actions[1], batch.actions[2], batch.actions[3],
                              batch.actions[4], &batch.copy,      &batch.generate,  &batch.generateAll};
    QList<QAction*> expected;
    for (int index : offered)
        expected << all[index];
    QCOMPARE(batch.batch.menuActions(row, column), expected);

    // The menu's request gives every fill action the cell it came from.
    emit batch.table->cellWidget(row, column)->customContextMenuRequested(QPoint());
    // Starting at -1, which is no valid cell, makes the comparison fail if menuCell returns true
    // without writing both numbers.
    int menuRow = -1;
    int menuColumn = -1;
    QCOMPARE(batch.batch.menuCell(&menuRow, &menuColumn), !offered.isEmpty());
    if (!offered.isEmpty())
        QCOMPARE(QPoint(menuRow, menuColumn), QPoint(row, column));
    // The column's own and leading actions learn the cell too.
    if (!offered.isEmpty())
        QCOMPARE(batch.generateAll.property("row").toInt(), row);
}

// No menu was opened, so the actions carry no row or col. The fill has to return false and leave
// row 1 at 0 instead of taking some default cell as its source.
void BatchTableTest::fillWithoutMenuCellDoesNothing()
{
    Batch batch(2);
    batch.cell<QSpinBox>(0, Number)->setValue(5);
    QVERIFY(!batch.batch.fill(BatchTable::Fill::All));
    QCOMPARE(batch.column(Number), (QStringList{"5", "0"}));
}

void BatchTableTest::devTypeItems()
{
    QComboBox box;
    talvix::fillDevTypeCombo(&box, 7);
    // The code is kept as the item's data, and the text begins with the same code as two hex
    // digits, so 7 reads 0x07.
    QCOMPARE(box.currentData().toInt(), 7);
    QVERIFY(box.currentText().startsWith(QStringLiteral("0x07 - ")));
    for (int index = 0; index < box.count(); ++index)
        QVERIFY(box.itemData(index).toInt() != 255);
    // A type without a name is no item: the first one is chosen.
    talvix::fillDevTypeCombo(&box, 255);
    // The choice of 7 from the first call must not survive the second one, which falls back to the
    // item with code 0.
    QCOMPARE(box.currentIndex(), 0);
    QCOMPARE(box.currentData().toInt(), 0);
}

void BatchTableTest::channelTitlesAndUnits_data()
{
    QTest::addColumn<int>("devType");
    QTest::addColumn<QList<int>>("titles");
    QTest::addColumn<QList<int>>("units");

    QTest::newRow("electricity") << 2 << QList<int>{1, 2} << QList<int>{1, 2, 34, 42};
    QTest::newRow("heat") << 4 << QList<int>{1, 4} << QList<int>{5, 6, 7, 8, 9, 21, 23, 35, 36, 37, 38, 39, 83};
    QTest::newRow("cold water") << 22 << QList<int>{5, 44} << QList<int>{10, 11, 77, 82};
    QTest::newRow("gas") << 3 << QList<int>{5, 45} << QList<int>{10, 11, 77, 82};
    // A type without channels expects two empty boxes, not an error.
    QTest::newRow("other") << 0 << QList<int>() << QList<int>();
}

void BatchTableTest::channelTitlesAndUnits()
{
    QFETCH(int, devType);
    QFETCH(QList<int>, titles);
    QFETCH(QList<int>, units);

    const auto ids = [](const QComboBox& box) {
        QList<int> result;
        for (int index = 0; index < box.count(); ++index)
            result << box.itemData(index).toInt();
        return result;
    };
    QComboBox box;
    // Asking for the last title moves the choice off index 0: for electricity 2 is wanted and sits
    // at index 1. With no titles the wanted id is -1 and the expected index 0 - 1 = -1, which is
    // QComboBox's value for no selection.
    talvix::fillChannelTitleCombo(&box, quint8(devType), titles.isEmpty() ? -1 : titles.last());
    QCOMPARE(ids(box), titles);
    QCOMPARE(box.currentIndex(), titles.size() - 1);
    // An id the type does not offer selects the first offered one.
    talvix::fillChannelUnitCombo(&box, quint8(devType), 999);
    // The same box still held the titles, so this also shows that the unit filler clears it first.
    QCOMPARE(ids(box), units);
    QCOMPARE(box.currentIndex(), units.isEmpty() ? -1 : 0);
}

QTEST_MAIN(BatchTableTest)
#include "BatchTableTest.moc"
