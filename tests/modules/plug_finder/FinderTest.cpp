/*
 * Checks the plug_finder search form end to end: which kinds and search rows it offers, which
 * fields a search sends, and how a reply becomes a table, a count line and button states. A test
 * opens the form, wraps it in a FormDriver, chooses a kind, fills rows and runs an update, then
 * reads the request back from the server and the progress messages from the log. The module is
 * loaded once and shared by the tests, while the Search reply is installed afresh before each test
 * and replaced by those that need another one.
 */
#include "testkit/FormDriver.h"
#include "testkit/ListFormBench.h"
#include "testkit/RecordedRequests.h"
#include "testkit/ReplyRules.h"

#include <QCheckBox>
#include <QComboBox>
#include <QJsonArray>
#include <QLineEdit>
#include <QTableWidget>
#include <QTest>
#include <QToolButton>

using namespace talvix::test;

namespace {

// Compared verbatim as the first log event of an update, so a changed caption in the form fails
// each test that checks the log.
const QString kBusy = QStringLiteral("busy: Поиск...");

// Joins caption and item data, as in "Адреса=1", so one list comparison covers the order, the
// captions and the values behind them.
QStringList kindTexts(QComboBox* kinds)
{
    QStringList texts;
    for (int index = 0; index < kinds->count(); ++index)
        texts << kinds->itemText(index) + "=" + kinds->itemData(index).toString();
    return texts;
}

// The shown search rows: "caption | placeholder".
QStringList shownRows(QWidget* form)
{
    QStringList rows;
    // The widget names count from 1, not 0.
    for (int index = 1; index <= 4; ++index) {
        auto* check = findWidget<QCheckBox>(form, QStringLiteral("checkBox_%1").arg(index));
        auto* edit = findWidget<QLineEdit>(form, QStringLiteral("lineEdit_%1").arg(index));
        // isHidden() tells whether the widget itself was hidden, so the answer does not depend on
        // the form or its parents being on screen. A row with just one half shown is left out,
        // which makes the list comparison fail.
        if (!check->isHidden() && !edit->isHidden())
            rows << check->text() + " | " + edit->placeholderText();
    }
    return rows;
}

// Sets the state directly rather than by simulated typing; index is the 1-based number in the
// widget names.
void fillRow(QWidget* form, int index, bool ticked, const QString& text)
{
    findWidget<QCheckBox>(form, QStringLiteral("checkBox_%1").arg(index))->setChecked(ticked);
    findWidget<QLineEdit>(form, QStringLiteral("lineEdit_%1").arg(index))->setText(text);
}

// The table as shown: the header, then per row its cells ("<none>" where there is no cell).
QStringList tableTexts(FormDriver& driver)
{
    QTableWidget* table = driver.table();
    QStringList header;
    for (int column = 0; column < table->columnCount(); ++column)
        header << table->horizontalHeaderItem(column)->text();
    // A table without columns still yields one entry, the empty string, because joining an empty
    // header gives "". Rows without columns likewise add "" each.
    QStringList texts{header.join('|')};
    for (int row = 0; row < table->rowCount(); ++row)
        texts << driver.rowTexts(row).join('|');
    return texts;
}

} // namespace

// QObject has to stay the first base, as moc requires. QtTest runs the private slots as tests,
// feeds each one from its _data slot where there is one, and calls init() and cleanup() around
// each data row.
class FinderTest : public QObject, private ListFormBench
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void moduleAnswers();
    void kindsPerAccountType_data();
    void kindsPerAccountType();
    void searchRowsPerKind_data();
    void searchRowsPerKind();
    void fieldsSent_data();
    void fieldsSent();
    void changingKindEmptiesRows();
    void replyShapes_data();
    void replyShapes();
    void failedSearch();
    void exports();

private:
    QWidget* open(quint16 accountType = 1);

    // Null until initTestCase() has loaded the module; nothing here deletes it.
    module::Interface* finder = nullptr;
};

// A failure here makes QtTest skip the test functions, which is why they use finder without
// checking it again.
void FinderTest::initTestCase()
{
    QVERIFY2(startBench(), qPrintable(benchError()));
    finder = host.loadModule(pluginPath(QStringLiteral("plug_finder")));
    QVERIFY2(finder, qPrintable(host.error()));
}

// The default reply is a caption row plus one record, so a plain search counts 1.
void FinderTest::init()
{
    QVERIFY(beginTest());
    QVERIFY(server.installFixture(QStringLiteral("Search"),
                                  tableRule({QJsonArray{"Id", "Адрес"}, QJsonArray{"1001", "ул. Ленина, 5"}})));
}

void FinderTest::cleanup()
{
    endTest();
}

QWidget* FinderTest::open(quint16 accountType)
{
    // Types above 128 are opened with 101 as the third argument, the others with 0: 129 gets 101,
    // 4 gets 0.
    return host.openForm(finder, accountType, accountType > 128 ? 101 : 0);
}

void FinderTest::moduleAnswers()
{
    QCOMPARE(finder->name(), QStringLiteral("plug_finder"));
    QCOMPARE(finder->title(), QStringLiteral("Поиск"));
    QCOMPARE(finder->group(), QStringLiteral("Управление"));
    QCOMPARE(finder->icon(), QStringLiteral("search"));
    QCOMPARE(finder->order(), 4095);
    QCOMPARE(finder->version(), QStringLiteral("1.0.0"));
    QVERIFY(finder->showInMenu() && finder->showOnToolBar() && finder->showOnHomePage());
    // Type 0 is refused even when the second argument is true, the value with which 1 and 131 are
    // allowed.
    QVERIFY(finder->isAllowed(1, true) && finder->isAllowed(131, true));
    QVERIFY(!finder->isAllowed(0, true) && !finder->isAllowed(5, false));
}

void FinderTest::kindsPerAccountType_data()
{
    QTest::addColumn<int>("accountType");
    QTest::addColumn<bool>("users");
    QTest::newRow("1") << 1 << true;
    QTest::newRow("4") << 4 << true;
    QTest::newRow("129") << 129 << true;
    QTest::newRow("130") << 130 << false;
    QTest::newRow("131") << 131 << false;
}

void FinderTest::kindsPerAccountType()
{
    QFETCH(int, accountType);
    QFETCH(bool, users);

    form.reset(open(quint16(accountType)));
    QVERIFY(form);
    QStringList kinds{"Приборы учета=0", "Адреса=1", "Абоненты=2"};
    // The fourth kind is appended last, so the numbers of the first three are the same for each
    // account type tested.
    if (users)
        kinds << "Пользователи=3";
    QCOMPARE(kindTexts(findWidget<QComboBox>(form.get(), QStringLiteral("comboBox_Search"))), kinds);
    // No navigator; nothing asked before the first search.
    QVERIFY(!findWidget<QToolButton>(form.get(), QStringLiteral("toolButton_NavAdd")));
    QCOMPARE(server.requests().size(), 0);
    FormDriver driver(form.get());
    QCOMPARE(driver.table()->columnCount(), 0);
    QCOMPARE(driver.countText(), QStringLiteral("<--  Обновите таблицу"));
    QCOMPARE(findWidget<QToolButton>(form.get(), QStringLiteral("toolButton_ActUpdate"))->toolTip(),
             QStringLiteral("Обновить"));
}

// The kinds reuse the same four row widgets from the top, so a row number has a meaning only
// together with its kind: the login is row 2 for subscribers and row 1 for users.
void FinderTest::searchRowsPerKind_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QStringList>("rows");
    QTest::newRow("meters") << 0
                            << QStringList{"IdentNum или Заводской №: | Полный или частичный WMBus Id или Заводской №",
                                           "ManId: | Трехсимвольный код производителя WMBus",
                                           "DevType: | Тип прибора WMBus", "Ver: | Версия WMBus"};
    QTest::newRow("addresses") << 1
                               << QStringList{"Адрес: | Полный или частичный адрес",
                                              "Объект: | Полный или частичный объект"};
    QTest::newRow("subscribers") << 2
                                 << QStringList{"ФИО/Название: | Полное или частичное имя",
                                                "Логин: | Полный или частичный логин",
                                                "E-mail: | Полный или частичный E-mail"};
    QTest::newRow("users") << 3 << QStringList{"Логин: | Полный или частичный логин"};
}

void FinderTest::searchRowsPerKind()
{
    QFETCH(int, kind);
    QFETCH(QStringList, rows);

    form.reset(open());
    QVERIFY(form);
    FormDriver driver(form.get());
    // The kind number can stand for both the position in the list and the item data, since the two
    // agree for account type 1.
    QVERIFY(driver.choose(QStringLiteral("comboBox_Search"), kind));
    QCOMPARE(shownRows(form.get()), rows);
    QCOMPARE(findWidget<QLineEdit>(form.get(), QStringLiteral("lineEdit_1"))->maxLength(), 200);
}

void FinderTest::fieldsSent_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QList<bool>>("ticked");
    QTest::addColumn<QStringList>("texts");
    QTest::addColumn<bool>("collapsed");
    QTest::addColumn<QStringList>("sent");
    // Row 2 is shown for this kind and holds "кв. 1", but without a tick it sends no Field2.
    QTest::newRow("addresses, ticked and unticked")
        << 1 << QList<bool>{true, false, false, false} << QStringList{"Ленина", "кв. 1", "", ""} << false
        << QStringList{"CMD=Search", "Field1=Ленина", "Type=1"};
    // Texts go out untrimmed: " 1234 " keeps its blanks and two blanks count as a text, so Field4
    // is sent. The ticked but empty row 2 is dropped, and row 3 still goes as Field3, not Field2.
    QTest::newRow("meters, as typed, empty left out")
        << 0 << QList<bool>{true, true, true, true} << QStringList{" 1234 ", "", "7", "  "} << false
        << QStringList{"CMD=Search", "Field1= 1234 ", "Field3=7", "Field4=  ", "Type=0"};
    // With no ticks the search is still sent, carrying just the command and the type.
    QTest::newRow("nothing ticked") << 2 << QList<bool>{false, false, false, false} << QStringList{"a", "b", "c", ""}
                                    << false << QStringList{"CMD=Search", "Type=2"};
    QTest::newRow("panel collapsed") << 2 << QList<bool>{true, false, true, false}
                                     << QStringList{"Иванов", "", "ivanov@", ""} << true
                                     << QStringList{"CMD=Search", "Field1=Иванов", "Field3=ivanov@", "Type=2"};
}

void FinderTest::fieldsSent()
{
    QFETCH(int, kind);
    QFETCH(QList<bool>, ticked);
    QFETCH(QStringList, texts);
    QFETCH(bool, collapsed);
    QFETCH(QStringList, sent);

    form.reset(open());
    QVERIFY(form);
    FormDriver driver(form.get());
    // The kind comes first because changing it empties row texts, as changingKindEmptiesRows()
    // shows.
    QVERIFY(driver.choose(QStringLiteral("comboBox_Search"), kind));
    // Texts typed into the rows the kind hides stay out of the request.
    for (int index = 1; index <= 4; ++index)
        fillRow(form.get(), index, ticked.at(index - 1), texts.at(index - 1));
    // Done after filling, so the values have to survive the collapse and still be sent.
    if (collapsed)
        QVERIFY(driver.expand());
    // Drops whatever opening and choosing logged, leaving the events of the update alone.
    log->clear();
    QVERIFY(driver.update());
    // The extra parentheses keep the commas of the braced list from splitting the macro's
    // arguments.
    QCOMPARE(log->events(), (QStringList{kBusy, "hide"}));
    QCOMPARE(sentFields(server.lastRequest()), sent);
}

void FinderTest::changingKindEmptiesRows()
{
    form.reset(open());
    QVERIFY(form);
    FormDriver driver(form.get());
    // Kind 2 shows three rows and kind 1 two, so the switch below hides the filled row 3.
    QVERIFY(driver.choose(QStringLiteral("comboBox_Search"), 2));
    fillRow(form.get(), 3, true, QStringLiteral("ivanov@"));
    QVERIFY(driver.update());
    QCOMPARE(driver.countText(), QStringLiteral("Всего записей: 1"));
    log->clear();
    QVERIFY(driver.choose(QStringLiteral("comboBox_Search"), 1));
    // The other kind's rows and count go, nothing is asked; row 3 is hidden and emptied,
    // its tick kept.
    QCOMPARE(driver.table()->rowCount(), 0);
    QCOMPARE(driver.table()->columnCount(), 0);
    QCOMPARE(driver.countText(), QStringLiteral("<--  Обновите таблицу"));
    QVERIFY(!findWidget<QToolButton>(form.get(), QStringLiteral("toolButton_ActExcel"))->isEnabled());
    // An empty log means that no busy message appeared, so the switch itself started no search.
    QCOMPARE(log->events(), QStringList());
    QVERIFY(findWidget<QCheckBox>(form.get(), QStringLiteral("checkBox_3"))->isHidden());
    QVERIFY(driver.update());
    // Row 3 is still ticked here, yet no Field3 is sent.
    QCOMPARE(sentFields(server.lastRequest()), (QStringList{"CMD=Search", "Type=1"}));
    QVERIFY(driver.choose(QStringLiteral("comboBox_Search"), 2));
    QVERIFY(findWidget<QCheckBox>(form.get(), QStringLiteral("checkBox_3"))->isChecked());
    QCOMPARE(findWidget<QLineEdit>(form.get(), QStringLiteral("lineEdit_3"))->text(), QString());
}

// The first element of data holds the captions and the rest are records, so rows is one less than
// the array size, or 0 for an empty array. The table column is written in the form tableTexts()
// returns.
void FinderTest::replyShapes_data()
{
    QTest::addColumn<QJsonArray>("data");
    QTest::addColumn<QStringList>("table");
    QTest::addColumn<int>("rows");
    QTest::newRow("empty") << QJsonArray() << QStringList{""} << 0;
    QTest::newRow("captions only") << QJsonArray{QJsonArray{"Id", "Логин"}} << QStringList{"Id|Логин"} << 0;
    // A number shows its decimal text; other values that are not texts show nothing.
    QTest::newRow("values not texts") << QJsonArray{QJsonArray{"Id", "Адрес", "Объект"}, QJsonArray{"1001", 5, "кв. 1"},
                                                    QJsonArray{true, QJsonValue::Null, QJsonObject{{"a", 1}}}}
                                      << QStringList{"Id|Адрес|Объект", "1001|5|кв. 1", "||"} << 2;
    QTest::newRow("short and long rows") << QJsonArray{QJsonArray{"A", "B", "C", "D"}, QJsonArray{"1", "2"},
                                                       QJsonArray{"1", "2", "3", "4", "5"}, QJsonArray{}}
                                         << QStringList{"A|B|C|D", "1|2||<none>", "1|2|3|4", "|<none>|<none>|<none>"}
                                         << 3;
    // Without a caption array there are no columns, but the two remaining elements still become
    // rows and are counted.
    QTest::newRow("captions not an array") << QJsonArray{"Id", QJsonArray{"1"}, "x"} << QStringList{"", "", ""} << 2;
}

void FinderTest::replyShapes()
{
    QFETCH(QJsonArray, data);
    QFETCH(QStringList, table);
    QFETCH(int, rows);

    // Replaces the reply installed by init(), so it has to come before the update.
    QVERIFY(server.installFixture(QStringLiteral("Search"), tableRule(data)));
    form.reset(open());
    QVERIFY(form);
    FormDriver driver(form.get());
    log->clear();
    QVERIFY(driver.update());
    QCOMPARE(log->events(), (QStringList{kBusy, "hide"}));
    QCOMPARE(tableTexts(driver), table);
    QCOMPARE(driver.countText(), QStringLiteral("Всего записей: %1").arg(rows));
    // Export is enabled after any of these replies, even one without records.
    QVERIFY(findWidget<QToolButton>(form.get(), QStringLiteral("toolButton_ActExcel"))->isEnabled());
    // Row index 1 needs two records, and the column check leaves out the reply without captions,
    // which has two rows but no cell to ask.
    if (rows > 1 && driver.table()->columnCount() > 0) {
        QCOMPARE(driver.table()->item(1, 0)->background().color(), QColor(240, 240, 240));
        QCOMPARE(driver.table()->item(1, 0)->textAlignment(), int(Qt::AlignCenter));
    }
}

void FinderTest::failedSearch()
{
    form.reset(open());
    QVERIFY(form);
    FormDriver driver(form.get());
    // A successful search first, so that there are rows, a count and an enabled export button for
    // the refusal to clear.
    QVERIFY(driver.update());
    QVERIFY(server.installFixture(QStringLiteral("Search"), refusedRule("TABLE")));
    log->clear();
    QVERIFY(driver.update());
    // The busy message is hidden before the error is shown; the order is part of the check.
    QCOMPARE(log->events(), (QStringList{kBusy, "hide", "Ошибка: Отказано сервером"}));
    QCOMPARE(driver.table()->rowCount(), 0);
    QCOMPARE(driver.table()->columnCount(), 0);
    // No count of the last search beside the emptied table.
    QCOMPARE(driver.countText(), QStringLiteral("<--  Обновите таблицу"));
    QVERIFY(!findWidget<QToolButton>(form.get(), QStringLiteral("toolButton_ActExcel"))->isEnabled());
}

void FinderTest::exports()
{
    form.reset(open());
    QVERIFY(form);
    // The call is given no widget, so the form must already be open. The second text is the
    // caption of kind 0, as no other kind is chosen here.
    verifyTableExported(QStringLiteral("Результат поиска"), QStringLiteral("Приборы учета"), 1);
}

// Supplies main() with the application object that widgets need. The moc include below is required
// because the Q_OBJECT class is defined in a source file, not a header.
QTEST_MAIN(FinderTest)
#include "FinderTest.moc"
