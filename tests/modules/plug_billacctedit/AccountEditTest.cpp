#include "iface/ModuleInterface.h"

#include "testkit/EditorFixture.h"
#include "testkit/EditorSupport.h"
#include "testkit/FormDriver.h"
#include "testkit/PluginHost.h"
#include "testkit/RecordedRequests.h"
#include "testkit/ReplyRules.h"
#include "testkit/StandinServer.h"

#include <QAction>
#include <QComboBox>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QSpinBox>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

using namespace talvix::test;

namespace {

const qint64 kCompany = 101;
// The account type under which the fixture opens the form in all tests that don't choose their
// own.
const quint16 kOperator = 4;
// Captions of the box buttons: UserLog answers a question by pressing the button that carries this
// text.
const QString kYes = QStringLiteral("Да");
const QString kNo = QStringLiteral("Отмена");
const QString kBusyInit = QStringLiteral("busy: Инициализация интерфейса...");
// A box is logged as its title, a colon and its text, so this stands for the whole event.
const QString kAddQuestion = QStringLiteral("Подтверждение: Добавить новые Лицевые счета в базу данных?");
const QString kAddBusy = QStringLiteral("busy: Добавление новых ЛС в БД...");

// The table's columns from left to right, used as cell indexes. The order must follow the form's
// own: newBatch() compares Number, which is 2, with the "col" property of the cell's widget.
enum Column { Object, Resource, Number };

// One element of the array that a save sends. Comparing JSON objects ignores the order of the keys
// but not the types, so a name sent as a number would not be equal.
QJsonObject account(qint64 objectId, int resCode, const QString& name)
{
    return {{"objectId", objectId}, {"resCode", resCode}, {"name", name}};
}

} // namespace

// QObject has to stay the first base class, as moc requires. The fixture is inherited as
// protected, so the tests use its members directly while they stay out of the class's public face.
class AccountEditTest : public QObject, protected EditorFixture
{
    Q_OBJECT

public:
    AccountEditTest()
        : EditorFixture(QStringLiteral("tst_plug_billacctedit"), kOperator, kCompany)
    {
    }

private slots:
    void initTestCase();
    void init();
    void access_data();
    void access();
    void parameterErrors_data();
    void parameterErrors();
    void newBatch();
    void countBoxResizesTheBatch();
    void editLoadsTheRecord_data();
    void editLoadsTheRecord();
    void editLoadFailures_data();
    void editLoadFailures();
    void batchSaveSendsEveryRow();
    void editSaveSendsTheRecord();
    void unchangedSaveSendsTheNumberBack_data();
    void unchangedSaveSendsTheNumberBack();
    void emptyNumberRefusesTheSave_data();
    void emptyNumberRefusesTheSave();
    void failedSaveKeepsTheForm();
    void fillActionsStepObjects();
    void menuByCell_data();
    void menuByCell();
    void addressChangeResetsObjects();
    void listFile();
    void listFileFailures();
    void cancelCloses();
};

void AccountEditTest::initTestCase()
{
    // The host gets a table export, because saving a new batch offers to write the list to a file.
    QVERIFY2(startEditor(pluginPath(QStringLiteral("plug_billacctedit")), CoreModules::WithTableExport),
             qPrintable(lastError()));
}

// Gives each test the same two addresses with their objects and successful replies to both save
// commands.
void AccountEditTest::init()
{
    QVERIFY(server.reset());
    // Forgets earlier exports, so that a test can count the calls it caused itself.
    host.tableExportObject()->setProperty("calls", QVariant());
    // The first list belongs to address 1001 and the second to 1002. The form puts "-не
    // определено-" before the objects, so for address 1001 index 1 is "Кв. 12", index 2 "кв.2" and
    // index 3 "Кладовая 2".
    QVERIFY(installBatchAddresses(
        server, {objectRow(2012, "Кв. 12"), objectRow(2002, "кв.2"), objectRow(2003, "Кладовая 2"), 5},
        {objectRow(2007, "кв. 7")}));
    QVERIFY(server.installFixture("Add_LicAccount", okRule()));
    QVERIFY(server.installFixture("Upd_LicAccount", okRule()));
}

// The values of each row fill the columns declared by addAccessColumns() in their order, and
// verifyAccess() works through them.
void AccountEditTest::access_data()
{
    addAccessColumns();
    QTest::newRow("no account") << 0 << true << false;
    QTest::newRow("system") << 1 << true << true;
    QTest::newRow("organisation user") << 130 << true << true;
    QTest::newRow("organisation reader") << 131 << true << false;
    QTest::newRow("not logged in") << 2 << false << false;
}

void AccountEditTest::access()
{
    verifyAccess(QStringLiteral("plug_billacctedit"), QStringLiteral("Редактор лицевых счетов"));
}

void AccountEditTest::parameterErrors_data()
{
    addRefusedOpeningColumns();

    // Without any parameters the form is refused at once. In the other cases the waiting message
    // has already been shown and has to be hidden before the error.
    QTest::newRow("empty") << QJsonObject() << QStringList{"Ошибка: Не найден список параметров."};
    QTest::newRow("organisation of letters")
        << QJsonObject{{"CompanyId", "abc"}, {"New", true}}
        << QStringList{kBusyInit, "hide", "Ошибка: Неверный формат параметра CompanyId."};
    // CompanyId is the text "12" here and passes, so numbers are also accepted as texts, but "12a"
    // is refused as a whole and not read as 12.
    QTest::newRow("account of letters") << QJsonObject{{"CompanyId", "12"}, {"LicAccountId", "12a"}}
                                        << QStringList{kBusyInit, "hide",
                                                       "Ошибка: Неверный формат параметра LicAccountId."};
    // No CompanyId is given, yet the message names AddressId: the missing parameter is not the one
    // reported.
    QTest::newRow("address object") << QJsonObject{{"AddressId", QJsonObject()}}
                                    << QStringList{kBusyInit, "hide", "Ошибка: Неверный формат параметра AddressId."};
}

void AccountEditTest::parameterErrors()
{
    verifyRefusedOpening();
}

// Opens a batch at the second address and checks the whole starting state: requests, count box,
// buttons and the single empty row.
void AccountEditTest::newBatch()
{
    UserLog log(host.sessionObject());
    std::unique_ptr<QWidget> form(open({{"CompanyId", kCompany}, {"AddressId", 1002}, {"New", true}}));
    QVERIFY(form);
    QCOMPARE(log.events(), (QStringList{kBusyInit, "hide"}));
    QCOMPARE(form->windowTitle(), QStringLiteral("Новые лицевые счета"));
    // The addresses are asked for first, and the objects only afterwards, for the chosen address.
    QCOMPARE(commandNames(server.requests()), (QStringList{"Get_AddressTable", "Get_ObjectTable"}));
    QCOMPARE(fieldMap(server.lastRequest()).value("AddressId"), "1002");
    QCOMPARE(fieldMap(server.lastRequest()).value("CompanyId"), "101");
    auto* count = findWidget<QSpinBox>(form.get(), "spinBox_DevCount");
    QVERIFY(count->isEnabled());
    QCOMPARE(count->value(), 1);
    QVERIFY(!findWidget<QToolButton>(form.get(), "toolButton_OpenFile")->isHidden());
    QVERIFY(findWidget<QWidget>(form.get(), "pushButton_Save")->isEnabled());
    QVERIFY(findWidget<QLabel>(form.get(), "label_Info")->text().isEmpty());

    auto* table = findWidget<QTableWidget>(form.get(), "tableWidget_Result");
    QCOMPARE(table->columnCount(), 3);
    QCOMPARE(table->horizontalHeaderItem(2)->text(), QStringLiteral("Лицевой счет"));
    // Only the object of address 1002 is offered, after the entry for "not defined".
    QCOMPARE(itemTexts(cell<QComboBox>(form.get(), 0, Object)), (QStringList{"-не определено-", "кв. 7"}));
    auto* resource = cell<QComboBox>(form.get(), 0, Resource);
    QCOMPARE(resource->currentText(), QStringLiteral("Нет"));
    QCOMPARE(resource->count(), 7);
    QCOMPARE(cell<QLineEdit>(form.get(), 0, Number)->maxLength(), 20);
    // Each cell's widget carries its place in the table as properties, "col" here and "row" in
    // countBoxResizesTheBatch().
    QCOMPARE(cell<QWidget>(form.get(), 0, Number)->property("col").toInt(), int(Number));
}

void AccountEditTest::countBoxResizesTheBatch()
{
    std::unique_ptr<QWidget> form(open({{"CompanyId", kCompany}, {"New", true}}));
    QVERIFY(form);
    auto* count = findWidget<QSpinBox>(form.get(), "spinBox_DevCount");
    auto* table = findWidget<QTableWidget>(form.get(), "tableWidget_Result");
    count->setValue(3);
    QCOMPARE(table->rowCount(), 3);
    cell<QLineEdit>(form.get(), 2, Number)->setText("77");
    // Shrinking removes rows 1 and 2 together with their contents. Growing again must make new
    // rows, so the "77" typed before may not come back.
    count->setValue(1);
    QCOMPARE(table->rowCount(), 1);
    count->setValue(3);
    QVERIFY(cell<QLineEdit>(form.get(), 2, Number)->text().isEmpty());
    // Rows that are added again have to know their right index: the third row is 2.
    QCOMPARE(cell<QWidget>(form.get(), 2, Resource)->property("row").toInt(), 2);
}

// Each row gives a stored record and the four texts that the form should show for it. The form
// itself is opened with address 1001 in all cases.
void AccountEditTest::editLoadsTheRecord_data()
{
    QTest::addColumn<QJsonObject>("record");
    QTest::addColumn<QString>("address");
    QTest::addColumn<QString>("object");
    QTest::addColumn<QString>("resource");
    QTest::addColumn<QString>("number");

    // The record says 1002 while the form is opened with 1001: the record's address wins, and the
    // object is looked up among that address's objects.
    QTest::newRow("record's own address")
        << QJsonObject{{"addressId", 1002}, {"objectId", 2007}, {"resCode", 7}, {"name", "77-001"}} << "ул. Мира, д. 12"
        << "кв. 7"
        << "Составное устройство"
        << "77-001";
    // Without an address in the record, the one from the opening parameters stays.
    QTest::newRow("no address in the record")
        << QJsonObject{{"objectId", 2002}, {"resCode", 2}, {"name", "77-001"}} << "ул. Ленина, д. 5"
        << "кв.2"
        << "Водоснабжение (холодная вода)"
        << "77-001";
    // Null for the object and no resource code at all both select the first entry of their box.
    QTest::newRow("unknown object and no resource")
        << QJsonObject{{"objectId", QJsonValue::Null}, {"name", "77-001"}} << "ул. Ленина, д. 5"
        << "-не определено-"
        << "Нет"
        << "77-001";
    // The server keeps some account numbers as numbers: they read as their decimal texts.
    QTest::newRow("number kept as a number")
        << QJsonObject{{"objectId", 2002}, {"resCode", 2}, {"name", 770001}} << "ул. Ленина, д. 5"
        << "кв.2"
        << "Водоснабжение (холодная вода)"
        << "770001";
    // Null gives an empty text, not the word "null" or a zero.
    QTest::newRow("null number") << QJsonObject{{"objectId", 2002}, {"resCode", 2}, {"name", QJsonValue::Null}}
                                 << "ул. Ленина, д. 5"
                                 << "кв.2"
                                 << "Водоснабжение (холодная вода)"
                                 << "";
}

void AccountEditTest::editLoadsTheRecord()
{
    QFETCH(QJsonObject, record);
    QFETCH(QString, address);
    QFETCH(QString, object);
    QFETCH(QString, resource);
    QFETCH(QString, number);

    QVERIFY(server.installFixture("Get_LicAccountTable", tableRule({record})));
    std::unique_ptr<QWidget> form(open({{"CompanyId", kCompany}, {"LicAccountId", 4001}, {"AddressId", 1001}}));
    QVERIFY(form);
    QCOMPARE(form->windowTitle(), QStringLiteral("Редактирование лицевого счета"));
    QCOMPARE(findWidget<QLabel>(form.get(), "label_Info")->text(),
             QStringLiteral("Идентификатор Лицевого счета в БД: 4001"));
    // One record is edited at a time, so the count can't be changed and loading a list from a file
    // isn't offered.
    QVERIFY(!findWidget<QSpinBox>(form.get(), "spinBox_DevCount")->isEnabled());
    QVERIFY(findWidget<QToolButton>(form.get(), "toolButton_OpenFile")->isHidden());
    const QList<QJsonObject> requests = server.requests();
    // The record is read between the two lists because it may name another address, and the
    // objects have to be those of the address finally chosen.
    QCOMPARE(commandNames(requests), (QStringList{"Get_AddressTable", "Get_LicAccountTable", "Get_ObjectTable"}));
    QCOMPARE(fieldMap(requests.at(1)).value("Id"), "4001");
    QCOMPARE(fieldMap(requests.at(1)).value("CompanyId"), "101");
    QCOMPARE(fieldMap(requests.at(1)).value("AddressId"), "1001");
    QCOMPARE(findWidget<QComboBox>(form.get(), "comboBox_Address")->currentText(), address);
    QCOMPARE(cell<QComboBox>(form.get(), 0, Object)->currentText(), object);
    QCOMPARE(cell<QComboBox>(form.get(), 0, Resource)->currentText(), resource);
    QCOMPARE(cell<QLineEdit>(form.get(), 0, Number)->text(), number);
}

void AccountEditTest::editLoadFailures_data()
{
    addFailedLoadColumns();

    // A good reply without rows counts as a format error, since the account to be edited must
    // exist.
    QTest::newRow("no rows") << tableRule({}) << "Неверный формат данных.";
    addMalformedAndRefusedLoadRows();
}

void AccountEditTest::editLoadFailures()
{
    verifyFailedLoad("Get_LicAccountTable", {{"CompanyId", kCompany}, {"LicAccountId", 4001}});
}

// Saves one batch twice, first declining the question and then accepting it, and follows the
// second save through to the export.
void AccountEditTest::batchSaveSendsEveryRow()
{
    std::unique_ptr<QWidget> form(open({{"CompanyId", kCompany}, {"AddressId", 1001}, {"New", true}}));
    QVERIFY(form);
    findWidget<QSpinBox>(form.get(), "spinBox_DevCount")->setValue(2);
    // The blanks around the number are there on purpose: the request below must hold "77-001"
    // without them.
    cell<QLineEdit>(form.get(), 0, Number)->setText("  77-001 ");
    cell<QComboBox>(form.get(), 1, Object)->setCurrentIndex(2);
    auto* resource = cell<QComboBox>(form.get(), 1, Resource);
    // The resource is chosen by its code, 6, as the position of an entry in the box need not match
    // its code.
    resource->setCurrentIndex(resource->findData(6));
    cell<QLineEdit>(form.get(), 1, Number)->setText("77-002");

    UserLog log(host.sessionObject());
    log.answerBoxesWith(kNo);
    click(form.get(), "pushButton_Save");
    // Declined: nothing is sent and the batch stays.
    QCOMPARE(log.events(), QStringList{kAddQuestion});
    // The newest request is still the one from opening the form, so declining has sent nothing.
    QCOMPARE(commandNames({server.lastRequest()}), QStringList{"Get_ObjectTable"});

    log.clear();
    log.answerBoxesWith(kYes);
    host.tableExportObject()->setProperty("answerFile", QStringLiteral("/tmp/accounts.xlsx"));
    // A successful save closes and deletes the form, so the unique_ptr has to let go of it first
    // or it would be deleted twice.
    QVERIFY(clickAndClose(form.release(), "pushButton_Save"));
    const QJsonObject add = server.lastRequest();
    QCOMPARE(commandNames({add}), QStringList{"Add_LicAccount"});
    QCOMPARE(fieldMap(add).value("CompanyId"), "101");
    // A new account has no id yet, so the field has to be absent and not sent as zero.
    QVERIFY(!fieldMap(add).contains("Id"));
    // Row 0 kept its starting choices, which are sent as object 0 and resource 0. In row 1 index 2
    // stands for object 2002.
    QCOMPARE(QJsonDocument::fromJson(partText(add).toUtf8()).array(),
             (QJsonArray{account(0, 0, "77-001"), account(2002, 6, "77-002")}));
    QCOMPARE(log.events(),
             (QStringList{kAddQuestion, kAddBusy, "hide",
                          "Подтверждение: Данные успешно сохранены.\nСохранить список лицевых счетов в файл?",
                          "Подтверждение: Файл сохранен. Открыть сейчас?",
                          // No program opens it here (no desktop): the message names the file.
                          "Ошибка: Не удалось открыть файл /tmp/accounts.xlsx: в системе нет программы для файлов "
                          "этого типа."}));
    // The export reads the cells' widgets, object and resource texts included.
    const QVariantList calls = host.tableExportObject()->property("calls").toList();
    QCOMPARE(calls.size(), 1);
    QCOMPARE(calls.first().toMap().value("title").toString(), QStringLiteral("Приборы учета"));
    QCOMPARE(calls.first().toMap().value("header").toString(), QStringLiteral("Адрес: ул. Ленина, д. 5"));
}

// Changes only the number and checks that object and resource come back as they were loaded. The
// id travels as a field of the request and not inside the record.
void AccountEditTest::editSaveSendsTheRecord()
{
    QVERIFY(server.installFixture(
        "Get_LicAccountTable",
        tableRule({QJsonObject{{"addressId", 1001}, {"objectId", 2012}, {"resCode", 4}, {"name", "77-001"}}})));
    // The save deletes the form, and a guarded pointer turns null when that happens, so nothing
    // has to be released by hand.
    QPointer<QWidget> form(open({{"CompanyId", kCompany}, {"LicAccountId", 4001}}));
    QVERIFY(form);
    cell<QLineEdit>(form.data(), 0, Number)->setText("77-009");
    UserLog log(host.sessionObject());
    log.answerBoxesWith(kYes);
    host.tableExportObject()->setProperty("answerFile", QString());
    QVERIFY(clickAndClose(form.data(), "pushButton_Save"));
    const QJsonObject update = server.lastRequest();
    QCOMPARE(commandNames({update}), QStringList{"Upd_LicAccount"});
    QCOMPARE(fieldMap(update).value("Id"), "4001");
    QCOMPARE(fieldMap(update).value("CompanyId"), "101");
    // The body is parsed and written again, so its spacing doesn't matter, while the comparison as
    // text still shows the types: the name in quotes, the two codes as whole numbers.
    QCOMPARE(
        QString::fromUtf8(
            QJsonDocument(QJsonDocument::fromJson(partText(update).toUtf8()).array()).toJson(QJsonDocument::Compact)),
        QStringLiteral("[{\"name\":\"77-009\",\"objectId\":2012,\"resCode\":4}]"));
    // Only the first three events are compared; what follows a successful save is not the subject
    // of this test.
    QCOMPARE(log.events().mid(0, 3), (QStringList{"Подтверждение: Сохранить изменения для Лицевого счета?",
                                                  "busy: Сохранение данных ЛС в БД...", "hide"}));
}

// The server may hold a number as text or as a JSON number. Either way, opening and saving without
// a change has to send the same characters back, always as text.
void AccountEditTest::unchangedSaveSendsTheNumberBack_data()
{
    QTest::addColumn<QJsonValue>("stored");
    QTest::addColumn<QString>("sent");

    QTest::newRow("text") << QJsonValue("77-001") << "77-001";
    // Six digits must stay "770001" and not turn into a rounded or exponent form, and 77.5 must
    // keep its fraction.
    QTest::newRow("whole number") << QJsonValue(770001) << "770001";
    QTest::newRow("fraction") << QJsonValue(77.5) << "77.5";
}

void AccountEditTest::unchangedSaveSendsTheNumberBack()
{
    QFETCH(QJsonValue, stored);
    QFETCH(QString, sent);

    QVERIFY(server.installFixture(
        "Get_LicAccountTable",
        tableRule({QJsonObject{{"addressId", 1001}, {"objectId", 2012}, {"resCode", 4}, {"name", stored}}})));
    QPointer<QWidget> form(open({{"CompanyId", kCompany}, {"LicAccountId", 4001}}));
    QVERIFY(form);
    // account() puts a text into "name", so sending the JSON number 770001 would not match the
    // expected "770001".
    QCOMPARE(saveBatch(form.data()), QJsonArray{account(2012, 4, sent)});
}

void AccountEditTest::emptyNumberRefusesTheSave_data()
{
    QTest::addColumn<QStringList>("numbers");
    QTest::addColumn<QString>("error");

    // Messages count rows from 1, so the empty first row, index 0, is "строке 1". A number made
    // only of spaces counts as empty too.
    QTest::newRow("first row empty") << QStringList{"", "77-002"} << "Лицевой счет указан неверно в строке 1";
    QTest::newRow("second row of spaces") << QStringList{"77-001", "   "} << "Лицевой счет указан неверно в строке 2";
}

void AccountEditTest::emptyNumberRefusesTheSave()
{
    QFETCH(QStringList, numbers);
    QFETCH(QString, error);

    std::unique_ptr<QWidget> form(open({{"CompanyId", kCompany}, {"AddressId", 1001}, {"New", true}}));
    QVERIFY(form);
    findWidget<QSpinBox>(form.get(), "spinBox_DevCount")->setValue(2);
    for (int row = 0; row < 2; ++row)
        cell<QLineEdit>(form.get(), row, Number)->setText(numbers.at(row));
    UserLog log(host.sessionObject());
    log.answerBoxesWith(kYes);
    // Forgets the requests from opening the form, so that an empty list below really means the
    // save sent nothing.
    server.reset();
    click(form.get(), "pushButton_Save");
    // The numbers are checked after the question and the waiting message, so both are in the log
    // before the error.
    QCOMPARE(log.events(), (QStringList{kAddQuestion, kAddBusy, "hide", "Ошибка: " + error}));
    QVERIFY(server.requests().isEmpty());
    // The refused text stays as it was typed, spaces included; only what is sent gets trimmed.
    QCOMPARE(cell<QLineEdit>(form.get(), 1, Number)->text(), numbers.at(1));
}

void AccountEditTest::failedSaveKeepsTheForm()
{
    std::unique_ptr<QWidget> form(open({{"CompanyId", kCompany}, {"AddressId", 1001}, {"New", true}}));
    QVERIFY(form);
    cell<QLineEdit>(form.get(), 0, Number)->setText("77-001");
    // Takes the place of the good reply from init(). The refusal has a code but no text of its
    // own, so the form shows its general message.
    QVERIFY(server.installFixture("Add_LicAccount", refusedRule("OK", 151)));
    UserLog log(host.sessionObject());
    log.answerBoxesWith(kYes);
    click(form.get(), "pushButton_Save");
    QCOMPARE(log.events(), (QStringList{kAddQuestion, kAddBusy, "hide", "Ошибка: Отказано сервером"}));
    QCOMPARE(cell<QLineEdit>(form.get(), 0, Number)->text(), QStringLiteral("77-001"));
}

// Tries the two directions of filling: downwards with a step for the object, and upwards for the
// number, where a step has no meaning.
void AccountEditTest::fillActionsStepObjects()
{
    std::unique_ptr<QWidget> form(open({{"CompanyId", kCompany}, {"AddressId", 1001}, {"New", true}}));
    QVERIFY(form);
    findWidget<QSpinBox>(form.get(), "spinBox_DevCount")->setValue(5);
    auto* source = cell<QComboBox>(form.get(), 0, Object);
    source->setCurrentIndex(1);
    // Asking for the context menu on a cell makes it the one the action copies from, so this has
    // to come before the trigger.
    emit source->customContextMenuRequested(QPoint());
    QVERIFY(QMetaObject::invokeMethod(findWidget<QAction>(form.get(), "action_AllNextInc"), "trigger"));
    QStringList objects;
    for (int row = 0; row < 5; ++row)
        objects << cell<QComboBox>(form.get(), row, Object)->currentText();
    // Stepping stops at the last object.
    QCOMPARE(objects, (QStringList{"Кв. 12", "кв.2", "Кладовая 2", "Кладовая 2", "Кладовая 2"}));

    // Filling upwards starts in the last row, so row 0 is the farthest cell it has to reach.
    auto* number = cell<QLineEdit>(form.get(), 4, Number);
    number->setText("77-5");
    emit number->customContextMenuRequested(QPoint());
    QVERIFY(QMetaObject::invokeMethod(findWidget<QAction>(form.get(), "action_AllPrevDec"), "trigger"));
    // Texts are copied unchanged.
    QCOMPARE(cell<QLineEdit>(form.get(), 0, Number)->text(), QStringLiteral("77-5"));
}

// A single row offers nothing. Otherwise "Next" needs a row below and "Prev" a row above, and the
// stepping actions "Inc" and "Dec" appear only in the object column.
void AccountEditTest::menuByCell_data()
{
    QTest::addColumn<int>("rows");
    QTest::addColumn<int>("row");
    QTest::addColumn<int>("column");
    QTest::addColumn<QStringList>("menu");

    QTest::newRow("one row") << 1 << 0 << int(Object) << QStringList();
    QTest::newRow("first row, object") << 3 << 0 << int(Object) << QStringList{"All", "AllNext", "AllNextInc"};
    QTest::newRow("first row, resource") << 3 << 0 << int(Resource) << QStringList{"All", "AllNext"};
    QTest::newRow("middle row, object") << 3 << 1 << int(Object)
                                        << QStringList{"All", "AllNext", "AllNextInc", "AllPrev", "AllPrevDec"};
    QTest::newRow("middle row, number") << 3 << 1 << int(Number) << QStringList{"All", "AllNext", "AllPrev"};
    QTest::newRow("last row, object") << 3 << 2 << int(Object) << QStringList{"All", "AllPrev", "AllPrevDec"};
    QTest::newRow("last row, resource") << 3 << 2 << int(Resource) << QStringList{"All", "AllPrev"};
}

void AccountEditTest::menuByCell()
{
    QFETCH(int, rows);
    QFETCH(int, row);
    QFETCH(int, column);
    QFETCH(QStringList, menu);

    std::unique_ptr<QWidget> form(open({{"CompanyId", kCompany}, {"AddressId", 1001}, {"New", true}}));
    QVERIFY(form);
    findWidget<QSpinBox>(form.get(), "spinBox_DevCount")->setValue(rows);
    QCOMPARE(cellMenu(cell<QWidget>(form.get(), row, column)), menu);
}

// The objects belong to one address, so a change of address has to refill the object box in all
// rows and drop what was chosen there.
void AccountEditTest::addressChangeResetsObjects()
{
    std::unique_ptr<QWidget> form(open({{"CompanyId", kCompany}, {"AddressId", 1001}, {"New", true}}));
    QVERIFY(form);
    findWidget<QSpinBox>(form.get(), "spinBox_DevCount")->setValue(2);
    // Gives row 1 a choice that must be gone after the change; without it, index 0 would prove
    // nothing for that row.
    cell<QComboBox>(form.get(), 1, Object)->setCurrentIndex(2);
    UserLog log(host.sessionObject());
    FormDriver driver(form.get());
    QVERIFY(driver.chooseData("comboBox_Address", qint64(1002)));
    QCOMPARE(log.events(), (QStringList{"busy: Чтение списка адресов...", "hide"}));
    for (int row = 0; row < 2; ++row) {
        QCOMPARE(itemTexts(cell<QComboBox>(form.get(), row, Object)), (QStringList{"-не определено-", "кв. 7"}));
        QCOMPARE(cell<QComboBox>(form.get(), row, Object)->currentIndex(), 0);
    }

    // A malformed object stops the list; the entries before it stay.
    QVERIFY(server.installFixture("Get_ObjectTable", tableRule({objectRow(2009, "кв. 9"), objectRow(2010, "")})));
    log.clear();
    QVERIFY(driver.chooseData("comboBox_Address", qint64(1001)));
    QCOMPARE(log.events(),
             (QStringList{"busy: Чтение списка адресов...", "hide", "Ошибка: Неправильный формат поля obj."}));
    QCOMPARE(itemTexts(cell<QComboBox>(form.get(), 0, Object)), (QStringList{"-не определено-", "кв. 9"}));
}

// Loads a file with lines of different shapes, each holding object, number and resource in this
// order, and compares the resulting rows as text.
void AccountEditTest::listFile()
{
    QTemporaryDir folder;
    const QString name = folder.filePath("accounts.ls");
    // Spaces, ";", a lone number, blank lines, an unknown resource, a tab inside a part,
    // the digit rule of the object ending and CR LF.
    QVERIFY(writeFile(name, "12   77-001 хв\r\n"
                            "2;77-002;гв\n"
                            "\n"
                            "   \n"
                            "77-003\n"
                            "КЛАДОВАЯ 2 77-004 пар\n"
                            "2 77-005 Электричество\n"
                            ";;77-006;\n"
                            "9 77-007 тепло\n"));

    std::unique_ptr<QWidget> form(open({{"CompanyId", kCompany}, {"AddressId", 1001}, {"New", true}}));
    QVERIFY(form);
    // Loading replaces the batch instead of adding to it, so this text must not be found
    // afterwards.
    cell<QLineEdit>(form.get(), 0, Number)->setText("old");
    QCOMPARE(openListFile(form.get(), name),
             (QStringList{"file: Открыть файл со списком Лицевых счетов", "busy: Загрузка списка ЛС", "hide",
                          "Информация: Список ЛС загружен из файла."}));
    QStringList rows;
    auto* table = findWidget<QTableWidget>(form.get(), "tableWidget_Result");
    for (int row = 0; row < table->rowCount(); ++row) {
        // A row is written as object text, resource code and number, for example "Кв.
        // 12|2|77-001".
        rows << QStringList{cell<QComboBox>(form.get(), row, Object)->currentText(),
                            cell<QComboBox>(form.get(), row, Resource)->currentData().toString(),
                            cell<QLineEdit>(form.get(), row, Number)->text()}
                    .join('|');
    }
    // Nine lines give seven rows, as the two blank ones are skipped. "2" finds "кв.2" but not "Кв.
    // 12", where another digit stands before the 2. "КЛАДОВАЯ 2 77-004 пар" splits at its spaces,
    // so "2" lands in the number. ";;77-006;" has just one non-empty part and is taken whole as
    // the number. No object ends in 9, so the last row has none, but its resource is still read.
    QCOMPARE(rows, (QStringList{"Кв. 12|2|77-001", "кв.2|3|77-002", "-не определено-|0|77-003", "-не определено-|0|2",
                                "кв.2|4|77-005", "-не определено-|0|;;77-006;", "-не определено-|6|77-007"}));
    // The count box has to follow the file; otherwise it would show 1 above a table of seven rows.
    QCOMPARE(findWidget<QSpinBox>(form.get(), "spinBox_DevCount")->value(), rows.size());
    QCOMPARE(findWidget<QLabel>(form.get(), "label_Info")->text(), name);
}

// Two files that can't be loaded, one too long and one absent. Both are tried on the same form, so
// the first failure must leave it fit for the second.
void AccountEditTest::listFileFailures()
{
    QTemporaryDir folder;
    const QString longName = folder.filePath("long.ls");
    QByteArray lines;
    // The numbers run from 0 to 9999, which makes 10000 lines, one more than allowed.
    for (int line = 0; line < 10000; ++line)
        lines += "1 " + QByteArray::number(line) + "\n";
    QVERIFY(writeFile(longName, lines));
    const QString missing = folder.filePath("missing.ls");

    std::unique_ptr<QWidget> form(open({{"CompanyId", kCompany}, {"AddressId", 1001}, {"New", true}}));
    QVERIFY(form);
    cell<QLineEdit>(form.get(), 0, Number)->setText("kept");
    const QList<QPair<QString, QString>> cases{
        {longName, QStringLiteral("Ошибка: В файле больше 9999 записей:\n") + longName},
        {missing, QStringLiteral("Ошибка: Не удалось открыть файл\n") + missing}};
    for (const auto& [path, message] : cases) {
        // No waiting message is in the log: both files are refused before the loading into the
        // table begins.
        QCOMPARE(openListFile(form.get(), path),
                 (QStringList{"file: Открыть файл со списком Лицевых счетов", message}));
        // A refused file must leave the batch as it was, without clearing it first or keeping part
        // of the file.
        QCOMPARE(cell<QLineEdit>(form.get(), 0, Number)->text(), QStringLiteral("kept"));
    }
}

void AccountEditTest::cancelCloses()
{
    // Cancel deletes the form, which the guarded pointer makes visible to verifyCancelCloses().
    QPointer<QWidget> form(open({{"CompanyId", kCompany}, {"New", true}}));
    QVERIFY(form);
    // Clears the requests made by opening, so only what happens after Cancel is left on record.
    server.reset();
    verifyCancelCloses(form);
}

QTEST_MAIN(AccountEditTest)
#include "AccountEditTest.moc"
