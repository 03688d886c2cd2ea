/*
 * Tests three list modules (premises, accounts, subscribers) as loaded plugins, against a server
 * that answers with prepared fixtures. A ListCase describes what one list must show, send and ask,
 * and the _data slots turn these cases into rows, so that one test body runs over several lists;
 * tests named after a single list cover what it does alone. A test opens a form through open(),
 * works it with a FormDriver, then compares the log's events, the request's fields, the session's
 * values and the widgets. The session outlives a test, so init() writes over saved filters and
 * installs the answers before each row. Tests call server.reset() or log->clear() in the middle to
 * narrow a check to one action.
 */
#include "testkit/FormDriver.h"
#include "testkit/ListFormBench.h"
#include "testkit/RecordedRequests.h"
#include "testkit/ReplyRules.h"

#include <QCheckBox>
#include <QComboBox>
#include <QJsonArray>
#include <QLabel>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTableWidget>
#include <QTest>
#include <QToolButton>

using namespace talvix::test;

namespace {

const qint64 kCompany = 101;
// The organisation for which init() answers the address request with no rows, as
// premisesWithoutAddresses needs.
const qint64 kEmptyCompany = 102;
// Stands where the record count would be while the table is not up to date: after a filter change,
// a delete or an answer with a malformed row.
const QString kHint = QStringLiteral("<--  Обновите таблицу");
const QJsonObject kOpenedFor = {{"CompanyId", double(kCompany)}, {"AddressId", 1002}};

// How a list deletes its current row: the command and the name of the row's id in it, the
// question, the busy text and the information once deleted.
struct Deletion
{
    QString command;
    // Differs by list: the same row id travels as ObjectId, Id or AbonentId.
    QString key;
    QString question;
    QString busy;
    QString done;
};

// What the premises, account and subscriber lists have each of their own.
struct ListCase
{
    QString module;
    // Only premises() fills this; the other two lists open with an empty object.
    QJsonObject parameters; // of the opening
    QString busyText;
    QString command;
    // As the server sends them. Types are mixed and fields left out on purpose of the conversion
    // checks: an id may be a number or a string, an area 38 or "54.2".
    QJsonArray rows;
    // Runs parallel to rows, one text per column with hidden columns included. The second entry is
    // the one the delete and edit tests select, so its first text is also the id they expect.
    QList<QStringList> texts;      // the rows as the table shows them
    // Column indexes in ascending order, as hiddenColumns() returns them.
    QList<int> systemHidden;       // columns hidden from system roles
    QList<int> organisationHidden; // and from an organisation's users
    // When false, the field is expected from system roles only, and its presence for an
    // organisation's user fails perAccountType.
    bool companyAlways = false;    // the table request carries CompanyId for everyone
    // Object names of combo boxes, organisation first, then address. The order matters to
    // filtersRestored, which chooses in this order while a new organisation refills the addresses.
    // The session key is "Form_", the module, "_" and this name.
    QStringList filters;           // saved and restored
    QString title;                 // the module's title, the export's too
    Deletion deletion;
    QString editor;        // the module Add and Edit open
    QString editKey;       // the name of the row's id Edit opens the editor with
    // In the order the form shows them. "Show" counts only when the information module is in the
    // session's module list.
    QStringList navigator; // buttons there for account types up to 130
};

ListCase premises()
{
    ListCase list;
    list.module = QStringLiteral("plug_premises");
    list.parameters = kOpenedFor;
    list.busyText = QStringLiteral("Запрос таблицы объектов...");
    list.command = QStringLiteral("Get_ObjectTable");
    // The second row leaves out objType, abonentName, note and abonentId: the type must then read
    // "Нет", the others stay blank. The number 38 and the string "54.2" both come out as plain
    // text.
    list.rows = {QJsonObject{{"id", 2001},
                             {"objType", 3},
                             {"obj", "кв. 1"},
                             {"abonentName", "Иванов И. И."},
                             {"sq", "54.2"},
                             {"note", "угловая"},
                             {"abonentId", 3001}},
                 QJsonObject{{"id", 2002}, {"obj", "кв. 2"}, {"sq", 38}}};
    list.texts = {{"2001", "Жилое помещение", "кв. 1", "Иванов И. И.", "54.2", "угловая", "3001"},
                  {"2002", "Нет", "кв. 2", "", "38", "", ""}};
    list.organisationHidden = {0, 6};
    list.filters = QStringList{"comboBox_FilterCompany", "comboBox_FilterAddress", "comboBox_FilterObjType"};
    list.title = QStringLiteral("Объекты");
    list.deletion = {"Del_Object", "ObjectId", "Удалить выбранный объект из БД?", "Удаление объекта...",
                     "Объект удален. Обновите таблицу."};
    list.editor = QStringLiteral("plug_premiseedit");
    list.editKey = QStringLiteral("ObjectId");
    list.navigator = QStringList{"Add", "Edit", "Del"};
    return list;
}

ListCase accounts()
{
    ListCase list;
    list.module = QStringLiteral("plug_billaccts");
    list.busyText = QStringLiteral("Запрос таблицы лицевых счетов...");
    list.command = QStringLiteral("Get_LicAccountTable");
    // The three rows tell apart three states of resCode. The value 2 shows "2" and the resource's
    // name, null leaves both columns blank, and a missing field counts as 0 and shows "0" and
    // "Нет". The third row also sends objectId as a string and obj as a number.
    list.rows = {QJsonObject{{"id", 4001},
                             {"objectId", 2001},
                             {"resCode", 2},
                             {"name", "1001-001"},
                             {"obj", "кв. 1"},
                             {"abonent", "Иванов И. И."},
                             {"device", "ВСХ-15 № 12345"}},
                 QJsonObject{{"id", 4002}, {"objectId", 2001}, {"resCode", QJsonValue::Null}, {"name", "1001-002"}},
                 QJsonObject{{"id", 4003}, {"objectId", "2002"}, {"name", "1002-001"}, {"obj", 12}}};
    list.texts = {
        {"4001", "2001", "2", "1001-001", "Водоснабжение (холодная вода)", "кв. 1", "Иванов И. И.", "ВСХ-15 № 12345"},
        {"4002", "2001", "", "1001-002", "", "", "", ""},
        {"4003", "2002", "0", "1002-001", "Нет", "12", "", ""}};
    list.systemHidden = {2};
    list.organisationHidden = {0, 1, 2};
    list.companyAlways = true;
    list.filters = QStringList{"comboBox_FilterCompany", "comboBox_FilterAddress", "comboBox_FilterRes"};
    list.title = QStringLiteral("Лицевые счета");
    list.deletion = {"Del_LicAccount", "Id", "Удалить выбранный лицевой счет из БД?", "Удаление лицевого счета...",
                     "Лицевой счет удален. Обновите таблицу."};
    list.editor = QStringLiteral("plug_billacctedit");
    list.editKey = QStringLiteral("LicAccountId");
    list.navigator = QStringList{"Add", "Edit", "Del"};
    return list;
}

ListCase subscribers()
{
    ListCase list;
    list.module = QStringLiteral("plug_consumers");
    list.busyText = QStringLiteral("Запрос таблицы абонентов...");
    list.command = QStringLiteral("Get_AbonentsTable");
    // The second row swaps the usual types, with id as the string "15" and phone as the number 5.
    // The texts are the same as for the opposite types, and later tests expect the id as the
    // number 15.
    list.rows = {QJsonObject{{"id", 3001},
                             {"name", "Иванов Иван Иванович"},
                             {"phone", "+7 910 100-10-01"},
                             {"mail", "ivanov@mail.example"},
                             {"login", "ivanov"},
                             {"address", "ул. Ленина, 5, кв. 1"}},
                 QJsonObject{{"id", "15"}, {"name", "ООО «Ромашка»"}, {"phone", 5}}};
    list.texts = {
        {"3001", "Иванов Иван Иванович", "+7 910 100-10-01", "ivanov@mail.example", "ivanov", "ул. Ленина, 5, кв. 1"},
        {"15", "ООО «Ромашка»", "5", "", "", ""}};
    list.organisationHidden = {0};
    list.filters = QStringList{"comboBox_FilterCompany", "comboBox_FilterAddress"};
    list.title = QStringLiteral("Абоненты");
    list.deletion = {"Del_Abonent", "AbonentId", "Удалить выбранного абонента из БД?", "Удаление абонента...",
                     "Абонент удален. Обновите таблицу."};
    list.editor = QStringLiteral("plug_consumeredit");
    list.editKey = QStringLiteral("AbonentId");
    list.navigator = QStringList{"Show", "Add", "Edit", "Del"};
    return list;
}

// Walks the columns from left to right, so the result is ascending and can be compared directly
// with the lists in ListCase.
QList<int> hiddenColumns(const QTableWidget* table)
{
    QList<int> hidden;
    for (int column = 0; column < table->columnCount(); ++column)
        if (table->isColumnHidden(column))
            hidden << column;
    return hidden;
}

// The organisation the list's filter has chosen: "Нет" (0) for a system role that chose none.
qint64 companyOf(FormDriver& driver)
{
    // Read from the form at the moment of the call, so the expected value follows whatever the
    // form has chosen. It has to be called while the filter still stands as it did when the
    // request was sent.
    return driver.filter(QStringLiteral("comboBox_FilterCompany"))->currentData().toLongLong();
}

// Takes the rule by value, so the caller's rule stays without the match.
QJsonObject matching(QJsonObject rule, const QJsonObject& match)
{
    rule.insert("match", match);
    return rule;
}

} // namespace

// Lets a ListCase travel through the QVariant-based columns of Qt Test. It must stand outside the
// unnamed namespace, because it specialises a Qt template, and ahead of the first
// addColumn<ListCase>.
Q_DECLARE_METATYPE(ListCase)

class ListModulesTest : public QObject, private ListFormBench
{
    Q_OBJECT

private slots:
    // Qt Test runs initTestCase once, and init and cleanup around each data row rather than each
    // test function. A slot ending in _data supplies the rows of the slot with the same name.
    void initTestCase();
    void init();
    void cleanup();

    void moduleAnswers_data();
    void moduleAnswers();
    void perAccountType_data();
    void perAccountType();
    void fillsTheTable_data();
    void fillsTheTable();
    void malformedRows_data();
    void malformedRows();
    void deletes_data();
    void deletes();
    void opensEditors_data();
    void opensEditors();
    void filtersRestored_data();
    void filtersRestored();
    void exports_data();
    void exports();

    void premisesParameters_data();
    void premisesParameters();
    void premisesFilters();
    void premisesWithoutAddresses();
    void accountsWithoutAddress();
    void accountsFilters();
    void subscriberFilters_data();
    void subscriberFilters();
    void subscriberTextFiltersSaved();
    void subscriberShowAndInformation();

private:
    // The method shares its name with the namespace in its own return type. This compiles because
    // a name before "::" is looked up among namespaces and types only, so the function does not
    // hide the namespace.
    module::Interface* module(const QString& name);
    QWidget* open(const ListCase& list, quint16 accountType);
};

// A failure here makes Qt Test skip the tests, so they can rely on the bench being started and the
// plugins loaded.
void ListModulesTest::initTestCase()
{
    QVERIFY2(startBench(), qPrintable(benchError()));
    host.session()->setUserId(43);
    // The fourth name is no list: subscriberShowAndInformation opens its form directly. Loading it
    // here does not put it into the session's module list, which is what the subscribers' show
    // button depends on.
    for (const char* name : {"plug_premises", "plug_billaccts", "plug_consumers", "plug_consumerinfo"}) {
        module::Interface* loaded = host.loadModule(pluginPath(QLatin1String(name)));
        QVERIFY2(loaded, qPrintable(host.error()));
        modules.insert(QLatin1String(name), loaded);
    }
}

// Puts back the answers and the saved choices that the tests change. A test that needs another
// answer installs it over these for its own run.
void ListModulesTest::init()
{
    QVERIFY(beginTest());
    // In the organisation filter of a system role "Нет" comes first, so index 1 is 101 and index 2
    // is 102. Tests that choose by index rely on this order.
    QVERIFY(server.installFixture(
        QStringLiteral("Get_CompanyList"),
        tableRule({idNameRow(kCompany, "ООО «Водоканал»"), idNameRow(kEmptyCompany, "АО «Теплосеть»")})));
    const QJsonArray addresses = {idNameRow(1001, "ул. Ленина, 5"), idNameRow(1002, "ул. Мира, 12")};
    // The first rule is bound to CompanyId 0x66, which is 6 * 16 + 6 = 102, or kEmptyCompany, and
    // returns no rows. The second has no match and gives two addresses.
    QVERIFY(server.installFixture(
        QStringLiteral("Get_AddressTable"),
        QJsonArray{matching(tableRule({}), {{"CompanyId", "0x0000000000000066"}}), tableRule(addresses)}));
    // Without this, a filter choice saved by one test would be restored in the form the next one
    // opens.
    for (const ListCase& list : {premises(), accounts(), subscribers()}) {
        QVERIFY(server.installFixture(list.command, tableRule(list.rows)));
        QVERIFY(server.installFixture(list.deletion.command, okRule()));
        for (const QString& filter : list.filters)
            host.session()->setValue(QStringLiteral("Form_") + list.module + QLatin1Char('_') + filter, QString());
    }
    // The subscribers' text filters are saved as pairs, a tick and a text, and are not among
    // ListCase::filters, which names combo boxes only. They need their own reset.
    for (const char* name : {"Name", "Phone", "Mail"}) {
        host.session()->setValue(QStringLiteral("Form_plug_consumers_checkBox_Filter") + QLatin1String(name), false);
        host.session()->setValue(QStringLiteral("Form_plug_consumers_lineEdit_Filter") + QLatin1String(name),
                                 QString());
    }
}

// Qt Test calls this after a failed test too, so the bench is closed in that case as well.
void ListModulesTest::cleanup()
{
    endTest();
}

module::Interface* ListModulesTest::module(const QString& name)
{
    return modules.value(name);
}

// Returns null when the module refuses to open, which premisesParameters expects. Callers hand the
// result to form or to a unique_ptr. kCompany is passed whatever organisation the list's own
// parameters name.
QWidget* ListModulesTest::open(const ListCase& list, quint16 accountType)
{
    return host.openForm(module(list.module), accountType, kCompany, list.parameters);
}

void ListModulesTest::moduleAnswers_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("icon");
    QTest::addColumn<int>("order");
    // One flag for three answers: menu, tool bar and home page must agree. It is false for the
    // premises, the list that refuses to open without parameters.
    QTest::addColumn<bool>("listed");
    QTest::newRow("premises") << "plug_premises"
                              << "Объекты"
                              << "department" << 1 << false;
    QTest::newRow("accounts") << "plug_billaccts"
                              << "Лицевые счета"
                              << "ident" << 16 << true;
    QTest::newRow("subscribers") << "plug_consumers"
                                 << "Абоненты"
                                 << "user-male" << 6 << true;
}

void ListModulesTest::moduleAnswers()
{
    QFETCH(QString, name);
    QFETCH(QString, title);
    QFETCH(QString, icon);
    QFETCH(int, order);
    QFETCH(bool, listed);

    module::Interface* list = module(name);
    QCOMPARE(list->name(), name);
    QCOMPARE(list->title(), title);
    QCOMPARE(list->group(), QStringLiteral("Управление"));
    QCOMPARE(list->icon(), icon);
    QCOMPARE(list->order(), order);
    QCOMPARE(list->version(), QStringLiteral("1.0.0"));
    QCOMPARE(list->showInMenu(), listed);
    QCOMPARE(list->showOnToolBar(), listed);
    QCOMPARE(list->showOnHomePage(), listed);
    QVERIFY(!list->singleInstance());
    // The number and the flag must both allow it: 1 and 131 pass with true, 0 fails in spite of
    // true, and 5 fails with false.
    QVERIFY(list->isAllowed(131, true) && list->isAllowed(1, true));
    QVERIFY(!list->isAllowed(0, true) && !list->isAllowed(5, false));
}

void ListModulesTest::perAccountType_data()
{
    QTest::addColumn<ListCase>("list");
    QTest::addColumn<int>("accountType");
    for (const ListCase& list : {premises(), accounts(), subscribers()})
        for (int type : {128, 129, 130, 131})
            QTest::addRow("%s %d", qPrintable(list.module), type) << list << type;
}

// Follows one form from opening through loading to selecting a row, checking at each stage which
// buttons the account type gets.
void ListModulesTest::perAccountType()
{
    QFETCH(ListCase, list);
    QFETCH(int, accountType);

    // Set up before the form opens, so the final check for zero calls covers the opening as well
    // as the update and the selection.
    QSignalSpy calls(host.sessionObject(), SIGNAL(callModule(QString, QJsonObject)));
    form.reset(open(list, quint16(accountType)));
    QVERIFY2(form, qPrintable(log->events().join('\n')));
    QCOMPARE(log->eventsOf(QStringLiteral("Ошибка")), QStringList());
    QCOMPARE(form->windowTitle(), list.title);
    FormDriver driver(form.get());
    const bool system = accountType <= 128;
    QCOMPARE(hiddenColumns(driver.table()), system ? list.systemHidden : list.organisationHidden);
    // The information module is not loaded here, so the subscriber list has no show button.
    QStringList navigator = list.navigator;
    navigator.removeAll(QStringLiteral("Show"));
    QCOMPARE(FormDriver(form.get()).navigatorButtons(false), accountType < 131 ? navigator : QStringList());
    // Asked with true, the driver gives a list that grows with the form's state. For type 130 it
    // is empty before the first load, "Add" after it, and the full set once a row is current; for
    // 131 it stays empty.
    QCOMPARE(FormDriver(form.get()).navigatorButtons(true), QStringList());

    // Drops the requests made while opening, so that the list of commands below holds just those
    // of this update. The table's answer is installed again after the reset.
    server.reset();
    QVERIFY(server.installFixture(list.command, tableRule(list.rows)));
    log->clear();
    QVERIFY(driver.update());
    QCOMPARE(log->events().join(" | "), (QStringList{QStringLiteral("busy: ") + list.busyText, "hide"}).join(" | "));
    QCOMPARE(commandNames(server.requests()), QStringList{list.command});
    const auto fields = fieldMap(server.lastRequest());
    // Premises at 128 opens for organisation 101 and must send 101, while at 129 the field must be
    // missing altogether. Accounts send it in both cases.
    QCOMPARE(fields.contains("CompanyId"), system || list.companyAlways);
    if (fields.contains("CompanyId"))
        QCOMPARE(fields.value("CompanyId"), QString::number(companyOf(driver)));
    QCOMPARE(driver.countText(), QStringLiteral("Всего записей: %1").arg(list.rows.size()));
    QCOMPARE(FormDriver(form.get()).navigatorButtons(true), accountType < 131 ? QStringList{"Add"} : QStringList());
    driver.table()->setCurrentCell(1, 1);
    QCOMPARE(FormDriver(form.get()).navigatorButtons(true), accountType < 131 ? navigator : QStringList());
    QCOMPARE(calls.size(), 0);
}

void ListModulesTest::fillsTheTable_data()
{
    QTest::addColumn<ListCase>("list");
    for (const ListCase& list : {premises(), accounts(), subscribers()})
        QTest::newRow(qPrintable(list.module)) << list;
}

void ListModulesTest::fillsTheTable()
{
    QFETCH(ListCase, list);

    // A system role hides the fewest columns, yet the accounts still hide column 2. Its text is in
    // the expected rows all the same, since rowTexts is compared over all columns.
    form.reset(open(list, 128));
    QVERIFY(form);
    FormDriver driver(form.get());
    QVERIFY(driver.update());
    QCOMPARE(driver.table()->rowCount(), list.texts.size());
    for (int row = 0; row < list.texts.size(); ++row) {
        QCOMPARE(driver.rowTexts(row), list.texts.at(row));
        // Rows alternate from white: row 0 is white, row 1 is grey (240), row 2 is white again.
        QCOMPARE(driver.table()->item(row, 1)->background().color(),
                 row % 2 ? QColor(240, 240, 240) : QColor(Qt::white));
    }
    // The record id is the data of column 0: the user role, the subscribers' role of their own.
    const int idRole = list.module == QLatin1String("plug_consumers") ? Qt::UserRole + 6 : Qt::UserRole;
    QCOMPARE(driver.table()->item(1, 0)->data(idRole).toLongLong(), list.texts.at(1).first().toLongLong());
}

void ListModulesTest::malformedRows_data()
{
    QTest::addColumn<ListCase>("list");
    QTest::addColumn<QJsonValue>("second");
    QTest::addColumn<QString>("message");
    // A row that is no object gets the general message. One with a bad or missing id is named by
    // its number counted from 1, so the element at index 1 is "строка 2".
    for (const ListCase& list : {premises(), accounts(), subscribers()}) {
        QTest::addRow("%s, not an object", qPrintable(list.module))
            << list << QJsonValue(3) << "Неверный формат данных.";
        QTest::addRow("%s, id of letters", qPrintable(list.module))
            << list << QJsonValue(QJsonObject{{"id", "abc"}}) << "Неверный формат данных: строка 2, поле id.";
        QTest::addRow("%s, no id", qPrintable(list.module))
            << list << QJsonValue(QJsonObject{}) << "Неверный формат данных: строка 2, поле id.";
    }
}

void ListModulesTest::malformedRows()
{
    QFETCH(ListCase, list);
    QFETCH(QJsonValue, second);
    QFETCH(QString, message);

    // The bad element sits between two good ones, which shows where reading stops: the row before
    // it stays in the table, and the one after it is not added.
    QVERIFY(server.installFixture(list.command, tableRule({list.rows.first(), second, list.rows.last()})));
    form.reset(open(list, 128));
    QVERIFY(form);
    log->clear();
    FormDriver driver(form.get());
    // The update itself succeeds here, so the refusal has to be read from the log. The error comes
    // after "hide", once the busy text is gone.
    QVERIFY(driver.update());
    QCOMPARE(log->events(),
             (QStringList{QStringLiteral("busy: ") + list.busyText, "hide", QStringLiteral("Ошибка: ") + message}));
    QCOMPARE(driver.table()->rowCount(), 1);
    QCOMPARE(driver.countText(), kHint);
    // Not even "Add" is there, though a well-formed answer would bring it. A half-read table
    // counts as not loaded.
    QCOMPARE(FormDriver(form.get()).navigatorButtons(true), QStringList());
}

void ListModulesTest::deletes_data()
{
    QTest::addColumn<ListCase>("list");
    QTest::addColumn<int>("accountType");
    QTest::addColumn<QString>("answer");
    for (const ListCase& list : {premises(), accounts(), subscribers()}) {
        QTest::addRow("%s, 128", qPrintable(list.module)) << list << 128 << "Да";
        // 130 is the highest account type that still has the delete button.
        QTest::addRow("%s, 130", qPrintable(list.module)) << list << 130 << "Да";
        QTest::addRow("%s, cancelled", qPrintable(list.module)) << list << 128 << "Отмена";
    }
}

void ListModulesTest::deletes()
{
    QFETCH(ListCase, list);
    QFETCH(int, accountType);
    QFETCH(QString, answer);

    form.reset(open(list, quint16(accountType)));
    QVERIFY(form);
    FormDriver driver(form.get());
    QVERIFY(driver.update());
    driver.table()->setCurrentCell(1, 1);
    // The update has already sent its request. Clearing it here is what lets the cancelled case
    // demand exactly zero requests.
    server.reset();
    QVERIFY(server.installFixture(list.deletion.command, okRule()));
    log->clear();
    // Set before the click, because the question is asked and answered while the click is being
    // handled.
    log->answerBoxesWith(answer);
    QVERIFY(driver.click(QStringLiteral("toolButton_NavDel")));

    const QString question = QStringLiteral("Подтверждение: ") + list.deletion.question;
    if (answer == QStringLiteral("Отмена")) {
        QCOMPARE(log->events().join(" | "), question);
        QCOMPARE(server.requests().size(), 0);
        return;
    }
    QCOMPARE(log->events().join(" | "), (QStringList{question, QStringLiteral("busy: ") + list.deletion.busy, "hide",
                                                     QStringLiteral("Информация: ") + list.deletion.done})
                                            .join(" | "));
    // The organisation goes with every delete, the id as the table shows it.
    const auto fields = fieldMap(server.lastRequest());
    // For the premises at 128 this means Del_Object with ObjectId 2002 and CompanyId 101.
    QCOMPARE(fields.value("CMD"), list.deletion.command);
    QCOMPARE(fields.value("CompanyId"), QString::number(companyOf(driver)));
    QCOMPARE(fields.value(list.deletion.key), list.texts.at(1).first());
    QCOMPARE(driver.countText(), kHint);
    // The deleted row is not taken out of the table. Only the count gives way to the hint, and the
    // user has to refresh.
    QCOMPARE(driver.table()->rowCount(), list.texts.size());
}

void ListModulesTest::opensEditors_data()
{
    QTest::addColumn<ListCase>("list");
    for (const ListCase& list : {premises(), accounts(), subscribers()})
        QTest::newRow(qPrintable(list.module)) << list;
}

void ListModulesTest::opensEditors()
{
    QFETCH(ListCase, list);

    form.reset(open(list, 128));
    QVERIFY(form);
    FormDriver driver(form.get());
    // The organisation goes first, since choosing it refills the address box and would undo an
    // address chosen earlier. The premises open on this place already; the other lists need both
    // choices.
    QVERIFY(driver.chooseData(QStringLiteral("comboBox_FilterCompany"), kCompany));
    QVERIFY(driver.chooseData(QStringLiteral("comboBox_FilterAddress"), qint64(1002)));
    QVERIFY(driver.update());
    driver.table()->setCurrentCell(1, 1);
    QSignalSpy calls(host.sessionObject(), SIGNAL(callModule(QString, QJsonObject)));
    // A row is current during both clicks, so the test also shows that "Add" ignores it: its call
    // carries New and no row id.
    QVERIFY(driver.click(QStringLiteral("toolButton_NavAdd")));
    QVERIFY(driver.click(QStringLiteral("toolButton_NavEdit")));
    QCOMPARE(calls.size(), 2);
    const QJsonObject place = {{"CompanyId", double(kCompany)}, {"AddressId", 1002}};
    QJsonObject added = place;
    added.insert("New", true);
    QJsonObject edited = place;
    // The id leaves as a JSON number, not as the table's text: "4002" becomes 4002.
    edited.insert(list.editKey, list.texts.at(1).first().toDouble());
    QCOMPARE(calls.at(0), (QVariantList{list.editor, added}));
    QCOMPARE(calls.at(1), (QVariantList{list.editor, edited}));
}

void ListModulesTest::filtersRestored_data()
{
    QTest::addColumn<ListCase>("list");
    // The premises list chooses the place it is opened for over what is saved.
    for (const ListCase& list : {accounts(), subscribers()})
        QTest::newRow(qPrintable(list.module)) << list;
}

void ListModulesTest::filtersRestored()
{
    QFETCH(ListCase, list);

    // The loop below moves the organisation to the last entry, 102, for which init() gives no
    // addresses. An answer without a match gives it two, so there is an address to choose and
    // save.
    QVERIFY(server.installFixture(QStringLiteral("Get_AddressTable"),
                                  tableRule({idNameRow(1001, "ул. Ленина, 5"), idNameRow(1002, "ул. Мира, 12")})));
    form.reset(open(list, 128));
    QVERIFY(form);
    FormDriver driver(form.get());
    QStringList chosen;
    for (const QString& filter : list.filters) {
        QComboBox* box = driver.filter(filter);
        // Picks the last entry, or the first if the last is already chosen, so a box with two or
        // more entries really changes. With three entries and index 0 this gives 2; with index 2
        // it gives 0.
        const int other = box->currentIndex() == box->count() - 1 ? 0 : box->count() - 1;
        QVERIFY2(driver.choose(filter, other), qPrintable(driver.error()));
        chosen << box->currentText();
    }
    // The saved value is the visible text, not the index or the id. It is checked while the form
    // is still open, so saving must happen on the choice itself.
    for (int index = 0; index < list.filters.size(); ++index)
        QCOMPARE(
            host.session()
                ->value(QStringLiteral("Form_") + list.module + QLatin1Char('_') + list.filters.at(index), QString())
                .toString(),
            chosen.at(index));

    // open() runs before reset() destroys the old form, so the new one reads the session while the
    // old one still exists. The old driver belongs to the destroyed form, hence the new driver
    // below.
    form.reset(open(list, 128));
    QVERIFY(form);
    FormDriver reopened(form.get());
    QStringList restored;
    for (const QString& filter : list.filters)
        restored << reopened.filter(filter)->currentText();
    QCOMPARE(restored, chosen);
}

void ListModulesTest::exports_data()
{
    QTest::addColumn<ListCase>("list");
    for (const ListCase& list : {premises(), accounts(), subscribers()})
        QTest::newRow(qPrintable(list.module)) << list;
}

void ListModulesTest::exports()
{
    QFETCH(ListCase, list);

    form.reset(open(list, 128));
    QVERIFY(form);
    FormDriver driver(form.get());
    QVERIFY(driver.chooseData(QStringLiteral("comboBox_FilterCompany"), kCompany));
    QVERIFY(driver.chooseData(QStringLiteral("comboBox_FilterAddress"), qint64(1002)));
    QVERIFY(driver.update());
    QVERIFY(driver.exportTable());
    // The export object records its calls as a list of maps, and exactly one export must have
    // reached it.
    const QVariantList calls = host.tableExportObject()->property("calls").toList();
    QCOMPARE(calls.size(), 1);
    QCOMPARE(calls.first().toMap().value("title").toString(), list.title);
    // The header is built from the names chosen in the organisation and address filters, one per
    // line, so both are set before exporting.
    QCOMPARE(calls.first().toMap().value("header").toString(),
             QStringLiteral("Организация: ООО «Водоканал»\nАдрес: ул. Мира, 12"));
}

void ListModulesTest::premisesParameters_data()
{
    QTest::addColumn<QJsonObject>("parameters");
    QTest::addColumn<QString>("message");
    // An empty object gets a message of its own; otherwise the message names the parameter at
    // fault. The last row leaves out CompanyId altogether, and it is still AddressId that is
    // reported, as 10.5 is no whole number.
    QTest::newRow("none") << QJsonObject() << "Ошибка: Не найден список параметров.";
    QTest::newRow("company of letters") << QJsonObject{{"CompanyId", "abc"}, {"AddressId", 1001}}
                                        << "Ошибка: Неверный формат параметра CompanyId.";
    QTest::newRow("null address") << QJsonObject{{"CompanyId", 101}, {"AddressId", QJsonValue::Null}}
                                  << "Ошибка: Неверный формат параметра AddressId.";
    QTest::newRow("fractional address") << QJsonObject{{"AddressId", 10.5}}
                                        << "Ошибка: Неверный формат параметра AddressId.";
}

void ListModulesTest::premisesParameters()
{
    QFETCH(QJsonObject, parameters);
    QFETCH(QString, message);

    ListCase list = premises();
    list.parameters = parameters;
    form.reset(open(list, 128));
    // The parameters are checked before the server is asked for anything: no form comes back and
    // no request has gone out.
    QVERIFY(!form);
    QCOMPARE(log->eventsOf(QStringLiteral("Ошибка")), QStringList{message});
    QVERIFY(!server.requests().size());
}

void ListModulesTest::premisesFilters()
{
    ListCase list = premises();
    // Saved choices give way to the place the list is opened for.
    host.session()->setValue(QStringLiteral("Form_plug_premises_comboBox_FilterAddress"),
                             QStringLiteral("ул. Ленина, 5"));
    // The organisation is given as a string here and must work like the number 101, whereas "abc"
    // is refused in premisesParameters.
    list.parameters = {{"CompanyId", "101"}, {"AddressId", 1002}};
    form.reset(open(list, 128));
    QVERIFY(form);
    FormDriver driver(form.get());
    QCOMPARE(driver.filter("comboBox_FilterCompany")->currentText(), QStringLiteral("ООО «Водоканал»"));
    QCOMPARE(driver.filter("comboBox_FilterAddress")->currentText(), QStringLiteral("ул. Мира, 12"));
    QCOMPARE(driver.filter("comboBox_FilterObjType")->itemText(0), QStringLiteral("Все объекты"));
    // The filter starts on "Нет", not on its first entry. The two differ in the request: "Нет"
    // sends ObjType 0, while "Все объекты" leaves the field out.
    QCOMPARE(driver.filter("comboBox_FilterObjType")->currentText(), QStringLiteral("Нет"));

    server.reset();
    QVERIFY(server.installFixture(list.command, tableRule(list.rows)));
    QVERIFY(driver.update());
    QCOMPARE(fieldMap(server.lastRequest()).value("ObjType"), QStringLiteral("0"));
    QCOMPARE(fieldMap(server.lastRequest()).value("AddressId"), QStringLiteral("1002"));
    QVERIFY(driver.choose("comboBox_FilterObjType", 0));
    QVERIFY(driver.update());
    QVERIFY(!fieldMap(server.lastRequest()).contains("ObjType"));

    // Another organisation: its first address, saved, and no busy text.
    QVERIFY(server.installFixture(QStringLiteral("Get_AddressTable"), tableRule({idNameRow(1003, "пр. Ленина, 80")})));
    log->clear();
    QVERIFY(driver.choose("comboBox_FilterCompany", 2));
    QCOMPARE(log->events(), QStringList());
    QCOMPARE(driver.filter("comboBox_FilterAddress")->currentText(), QStringLiteral("пр. Ленина, 80"));
    // Saved by the refill, without the user touching the address box. The accounts behave
    // differently, as accountsFilters shows.
    QCOMPARE(host.session()->value("Form_plug_premises_comboBox_FilterAddress", QString()).toString(),
             QStringLiteral("пр. Ленина, 80"));
    QCOMPARE(driver.countText(), kHint);

    // The type filter is the one choice of this list that comes back as saved.
    form.reset(open(list, 128));
    QCOMPARE(FormDriver(form.get()).filter("comboBox_FilterObjType")->currentText(), QStringLiteral("Все объекты"));
}

void ListModulesTest::premisesWithoutAddresses()
{
    ListCase list = premises();
    // Names organisation 102 and no address. The form still opens, reports the error, and its
    // update goes out with AddressId 0.
    list.parameters = {{"CompanyId", double(kEmptyCompany)}};
    form.reset(open(list, 128));
    QVERIFY(form);
    QCOMPARE(log->eventsOf(QStringLiteral("Ошибка")), QStringList{"Ошибка: Не удалось определить адрес."});
    FormDriver driver(form.get());
    server.reset();
    QVERIFY(server.installFixture(list.command, tableRule({})));
    QVERIFY(driver.update());
    QCOMPARE(fieldMap(server.lastRequest()).value("AddressId"), QStringLiteral("0"));
}

void ListModulesTest::accountsWithoutAddress()
{
    form.reset(open(accounts(), 128));
    QVERIFY(form);
    FormDriver driver(form.get());
    // Replaces the answer for all organisations, so the choice below leaves the address box empty.
    QVERIFY(server.installFixture(QStringLiteral("Get_AddressTable"), tableRule({})));
    QVERIFY(driver.choose("comboBox_FilterCompany", 2));
    QCOMPARE(log->eventsOf(QStringLiteral("Ошибка")), QStringList());
    server.reset();
    log->clear();
    QVERIFY(driver.update());
    // Choosing the organisation raised no error; it appears only on update, and no request is
    // sent. The premises in the same position send address 0 instead.
    QCOMPARE(log->events(), (QStringList{"busy: Запрос таблицы лицевых счетов...", "hide",
                                         "Ошибка: Не удалось определить параметры адреса."}));
    QCOMPARE(server.requests().size(), 0);
    QCOMPARE(driver.table()->rowCount(), 0);
    QCOMPARE(FormDriver(form.get()).navigatorButtons(true), QStringList());
}

void ListModulesTest::accountsFilters()
{
    form.reset(open(accounts(), 128));
    QVERIFY(form);
    FormDriver driver(form.get());
    QCOMPARE(driver.filter("comboBox_FilterRes")->currentText(), QStringLiteral("Все типы ресурсов"));
    server.reset();
    QVERIFY(server.installFixture(accounts().command, tableRule({})));
    // The address answer is needed again as well, because the organisation change further down
    // fetches the addresses anew.
    QVERIFY(server.installFixture(QStringLiteral("Get_AddressTable"),
                                  tableRule({idNameRow(1001, "ул. Ленина, 5"), idNameRow(1002, "ул. Мира, 12")})));
    QVERIFY(driver.update());
    QVERIFY(!fieldMap(server.lastRequest()).contains("ResCode"));
    // Index 0 stands for all types and sends no ResCode. Index 1 sends 0, the code the table shows
    // as "Нет".
    QVERIFY(driver.choose("comboBox_FilterRes", 1));
    QVERIFY(driver.update());
    QCOMPARE(fieldMap(server.lastRequest()).value("ResCode"), QStringLiteral("0"));

    // Another organisation refills the addresses under the busy text without saving them.
    host.session()->setValue("Form_plug_billaccts_comboBox_FilterAddress", QStringLiteral("ул. Мира, 12"));
    log->clear();
    QVERIFY(driver.choose("comboBox_FilterCompany", 1));
    QCOMPARE(log->events().join(" | "), QStringLiteral("busy: Обновление списка адресов... | hide"));
    QCOMPARE(driver.filter("comboBox_FilterAddress")->currentText(), QStringLiteral("ул. Ленина, 5"));
    QCOMPARE(host.session()->value("Form_plug_billaccts_comboBox_FilterAddress", QString()).toString(),
             QStringLiteral("ул. Мира, 12"));
}

void ListModulesTest::subscriberFilters_data()
{
    QTest::addColumn<bool>("ticked");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("sent");
    // A text filter takes part only when it is ticked and has text; each of the other two rows
    // lacks one of these.
    QTest::newRow("ticked with text") << true << "Иван" << true;
    QTest::newRow("ticked, empty") << true << "" << false;
    QTest::newRow("not ticked, with text") << false << "Иван" << false;
}

void ListModulesTest::subscriberFilters()
{
    QFETCH(bool, ticked);
    QFETCH(QString, text);
    QFETCH(bool, sent);

    form.reset(open(subscribers(), 129));
    QVERIFY(form);
    FormDriver driver(form.get());
    for (const char* name : {"Name", "Phone", "Mail"}) {
        auto* check = findWidget<QCheckBox>(form.get(), QStringLiteral("checkBox_Filter") + QLatin1String(name));
        check->setChecked(ticked);
        QCOMPARE(
            findWidget<QLineEdit>(form.get(), QStringLiteral("lineEdit_Filter") + QLatin1String(name))->isEnabled(),
            ticked);
        // The text is entered even when the edit is disabled, so the third row covers a filter
        // that holds text but is turned off.
        QVERIFY(driver.type(QStringLiteral("lineEdit_Filter") + QLatin1String(name), text));
    }
    QCOMPARE(driver.countText(), kHint);
    server.reset();
    QVERIFY(server.installFixture(subscribers().command, tableRule({})));
    QVERIFY(driver.update());
    const auto fields = fieldMap(server.lastRequest());
    // The names in the request are not all those of the widgets: the Name filter travels as
    // AbonentName.
    for (const char* key : {"AbonentName", "Phone", "Mail"})
        QCOMPARE(fields.value(QLatin1String(key)), sent ? text : QString());
    // The first address stands for all of them; an organisation's user sends no organisation.
    QVERIFY(!fields.contains("AddressId") && !fields.contains("CompanyId"));
    // Index 0 is the entry for all addresses, so index 2 is the second address of the fixture,
    // 1002.
    QVERIFY(driver.choose("comboBox_FilterAddress", 2));
    QVERIFY(driver.update());
    QCOMPARE(fieldMap(server.lastRequest()).value("AddressId"), QStringLiteral("1002"));
}

void ListModulesTest::subscriberTextFiltersSaved()
{
    form.reset(open(subscribers(), 128));
    QVERIFY(form);
    FormDriver driver(form.get());
    findWidget<QCheckBox>(form.get(), "checkBox_FilterPhone")->setChecked(true);
    // A text typed while its filter was on stays saved after the filter is turned off.
    findWidget<QCheckBox>(form.get(), "checkBox_FilterMail")->setChecked(true);
    QVERIFY(driver.type("lineEdit_FilterMail", "ivanov@"));
    // Raised by hand, because Qt otherwise emits it only on Return or when the edit loses focus.
    emit findWidget<QLineEdit>(form.get(), "lineEdit_FilterMail")->editingFinished();
    findWidget<QCheckBox>(form.get(), "checkBox_FilterMail")->setChecked(false);
    QCOMPARE(host.session()->value("Form_plug_consumers_checkBox_FilterPhone", false).toBool(), true);
    QCOMPARE(host.session()->value("Form_plug_consumers_lineEdit_FilterMail", QString()).toString(),
             QStringLiteral("ivanov@"));

    form.reset(open(subscribers(), 128));
    QVERIFY(findWidget<QCheckBox>(form.get(), "checkBox_FilterPhone")->isChecked());
    // The restored tick must also enable its edit, even though no text was entered for the phone.
    // The mail edit comes back disabled but with its text.
    QVERIFY(findWidget<QLineEdit>(form.get(), "lineEdit_FilterPhone")->isEnabled());
    QVERIFY(!findWidget<QCheckBox>(form.get(), "checkBox_FilterMail")->isChecked());
    QVERIFY(!findWidget<QLineEdit>(form.get(), "lineEdit_FilterMail")->isEnabled());
    QCOMPARE(findWidget<QLineEdit>(form.get(), "lineEdit_FilterMail")->text(), QStringLiteral("ivanov@"));
}

void ListModulesTest::subscriberShowAndInformation()
{
    QPluginLoader information(pluginPath(QStringLiteral("plug_consumerinfo")));
    host.session()->setModuleList({&information});
    form.reset(open(subscribers(), 128));
    // Taken back before the first check that could leave the function, so the session does not
    // keep a pointer to the local loader. The show button is still there afterwards, so it is
    // decided when the form opens.
    host.session()->setModuleList({});
    QVERIFY(form);
    FormDriver driver(form.get());
    QCOMPARE(FormDriver(form.get()).navigatorButtons(false), subscribers().navigator);
    QVERIFY(driver.chooseData(QStringLiteral("comboBox_FilterCompany"), kCompany));
    QVERIFY(driver.update());
    driver.table()->setCurrentCell(1, 2);
    QSignalSpy calls(host.sessionObject(), SIGNAL(callModule(QString, QJsonObject)));
    QVERIFY(driver.click(QStringLiteral("toolButton_NavShow")));
    QCOMPARE(calls.size(), 1);
    // The selected row came with the id as the string "15"; the call must carry the number.
    const QJsonObject parameters = {{"CompanyId", double(kCompany)}, {"AbonentId", 15}};
    QCOMPARE(calls.first(), (QVariantList{"plug_consumerinfo", parameters}));

    // The stand-in information module shows that subscriber of the organisation it names.
    std::unique_ptr<QWidget> info(host.openForm(module("plug_consumerinfo"), 128, kCompany, parameters));
    QVERIFY(info);
    QCOMPARE(findWidget<QLabel>(info.get(), "label_Company")->text(), QStringLiteral("ООО «Водоканал»"));
    QCOMPARE(findWidget<QLabel>(info.get(), "label_AbonentId")->text(), QStringLiteral("15"));
    QCOMPARE(findWidget<QLabel>(info.get(), "label_Name")->text(), QStringLiteral("ООО «Ромашка»"));
    QCOMPARE(fieldMap(server.lastRequest()).value("CompanyId"), QStringLiteral("101"));
}

// Supplies main() with the application object that widgets need. The moc output is included after
// it because the Q_OBJECT class is defined in a source file, not in a header.
QTEST_MAIN(ListModulesTest)
#include "ListModulesTest.moc"
