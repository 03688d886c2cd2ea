/*
 * Drives the subscriber editor plugin through its real widgets and checks what it shows and what
 * it sends. A test installs replies on the test server, opens a form from JSON parameters under
 * some account type, works on widgets found by object name, then compares the recorded requests
 * and the user log with expected lists. Replies that the opening reads have to be installed before
 * the form is opened, and a log made after the opening holds just the events of the step under
 * test. The server, host and editor come from the fixture base and are shared by the tests, so
 * init() puts the replies back before each one. Helpers turn table cells into plain texts, which
 * lets combo boxes, line edits and check boxes be compared alike.
 */
#include "iface/ModuleInterface.h"

#include "testkit/EditorFixture.h"
#include "testkit/EditorSupport.h"
#include "testkit/FormDriver.h"
#include "testkit/PluginHost.h"
#include "testkit/RecordedRequests.h"
#include "testkit/ReplyRules.h"
#include "testkit/StandinServer.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

using namespace talvix::test;

namespace {

// Given to the form as a JSON number, but compared in the requests as the text "101".
const qint64 kCompany = 101;
// Root may save a subscriber without an object and sees the whole table when editing; kOperator
// may do neither.
const quint16 kRoot = 1;
const quint16 kOperator = 4;
// The caption of the button pressed in confirmation boxes. It is not the lower-case "да" with
// which column() reports a ticked check box.
const QString kYes = QStringLiteral("Да");
// The constants below are whole log entries: the kind of event, a colon and the text shown.
// Changing a message in the editor means changing it here too.
const QString kBusyInit = QStringLiteral("busy: Инициализация интерфейса...");
const QString kAddQuestion = QStringLiteral("Подтверждение: Добавить новых абонентов в базу данных?");
const QString kAddBusy = QStringLiteral("busy: Добавление новых абонентов в БД...");

// The order is that of the table's columns, and the values are used directly as column indexes. A
// new column has to be inserted at its real place, since the ones after it shift;
// newBatchPerAccountType() checks the order against the header texts.
enum Column { Object, Name, Login, Change, Password, Mail, Phone, Status };

// Its phone is longer than the 15 characters a new one may have: loaded, it stays whole.
QJsonObject record(int status)
{
    // The ids refer to the replies set up in init(): object 2002 is "кв. 2" and address 1001 is
    // "ул. Ленина, д. 5". Status 1 shows as a ticked box, while 0 and 2 both show as an unticked
    // one. The phone has 16 characters, one more than a new row takes.
    return {{"name", "Иванов Иван Иванович"},
            {"login", "ivanov"},
            {"mail", "ivanov@mail.example"},
            {"phone", "+7 910 100-10-01"},
            {"status", status},
            {"objectId", 2002},
            {"addressId", 1001}};
}

} // namespace

// QObject has to stay the first base class, as moc requires. The fixture is inherited as
// protected, so its members are used here without a prefix.
class ConsumerEditTest : public QObject, protected EditorFixture
{
    Q_OBJECT

public:
    ConsumerEditTest()
        : EditorFixture(QStringLiteral("tst_plug_consumeredit"), kOperator, kCompany)
    {
    }

private slots:
    // Qt Test runs initTestCase() once, and init() before each test function and before each of
    // its data rows. A slot ending in _data fills the table for the slot of the same name without
    // that ending.
    void initTestCase();
    void init();
    void access_data();
    void access();
    void parameterErrors_data();
    void parameterErrors();
    void newBatchPerAccountType_data();
    void newBatchPerAccountType();
    void editLoadsTheRecord_data();
    void editLoadsTheRecord();
    void editLoadFailures_data();
    void editLoadFailures();
    void countBoxResizesTheBatch();
    void batchSaveSendsEveryRow();
    void editSaveSendsTheRecord_data();
    void editSaveSendsTheRecord();
    void textFieldsReadAsTheListsDo_data();
    void textFieldsReadAsTheListsDo();
    void refusedRowsSendNothing_data();
    void refusedRowsSendNothing();
    void failedSaveKeepsTheForm();
    void saveWithoutTableExport();
    void menuByCell_data();
    void menuByCell();
    void fillActions_data();
    void fillActions();
    void generatedPasswords();
    void addressChangeResetsObjects();
    void listFile();
    void listFileFailures();
    void oneSubscriber();

private:
    QWidget* openBatch(int rows, quint16 accountType = kOperator);
    QStringList column(QWidget* form, int column);
};

void ConsumerEditTest::initTestCase()
{
    // The table export module is loaded for the whole run; saveWithoutTableExport() hides it again
    // for a single form. When this check fails, Qt Test skips the remaining tests.
    QVERIFY2(startEditor(pluginPath(QStringLiteral("plug_consumeredit")), CoreModules::WithTableExport),
             qPrintable(lastError()));
}

void ConsumerEditTest::init()
{
    // Drops the requests recorded by the previous test, so that a test can compare the full list
    // of commands from its own opening on.
    QVERIFY(server.reset());
    // The list of export calls is kept on the host's object and not in a test, so it has to be
    // emptied here; batchSaveSendsEveryRow() expects exactly one call.
    host.tableExportObject()->setProperty("calls", QVariant());
    // The first list belongs to address 1001 and the second to 1002. The bare 5 is not an object
    // row and must be skipped: the combo boxes are expected to offer only "кв. 1" to "кв. 4". With
    // "-не определено-" at index 0, index 1 is object 2001 and index 4 is object 2004.
    QVERIFY(installBatchAddresses(
        server,
        {objectRow(2001, "кв. 1"), objectRow(2002, "кв. 2"), objectRow(2003, "кв. 3"), 5, objectRow(2004, "кв. 4")},
        {objectRow(2007, "кв. 7")}));
    // These are default replies. A test that needs another one installs it under the same command,
    // which takes the place of this one.
    QVERIFY(server.installFixture("Get_AbonentsTable", tableRule({record(1)})));
    QVERIFY(server.installFixture("Add_Abonents", okRule()));
    QVERIFY(server.installFixture("Upd_Abonent", okRule()));
    QVERIFY(server.installFixture("Get_CompanyList", tableRule({idNameRow(101, "Водоканал")})));
}

QWidget* ConsumerEditTest::openBatch(int rows, quint16 accountType)
{
    // The address is given, so the objects of 1001 are on offer. The rows are made through the
    // count box, the same way as a user makes them. The result is null if the form did not open,
    // and callers must check it: QVERIFY returns without a value and so cannot be used in this
    // function. The caller also owns the form.
    QWidget* form = open({{"CompanyId", kCompany}, {"AddressId", 1001}, {"New", true}}, accountType);
    if (form)
        findWidget<QSpinBox>(form, "spinBox_Count")->setValue(rows);
    return form;
}

QStringList ConsumerEditTest::column(QWidget* form, int column)
{
    // Gives one text per row, so the length of the list checks the row count too. Combo boxes read
    // as their current text and check boxes as "да" or "нет".
    return columnValues(findWidget<QTableWidget>(form, "tableWidget_Result"), column);
}

void ConsumerEditTest::access_data()
{
    // The last flag of a row is true for root and for the organisation operator, and false for the
    // other three, among them the organisation user, whose type 131 is next to the operator's 130.
    addAccessColumns();
    QTest::newRow("no account") << 0 << true << false;
    QTest::newRow("root") << 1 << true << true;
    QTest::newRow("organisation operator") << 130 << true << true;
    QTest::newRow("organisation user") << 131 << true << false;
    QTest::newRow("not logged in") << 2 << false << false;
}

void ConsumerEditTest::access()
{
    verifyAccess(QStringLiteral("plug_consumeredit"), QStringLiteral("Редактор абонентов"));
    QCOMPARE(editor->order(), 1);
    QVERIFY(!editor->showInMenu() && !editor->showOnToolBar() && !editor->showOnHomePage());
}

void ConsumerEditTest::parameterErrors_data()
{
    addRefusedOpeningColumns();

    // With no parameters at all the opening is refused before the busy note appears, so the log
    // holds the error alone. The other rows fail after it, and the note has to be hidden before
    // the error is shown.
    QTest::newRow("empty") << QJsonObject() << QStringList{"Ошибка: Не найден список параметров."};
    QTest::newRow("organisation of letters")
        << QJsonObject{{"CompanyId", "abc"}, {"New", true}}
        << QStringList{kBusyInit, "hide", "Ошибка: Неверный формат параметра CompanyId."};
    // The organisation is a text here too, but "12" consists of digits and passes; the message is
    // about "3a". A number may therefore arrive as text, as long as the whole text is a number.
    QTest::newRow("subscriber of letters")
        << QJsonObject{{"CompanyId", "12"}, {"AbonentId", "3a"}}
        << QStringList{kBusyInit, "hide", "Ошибка: Неверный формат параметра AbonentId."};
    // No organisation is given in this row, yet the message names AddressId: a missing CompanyId
    // is not what gets reported.
    QTest::newRow("address array") << QJsonObject{{"AddressId", QJsonArray{1}}}
                                   << QStringList{kBusyInit, "hide", "Ошибка: Неверный формат параметра AddressId."};
}

void ConsumerEditTest::parameterErrors()
{
    verifyRefusedOpening();
}

void ConsumerEditTest::newBatchPerAccountType_data()
{
    QTest::addColumn<int>("accountType");
    QTest::addColumn<QStringList>("addresses");
    QTest::addColumn<QStringList>("requests");

    const QStringList withNone{"Нет", "ул. Ленина, д. 5", "ул. Мира, д. 12"};
    const QStringList withoutNone{"ул. Ленина, д. 5", "ул. Мира, д. 12"};
    // "Нет" is chosen for the privileged roles, so no object is asked.
    QTest::newRow("root") << 1 << withNone << QStringList{"Get_AddressTable"};
    QTest::newRow("operator with extended access") << 3 << withNone << QStringList{"Get_AddressTable"};
    // Without "Нет" the first real address stands at index 0 and is the chosen one, so its objects
    // are requested during the opening.
    QTest::newRow("operator") << 4 << withoutNone << QStringList{"Get_AddressTable", "Get_ObjectTable"};
    QTest::newRow("organisation administrator")
        << 129 << withoutNone << QStringList{"Get_AddressTable", "Get_ObjectTable"};
    QTest::newRow("organisation operator") << 130 << withoutNone << QStringList{"Get_AddressTable", "Get_ObjectTable"};
}

void ConsumerEditTest::newBatchPerAccountType()
{
    QFETCH(int, accountType);
    QFETCH(QStringList, addresses);
    QFETCH(QStringList, requests);

    // Made before the form, unlike in most tests here, because the busy note of the opening is
    // itself checked.
    UserLog log(host.sessionObject());
    // No AddressId is passed, so the address chosen at the start depends on the account type
    // alone.
    std::unique_ptr<QWidget> form(open({{"CompanyId", kCompany}, {"New", true}}, quint16(accountType)));
    QVERIFY(form);
    QCOMPARE(log.events(), (QStringList{kBusyInit, "hide"}));
    QCOMPARE(form->windowTitle(), QStringLiteral("Новые абоненты"));
    QCOMPARE(commandNames(server.requests()), requests);
    auto* address = findWidget<QComboBox>(form.get(), "comboBox_Address");
    QCOMPARE(itemTexts(address), addresses);
    QCOMPARE(address->currentIndex(), 0);
    // The second request is the one that brings the objects. Where it is not sent, the cell can
    // offer nothing but the undefined entry.
    const QStringList objects = requests.size() > 1 ? QStringList{"-не определено-", "кв. 1", "кв. 2", "кв. 3", "кв. 4"}
                                                    : QStringList{"-не определено-"};
    QCOMPARE(itemTexts(cell<QComboBox>(form.get(), 0, Object)), objects);

    auto* table = findWidget<QTableWidget>(form.get(), "tableWidget_Result");
    QCOMPARE(table->columnCount(), 8);
    QStringList headers;
    for (int index = 0; index < 8; ++index)
        headers << table->horizontalHeaderItem(index)->text();
    QCOMPARE(headers,
             (QStringList{"Объект", "ФИО/Название", "Логин", "Изменить", "Пароль", "E-Mail", "Телефон", "Статус"}));
    // A new batch has no "Изменить" column; the others are shown to everyone.
    for (int index = 0; index < 8; ++index)
        QCOMPARE(table->isColumnHidden(index), index == Change);
    QCOMPARE(table->rowCount(), 1);
    QVERIFY(findWidget<QSpinBox>(form.get(), "spinBox_Count")->isEnabled());
    // isHidden() looks at the widget's own state. isVisible() would also depend on whether its
    // parents are on the screen.
    QVERIFY(!findWidget<QToolButton>(form.get(), "toolButton_OpenFile")->isHidden());
    QVERIFY(!findWidget<QWidget>(form.get(), "frame_Filter")->isHidden());
    QVERIFY(findWidget<QWidget>(form.get(), "frame_Actions")->isHidden());

    // The cells as a new row gives them.
    const QList<QPair<int, int>> lengths{{Name, 100}, {Login, 40}, {Password, 20}, {Mail, 40}, {Phone, 15}};
    for (const auto& [index, length] : lengths)
        QCOMPARE(cell<QLineEdit>(form.get(), 0, index)->maxLength(), length);
    QCOMPARE(cell<QLineEdit>(form.get(), 0, Name)->placeholderText(), QStringLiteral("ФИО"));
    QCOMPARE(cell<QLineEdit>(form.get(), 0, Mail)->placeholderText(), QStringLiteral("Mail"));
    // The cell exists although its column is hidden in a new batch, so its state can be read and
    // filled like the others.
    QCOMPARE(cell<QCheckBox>(form.get(), 0, Change)->text(), QStringLiteral("Пароль"));
    QVERIFY(!cell<QCheckBox>(form.get(), 0, Change)->isChecked());
    QCOMPARE(cell<QCheckBox>(form.get(), 0, Status)->text(), QStringLiteral("Действующий"));
    QVERIFY(cell<QCheckBox>(form.get(), 0, Status)->isChecked());
    // Cells carry their position in the "row" and "col" properties. countBoxResizesTheBatch()
    // checks the row, and menuByCell() checks that the actions take over both.
    QCOMPARE(cell<QWidget>(form.get(), 0, Phone)->property("col").toInt(), int(Phone));
}

void ConsumerEditTest::editLoadsTheRecord_data()
{
    QTest::addColumn<int>("accountType");
    QTest::addColumn<int>("status");
    QTest::addColumn<QList<int>>("hidden");

    // Compared with a new batch, editing shows root the "Изменить" column as well. The operator
    // keeps only the object, the name and the status.
    QTest::newRow("root sees every column") << 1 << 1 << QList<int>();
    QTest::newRow("operator does not see login to phone") << 4 << 2 << QList<int>{Login, Change, Password, Mail, Phone};
}

void ConsumerEditTest::editLoadsTheRecord()
{
    QFETCH(int, accountType);
    QFETCH(int, status);
    QFETCH(QList<int>, hidden);

    // Replaces the default record before the opening, which is when the record is read.
    QVERIFY(server.installFixture("Get_AbonentsTable", tableRule({record(status)})));
    std::unique_ptr<QWidget> form(
        open({{"CompanyId", kCompany}, {"AbonentId", 3001}, {"AddressId", 1002}}, quint16(accountType)));
    QVERIFY(form);
    QCOMPARE(form->windowTitle(), QStringLiteral("Редактирование абонента"));
    QCOMPARE(findWidget<QLabel>(form.get(), "label_Info")->text(), QStringLiteral("Идентификатор абонента в БД: 3001"));
    QVERIFY(!findWidget<QSpinBox>(form.get(), "spinBox_Count")->isEnabled());
    QVERIFY(findWidget<QToolButton>(form.get(), "toolButton_OpenFile")->isHidden());
    const QList<QJsonObject> requests = server.requests();
    // The order matters: the record has to come first, because its address decides whose objects
    // the last request asks for.
    QCOMPARE(commandNames(requests), (QStringList{"Get_AbonentsTable", "Get_AddressTable", "Get_ObjectTable"}));
    QCOMPARE(fieldMap(requests.at(0)).value("CompanyId"), "101");
    QCOMPARE(fieldMap(requests.at(0)).value("Id"), "3001");
    // The record's own address wins over the one the list had chosen.
    QCOMPARE(fieldMap(requests.at(2)).value("AddressId"), "1001");
    QCOMPARE(findWidget<QComboBox>(form.get(), "comboBox_Address")->currentText(), QStringLiteral("ул. Ленина, д. 5"));
    QCOMPARE(cell<QComboBox>(form.get(), 0, Object)->currentText(), QStringLiteral("кв. 2"));
    // value(0) gives an empty text if the table has no rows, where at(0) would stop the program.
    // The password is expected to be empty and "Изменить" unticked, as the record brings no
    // password. The operator's hidden cells must be filled too, because they are compared in both
    // rows.
    QCOMPARE((QStringList{column(form.get(), Name).value(0), column(form.get(), Login).value(0),
                          column(form.get(), Change).value(0), column(form.get(), Password).value(0),
                          column(form.get(), Mail).value(0), column(form.get(), Phone).value(0),
                          column(form.get(), Status).value(0)}),
             (QStringList{"Иванов Иван Иванович", "ivanov", "нет", "", "ivanov@mail.example", "+7 910 100-10-01",
                          status == 1 ? "да" : "нет"}));
    auto* table = findWidget<QTableWidget>(form.get(), "tableWidget_Result");
    for (int index = 0; index < 8; ++index)
        QCOMPARE(table->isColumnHidden(index), hidden.contains(index));
}

void ConsumerEditTest::editLoadFailures_data()
{
    addFailedLoadColumns();

    // A reply with no rows is a valid answer from the server, so it is the editor that has to
    // notice that there is no record.
    QTest::newRow("not found") << tableRule({}) << "Абонент не найден.";
    addMalformedAndRefusedLoadRows();
}

void ConsumerEditTest::editLoadFailures()
{
    verifyFailedLoad("Get_AbonentsTable", {{"CompanyId", kCompany}, {"AbonentId", 3001}});
}

void ConsumerEditTest::countBoxResizesTheBatch()
{
    std::unique_ptr<QWidget> form(openBatch(3));
    QVERIFY(form);
    auto* count = findWidget<QSpinBox>(form.get(), "spinBox_Count");
    auto* table = findWidget<QTableWidget>(form.get(), "tableWidget_Result");
    QCOMPARE(table->rowCount(), 3);
    // Marks the last row with values that a new row does not have. Going from 3 rows to 1 and back
    // must build rows 1 and 2 anew: the name is empty and the status ticked again, instead of the
    // old cells coming back.
    cell<QLineEdit>(form.get(), 2, Name)->setText("Петров");
    cell<QCheckBox>(form.get(), 2, Status)->setChecked(false);
    count->setValue(1);
    QCOMPARE(table->rowCount(), 1);
    count->setValue(3);
    QCOMPARE(column(form.get(), Name), (QStringList{"", "", ""}));
    QCOMPARE(column(form.get(), Status), (QStringList{"да", "да", "да"}));
    // A row made after shrinking has to be numbered from its real place, here 2, as the cell menu
    // works from this number.
    QCOMPARE(cell<QWidget>(form.get(), 2, Status)->property("row").toInt(), 2);
}

void ConsumerEditTest::batchSaveSendsEveryRow()
{
    std::unique_ptr<QWidget> form(openBatch(2));
    QVERIFY(form);
    // Index 1 is sent as object 2001, and index 4 in the second row as 2004. The second index
    // would be wrong if the skipped 5 took up an entry in the list.
    cell<QComboBox>(form.get(), 0, Object)->setCurrentIndex(1);
    // The spaces around the name and the login must be gone in the request below.
    cell<QLineEdit>(form.get(), 0, Name)->setText("  Иванов И.И. ");
    cell<QLineEdit>(form.get(), 0, Login)->setText(" ivanov ");
    cell<QLineEdit>(form.get(), 0, Password)->setText("Ab1cd2");
    cell<QComboBox>(form.get(), 1, Object)->setCurrentIndex(4);
    cell<QLineEdit>(form.get(), 1, Name)->setText("ООО «Ромашка»");
    cell<QLineEdit>(form.get(), 1, Mail)->setText("info@romashka.example");
    cell<QLineEdit>(form.get(), 1, Phone)->setText("+7 4872 111111");
    // An unticked box in a new row is sent as status 2, and not as 0.
    cell<QCheckBox>(form.get(), 1, Status)->setChecked(false);

    UserLog log(host.sessionObject());
    // The same answer goes to each box that follows: adding the rows, saving the list to a file
    // and opening that file.
    log.answerBoxesWith(kYes);
    // The path the export object answers with; it turns up again in the last message of the log.
    host.tableExportObject()->setProperty("answerFile", QStringLiteral("/tmp/abonents.xlsx"));
    // A successful save closes the form and it is deleted, so the unique_ptr gives it up first;
    // otherwise it would be deleted twice.
    QVERIFY(clickAndClose(form.release(), "pushButton_Save"));
    const QJsonObject add = server.lastRequest();
    QCOMPARE(commandNames({add}), QStringList{"Add_Abonents"});
    // No AbonentId: only the command, the organisation and the rows.
    const QStringList sent = sentFields(add);
    QCOMPARE(sent.size(), 3);
    QCOMPARE(sent.mid(0, 2), (QStringList{"CMD=Add_Abonents", "CompanyId=101"}));
    // The text can be compared whole because QJsonObject writes its keys in sorted order. New rows
    // carry no "changePas"; that key belongs to editing.
    QCOMPARE(partText(add),
             QStringLiteral("[{\"login\":\"ivanov\",\"mail\":\"\",\"name\":\"Иванов И.И.\",\"objectId\":2001,"
                            "\"pas\":\"Ab1cd2\",\"phone\":\"\",\"status\":1},"
                            "{\"login\":\"\",\"mail\":\"info@romashka.example\",\"name\":\"ООО «Ромашка»\","
                            "\"objectId\":2004,\"pas\":\"\",\"phone\":\"+7 4872 111111\",\"status\":2}]"));
    // The busy note is hidden before the result is reported. With the export module present,
    // success is reported within the question about the file; saveWithoutTableExport() shows the
    // plain message.
    QCOMPARE(log.events(), (QStringList{kAddQuestion, kAddBusy, "hide",
                                        "Подтверждение: Данные успешно сохранены.\nСохранить список абонентов в файл?",
                                        "Подтверждение: Файл сохранен. Открыть сейчас?",
                                        // No program opens it here (no desktop): the message names the file.
                                        "Ошибка: Не удалось открыть файл /tmp/abonents.xlsx: в системе нет программы "
                                        "для файлов этого типа."}));
    // The whole table goes to the export, the password column included.
    const QVariantList calls = host.tableExportObject()->property("calls").toList();
    QCOMPARE(calls.size(), 1);
    const QVariantMap call = calls.first().toMap();
    QCOMPARE(call.value("title").toString(), QStringLiteral("Абоненты"));
    QCOMPARE(call.value("header").toString(), QStringLiteral("Адрес: ул. Ленина, д. 5"));
    QCOMPARE(call.value("rows").toInt(), 2);
    // The hidden "Изменить" column is counted as well.
    QCOMPARE(call.value("columns").toInt(), 8);
}

void ConsumerEditTest::editSaveSendsTheRecord_data()
{
    QTest::addColumn<int>("accountType");
    QTest::addColumn<int>("loadedStatus");
    QTest::addColumn<bool>("toggleStatus");
    QTest::addColumn<QString>("body");

    // %1 is the password flag and %2 the status. The first arg() uses up %1 and the second then
    // fills %2, so arg("true").arg(2) gives "changePas":true and "status":2.
    const QString start = QStringLiteral("[{\"changePas\":%1,\"login\":\"ivanov\",\"mail\":\"ivanov@mail.example\","
                                         "\"name\":\"Иванов И.\",\"objectId\":2002,\"pas\":\"New123\","
                                         "\"phone\":\"+7 910 100-10-01\",\"status\":%2}]");
    QTest::newRow("root changes the password") << 1 << 1 << false << start.arg("true").arg(1);
    // The hidden columns are still sent; the password is not changed for an operator.
    QTest::newRow("operator cannot change it") << 4 << 1 << false << start.arg("false").arg(1);
    QTest::newRow("unchecked status is switched off") << 1 << 1 << true << start.arg("true").arg(2);
    // An unticked box can mean 0 or 2. If it was not touched, the loaded 0 must go back as 0 and
    // must not turn into 2.
    QTest::newRow("status 0 is kept") << 1 << 0 << false << start.arg("true").arg(0);
    // Toggling a loaded 0 ticks the box, which is sent as 1, the same value as for any other
    // ticked row.
    QTest::newRow("status 0 toggled on") << 1 << 0 << true << start.arg("true").arg(1);
}

void ConsumerEditTest::editSaveSendsTheRecord()
{
    QFETCH(int, accountType);
    QFETCH(int, loadedStatus);
    QFETCH(bool, toggleStatus);
    QFETCH(QString, body);

    QVERIFY(server.installFixture("Get_AbonentsTable", tableRule({record(loadedStatus)})));
    // A QPointer fits here because a successful save destroys the form: it owns nothing and turns
    // null by itself. No address is passed, as the record brings its own.
    QPointer<QWidget> form(open({{"CompanyId", kCompany}, {"AbonentId", 3001}}, quint16(accountType)));
    QVERIFY(form);
    cell<QLineEdit>(form.data(), 0, Name)->setText("Иванов И.");
    // Ticked for the operator as well, through the hidden cell. That row still expects
    // "changePas":false, so the account type decides and not the box alone.
    cell<QCheckBox>(form.data(), 0, Change)->setChecked(true);
    cell<QLineEdit>(form.data(), 0, Password)->setText("New123");
    if (toggleStatus)
        cell<QCheckBox>(form.data(), 0, Status)->toggle();
    UserLog log(host.sessionObject());
    log.answerBoxesWith(kYes);
    // The path is set again because the property stays on the shared object. Only the first three
    // events are compared below, so the steps around the file do not affect this test.
    host.tableExportObject()->setProperty("answerFile", QString());
    QVERIFY(clickAndClose(form.data(), "pushButton_Save"));
    const QJsonObject update = server.lastRequest();
    QCOMPARE(commandNames({update}), QStringList{"Upd_Abonent"});
    const QStringList sent = sentFields(update);
    // One field more than for a new batch: AbonentId tells which subscriber to change. The rows
    // are still an array, with a single element.
    QCOMPARE(sent.size(), 4);
    QCOMPARE(sent.mid(0, 3), (QStringList{"AbonentId=3001", "CMD=Upd_Abonent", "CompanyId=101"}));
    QCOMPARE(partText(update), body);
    QCOMPARE(log.events().mid(0, 3), (QStringList{"Подтверждение: Сохранить изменения для абонента?",
                                                  "busy: Сохранение данных абонента в БД...", "hide"}));
}

void ConsumerEditTest::textFieldsReadAsTheListsDo_data()
{
    QTest::addColumn<QJsonObject>("stored"); // name, login, mail and phone of the record
    QTest::addColumn<QStringList>("texts");
    QTest::addColumn<QJsonObject>("place"); // a row of the subscriber's objects
    QTest::addColumn<QStringList>("placeTexts");

    // The server keeps some text fields as numbers: they read as their decimal texts.
    QTest::newRow("numbers") << QJsonObject{{"name", 1001}, {"login", 42}, {"mail", 7}, {"phone", 79101001001.0}}
                             << QStringList{"1001", "42", "7", "79101001001"}
                             << QJsonObject{{"company", 101}, {"address", 5}, {"obj", 12}}
                             << QStringList{"101", "5", "12"};
    // JSON null must read as an empty text. The name stays a real text because this test also
    // saves, and a row without a name would be refused.
    QTest::newRow("nulls") << QJsonObject{{"name", "Иванов Иван Иванович"},
                                          {"login", QJsonValue()},
                                          {"mail", QJsonValue()},
                                          {"phone", QJsonValue()}}
                           << QStringList{"Иванов Иван Иванович", "", "", ""}
                           << QJsonObject{{"company", QJsonValue()}, {"address", QJsonValue()}, {"obj", QJsonValue()}}
                           << QStringList{"", "", ""};
}

void ConsumerEditTest::textFieldsReadAsTheListsDo()
{
    QFETCH(QJsonObject, stored);
    QFETCH(QStringList, texts);
    QFETCH(QJsonObject, place);
    QFETCH(QStringList, placeTexts);

    QJsonObject loaded = record(1);
    // Overwrites only the four text fields; the ids and the status of record() remain, which the
    // form needs to find the address and the object.
    for (auto field = stored.constBegin(); field != stored.constEnd(); ++field)
        loaded.insert(field.key(), field.value());
    QVERIFY(server.installFixture("Get_AbonentsTable", tableRule({loaded})));
    QVERIFY(server.installFixture("Get_AbonentObjectsList", tableRule({place})));

    // The batch row shows them, and an unchanged save sends the same texts back.
    QPointer<QWidget> form(open({{"CompanyId", kCompany}, {"AbonentId", 3001}}, kRoot));
    QVERIFY(form);
    QCOMPARE((QStringList{column(form.data(), Name).value(0), column(form.data(), Login).value(0),
                          column(form.data(), Mail).value(0), column(form.data(), Phone).value(0)}),
             texts);
    // toString() gives an empty text for a JSON number, so this comparison also proves that the
    // fields are sent back as strings even where they were loaded as numbers.
    const QJsonObject sent = saveBatch(form.data()).first().toObject();
    QCOMPARE((QStringList{sent.value("name").toString(), sent.value("login").toString(), sent.value("mail").toString(),
                          sent.value("phone").toString()}),
             texts);

    // The single-subscriber view shows them too, ticking the mail and phone it has.
    std::unique_ptr<QWidget> one(open({{"CompanyId", kCompany}, {"AbonentId", 3001}, {"One", true}}, kRoot));
    QVERIFY(one);
    QCOMPARE((QStringList{findWidget<QLineEdit>(one.get(), "lineEdit_Fio")->text(),
                          findWidget<QLineEdit>(one.get(), "lineEdit_Login")->text(),
                          findWidget<QLineEdit>(one.get(), "lineEdit_Mail")->text(),
                          findWidget<QLineEdit>(one.get(), "lineEdit_Phone")->text()}),
             texts);
    // In the "numbers" row both boxes are ticked; in the "nulls" row both are clear, since the
    // texts are empty.
    QCOMPARE(findWidget<QCheckBox>(one.get(), "checkBox_Mail")->isChecked(), !texts.at(2).isEmpty());
    QCOMPARE(findWidget<QCheckBox>(one.get(), "checkBox_Phone")->isChecked(), !texts.at(3).isEmpty());
    auto* table = findWidget<QTableWidget>(one.get(), "tableWidget_Result");
    QCOMPARE(table->rowCount(), 1);
    // This view fills its table with plain items, so they are read with item(); the cell helpers
    // are for the widgets of the batch table.
    QCOMPARE((QStringList{table->item(0, 0)->text(), table->item(0, 1)->text(), table->item(0, 2)->text()}),
             placeTexts);
}

void ConsumerEditTest::refusedRowsSendNothing_data()
{
    QTest::addColumn<int>("accountType");
    QTest::addColumn<QList<int>>("objects"); // each row's object entry
    QTest::addColumn<QStringList>("names");
    QTest::addColumn<QString>("error");

    // Entry 0 is "-не определено-". Both names are filled in, so the object is the only reason to
    // refuse. Rows are counted from 1 in the messages.
    QTest::newRow("operator without object")
        << 4 << QList<int>{0, 1} << QStringList{"А", "Б"} << "Не указан объект в строке 1";
    // The second row lacks both the object and the name, and only the object is reported.
    QTest::newRow("object checked before the name")
        << 4 << QList<int>{1, 0} << QStringList{"А", ""} << "Не указан объект в строке 2";
    // A name of spaces counts as missing, as names are trimmed before they are checked.
    QTest::newRow("blank name") << 4 << QList<int>{1, 2} << QStringList{"А", "   "}
                                << "Не указаны ФИО/Название в строке 2";
    // Root may leave the object undefined, so entry 0 passes in both rows and the empty name is
    // the first thing to be refused.
    QTest::newRow("root without object, blank name")
        << 1 << QList<int>{0, 0} << QStringList{"", "Б"} << "Не указаны ФИО/Название в строке 1";
}

void ConsumerEditTest::refusedRowsSendNothing()
{
    QFETCH(int, accountType);
    QFETCH(QList<int>, objects);
    QFETCH(QStringList, names);
    QFETCH(QString, error);

    std::unique_ptr<QWidget> form(openBatch(2, quint16(accountType)));
    QVERIFY(form);
    for (int row = 0; row < 2; ++row) {
        cell<QComboBox>(form.get(), row, Object)->setCurrentIndex(objects.at(row));
        cell<QLineEdit>(form.get(), row, Name)->setText(names.at(row));
    }
    UserLog log(host.sessionObject());
    log.answerBoxesWith(kYes);
    // Forgets the requests of the opening, so the empty list below speaks of the save alone.
    QVERIFY(server.reset());
    click(form.get(), "pushButton_Save");
    // The rows are checked after the user has confirmed and the busy note is up, which is why the
    // error comes as the fourth event.
    QCOMPARE(log.events(), (QStringList{kAddQuestion, kAddBusy, "hide", "Ошибка: " + error}));
    QVERIFY(server.requests().isEmpty());
    // The name of three spaces is expected back unchanged: the trimming must not write into the
    // cells.
    QCOMPARE(column(form.get(), Name), names);
}

void ConsumerEditTest::failedSaveKeepsTheForm()
{
    QPointer<QWidget> form(openBatch(1));
    QVERIFY(form);
    cell<QComboBox>(form.data(), 0, Object)->setCurrentIndex(1);
    cell<QLineEdit>(form.data(), 0, Name)->setText("Иванов");
    // Only the save uses this command, so its reply can be replaced while the form is already
    // open.
    QVERIFY(server.installFixture("Add_Abonents", refusedRule("OK", 151)));
    UserLog log(host.sessionObject());
    log.answerBoxesWith(kYes);
    click(form.data(), "pushButton_Save");
    QCOMPARE(log.events(), (QStringList{kAddQuestion, kAddBusy, "hide", "Ошибка: Отказано сервером"}));
    QCOMPARE(commandNames({server.lastRequest()}), QStringList{"Add_Abonents"});
    // The tab stays open with its rows.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(form);
    QCOMPARE(column(form.data(), Name), QStringList{"Иванов"});
    // Nothing has closed this form, and a QPointer does not own what it points to.
    delete form.data();
}

void ConsumerEditTest::saveWithoutTableExport()
{
    // A copy of the map: removing the module here leaves the host's own set complete for the tests
    // that follow.
    QMap<QString, QPluginLoader*> modules = host.coreModules();
    modules.remove(QStringLiteral("base_tableexport"));
    // Goes to the host directly in order to pass the reduced set of modules.
    QPointer<QWidget> form(host.openForm(editor, kRoot, kCompany, modules, {{"CompanyId", kCompany}, {"New", true}}));
    QVERIFY(form);
    cell<QLineEdit>(form.data(), 0, Name)->setText("Иванов");
    UserLog log(host.sessionObject());
    log.answerBoxesWith(kYes);
    QVERIFY(clickAndClose(form.data(), "pushButton_Save"));
    // Without the export module there is nothing to offer, so the question about a file becomes a
    // plain message and the log ends there.
    QCOMPARE(log.events(), (QStringList{kAddQuestion, kAddBusy, "hide", "Информация: Данные успешно сохранены."}));
    // "Нет" address: the root's subscriber goes without an object.
    QVERIFY(partText(server.lastRequest()).contains("\"objectId\":0"));
}

void ConsumerEditTest::menuByCell_data()
{
    QTest::addColumn<int>("rows");
    QTest::addColumn<int>("row");
    QTest::addColumn<int>("column");
    QTest::addColumn<QStringList>("menu");

    // The names are those of the actions without "action_", in menu order. Filling needs more than
    // one row; "AllNext" needs a row below and "AllPrev" a row above. The stepping actions, "Inc"
    // and "Dec", appear for objects only. A password cell puts its generating actions first, and
    // the one for all rows also needs several rows. A lone object cell is left with no entries.
    QTest::newRow("one row, password") << 1 << 0 << int(Password) << QStringList{"GeneratePas"};
    QTest::newRow("one row, object") << 1 << 0 << int(Object) << QStringList();
    QTest::newRow("first row, object") << 3 << 0 << int(Object) << QStringList{"All", "AllNext", "AllNextInc"};
    QTest::newRow("first row, name") << 3 << 0 << int(Name) << QStringList{"All", "AllNext"};
    QTest::newRow("middle row, object") << 3 << 1 << int(Object)
                                        << QStringList{"All", "AllNext", "AllNextInc", "AllPrev", "AllPrevDec"};
    QTest::newRow("middle row, check box") << 3 << 1 << int(Status) << QStringList{"All", "AllNext", "AllPrev"};
    QTest::newRow("last row, object") << 3 << 2 << int(Object) << QStringList{"All", "AllPrev", "AllPrevDec"};
    QTest::newRow("last row, phone") << 3 << 2 << int(Phone) << QStringList{"All", "AllPrev"};
    QTest::newRow("middle row, password")
        << 3 << 1 << int(Password) << QStringList{"GeneratePas", "AllGeneratePas", "All", "AllNext", "AllPrev"};
}

void ConsumerEditTest::menuByCell()
{
    QFETCH(int, rows);
    QFETCH(int, row);
    QFETCH(int, column);
    QFETCH(QStringList, menu);

    std::unique_ptr<QWidget> form(openBatch(rows));
    QVERIFY(form);
    QCOMPARE(cellMenu(cell<QWidget>(form.get(), row, column)), menu);
    // Every action keeps the cell the menu was opened for.
    if (!menu.isEmpty()) {
        // The list includes actions that the current menu may not show, such as
        // "action_AllPrevDec" on the first row: opening the menu must set the position on those
        // too. QPoint merely serves to compare the row and the column in one step.
        for (const char* name : {"action_All", "action_AllPrevDec", "action_GeneratePas", "action_AllGeneratePas"}) {
            auto* action = findWidget<QAction>(form.get(), name);
            QCOMPARE(QPoint(action->property("row").toInt(), action->property("col").toInt()), QPoint(row, column));
        }
    }
}

void ConsumerEditTest::fillActions_data()
{
    QTest::addColumn<int>("rows");
    QTest::addColumn<int>("row");
    QTest::addColumn<int>("column");
    QTest::addColumn<QString>("source"); // the object entry's index, a text, or "да"/"нет"
    QTest::addColumn<QString>("action");
    QTest::addColumn<QStringList>("values");

    // Row 1 holds index 2, "кв. 2". The rows below get 3 and 4, then stay at 4, the last entry.
    // Row 0 is above the source and is not touched.
    QTest::newRow("objects step up and stop at the last")
        << 6 << 1 << int(Object) << "2"
        << "AllNextInc" << QStringList{"-не определено-", "кв. 2", "кв. 3", "кв. 4", "кв. 4", "кв. 4"};
    // Row 3 holds index 1. Row 2 gets 0, and rows 1 and 0 stay there, as the stepping does not go
    // below the first entry or wrap around.
    QTest::newRow("objects step down and stop at the first")
        << 4 << 3 << int(Object) << "1"
        << "AllPrevDec" << QStringList{"-не определено-", "-не определено-", "-не определено-", "кв. 1"};
    QTest::newRow("object copied to the next rows") << 3 << 0 << int(Object) << "3"
                                                    << "AllNext" << QStringList{"кв. 3", "кв. 3", "кв. 3"};
    QTest::newRow("object copied to the previous rows") << 3 << 2 << int(Object) << "2"
                                                        << "AllPrev" << QStringList{"кв. 2", "кв. 2", "кв. 2"};
    QTest::newRow("text to all") << 3 << 1 << int(Name) << "Иванов"
                                 << "All" << QStringList{"Иванов", "Иванов", "Иванов"};
    QTest::newRow("a number in a text is never stepped") << 3 << 0 << int(Login) << "100"
                                                         << "AllNext" << QStringList{"100", "100", "100"};
    QTest::newRow("check box to all") << 3 << 2 << int(Status) << "нет"
                                      << "All" << QStringList{"нет", "нет", "нет"};
    // The source is the middle row, so rows 0 and 1 end up ticked while row 2 below keeps its
    // default.
    QTest::newRow("check box to the previous rows") << 3 << 1 << int(Change) << "да"
                                                    << "AllPrev" << QStringList{"да", "да", "нет"};
}

void ConsumerEditTest::fillActions()
{
    QFETCH(int, rows);
    QFETCH(int, row);
    QFETCH(int, column);
    QFETCH(QString, source);
    QFETCH(QString, action);
    QFETCH(QStringList, values);

    std::unique_ptr<QWidget> form(openBatch(rows));
    QVERIFY(form);
    // The type of the cell decides how the source is read: an index for a combo box, the text
    // itself for a line edit, a tick for a check box.
    QWidget* widget = cell<QWidget>(form.get(), row, column);
    if (auto* box = qobject_cast<QComboBox*>(widget))
        box->setCurrentIndex(source.toInt());
    else if (auto* line = qobject_cast<QLineEdit*>(widget))
        line->setText(source);
    else if (auto* check = qobject_cast<QCheckBox*>(widget))
        check->setChecked(source == "да");
    // This is more than a check: opening the menu stores the cell's position in the actions, and
    // the trigger below works from that position.
    QVERIFY(cellMenu(widget).contains(action));
    UserLog log(host.sessionObject());
    findWidget<QAction>(form.get(), qPrintable("action_" + action))->trigger();
    // The local variable hides the method of the same name, hence this->.
    QCOMPARE(this->column(form.get(), column), values);
    // The fill changes no row count and asks nothing.
    QCOMPARE(findWidget<QTableWidget>(form.get(), "tableWidget_Result")->rowCount(), rows);
    QVERIFY(log.events().isEmpty());
}

void ConsumerEditTest::generatedPasswords()
{
    std::unique_ptr<QWidget> form(openBatch(3));
    QVERIFY(form);
    // A password has six characters, three of them digits, so the other three must be letters. The
    // permitted set has 23 letters, without i, l and o; capitals pass because they are compared in
    // lower case.
    const auto wellFormed = [](const QString& password) {
        int digits = 0;
        for (const QChar character : password) {
            if (character.isDigit())
                ++digits;
            else if (!QStringLiteral("qwertyupasdfghjkzxcvbnm").contains(character.toLower()))
                return false;
        }
        return password.size() == 6 && digits == 3;
    };
    // Opened only to tell the actions which cell is meant, here row 1. The rows around it must
    // stay empty.
    cellMenu(cell<QWidget>(form.get(), 1, Password));
    findWidget<QAction>(form.get(), "action_GeneratePas")->trigger();
    QCOMPARE(column(form.get(), Password).value(0), QString());
    QVERIFY2(wellFormed(column(form.get(), Password).value(1)), qPrintable(column(form.get(), Password).value(1)));
    QCOMPARE(column(form.get(), Password).value(2), QString());

    cellMenu(cell<QWidget>(form.get(), 2, Password));
    findWidget<QAction>(form.get(), "action_AllGeneratePas")->trigger();
    const QStringList passwords = column(form.get(), Password);
    for (const QString& password : passwords)
        QVERIFY2(wellFormed(password), qPrintable(password));
    // The set drops equal values, so a size of 3 means that each row got a password of its own.
    QCOMPARE(QSet<QString>(passwords.begin(), passwords.end()).size(), 3);
    // "Изменить" is left as it was.
    QCOMPARE(column(form.get(), Change), (QStringList{"нет", "нет", "нет"}));
}

void ConsumerEditTest::addressChangeResetsObjects()
{
    std::unique_ptr<QWidget> form(openBatch(2));
    QVERIFY(form);
    // Gives the second row a choice that has to disappear: "кв. 2" does not exist at the other
    // address.
    cell<QComboBox>(form.get(), 1, Object)->setCurrentIndex(2);
    UserLog log(host.sessionObject());
    FormDriver driver(form.get());
    QVERIFY(driver.chooseData("comboBox_Address", qint64(1002)));
    QCOMPARE(log.events(), (QStringList{"busy: Чтение списка адресов...", "hide"}));
    // Both rows must get the new list and return to the undefined entry. A row that kept its old
    // index could point to an object of the wrong address.
    for (int row = 0; row < 2; ++row) {
        QCOMPARE(itemTexts(cell<QComboBox>(form.get(), row, Object)), (QStringList{"-не определено-", "кв. 7"}));
        QCOMPARE(cell<QComboBox>(form.get(), row, Object)->currentIndex(), 0);
    }
}

void ConsumerEditTest::listFile()
{
    QTemporaryDir folder;
    const QString name = folder.filePath("abonents.txt");
    // Three fields, a name alone, an empty login, blank lines, an unreadable line, a
    // fourth field and CR LF.
    QVERIFY(writeFile(name, "Иванов Иван;ivanov;Ab1cd2\r\n"
                            "ООО «Ромашка»\n"
                            "\n"
                            "    \n"
                            "Сидоров;;x9y8z7\n"
                            " ;nobody;pass\n"
                            "Петров; petrov ; p1 ;лишнее\n"));

    std::unique_ptr<QWidget> form(openBatch(2));
    QVERIFY(form);
    // Must be gone afterwards: the rows from the file replace those of the form instead of being
    // added to them.
    cell<QLineEdit>(form.get(), 0, Name)->setText("old");
    UserLog log(host.sessionObject());
    log.answerFilesWith(name);
    click(form.get(), "toolButton_OpenFile");
    // The line " ;nobody;pass" has no name and cannot be read, which causes this message. The
    // blank lines are passed over, and the readable rows are loaded all the same.
    QCOMPARE(log.events(), (QStringList{"file: Открыть файл со списком абонентов", "busy: Загрузка списка абонентов",
                                        "hide", "Ошибка: Не удалось прочитать некоторые строки из файла\n" + name}));
    QCOMPARE(log.fileDialogs().first().filter, QStringLiteral("Файлы списков абонентов (*.txt);;Все файлы (*)"));
    // Seven lines give four rows: two are blank and one has no name. A name alone is enough for a
    // row, "petrov" loses its spaces, and the fourth field of the last line is ignored.
    QCOMPARE(column(form.get(), Name), (QStringList{"Иванов Иван", "ООО «Ромашка»", "Сидоров", "Петров"}));
    QCOMPARE(column(form.get(), Login), (QStringList{"ivanov", "", "", "petrov"}));
    QCOMPARE(column(form.get(), Password), (QStringList{"Ab1cd2", "", "x9y8z7", "p1"}));
    // The other cells keep a new row's defaults.
    QCOMPARE(column(form.get(), Object), QVector<QString>(4, "-не определено-").toList());
    QCOMPARE(column(form.get(), Status), QVector<QString>(4, "да").toList());
    // The count box follows the file, from 2 to 4, so that it keeps agreeing with the table.
    QCOMPARE(findWidget<QSpinBox>(form.get(), "spinBox_Count")->value(), 4);
    QCOMPARE(findWidget<QLabel>(form.get(), "label_Info")->text(), name);

    // A file of readable lines only is reported as loaded.
    QVERIFY(writeFile(name, "Орлов;orlov;o1o2o3\n"));
    // The file answer given earlier still holds, so the second click opens the same path with its
    // new contents, and its one row replaces the four.
    log.clear();
    click(form.get(), "toolButton_OpenFile");
    QCOMPARE(log.events().last(), QStringLiteral("Информация: Список абонентов загружен из файла."));
    QCOMPARE(column(form.get(), Name), QStringList{"Орлов"});
}

void ConsumerEditTest::listFileFailures()
{
    QTemporaryDir folder;
    const QString longName = folder.filePath("long.txt");
    QByteArray lines;
    // The lines are numbered 0 to 9999, which makes 10000 names, one more than the limit.
    for (int line = 0; line < 10000; ++line)
        lines += "Абонент " + QByteArray::number(line) + "\n";
    // Unreadable lines do not count towards the limit.
    lines += ";\n;\n";
    QVERIFY(writeFile(longName, lines));
    const QString missing = folder.filePath("missing.txt");

    std::unique_ptr<QWidget> form(openBatch(1));
    QVERIFY(form);
    // Shows that a refused file leaves the rows alone; a partly loaded one would have replaced
    // this name.
    cell<QLineEdit>(form.get(), 0, Name)->setText("kept");
    const QList<QPair<QString, QString>> cases{
        {longName, QStringLiteral("Ошибка: В файле больше 9999 записей:\n") + longName},
        {missing, QStringLiteral("Ошибка: Не удалось открыть файл\n") + missing}};
    for (const auto& [path, message] : cases) {
        // Both failures are reported straight after the file dialog: there is no busy note in
        // between, unlike in listFile().
        QCOMPARE(openListFile(form.get(), path), (QStringList{"file: Открыть файл со списком абонентов", message}));
        QCOMPARE(column(form.get(), Name), QStringList{"kept"});
    }
}

void ConsumerEditTest::oneSubscriber()
{
    QVERIFY(server.installFixture(
        "Get_AbonentObjectsList",
        tableRule({QJsonObject{{"company", "Водоканал"}, {"address", "ул. Ленина, д. 5"}, {"obj", "кв. 2"}},
                   QJsonObject{{"company", "Водоканал"}, {"address", "ул. Мира, д. 12"}, {"obj", "кв. 7"}}})));
    QJsonObject shown = record(1);
    // An empty phone next to a filled mail lets the two check boxes differ below.
    shown.insert("phone", "");
    QVERIFY(server.installFixture("Get_AbonentsTable", tableRule({shown})));
    std::unique_ptr<QWidget> form(open({{"CompanyId", kCompany}, {"AbonentId", 3001}, {"One", true}}, kRoot));
    QVERIFY(form);
    // This view asks for no address or object table. The subscriber's places come ready as texts
    // in the last reply, beside the list of organisations.
    QCOMPARE(commandNames(server.requests()),
             (QStringList{"Get_AbonentsTable", "Get_CompanyList", "Get_AbonentObjectsList"}));
    QCOMPARE(fieldMap(server.lastRequest()).value("AbonentId"), "3001");
    QVERIFY(findWidget<QWidget>(form.get(), "frame_Filter")->isHidden());
    QVERIFY(!findWidget<QWidget>(form.get(), "frame_Actions")->isHidden());
    QCOMPARE(findWidget<QLineEdit>(form.get(), "lineEdit_Fio")->text(), QStringLiteral("Иванов Иван Иванович"));
    QCOMPARE(findWidget<QLineEdit>(form.get(), "lineEdit_Login")->text(), QStringLiteral("ivanov"));
    QVERIFY(findWidget<QCheckBox>(form.get(), "checkBox_Mail")->isChecked());
    QVERIFY(!findWidget<QCheckBox>(form.get(), "checkBox_Phone")->isChecked());
    QVERIFY(findWidget<QCheckBox>(form.get(), "checkBox_Status")->isChecked());
    auto* table = findWidget<QTableWidget>(form.get(), "tableWidget_Result");
    QCOMPARE(table->columnCount(), 3);
    QCOMPARE(table->horizontalHeaderItem(0)->text(), QStringLiteral("Организация"));
    QCOMPARE(table->rowCount(), 2);
    QCOMPARE(table->item(1, 1)->text(), QStringLiteral("ул. Мира, д. 12"));
    QCOMPARE(table->item(1, 2)->text(), QStringLiteral("кв. 7"));
    // This view has no batch cells: nothing to save.
    QVERIFY(!findWidget<QPushButton>(form.get(), "pushButton_Save")->isEnabled());

    // A new subscriber in this view: no request for the record or its addresses.
    const int before = server.requests().size();
    std::unique_ptr<QWidget> added(open({{"CompanyId", kCompany}, {"New", true}, {"One", true}}, kRoot));
    QVERIFY(added);
    QCOMPARE(commandNames(server.requests().mid(before)), QStringList{"Get_CompanyList"});
    auto* password = findWidget<QCheckBox>(added.get(), "checkBox_Password");
    QCOMPARE(password->text(), QStringLiteral("Пароль:"));
    // With no stored subscriber there is no old password to keep, and the box serves as a plain
    // caption that cannot be ticked.
    QVERIFY(!password->isCheckable());
    QCOMPARE(findWidget<QTableWidget>(added.get(), "tableWidget_Result")->rowCount(), 0);
}

// Supplies main() with the application object that widgets need. The .moc file has to be included
// after it, because the class with Q_OBJECT is defined in a source file and not in a header.
QTEST_MAIN(ConsumerEditTest)
#include "ConsumerEditTest.moc"
