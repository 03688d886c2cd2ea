/*
 * Checks small GUI helpers: message boxes with their answers, an expandable panel, fitting a table
 * to its contents, values stored per table row, and opening local files. Where a test holds a
 * DialogResponder, boxes are recorded and answered by it instead of being shown;
 * realConfirmationBox() does without one and drives the real box from the event loop. A
 * UrlRecorder does the same for files to open. Both work for as long as the object lives, so their
 * scope decides which calls they catch. The fitting tests compare against a second table with
 * equal contents.
 */
#include "gui/GuiHelpers.h"
#include "widgets/DialogResponder.h"

#include "UrlRecorder.h"

#include <QPushButton>
#include <QTableWidget>
#include <QTimer>
#include <QToolButton>
#include <QtTest>

using namespace vexa;

class GuiHelpersTest : public QObject
{
    Q_OBJECT

private slots:
    void boxes_data();
    void boxes();
    void confirmationAnswers();
    void questionAnswers();
    void realConfirmationBox();
    void toggleExpandFlips();
    void fitAddsMargins();
    void longListsFitByLineCount_data();
    void longListsFitByLineCount();
    void rowDataRules();
    void resetTableEmptiesAll();
    void openLocalFileUsesDesktop();
    void fileTheSystemCannotOpenIsNamedInFull();
};

void GuiHelpersTest::boxes_data()
{
    // The number picks the helper in the switch of boxes(), so the rows here and the cases there
    // must keep the same numbering.
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("icon");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QStringList>("buttons"); // standard buttons by code, own buttons by text
    // An index into the box's buttons, with -1 where no default is named. For the confirmation, 0
    // means the first button, "Да".
    QTest::addColumn<int>("defaultButton");

    QTest::newRow("error") << 0 << int(QMessageBox::Critical) << "Ошибка"
                           << QStringList{QString::number(QMessageBox::Ok)} << -1;
    QTest::newRow("information") << 1 << int(QMessageBox::Information) << "Информация"
                                 << QStringList{QString::number(QMessageBox::Ok)} << -1;
    QTest::newRow("warning") << 2 << int(QMessageBox::Warning) << "Внимание"
                             << QStringList{QString::number(QMessageBox::Ok)} << -1;
    QTest::newRow("confirmation") << 3 << int(QMessageBox::Question) << "Подтверждение" << QStringList{"Да", "Отмена"}
                                  << 0;
    QTest::newRow("question") << 4 << int(QMessageBox::Question) << "Вопрос"
                              << QStringList{QString::number(QMessageBox::Yes), QString::number(QMessageBox::No)} << -1;
}

void GuiHelpersTest::boxes()
{
    QFETCH(int, kind);
    QFETCH(int, icon);
    QFETCH(QString, caption);
    QFETCH(QStringList, buttons);
    QFETCH(int, defaultButton);

    DialogResponder responder;
    QWidget parent;
    const QString text = QStringLiteral("Файл сохранен. Открыть сейчас?");
    switch (kind) {
    case 0:
        showError(text, &parent);
        break;
    case 1:
        showInformation(text, &parent);
        break;
    case 2:
        showWarning(text, &parent);
        break;
    case 3:
        showConfirmation(text, &parent);
        break;
    // Kind 4, the question, is the one called without a parent; the parent check further down
    // expects null for exactly this kind.
    default:
        showQuestion(text, nullptr);
        break;
    }
    QCOMPARE(responder.messageBoxes().size(), 1);
    const MessageBoxRequest &box = responder.messageBoxes().first();
    QCOMPARE(int(box.icon), icon);
    QCOMPARE(box.caption, caption);
    QCOMPARE(box.text, text);
    QCOMPARE(box.parent, kind == 4 ? nullptr : &parent);
    QStringList shown;
    // Reduces both sorts of button to one string list: a button with a standard code gives its
    // number, one without gives its text. That is the form the data rows use.
    for (const MessageBoxButton &button : box.buttons)
        shown << (button.standard == QMessageBox::NoButton ? button.text : QString::number(button.standard));
    QCOMPARE(shown, buttons);
    QCOMPARE(box.defaultButton, defaultButton);
}

void GuiHelpersTest::confirmationAnswers()
{
    DialogResponder responder;
    QString press = QStringLiteral("Да");
    // The lambda holds press by reference, so assigning a new text below changes the next answer
    // without setting the responder again.
    responder.setMessageBoxAnswer([&](const MessageBoxRequest &box) { return box.indexOf(press); });
    QVERIFY(showConfirmation("Удалить?", nullptr));
    press = QStringLiteral("Отмена");
    QVERIFY(!showConfirmation("Удалить?", nullptr));
    press = QStringLiteral("closed"); // no such button: the box was closed
    QVERIFY(!showConfirmation("Удалить?", nullptr));
}

void GuiHelpersTest::questionAnswers()
{
    DialogResponder responder;
    QMessageBox::StandardButton press = QMessageBox::Yes;
    // Looks the button up by its standard code here, as the question uses standard Yes and No
    // while the confirmation has buttons known by text.
    responder.setMessageBoxAnswer([&](const MessageBoxRequest &box) { return box.indexOf(press); });
    QVERIFY(showQuestion("?", nullptr));
    press = QMessageBox::No;
    QVERIFY(!showQuestion("?", nullptr));
}

void GuiHelpersTest::realConfirmationBox()
{
    // Without a responder the box is real: answered here from the event loop.
    QStringList texts;
    QString defaultText;
    QString caption;
    // Must be queued before the box opens, because showConfirmation() blocks. The zero timer fires
    // inside the box's own event loop, when it is the active modal widget, and the captured locals
    // are still alive since the call hasn't returned.
    QTimer::singleShot(0, this, [&] {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        QVERIFY(box);
        caption = box->windowTitle();
        for (QAbstractButton *button : box->buttons())
            texts << button->text();
        defaultText = box->defaultButton() ? box->defaultButton()->text() : QString();
        // Escape names no button here and leaves the box open.
        QTest::keyClick(box, Qt::Key_Escape);
        QVERIFY(box->isVisible());
        // texts was filled in the order of buttons(), so an index found in one is valid in the
        // other. This is why the list is sorted only after the box has closed.
        box->buttons().at(texts.indexOf("Отмена"))->click();
    });
    QVERIFY(!showConfirmation("Удалить?", nullptr));
    QCOMPARE(caption, QString("Подтверждение"));
    // The order of buttons in a box depends on the platform's style, so the texts are compared
    // sorted.
    texts.sort();
    QCOMPARE(texts, QStringList({"Да", "Отмена"}));
    QCOMPARE(defaultText, QString("Да"));
}

void GuiHelpersTest::toggleExpandFlips()
{
    QWidget window;
    QToolButton button(&window);
    QWidget panel(&window);
    toggleExpand(&button, &panel);
    // isHidden() is used because the window isn't shown yet: a child of an unshown window is never
    // visible, whatever its own state. Once the window is shown, isVisible() can tell.
    QVERIFY(panel.isHidden());
    // The down arrow goes with a hidden panel, ready to open, and the up arrow with an open one.
    QCOMPARE(button.arrowType(), Qt::DownArrow);
    toggleExpand(&button, &panel);
    QVERIFY(!panel.isHidden());
    QCOMPARE(button.arrowType(), Qt::UpArrow);
    window.show();
    toggleExpand(&button, &panel);
    QVERIFY(!panel.isVisible());
    QCOMPARE(button.arrowType(), Qt::DownArrow);
}

void GuiHelpersTest::fitAddsMargins()
{
    QTableWidget table(2, 2);
    QTableWidget reference(2, 2);
    const QStringList texts = {"a", "длинный текст ячейки", "ccc\nвторая строка", "d"};
    for (int i = 0; i < 4; ++i) {
        // Cells are numbered row by row: i = 2 gives row 1, column 0. Each table needs its own
        // items, as an item belongs to one table.
        table.setItem(i / 2, i % 2, new QTableWidgetItem(texts.at(i)));
        reference.setItem(i / 2, i % 2, new QTableWidgetItem(texts.at(i)));
    }
    // Qt's plain fit is the baseline; fitTableToContents() must add exactly 10 pixels to each
    // column and 8 to each row.
    reference.resizeColumnsToContents();
    reference.resizeRowsToContents();
    fitTableToContents(&table);
    for (int i = 0; i < 2; ++i) {
        QCOMPARE(table.columnWidth(i), reference.columnWidth(i) + 10);
        QCOMPARE(table.rowHeight(i), reference.rowHeight(i) + 8);
    }
}

void GuiHelpersTest::longListsFitByLineCount_data()
{
    QTest::addColumn<int>("rows");
    QTest::newRow("fitted row by row") << 40;
    QTest::newRow("fitted by line count") << 1500;
}

// A long list gets the heights and widths of the exact fit, as long as Qt's sample of rows
// holds the widest texts.
void GuiHelpersTest::longListsFitByLineCount()
{
    QFETCH(int, rows);

    QTableWidget table(rows, 3);
    QTableWidget reference(rows, 3);
    for (int row = 0; row < rows; ++row) {
        // Multiples of 7 have a two-line cell and multiples of 11 a three-line one, the tallest
        // cell setting the height. Row 1 has one line, row 7 two, and rows 0 and 77, divisible by
        // both, three.
        const QStringList texts = {QString::number(row),
                                   row % 7 ? QStringLiteral("одна строка") : QStringLiteral("две\nстроки"),
                                   row % 11 ? QStringLiteral("x") : QStringLiteral("a\nb\nc")};
        for (int column = 0; column < 3; ++column) {
            table.setItem(row, column, new QTableWidgetItem(texts.at(column)));
            reference.setItem(row, column, new QTableWidgetItem(texts.at(column)));
        }
    }
    fitTableToContents(&reference);
    fitListToContents(&table);
    for (int column = 0; column < 3; ++column)
        QCOMPARE(table.columnWidth(column), reference.columnWidth(column));
    // The row number goes into the failure message, since a bare failed comparison among 1500 rows
    // wouldn't tell where it happened.
    for (int row = 0; row < rows; ++row)
        QVERIFY2(table.rowHeight(row) == reference.rowHeight(row), qPrintable(QString::number(row)));
    // Guards the comparison above: if both tables ignored line breaks, all their heights would
    // agree and the loop would pass.
    QVERIFY(table.rowHeight(0) > table.rowHeight(1));
    QVERIFY(table.rowHeight(7) > table.rowHeight(1));
}

void GuiHelpersTest::rowDataRules()
{
    QTableWidget table(3, 2);
    for (int row = 0; row < 3; ++row)
        table.setItem(row, 0, new QTableWidgetItem(QString::number(row)));
    // A row of -1 means the last row, here 2. The value is kept in the item of column 0.
    setRowData(&table, Qt::UserRole, 42, -1);
    QCOMPARE(table.item(2, 0)->data(Qt::UserRole), QVariant(42));
    // Row 5 lies past the end of three rows and also lands on the last one, replacing the 42 with
    // 7.
    setRowData(&table, Qt::UserRole, 7, 5);
    QCOMPARE(table.item(2, 0)->data(Qt::UserRole), QVariant(7));
    setRowData(&table, Qt::UserRole + 1, "x", 0);
    QCOMPARE(rowData(&table, Qt::UserRole + 1, 0), QVariant("x"));
    QCOMPARE(rowData(&table, Qt::UserRole, 2), QVariant(7));
    // Reading doesn't bend the row as writing does: 3 and -1 give an invalid QVariant, not the
    // value of the last row.
    QVERIFY(!rowData(&table, Qt::UserRole, 3).isValid());
    QVERIFY(!rowData(&table, Qt::UserRole, -1).isValid());

    // takeItem() passes ownership to the caller, hence the delete. Row 1 then has no item in
    // column 0, so the write is dropped and no item is made for it.
    delete table.takeItem(1, 0);
    setRowData(&table, Qt::UserRole, 1, 1);
    QVERIFY(!rowData(&table, Qt::UserRole, 1).isValid());

    QTableWidget empty(0, 2);
    // With no rows there is no last row either; the call must do nothing and must not add one.
    setRowData(&empty, Qt::UserRole, 1, -1);
    QCOMPARE(empty.rowCount(), 0);
}

void GuiHelpersTest::resetTableEmptiesAll()
{
    QTableWidget table(2, 2);
    table.setHorizontalHeaderLabels({"a", "b"});
    table.setItem(0, 0, new QTableWidgetItem("x"));
    resetTable(&table);
    QCOMPARE(table.rowCount(), 0);
    QCOMPARE(table.columnCount(), 0);
    // Growing the table again shows that the header and the cell were really removed, not just out
    // of range while the counts were zero.
    table.setColumnCount(2);
    table.setRowCount(1);
    QVERIFY(!table.horizontalHeaderItem(0));
    QVERIFY(!table.item(0, 0));
}

void GuiHelpersTest::openLocalFileUsesDesktop()
{
    UrlRecorder recorder;
    // The path has a space and Cyrillic letters, so the comparison also covers how it is turned
    // into a file URL.
    QVERIFY(openLocalFile("/tmp/отчет 1.xlsx"));
    QCOMPARE(recorder.opened, QList<QUrl>{QUrl::fromLocalFile("/tmp/отчет 1.xlsx")});
}

// Without a desktop (the offscreen platform) no program opens the file: the box gives
// its whole path; with one, nothing is said.
void GuiHelpersTest::fileTheSystemCannotOpenIsNamedInFull()
{
    QWidget parent;
    DialogResponder responder;
    QVERIFY(!openLocalFileOrSay("/tmp/отчеты/report_water.pdf", &parent));
    QCOMPARE(responder.messageBoxes().size(), 1);
    QCOMPARE(responder.messageBoxes().first().icon, QMessageBox::Critical);
    QCOMPARE(responder.messageBoxes().first().parent, &parent);
    QCOMPARE(responder.messageBoxes().first().text,
             QString("Не удалось открыть файл /tmp/отчеты/report_water.pdf: в системе нет программы для файлов "
                     "этого типа."));
    {
        // With the recorder in place the same call succeeds. The count of boxes after this block
        // is still 1, the one from the failed attempt.
        UrlRecorder recorder;
        QVERIFY(openLocalFileOrSay("/tmp/отчеты/report_water.pdf", &parent));
    }
    QCOMPARE(responder.messageBoxes().size(), 1);
}

QTEST_MAIN(GuiHelpersTest)
#include "GuiHelpersTest.moc"
