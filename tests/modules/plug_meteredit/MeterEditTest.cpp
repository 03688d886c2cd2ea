#include "iface/ModuleInterface.h"

#include "testkit/ComboItems.h"
#include "testkit/EditorFixture.h"
#include "testkit/EditorSupport.h"
#include "testkit/FormDriver.h"
#include "testkit/PluginHost.h"
#include "testkit/RecordedRequests.h"
#include "testkit/ReplyRules.h"
#include "testkit/StandinServer.h"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDoubleSpinBox>
#include <QGroupBox>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QSpinBox>
#include <QStackedWidget>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

using namespace talvix::test;

namespace {

// Requests are compared with the literal "101", so a change here has to be repeated in those
// expectations.
const qint64 kCompany = 101;
const quint16 kAdmin = 2;
const QString kYes = QStringLiteral("Да");
const QString kNo = QStringLiteral("Отмена");
const QString kBusyInit = QStringLiteral("busy: Инициализация интерфейса...");

// The values are column numbers of the batch table, from Object 0 to Koef 10, and are passed to
// cell(). The order has to follow the table: newBatch checks that the IdentNum cell carries the
// column 4.
enum Column { Object, Date, DevType, ManId, IdentNum, Ver, Serial, Manuf, Model, Status, Koef };

// Builds a complete model row. init adds one more row by hand without resCode and data, so the
// cases also cover a model that lacks both.
QJsonObject model(int id, const QString& name, int manufId, const QString& manufName, int resCode)
{
    return {{"id", id},           {"modelName", name},    {"manufId", manufId}, {"manufName", manufName},
            {"resCode", resCode}, {"data", QJsonObject()}};
}

// Changes the answer of the boxes once the busy text goes.
class AnswerSwitch : public QObject
{
    Q_OBJECT

public:
    AnswerSwitch(UserLog* log, const QString& answer)
        : log(log)
        , answer(answer)
    {
    }

public slots:
    // A slot, so that it can be tied to a signal of the session object, whose class is not known
    // here. It runs on every such signal, and repeating it sets the same answer again.
    void switchAnswer() { log->answerBoxesWith(answer); }

private:
    // Not owned. The log has to outlive this object; the case that uses it declares the log first,
    // so the switch is destroyed and disconnected before the log goes.
    UserLog* log;
    QString answer;
};

} // namespace

// moc needs QObject to be the first base. The fixture is a second base, so its server, host and
// helpers are used here without a prefix.
class MeterEditTest : public QObject, protected EditorFixture
{
    Q_OBJECT

public:
    MeterEditTest()
        : EditorFixture(QStringLiteral("tst_plug_meteredit"), kAdmin, kCompany)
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
    void editLoadsTheDeviceOfItsAddress();
    void editRowReadsTextFields_data();
    void editRowReadsTextFields();
    void editLoadFailures_data();
    void editLoadFailures();
    void batchSaveSendsEveryRow();
    void saveChecksRowsInOrder_data();
    void saveChecksRowsInOrder();
    void failedSaveKeepsTheForm();
    void savedListIsOfferedAsAFile_data();
    void savedListIsOfferedAsAFile();
    void fillActionsAndIdentNumCopy();
    void addressChangeRefillsObjects();
    void listFiles_data();
    void listFiles();
    void listFileOverTheRowLimit();
    void newPulseCounterDefaults();
    void storedPulseCounterAndExchange();
    void pulseCounterReadsTextFields_data();
    void pulseCounterReadsTextFields();
    void pulseCounterSave();
    void refusedPulseCounterSaveKeepsTheForm();
    void pulseCounterChecks_data();
    void pulseCounterChecks();
    void pulseCounterAddressReloadsObjects();
    void cancelCloses();
};

// Runs once for the whole suite. The table export object started here stays alive through all
// cases, which is why init has to clean its record of calls.
void MeterEditTest::initTestCase()
{
    QVERIFY2(startEditor(pluginPath(QStringLiteral("plug_meteredit")), CoreModules::WithTableExport),
             qPrintable(lastError()));
}

void MeterEditTest::init()
{
    QVERIFY(server.reset());
    // The export object keeps its properties from one case to the next. savedListIsOfferedAsAFile
    // counts the calls, so one left by an earlier save would spoil the count.
    host.tableExportObject()->setProperty("calls", QVariant());
    // Address 1001 has two objects, кв. 1 and кв. 2, and address 1002 has only кв. 7. The lists
    // share no name, so the content of an object box tells which address it was filled for.
    QVERIFY(installBatchAddresses(server, {objectRow(2001, "кв. 1"), objectRow(2002, "кв. 2")},
                                  {objectRow(2003, "кв. 7")}));
    // The order of these rows matters. The manufacturer boxes list Не указан first and then the
    // others as they first appear here: Бетар is index 1, Энергомера 2, Зеникс 3. Many cases
    // choose by these indexes, so moving a row changes what they select.
    QVERIFY(server.installFixture(
        "Get_ModelTable",
        tableRule({model(11, "ВСХ-15", 1, "Бетар", 2), model(12, "ВСГ-15", 1, "Бетар", 3),
                   model(31, "ЭС-1", 3, "Энергомера", 4), model(41, "Любой", 4, "Не указан", 7),
                   QJsonObject{{"id", 22}, {"modelName", "СИ-4"}, {"manufId", 2}, {"manufName", "Зеникс"}}})));
    // The four save commands succeed by default. A case that wants a refusal installs its own
    // answer over the one given here.
    QVERIFY(server.installFixture("Add_Devices", okRule()));
    QVERIFY(server.installFixture("Upd_Device", okRule()));
    QVERIFY(server.installFixture("Add_Salven", okRule()));
    QVERIFY(server.installFixture("Upd_Salven", okRule()));
}

void MeterEditTest::access_data()
{
    addAccessColumns();
    QTest::newRow("no account") << 0 << true << false;
    QTest::newRow("system") << 1 << true << true;
    QTest::newRow("organisation user") << 130 << true << true;
    QTest::newRow("reader") << 131 << true << false;
    // The value 2 is kAdmin, with which the fixture is set up for the other cases, so the refusal
    // must follow from the second column.
    QTest::newRow("not logged in") << 2 << false << false;
}

void MeterEditTest::access()
{
    verifyAccess(QStringLiteral("plug_meteredit"), QStringLiteral("Редактор приборов учета"));
}

void MeterEditTest::parameterErrors_data()
{
    addRefusedOpeningColumns();

    // With no parameters at all the editor refuses at once. The other cases have a parameter to
    // read, so the busy text comes up and goes before their error.
    QTest::newRow("empty") << QJsonObject() << QStringList{"Ошибка: Не найден список параметров."};
    QTest::newRow("null organisation") << QJsonObject{{"CompanyId", QJsonValue::Null}, {"New", true}}
                                       << QStringList{kBusyInit, "hide",
                                                      "Ошибка: Неверный формат параметра CompanyId."};
    // The error names DeviceId, so the text "12" has passed as a CompanyId: digits in a text are
    // accepted, while one letter behind them is not.
    QTest::newRow("device of letters") << QJsonObject{{"CompanyId", "12"}, {"DeviceId", "12a"}}
                                       << QStringList{kBusyInit, "hide", "Ошибка: Неверный формат параметра DeviceId."};
    // CompanyId is missing here, but the complaint is about AddressId: a value of the wrong type
    // is reported, not the absent one.
    QTest::newRow("address object") << QJsonObject{{"AddressId", QJsonObject()}}
                                    << QStringList{kBusyInit, "hide", "Ошибка: Неверный формат параметра AddressId."};
}

void MeterEditTest::parameterErrors()
{
    verifyRefusedOpening();
}

void MeterEditTest::newBatch()
{
    // Created before the form, because the busy text and its hide are raised while open() runs.
    UserLog log(host.sessionObject());
    std::unique_ptr<QWidget> form(open({{"CompanyId", kCompany}, {"AddressId", 1002}, {"New", true}}));
    QVERIFY(form);
    QCOMPARE(log.events(), (QStringList{kBusyInit, "hide"}));
    QCOMPARE(form->windowTitle(), QStringLiteral("Новые приборы учета"));
    QCOMPARE(findWidget<QStackedWidget>(form.get(), "stackedWidget")->currentWidget()->objectName(),
             QStringLiteral("page_Pribor"));
    auto* count = findWidget<QSpinBox>(form.get(), "spinBox_DevCount");
    QVERIFY(count->isEnabled());
    QCOMPARE(count->value(), 1);
    QVERIFY(!findWidget<QToolButton>(form.get(), "toolButton_OpenFile")->isHidden());
    QVERIFY(findWidget<QLabel>(form.get(), "label_Info")->text().isEmpty());
    // The objects are asked for last, once the addresses and models are in, so lastRequest() below
    // is the object request for the chosen address.
    QCOMPARE(commandNames(server.requests()), (QStringList{"Get_AddressTable", "Get_ModelTable", "Get_ObjectTable"}));
    QCOMPARE(fieldMap(server.lastRequest()).value("AddressId"), "1002");
    QCOMPARE(fieldMap(server.lastRequest()).value("CompanyId"), "101");

    // A new row: the address's objects, today, the first type, the leading unknown
    // manufacturer with its models for the row's type, in use, ratio 1.
    QCOMPARE(itemTexts(cell<QComboBox>(form.get(), 0, Object)), QStringList{"кв. 7"});
    QCOMPARE(cell<QDateEdit>(form.get(), 0, Date)->date(), QDate::currentDate());
    QCOMPARE(cell<QComboBox>(form.get(), 0, DevType)->currentData().toInt(), 0);
    QCOMPARE(itemTexts(cell<QComboBox>(form.get(), 0, Manuf)),
             (QStringList{"Не указан", "Бетар", "Энергомера", "Зеникс"}));
    // The new row has type 0, and no model passes for it, so the box is empty although Не указан
    // has the model Любой in the fixture.
    QCOMPARE(itemTexts(cell<QComboBox>(form.get(), 0, Model)), QStringList());
    QVERIFY(cell<QCheckBox>(form.get(), 0, Status)->isChecked());
    QCOMPARE(cell<QSpinBox>(form.get(), 0, Koef)->value(), 1);
    // A cell's widget carries its place in the table as properties. countBoxResizesTheBatch checks
    // the row property in the same way.
    QCOMPARE(cell<QWidget>(form.get(), 0, IdentNum)->property("col").toInt(), int(IdentNum));

    // The row's type and manufacturer choose its models.
    FormDriver driver(form.get());
    // The type is found by its code in the item data, not by position. For type 22 Бетар then
    // offers both ВСХ-15, code 2, and ВСГ-15, code 3.
    cell<QComboBox>(form.get(), 0, DevType)->setCurrentIndex(cell<QComboBox>(form.get(), 0, DevType)->findData(22));
    cell<QComboBox>(form.get(), 0, Manuf)->setCurrentIndex(1);
    QCOMPARE(itemTexts(cell<QComboBox>(form.get(), 0, Model)), (QStringList{"ВСХ-15", "ВСГ-15"}));
    // СИ-4 has no resCode in the fixture and is still offered for type 22, so a missing code does
    // not hide a model.
    cell<QComboBox>(form.get(), 0, Manuf)->setCurrentIndex(3);
    QCOMPARE(itemTexts(cell<QComboBox>(form.get(), 0, Model)), QStringList{"СИ-4"});
}

void MeterEditTest::countBoxResizesTheBatch()
{
    std::unique_ptr<QWidget> form(open({{"CompanyId", kCompany}, {"New", true}}));
    QVERIFY(form);
    auto* count = findWidget<QSpinBox>(form.get(), "spinBox_DevCount");
    auto* table = findWidget<QTableWidget>(form.get(), "tableWidget_Result");
    // The batch starts with one row, and the count box must also accept 0, which leaves the table
    // empty.
    count->setValue(0);
    QCOMPARE(table->rowCount(), 0);
    count->setValue(3);
    QCOMPARE(table->rowCount(), 3);
    // Marks the last row. After shrinking to 1 and growing back to 3, row 2 has to be a new one:
    // the text must be gone, and the row property must again be 2.
    cell<QLineEdit>(form.get(), 2, ManId)->setText("ABC");
    count->setValue(1);
    QCOMPARE(table->rowCount(), 1);
    count->setValue(3);
    QVERIFY(cell<QLineEdit>(form.get(), 2, ManId)->text().isEmpty());
    QCOMPARE(cell<QWidget>(form.get(), 2, Koef)->property("row").toInt(), 2);
}

void MeterEditTest::editLoadsTheDeviceOfItsAddress()
{
    // Several stored values are not what the form will show. The text "00012345" becomes the
    // number 12345, a ratio of 0 becomes 1, and status 1 means not in use, so the box is unticked.
    // The address 1002 also differs from the 1001 passed on opening.
    QVERIFY(server.installFixture("Get_DeviceData", tableRule({QJsonObject{{"addressId", 1002},
                                                                           {"objectId", 2003},
                                                                           {"dateInstall", "2024-03-15"},
                                                                           {"devType", 2},
                                                                           {"manId", "EMH"},
                                                                           {"identNum", "00012345"},
                                                                           {"ver", 4},
                                                                           {"zavNum", "31003100"},
                                                                           {"manufId", 3},
                                                                           {"modelId", 31},
                                                                           {"status", 1},
                                                                           {"transKoef", 0}}})));
    std::unique_ptr<QWidget> form(open({{"CompanyId", kCompany}, {"DeviceId", 57}, {"AddressId", 1001}}));
    QVERIFY(form);
    QCOMPARE(form->windowTitle(), QStringLiteral("Редактирование прибора учета"));
    QCOMPARE(findWidget<QLabel>(form.get(), "label_Info")->text(), QStringLiteral("Идентификатор прибора в БД: 57"));
    QVERIFY(!findWidget<QSpinBox>(form.get(), "spinBox_DevCount")->isEnabled());
    QVERIFY(findWidget<QToolButton>(form.get(), "toolButton_OpenFile")->isHidden());
    // The first three requests are those of any opening. The device request is therefore at index
    // 3 and the second object request, made for the device's own address, at index 4.
    const QList<QJsonObject> requests = server.requests();
    QCOMPARE(commandNames(requests), (QStringList{"Get_AddressTable", "Get_ModelTable", "Get_ObjectTable",
                                                  "Get_DeviceData", "Get_ObjectTable"}));
    QCOMPARE(fieldMap(requests.at(3)).value("Id"), "57");
    QCOMPARE(fieldMap(requests.at(3)).value("CompanyId"), "101");
    // The device's address and its objects, not those it was opened with.
    QCOMPARE(fieldMap(requests.at(4)).value("AddressId"), "1002");
    QCOMPARE(findWidget<QComboBox>(form.get(), "comboBox_Address")->currentData().toLongLong(), 1002);
    QCOMPARE(cell<QComboBox>(form.get(), 0, Object)->currentText(), QStringLiteral("кв. 7"));
    QCOMPARE(cell<QDateEdit>(form.get(), 0, Date)->date(), QDate(2024, 3, 15));
    QCOMPARE(cell<QComboBox>(form.get(), 0, DevType)->currentData().toInt(), 2);
    QCOMPARE(cell<QLineEdit>(form.get(), 0, ManId)->text(), QStringLiteral("EMH"));
    QCOMPARE(cell<QSpinBox>(form.get(), 0, IdentNum)->value(), 12345);
    QCOMPARE(cell<QSpinBox>(form.get(), 0, Ver)->value(), 4);
    QCOMPARE(cell<QComboBox>(form.get(), 0, Manuf)->currentText(), QStringLiteral("Энергомера"));
    QCOMPARE(cell<QComboBox>(form.get(), 0, Model)->currentText(), QStringLiteral("ЭС-1"));
    // The stored status is the reverse of the tick: 0 is ticked and 1 is unticked. The save below
    // has to turn it back into 1.
    QVERIFY(!cell<QCheckBox>(form.get(), 0, Status)->isChecked());
    QCOMPARE(cell<QSpinBox>(form.get(), 0, Koef)->value(), 1);

    // Saved back as it shows.
    UserLog log(host.sessionObject());
    log.answerBoxesWith(kYes);
    // The question about a file follows a successful save and is answered yes too. No file name is
    // given here, and the events are compared only up to the hide; savedListIsOfferedAsAFile
    // covers the rest.
    host.tableExportObject()->setProperty("answerFile", QString());
    // Saving closes the form, which may also delete it. The pointer becomes null in that case, so
    // the check accepts a deleted form as well as a hidden one.
    QPointer<QWidget> alive(form.get());
    click(form.get(), "pushButton_Save");
    QVERIFY(!alive || !alive->isVisible());
    // Ownership is given up because the closed form may already be gone, and the unique_ptr would
    // otherwise delete it a second time.
    form.release();
    const QJsonObject update = server.lastRequest();
    QCOMPARE(commandNames({update}), QStringList{"Upd_Device"});
    QCOMPARE(fieldMap(update).value("DeviceId"), "57");
    QCOMPARE(fieldMap(update).value("CompanyId"), "101");
    // The meters travel as a JSON array in the text of a part, next to the plain fields. identNum
    // goes back as a number although it was stored as text, the ratio is the 1 that was shown, and
    // the manufacturer is not sent, only the model.
    QCOMPARE(QJsonDocument::fromJson(partText(update).toUtf8()).array(),
             (QJsonArray{QJsonObject{{"objectId", 2003},
                                     {"dateInstall", "2024-03-15"},
                                     {"devType", 2},
                                     {"manId", "EMH"},
                                     {"identNum", 12345},
                                     {"ver", 4},
                                     {"zavNum", "31003100"},
                                     {"modelId", 31},
                                     {"status", 1},
                                     {"transKoef", 1}}}));
    QCOMPARE(log.events().mid(0, 3), (QStringList{"Подтверждение: Сохранить изменения для прибора?",
                                                  "busy: Сохранение данных прибора в БД...", "hide"}));
}

void MeterEditTest::editRowReadsTextFields_data()
{
    // Typed as QJsonValue so that one column can hold a text, a number or a null, which is the
    // difference these rows are about.
    QTest::addColumn<QJsonValue>("manId");
    QTest::addColumn<QJsonValue>("zavNum");
    QTest::addColumn<QString>("manIdText");
    QTest::addColumn<QString>("zavNumText");

    // The server keeps some text fields as numbers: they read as their decimal texts.
    QTest::newRow("numbers") << QJsonValue(123) << QJsonValue(31003100) << "123"
                             << "31003100";
    QTest::newRow("fraction") << QJsonValue("EMH") << QJsonValue(3100.5) << "EMH"
                              << "3100.5";
    // A default QJsonValue is null. It has to read as an empty text.
    QTest::newRow("null serial") << QJsonValue("EMH") << QJsonValue() << "EMH"
                                 << "";
}

void MeterEditTest::editRowReadsTextFields()
{
    QFETCH(QJsonValue, manId);
    QFETCH(QJsonValue, zavNum);
    QFETCH(QString, manIdText);
    QFETCH(QString, zavNumText);

    // Here the stored address is the one the form is opened with, and the device is complete apart
    // from the two fields taken from the data row.
    QVERIFY(server.installFixture("Get_DeviceData", tableRule({QJsonObject{{"addressId", 1001},
                                                                           {"objectId", 2002},
                                                                           {"dateInstall", "2024-03-15"},
                                                                           {"devType", 2},
                                                                           {"manId", manId},
                                                                           {"identNum", 12345},
                                                                           {"ver", 4},
                                                                           {"zavNum", zavNum},
                                                                           {"manufId", 3},
                                                                           {"modelId", 31},
                                                                           {"status", 0},
                                                                           {"transKoef", 1}}})));
    QPointer<QWidget> form(open({{"CompanyId", kCompany}, {"DeviceId", 57}, {"AddressId", 1001}}));
    QVERIFY(form);
    QCOMPARE(cell<QLineEdit>(form.data(), 0, ManId)->text(), manIdText);
    QCOMPARE(cell<QLineEdit>(form.data(), 0, Serial)->text(), zavNumText);

    // An unchanged save sends the same texts back.
    const QJsonObject sent = saveBatch(form.data()).first().toObject();
    // Compared as JSON values, so the kind counts as well: the number 123 has to come back as the
    // text "123", and a null serial as an empty text rather than null.
    QCOMPARE(sent.value("manId"), QJsonValue(manIdText));
    QCOMPARE(sent.value("zavNum"), QJsonValue(zavNumText));
}

void MeterEditTest::editLoadFailures_data()
{
    addFailedLoadColumns();

    // An empty table is a valid reply in itself, but an edit needs the row of its device, so it is
    // reported as bad data.
    QTest::newRow("no rows") << tableRule({}) << "Неверный формат данных.";
    addMalformedAndRefusedLoadRows();
}

void MeterEditTest::editLoadFailures()
{
    verifyFailedLoad("Get_DeviceData", {{"CompanyId", kCompany}, {"DeviceId", 57}});
}

void MeterEditTest::batchSaveSendsEveryRow()
{
    std::unique_ptr<QWidget> form(open({{"CompanyId", kCompany}, {"AddressId", 1001}, {"New", true}}));
    QVERIFY(form);
    // Two rows are filled with different types, numbers, objects and models, so that a row sent
    // twice or in the wrong order would be noticed.
    findWidget<QSpinBox>(form.get(), "spinBox_DevCount")->setValue(2);
    for (int row = 0; row < 2; ++row) {
        // The type goes before the manufacturer, and both before the model chosen below, because a
        // change of either decides which models the box lists.
        auto* type = cell<QComboBox>(form.get(), row, DevType);
        type->setCurrentIndex(type->findData(row == 0 ? 22 : 6));
        cell<QLineEdit>(form.get(), row, ManId)->setText("BMT");
        cell<QSpinBox>(form.get(), row, IdentNum)->setValue(12345800 + row);
        cell<QComboBox>(form.get(), row, Manuf)->setCurrentIndex(1);
        cell<QDateEdit>(form.get(), row, Date)->setDate(QDate(2026, 12, 1));
    }
    // Only row 1 leaves the defaults. Row 0 keeps the first object, the first model, an empty
    // serial and the tick, which gives 2001, 11, "" and status 0 in the expected array.
    cell<QComboBox>(form.get(), 1, Object)->setCurrentIndex(1);
    cell<QComboBox>(form.get(), 1, Model)->setCurrentIndex(1);
    cell<QCheckBox>(form.get(), 1, Status)->setChecked(false);
    cell<QLineEdit>(form.get(), 1, Serial)->setText("A-1");

    UserLog log(host.sessionObject());
    log.answerBoxesWith(kNo);
    click(form.get(), "pushButton_Save");
    // Declined: nothing is sent and the batch stays.
    QCOMPARE(log.events(), QStringList{"Подтверждение: Добавить новые приборы в базу данных?"});
    // The last request is still the one made on opening, so the declined question has sent
    // nothing.
    QCOMPARE(commandNames({server.lastRequest()}), QStringList{"Get_ObjectTable"});

    // The first click left its question in the log. Without clearing it, the comparison of the
    // first three events below would start with the declined attempt.
    log.clear();
    log.answerBoxesWith(kYes);
    host.tableExportObject()->setProperty("answerFile", QString());
    click(form.get(), "pushButton_Save");
    form.release();
    const QJsonObject add = server.lastRequest();
    QCOMPARE(commandNames({add}), QStringList{"Add_Devices"});
    QCOMPARE(fieldMap(add).value("CompanyId"), "101");
    // An add must not name a device; Upd_Device in the edit case carries the id instead.
    QVERIFY(!fieldMap(add).contains("DeviceId"));
    // Fills in what the two rows share: the date, ManId, version 0 and ratio 1. The arguments are
    // what differs between them, with status 0 for the ticked row and 1 for the unticked one.
    const auto row = [](qint64 objectId, int devType, int identNum, const QString& serial, int modelId, int status) {
        return QJsonObject{{"objectId", objectId}, {"dateInstall", "2026-12-01"}, {"devType", devType},
                           {"manId", "BMT"},       {"identNum", identNum},        {"ver", 0},
                           {"zavNum", serial},     {"modelId", modelId},          {"status", status},
                           {"transKoef", 1}};
    };
    QCOMPARE(QJsonDocument::fromJson(partText(add).toUtf8()).array(),
             (QJsonArray{row(2001, 22, 12345800, "", 11, 0), row(2002, 6, 12345801, "A-1", 12, 1)}));
    QCOMPARE(log.events().mid(0, 3), (QStringList{"Подтверждение: Добавить новые приборы в базу данных?",
                                                  "busy: Добавление новых приборов в БД...", "hide"}));
}

void MeterEditTest::saveChecksRowsInOrder_data()
{
    QTest::addColumn<QStringList>("manIds");
    QTest::addColumn<QList<int>>("manufacturers"); // index in the row's box; 0 lists no model
    QTest::addColumn<QString>("error");

    // Row 1 has a good ManId but no model, and row 2 has a ManId of two letters. The model of row
    // 1 is reported, so a row is checked completely before the next one. The messages count rows
    // from 1, the table from 0.
    QTest::newRow("model of row 1 before ManId of row 2")
        << QStringList{"BMT", "BM"} << QList<int>{0, 1} << "Модель прибора указана неверно в строке 1";
    // Row 1 is good and row 2 has both faults. ManId is the one reported, so it is checked before
    // the model.
    QTest::newRow("ManId before the model in a row")
        << QStringList{"BMT", "B"} << QList<int>{1, 0} << "ManId указан неверно в строке 2";
    // "BM7" and "B1M" both pass as three characters, which leaves the missing model in row 2 as
    // the only fault to report.
    QTest::newRow("a digit counts as a character")
        << QStringList{"BM7", "B1M"} << QList<int>{1, 0} << "Модель прибора указана неверно в строке 2";
}

void MeterEditTest::saveChecksRowsInOrder()
{
    QFETCH(QStringList, manIds);
    QFETCH(QList<int>, manufacturers);
    QFETCH(QString, error);

    std::unique_ptr<QWidget> form(open({{"CompanyId", kCompany}, {"AddressId", 1001}, {"New", true}}));
    QVERIFY(form);
    findWidget<QSpinBox>(form.get(), "spinBox_DevCount")->setValue(2);
    for (int row = 0; row < 2; ++row) {
        auto* type = cell<QComboBox>(form.get(), row, DevType);
        // Type 22 has models for Бетар, index 1, but none for Не указан, index 0. The manufacturer
        // index thus decides whether the row has a model.
        type->setCurrentIndex(type->findData(22));
        cell<QLineEdit>(form.get(), row, ManId)->setText(manIds.at(row));
        cell<QComboBox>(form.get(), row, Manuf)->setCurrentIndex(manufacturers.at(row));
    }
    UserLog log(host.sessionObject());
    log.answerBoxesWith(kYes);
    // Forgets the requests made on opening, so that an empty list at the end shows that the failed
    // check kept the save from being sent.
    server.reset();
    click(form.get(), "pushButton_Save");
    // The rows are checked after the question and under the busy text, which has to be hidden
    // before the error box comes up.
    QCOMPARE(log.events(), (QStringList{"Подтверждение: Добавить новые приборы в базу данных?",
                                        "busy: Добавление новых приборов в БД...", "hide", "Ошибка: " + error}));
    QVERIFY(server.requests().isEmpty());
}

void MeterEditTest::failedSaveKeepsTheForm()
{
    std::unique_ptr<QWidget> form(open({{"CompanyId", kCompany}, {"AddressId", 1001}, {"New", true}}));
    QVERIFY(form);
    auto* type = cell<QComboBox>(form.get(), 0, DevType);
    type->setCurrentIndex(type->findData(22));
    cell<QLineEdit>(form.get(), 0, ManId)->setText("BMT");
    cell<QComboBox>(form.get(), 0, Manuf)->setCurrentIndex(1);
    // Takes the place of the successful answer from init. The row itself is filled in correctly,
    // so it passes the checks and the refusal comes from the server.
    QVERIFY(server.installFixture("Add_Devices", refusedRule("OK", 151)));
    UserLog log(host.sessionObject());
    log.answerBoxesWith(kYes);
    click(form.get(), "pushButton_Save");
    QCOMPARE(log.events(),
             (QStringList{"Подтверждение: Добавить новые приборы в базу данных?",
                          "busy: Добавление новых приборов в БД...", "hide", "Ошибка: Отказано сервером"}));
    // The form is still there with its input, so the user can try again. It also stays with the
    // unique_ptr, which is why nothing is released here.
    QCOMPARE(cell<QLineEdit>(form.get(), 0, ManId)->text(), QStringLiteral("BMT"));
}

void MeterEditTest::savedListIsOfferedAsAFile_data()
{
    QTest::addColumn<QString>("answer");
    QTest::addColumn<QString>("exportError");
    QTest::addColumn<QStringList>("after"); // the events after the save's busy text

    // Declining leaves just the question: no export is called and no error follows.
    QTest::newRow("declined") << kNo << QString()
                              << QStringList{
                                     "Подтверждение: Данные успешно сохранены.\nСохранить список приборов в файл?"};
    QTest::newRow("export failed") << kYes << "Нет места на диске."
                                   << QStringList{
                                          "Подтверждение: Данные успешно сохранены.\nСохранить список приборов в файл?",
                                          "Ошибка: Нет места на диске."};
    // No program opens the file here (no desktop): the message names it in full.
    QTest::newRow("exported") << kYes << QString()
                              << QStringList{
                                     "Подтверждение: Данные успешно сохранены.\nСохранить список приборов в файл?",
                                     "Подтверждение: Файл сохранен. Открыть сейчас?",
                                     "Ошибка: Не удалось открыть файл /tmp/list.xlsx: в системе нет программы для "
                                     "файлов этого типа."};
}

void MeterEditTest::savedListIsOfferedAsAFile()
{
    QFETCH(QString, answer);
    QFETCH(QString, exportError);
    QFETCH(QStringList, after);

    std::unique_ptr<QWidget> form(open({{"CompanyId", kCompany}, {"AddressId", 1001}, {"New", true}}));
    QVERIFY(form);
    auto* type = cell<QComboBox>(form.get(), 0, DevType);
    type->setCurrentIndex(type->findData(22));
    cell<QLineEdit>(form.get(), 0, ManId)->setText("BMT");
    cell<QComboBox>(form.get(), 0, Manuf)->setCurrentIndex(1);
    // The export object gets either a file name or an error, never both, so each data row follows
    // one outcome.
    host.tableExportObject()->setProperty("answerFile",
                                          exportError.isEmpty() ? QStringLiteral("/tmp/list.xlsx") : QString());
    host.tableExportObject()->setProperty("answerError", exportError);
    UserLog log(host.sessionObject());
    log.answerBoxesWith(kYes);
    // The save's question is answered yes; the questions after the send get the case's answer.
    AnswerSwitch switcher(&log, answer);
    // Connected after the form has opened, so the first hide it sees is that of the save: the
    // save's own question is already answered with yes by then. The signal and slot are named as
    // text, which is checked only at run time, hence the QVERIFY.
    QVERIFY(connect(host.sessionObject(), SIGNAL(hideBusy()), &switcher, SLOT(switchAnswer())));
    // The editor closes whatever became of the file.
    QVERIFY(clickAndClose(form.release(), "pushButton_Save"));
    // Skips the save's question, its busy text and the hide, which are the same in all three
    // cases.
    QCOMPARE(log.events().mid(3), after);
    const QVariantList calls = host.tableExportObject()->property("calls").toList();
    // A failed export counts as a call too, because what matters here is that the user said yes.
    QCOMPARE(calls.size(), answer == kYes ? 1 : 0);
    if (!calls.isEmpty()) {
        QCOMPARE(calls.first().toMap().value("title").toString(), QStringLiteral("Приборы учета"));
        // The header comes from the address chosen in the form, here 1001.
        QCOMPARE(calls.first().toMap().value("header").toString(), QStringLiteral("Адрес: ул. Ленина, д. 5"));
    }
}

void MeterEditTest::fillActionsAndIdentNumCopy()
{
    std::unique_ptr<QWidget> form(open({{"CompanyId", kCompany}, {"AddressId", 1001}, {"New", true}}));
    QVERIFY(form);
    findWidget<QSpinBox>(form.get(), "spinBox_DevCount")->setValue(3);
    auto* source = cell<QSpinBox>(form.get(), 0, IdentNum);
    source->setValue(1234);
    // The cell's context menu leaves its row and column on the actions.
    emit source->customContextMenuRequested(QPoint());
    QVERIFY(QMetaObject::invokeMethod(findWidget<QAction>(form.get(), "action_AllNextInc"), "trigger"));
    // Filling goes downwards from the source row and adds one for each row: 1234 in row 0 gives
    // 1235 in row 1 and 1236 in row 2.
    QCOMPARE(cell<QSpinBox>(form.get(), 2, IdentNum)->value(), 1236);
    // Copies each row's IdentNum into its serial number, padded with zeros to eight digits, so
    // 1234 becomes "00001234".
    QVERIFY(QMetaObject::invokeMethod(findWidget<QAction>(form.get(), "action_IdentNum"), "trigger"));
    QStringList serials;
    for (int row = 0; row < 3; ++row)
        serials << cell<QLineEdit>(form.get(), row, Serial)->text();
    QCOMPARE(serials, (QStringList{"00001234", "00001235", "00001236"}));

    // The model column takes the manufacturer first.
    cell<QComboBox>(form.get(), 2, DevType)->setCurrentIndex(cell<QComboBox>(form.get(), 2, DevType)->findData(22));
    // Index 1 is Бетар, and index 1 of its models for type 22 is ВСГ-15. A choice other than the
    // first model makes a real copy differ from a box that was merely refilled.
    cell<QComboBox>(form.get(), 2, Manuf)->setCurrentIndex(1);
    cell<QComboBox>(form.get(), 2, Model)->setCurrentIndex(1);
    emit cell<QWidget>(form.get(), 2, Model)->customContextMenuRequested(QPoint());
    // Fills the rows above from row 2. The manufacturer reaches row 0 although no model can.
    QVERIFY(QMetaObject::invokeMethod(findWidget<QAction>(form.get(), "action_AllPrev"), "trigger"));
    QCOMPARE(cell<QComboBox>(form.get(), 0, Manuf)->currentText(), QStringLiteral("Бетар"));
    // Row 0 keeps type 0, whose filter lists no model with a resource.
    QCOMPARE(cell<QComboBox>(form.get(), 0, Model)->count(), 0);
    // With type 22 the rows above can list the models too. The action is then triggered again
    // without a new context menu, so it still works from the Model cell of row 2.
    for (int row : {0, 1})
        cell<QComboBox>(form.get(), row, DevType)
            ->setCurrentIndex(cell<QComboBox>(form.get(), row, DevType)->findData(22));
    QVERIFY(QMetaObject::invokeMethod(findWidget<QAction>(form.get(), "action_AllPrev"), "trigger"));
    QCOMPARE(cell<QComboBox>(form.get(), 0, Model)->currentText(), QStringLiteral("ВСГ-15"));
    QCOMPARE(cell<QComboBox>(form.get(), 1, Model)->currentText(), QStringLiteral("ВСГ-15"));
}

void MeterEditTest::addressChangeRefillsObjects()
{
    std::unique_ptr<QWidget> form(open({{"CompanyId", kCompany}, {"AddressId", 1001}, {"New", true}}));
    QVERIFY(form);
    findWidget<QSpinBox>(form.get(), "spinBox_DevCount")->setValue(2);
    // Row 1 leaves its first object, so the refill also has to replace a choice the user made.
    cell<QComboBox>(form.get(), 1, Object)->setCurrentIndex(1);
    UserLog log(host.sessionObject());
    FormDriver driver(form.get());
    QVERIFY(driver.chooseData("comboBox_Address", qint64(1002)));
    QCOMPARE(log.events(), (QStringList{"busy: Чтение списка адресов...", "hide"}));
    // Every row is refilled, not just the first: кв. 7 is the one object of address 1002.
    for (int row = 0; row < 2; ++row)
        QCOMPARE(itemTexts(cell<QComboBox>(form.get(), row, Object)), QStringList{"кв. 7"});

    // A failed load is shown after the busy text has gone; the rows keep what was loaded.
    QVERIFY(server.installFixture("Get_ObjectTable", tableRule({objectRow(2009, "")})));
    // The first change of address is already checked. Clearing leaves only the events of the
    // failing one.
    log.clear();
    QVERIFY(driver.chooseData("comboBox_Address", qint64(1001)));
    QCOMPARE(log.events(),
             (QStringList{"busy: Чтение списка адресов...", "hide", "Ошибка: Неправильный формат поля obj."}));
    // The one object in this reply has an empty name and is refused, so nothing was loaded. The
    // box is left empty instead of still offering кв. 7 of the previous address.
    QCOMPARE(cell<QComboBox>(form.get(), 0, Object)->count(), 0);
}

void MeterEditTest::listFiles_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QStringList>("rows"); // type, ManId, IdentNum, Ver, serial number
    QTest::addColumn<QString>("message");

    // TEST_DATA_DIR is a string literal set by the build and is joined with the file name at
    // compile time.
    const QString partly = QStringLiteral(TEST_DATA_DIR "/partly.zrv");
    // One bad line does not lose the file: the two readable rows are loaded, and the message names
    // the file as an error.
    QTest::newRow("CR LF with an unreadable line")
        << partly << QStringList{"7 BMT 12345678 1 12345678", "7 ABC 1234 2 SN-ABCDEF"}
        << "Ошибка: Не удалось прочитать некоторые строки из файла\n" + partly;
    // The double spaces in the expected rows are an empty ManId between two separators. The
    // serials are the IdentNum in eight digits, as in 5678 and "00005678".
    QTest::newRow("byte-order mark, LF") << QStringLiteral(TEST_DATA_DIR "/bom.zrv")
                                         << QStringList{"7  5678 3 00005678", "0  12345678 78 12345678"}
                                         << "Информация: Список приборов загружен из файла.";
    // The single default row has to survive a file that cannot be opened: type 0, no ManId, two
    // zeros and an empty serial behind the last space.
    QTest::newRow("missing file") << QStringLiteral(TEST_DATA_DIR "/missing.zrv") << QStringList{"0  0 0 "}
                                  << QStringLiteral("Ошибка: Не удалось открыть файл\n" TEST_DATA_DIR "/missing.zrv");
}

void MeterEditTest::listFiles()
{
    QFETCH(QString, file);
    QFETCH(QStringList, rows);
    QFETCH(QString, message);

    std::unique_ptr<QWidget> form(open({{"CompanyId", kCompany}, {"AddressId", 1001}, {"New", true}}));
    QVERIFY(form);
    const QStringList events = openListFile(form.get(), file);
    // Only the first and last events are compared, the file dialog and the final message, so what
    // the load shows between them is left open.
    QCOMPARE(events.last(), message);
    QCOMPARE(events.first(), QStringLiteral("file: Открыть файл со списком приборов учета"));
    QStringList shown;
    auto* table = findWidget<QTableWidget>(form.get(), "tableWidget_Result");
    for (int row = 0; row < table->rowCount(); ++row) {
        // Joins the five cells with spaces in the order given for the rows column, so one text
        // comparison covers a whole row.
        shown << QStringList{cell<QComboBox>(form.get(), row, DevType)->currentData().toString(),
                             cell<QLineEdit>(form.get(), row, ManId)->text(),
                             QString::number(cell<QSpinBox>(form.get(), row, IdentNum)->value()),
                             QString::number(cell<QSpinBox>(form.get(), row, Ver)->value()),
                             cell<QLineEdit>(form.get(), row, Serial)->text()}
                     .join(' ');
    }
    QCOMPARE(shown, rows);
    // The count box has to follow the loaded file. Otherwise it would disagree with the table the
    // next time the user changes it.
    QCOMPARE(findWidget<QSpinBox>(form.get(), "spinBox_DevCount")->value(), rows.size());
}

void MeterEditTest::listFileOverTheRowLimit()
{
    QTemporaryDir folder;
    const QString name = folder.filePath("long.zrv");
    QByteArray lines;
    // Writes 10000 lines, one more than the 9999 the message allows. They run from "07 10000000 1
    // BMT" to "07 10009999 1 BMT", so each is well formed and only their number is at fault.
    for (int line = 0; line < 10000; ++line)
        lines += QByteArray("07 ") + QByteArray::number(10000000 + line) + " 1 BMT\n";
    QVERIFY(writeFile(name, lines));

    std::unique_ptr<QWidget> form(open({{"CompanyId", kCompany}, {"AddressId", 1001}, {"New", true}}));
    QVERIFY(form);
    // A mark in the existing row. Finding it after the error shows that the file was refused as a
    // whole and the batch was not replaced by its first 9999 lines.
    cell<QLineEdit>(form.get(), 0, ManId)->setText("ZRI");
    QCOMPARE(openListFile(form.get(), name), (QStringList{"file: Открыть файл со списком приборов учета",
                                                          "Ошибка: В файле больше 9999 записей:\n" + name}));
    QCOMPARE(cell<QLineEdit>(form.get(), 0, ManId)->text(), QStringLiteral("ZRI"));
}

void MeterEditTest::newPulseCounterDefaults()
{
    UserLog log(host.sessionObject());
    // IsSalven opens the page of the pulse counter. The three opening requests are the same as for
    // a batch.
    std::unique_ptr<QWidget> form(
        open({{"CompanyId", kCompany}, {"AddressId", 1001}, {"New", true}, {"IsSalven", true}}));
    QVERIFY(form);
    QCOMPARE(commandNames(server.requests()), (QStringList{"Get_AddressTable", "Get_ModelTable", "Get_ObjectTable"}));
    QCOMPARE(findWidget<QStackedWidget>(form.get(), "stackedWidget")->currentWidget()->objectName(),
             QStringLiteral("page_Salven"));
    QVERIFY(findWidget<QLabel>(form.get(), "label_SalvenInfo")->text().isEmpty());
    QCOMPARE(findWidget<QLineEdit>(form.get(), "lineEdit_SalvenManId")->text(), QStringLiteral("UVB"));
    QCOMPARE(findWidget<QComboBox>(form.get(), "comboBox_SalvenDevType")->currentData().toInt(), 25);
    QCOMPARE(findWidget<QDateEdit>(form.get(), "dateEdit_Salven")->date(), QDate::currentDate());
    QCOMPARE(findWidget<QComboBox>(form.get(), "comboBox_SalvenManuf")->currentText(), QStringLiteral("Не указан"));
    // The counter's own type 25 does list Любой for the unknown manufacturer, whereas type 0 of a
    // batch row lists no model.
    QCOMPARE(findWidget<QComboBox>(form.get(), "comboBox_SalvenModel")->currentText(), QStringLiteral("Любой"));
    for (int channel = 0; channel < 4; ++channel) {
        const QString n = QString::number(channel);
        // Channels start unticked but already hold their defaults, so ticking one is enough to
        // begin filling it.
        QVERIFY(!findWidget<QGroupBox>(form.get(), "groupBox_Channel_" + n)->isChecked());
        QCOMPARE(findWidget<QLineEdit>(form.get(), "lineEdit_ManId_" + n)->text(), QStringLiteral("UVB"));
        QCOMPARE(findWidget<QComboBox>(form.get(), "comboBox_DevType_" + n)->currentData().toInt(), 0);
        QCOMPARE(findWidget<QComboBox>(form.get(), "comboBox_Obj_" + n)->currentText(), QStringLiteral("кв. 1"));
        QCOMPARE(findWidget<QSpinBox>(form.get(), "spinBox_Koef_" + n)->value(), 1);
        QCOMPARE(findWidget<QDoubleSpinBox>(form.get(), "doubleSpinBox_Ves_" + n)->value(), 1.0);
        // Type 0 offers no titles and no units. Both boxes fill once a type is chosen, as shown
        // below for channel 1.
        QCOMPARE(findWidget<QComboBox>(form.get(), "comboBox_Title_" + n)->count(), 0);
        QCOMPARE(findWidget<QComboBox>(form.get(), "comboBox_Ed_" + n)->count(), 0);
    }
    // A channel's type chooses its titles, units and models.
    auto* type = findWidget<QComboBox>(form.get(), "comboBox_DevType_1");
    type->setCurrentIndex(type->findData(2));
    QCOMPARE(findWidget<QComboBox>(form.get(), "comboBox_Title_1")->count(), 2);
    QCOMPARE(findWidget<QComboBox>(form.get(), "comboBox_Ed_1")->currentData().toInt(), 1);
    // Index 2 is Энергомера, whose only model suits type 2.
    findWidget<QComboBox>(form.get(), "comboBox_Manuf_1")->setCurrentIndex(2);
    QCOMPARE(itemTexts(findWidget<QComboBox>(form.get(), "comboBox_Model_1")), QStringList{"ЭС-1"});
    // The channel menu of the third channel offers the three others.
    findWidget<QGroupBox>(form.get(), "groupBox_Channel_2")->setChecked(true);
    QVERIFY(QMetaObject::invokeMethod(findWidget<QToolButton>(form.get(), "toolButton_Chan_2"), "click"));
    // The button opens its menu without waiting for a choice, so the test goes on and finds it as
    // the active popup.
    auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    QVERIFY(menu);
    QStringList offered;
    for (QAction* action : menu->actions()) {
        offered << action->text();
        // Each action remembers the channel whose button was pressed, counted from 0, while the
        // texts count from 1. The channel itself, Канал 3, is not offered as its own target.
        QCOMPARE(action->property("channel").toInt(), 2);
    }
    QCOMPARE(offered, (QStringList{"Канал 1", "Канал 2", "Канал 4"}));
    // Closed by hand, since nothing was chosen and an open popup would stay on into the next case.
    menu->close();
}

void MeterEditTest::refusedPulseCounterSaveKeepsTheForm()
{
    std::unique_ptr<QWidget> form(
        open({{"CompanyId", kCompany}, {"AddressId", 1001}, {"New", true}, {"IsSalven", true}}));
    QVERIFY(form);
    // Index 3 is Зеникс, which gives the counter a model of its own. Together with the channel
    // filled below, the checks pass and the request reaches the refusing server.
    findWidget<QComboBox>(form.get(), "comboBox_SalvenManuf")->setCurrentIndex(3);
    findWidget<QGroupBox>(form.get(), "groupBox_Channel_3")->setChecked(true);
    auto* type = findWidget<QComboBox>(form.get(), "comboBox_DevType_3");
    type->setCurrentIndex(type->findData(2));
    findWidget<QComboBox>(form.get(), "comboBox_Manuf_3")->setCurrentIndex(2);
    QVERIFY(server.installFixture("Add_Salven", refusedRule("OK", 151)));
    UserLog log(host.sessionObject());
    log.answerBoxesWith(kYes);
    QPointer<QWidget> alive(form.get());
    click(form.get(), "pushButton_Save");
    // A form that closed itself with deleteLater would still exist at this point. Delivering the
    // pending deletions now makes such a form disappear, so the pointer check below means
    // something.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(alive);
    QCOMPARE(log.events(), (QStringList{"Подтверждение: Добавить новое устройство и приборы в базу данных?",
                                        "busy: Добавление нового устройства и приборов в БД...", "hide",
                                        "Ошибка: Отказано сервером"}));
    // The array has an entry for each of the four channels, ticked or not, so channel 3 is at
    // index 3. Type 2 and Энергомера give the model 31, with the first title and unit.
    const QJsonObject channel =
        server.lastRequest().value("json").toObject().value("channels").toArray().at(3).toObject();
    QCOMPARE(channel.value("modelId").toInt(), 31);
    QCOMPARE(channel.value("titleId").toInt(), 1);
    QCOMPARE(channel.value("edId").toInt(), 1);
}

void MeterEditTest::storedPulseCounterAndExchange()
{
    // Derives the numbers from the channel: channel 2 gets identNum 1002 and the serial "1002".
    // The title, unit, pulse weight and start value lie deeper, in the first element of data.imp.
    const auto channel = [](int n, qint64 device, int devType, int manufId, int modelId, int titleId, int edId) {
        return QJsonObject{
            {"channel", n},
            {"deviceId", device},
            {"manId", "BMT"},
            {"identNum", 1000 + n},
            {"ver", 1},
            {"devType", devType},
            {"zavNum", QString::number(1000 + n)},
            {"manufId", manufId},
            {"modelId", modelId},
            {"dateInstall", "2024-03-15"},
            {"objId", 2002},
            {"transKoef", 2},
            {"data",
             QJsonObject{{"imp", QJsonArray{QJsonObject{
                                     {"titleId", titleId}, {"edId", edId}, {"impW", 0.01}, {"startVal", 12.5}}}}}}};
    };
    // The channel list is irregular on purpose. Channel 0 comes twice, with the meters 15 and 99,
    // and the first must win; channels 1 and 3 are missing; and the last element is the bare
    // number 5, which must not stop the load.
    QVERIFY(server.installFixture(
        "Get_SalvenTable",
        tableRule({QJsonObject{{"manId", "ZRI"},
                               {"identNum", 70010001},
                               {"devType", 25},
                               {"manufId", 2},
                               {"modelId", 22},
                               {"dateProizv", "2023-11-20"},
                               {"channels", QJsonArray{channel(0, 15, 7, 1, 11, 44, 10), channel(0, 99, 2, 3, 31, 2, 2),
                                                       channel(2, 16, 2, 3, 31, 2, 2), 5}}}})));
    std::unique_ptr<QWidget> form(
        open({{"CompanyId", kCompany}, {"DeviceId", 6001}, {"AddressId", 1001}, {"IsSalven", true}}));
    QVERIFY(form);
    // Index 3 follows the three requests of any opening. The stored counter is asked for by its id
    // and its address.
    const QJsonObject load = server.requests().at(3);
    QCOMPARE(commandNames({load}), QStringList{"Get_SalvenTable"});
    QCOMPARE(fieldMap(load).value("Id"), "6001");
    QCOMPARE(fieldMap(load).value("AddressId"), "1001");
    QCOMPARE(findWidget<QLabel>(form.get(), "label_SalvenInfo")->text(),
             QStringLiteral("Идентификатор прибора в БД: 6001"));
    QCOMPARE(findWidget<QComboBox>(form.get(), "comboBox_SalvenModel")->currentText(), QStringLiteral("СИ-4"));
    // The first element of a channel fills it.
    auto* first = findWidget<QGroupBox>(form.get(), "groupBox_Channel_0");
    QVERIFY(first->isChecked());
    // The id of the stored meter is kept on the group box, so it has to move together with the
    // visible fields.
    QCOMPARE(first->property("deviceId").toLongLong(), 15);
    QCOMPARE(findWidget<QComboBox>(form.get(), "comboBox_Model_0")->currentText(), QStringLiteral("ВСХ-15"));
    QCOMPARE(findWidget<QComboBox>(form.get(), "comboBox_Obj_0")->currentText(), QStringLiteral("кв. 2"));
    QCOMPARE(findWidget<QDoubleSpinBox>(form.get(), "doubleSpinBox_Val_0")->value(), 12.5);
    QVERIFY(!findWidget<QGroupBox>(form.get(), "groupBox_Channel_1")->isChecked());
    QVERIFY(findWidget<QGroupBox>(form.get(), "groupBox_Channel_2")->isChecked());

    // Channel 1 and channel 2 (unticked, no stored meter) change places.
    auto* action = findWidget<QAction>(form.get(), "action_Chan_1");
    // Stands for choosing from the menu of channel 1: the property holds the source, 0, and the
    // action's name the target, 1. Both count from 0.
    action->setProperty("channel", 0);
    QVERIFY(QMetaObject::invokeMethod(action, "trigger"));
    auto* second = findWidget<QGroupBox>(form.get(), "groupBox_Channel_1");
    QVERIFY(second->isChecked());
    QVERIFY(!first->isChecked());
    QCOMPARE(second->property("deviceId").toLongLong(), 15);
    // An id of 0 marks a channel with no stored meter. If 15 stayed behind here, two channels
    // would claim the same meter.
    QCOMPARE(first->property("deviceId").toLongLong(), 0);
    QCOMPARE(findWidget<QComboBox>(form.get(), "comboBox_Model_1")->currentText(), QStringLiteral("ВСХ-15"));
    // Titles and units depend on the type, so they can be chosen only once the target's lists suit
    // the type that came over. Title 44 and unit 10 show that they arrived.
    QCOMPARE(findWidget<QComboBox>(form.get(), "comboBox_Title_1")->currentData().toInt(), 44);
    QCOMPARE(findWidget<QComboBox>(form.get(), "comboBox_Ed_1")->currentData().toInt(), 10);
    QCOMPARE(findWidget<QLineEdit>(form.get(), "lineEdit_ZavNum_1")->text(), QStringLiteral("1000"));
    // The exchange goes both ways: the first channel takes over the untouched defaults of the
    // second, with ManId "UVB" and no titles.
    QCOMPARE(findWidget<QLineEdit>(form.get(), "lineEdit_ManId_0")->text(), QStringLiteral("UVB"));
    QCOMPARE(findWidget<QComboBox>(form.get(), "comboBox_Title_0")->count(), 0);

    // The save sends each meter under its new channel.
    UserLog log(host.sessionObject());
    log.answerBoxesWith(kYes);
    QVERIFY(clickAndClose(form.release(), "pushButton_Save"));
    const QJsonObject body = server.lastRequest().value("json").toObject();
    QCOMPARE(body.value("CMD").toString(), QStringLiteral("Upd_Salven"));
    QCOMPARE(body.value("id").toInt(), 6001);
    const QJsonArray channels = body.value("channels").toArray();
    QCOMPARE(channels.size(), 4);
    // An unticked channel is sent as its number alone, without a meter, which keeps the array at
    // four elements.
    QCOMPARE(channels.at(0).toObject(), (QJsonObject{{"channel", 0}}));
    QCOMPARE(channels.at(1).toObject().value("deviceId").toInt(), 15);
    QCOMPARE(channels.at(2).toObject().value("deviceId").toInt(), 16);
    QCOMPARE(log.events(), (QStringList{"Подтверждение: Сохранить изменения для устройства и приборов?",
                                        "busy: Сохранение данных устройства и приборов в БД...", "hide",
                                        "Информация: Данные успешно сохранены."}));
}

void MeterEditTest::pulseCounterReadsTextFields_data()
{
    QTest::addColumn<QJsonValue>("stored"); // the counter's and its channel's ManId and serial
    QTest::addColumn<QString>("manId");
    QTest::addColumn<QString>("zavNum");
    QTest::addColumn<QString>("refusal"); // of an unchanged save; none: it sends the texts back

    // The server keeps some text fields as numbers: they read as their decimal texts.
    QTest::newRow("numbers") << QJsonValue(123) << "123"
                             << "123"
                             << "";
    // Null is no stored code: it shows empty, not the new counter's "UVB", and is not saved.
    QTest::newRow("nulls") << QJsonValue() << ""
                           << ""
                           << "Ошибка: ManId указан неверно.";
}

void MeterEditTest::pulseCounterReadsTextFields()
{
    QFETCH(QJsonValue, stored);
    QFETCH(QString, manId);
    QFETCH(QString, zavNum);
    QFETCH(QString, refusal);

    // The same stored value is put into ManId and serial of both the channel and the counter, so
    // one data row covers the four fields.
    const QJsonObject channel{
        {"channel", 0},
        {"deviceId", 15},
        {"manId", stored},
        {"identNum", 1000},
        {"ver", 1},
        {"devType", 7},
        {"zavNum", stored},
        {"manufId", 1},
        {"modelId", 11},
        {"dateInstall", "2024-03-15"},
        {"objId", 2002},
        {"transKoef", 2},
        {"data", QJsonObject{{"imp", QJsonArray{QJsonObject{
                                         {"titleId", 44}, {"edId", 10}, {"impW", 0.01}, {"startVal", 12.5}}}}}}};
    QVERIFY(server.installFixture("Get_SalvenTable", tableRule({QJsonObject{{"manId", stored},
                                                                            {"identNum", 70010001},
                                                                            {"devType", 25},
                                                                            {"zavNum", stored},
                                                                            {"manufId", 2},
                                                                            {"modelId", 22},
                                                                            {"dateProizv", "2023-11-20"},
                                                                            {"channels", QJsonArray{channel}}}})));
    std::unique_ptr<QWidget> form(
        open({{"CompanyId", kCompany}, {"DeviceId", 6001}, {"AddressId", 1001}, {"IsSalven", true}}));
    QVERIFY(form);
    QCOMPARE(findWidget<QLineEdit>(form.get(), "lineEdit_SalvenManId")->text(), manId);
    QCOMPARE(findWidget<QLineEdit>(form.get(), "lineEdit_SalvenZavNum")->text(), zavNum);
    QCOMPARE(findWidget<QLineEdit>(form.get(), "lineEdit_ManId_0")->text(), manId);
    QCOMPARE(findWidget<QLineEdit>(form.get(), "lineEdit_ZavNum_0")->text(), zavNum);

    UserLog log(host.sessionObject());
    log.answerBoxesWith(kYes);
    if (!refusal.isEmpty()) {
        // Drops the requests of the load, so that the empty list below speaks for the refused save
        // alone.
        server.reset();
        click(form.get(), "pushButton_Save");
        // The error stands alone, with no question and no busy text: the counter's own ManId is
        // checked before the user is asked to confirm.
        QCOMPARE(log.events(), QStringList{refusal});
        QVERIFY(server.requests().isEmpty());
        return;
    }
    QVERIFY(clickAndClose(form.release(), "pushButton_Save"));
    const QJsonObject body = server.lastRequest().value("json").toObject();
    const QJsonObject sentChannel = body.value("channels").toArray().first().toObject();
    // toString() gives an empty text for a JSON number, so the comparison with "123" also shows
    // that the values are sent as texts.
    QCOMPARE((QStringList{body.value("manId").toString(), body.value("zavNum").toString(),
                          sentChannel.value("manId").toString(), sentChannel.value("zavNum").toString()}),
             (QStringList{manId, zavNum, manId, zavNum}));
}

void MeterEditTest::pulseCounterSave()
{
    std::unique_ptr<QWidget> form(
        open({{"CompanyId", kCompany}, {"AddressId", 1001}, {"New", true}, {"IsSalven", true}}));
    QVERIFY(form);
    findWidget<QComboBox>(form.get(), "comboBox_SalvenManuf")->setCurrentIndex(3);
    findWidget<QLineEdit>(form.get(), "lineEdit_SalvenZavNum")->setText("70010009");
    // Channels 0 and 2 are ticked and 1 and 3 are not, so the array must keep empty places between
    // and behind the meters.
    for (int channel : {0, 2}) {
        const QString n = QString::number(channel);
        findWidget<QGroupBox>(form.get(), "groupBox_Channel_" + n)->setChecked(true);
        auto* type = findWidget<QComboBox>(form.get(), "comboBox_DevType_" + n);
        type->setCurrentIndex(type->findData(22));
        findWidget<QComboBox>(form.get(), "comboBox_Manuf_" + n)->setCurrentIndex(1);
        findWidget<QLineEdit>(form.get(), "lineEdit_ManId_" + n)->setText("BMT");
        findWidget<QDateEdit>(form.get(), "dateEdit_Install_" + n)->setDate(QDate(2026, 12, 1));
    }
    // Differs from the installation date of the channels, 2026-12-01, so an exchange of the two
    // dates would be noticed.
    findWidget<QDateEdit>(form.get(), "dateEdit_Salven")->setDate(QDate(2026, 11, 30));
    UserLog log(host.sessionObject());
    log.answerBoxesWith(kYes);
    QVERIFY(clickAndClose(form.release(), "pushButton_Save"));
    QJsonObject body = server.lastRequest().value("json").toObject();
    // The transport's own field.
    body.remove("ClientVer");
    // What the case does not set comes from the form's defaults: the first object, 2001, the first
    // model for type 22, 11, its first title and unit, 5 and 10, a pulse weight of 1 and a start
    // value of 0.
    const QJsonObject meter{{"channel", 0},   {"manId", "BMT"}, {"identNum", 0},
                            {"ver", 0},       {"devType", 22},  {"zavNum", ""},
                            {"manufId", 1},   {"modelId", 11},  {"dateInstall", "2026-12-01"},
                            {"objId", 2001},  {"transKoef", 1}, {"titleId", 5},
                            {"edId", 10},     {"impW", 1},      {"startVal", 0},
                            {"postfixNum", 0}};
    // The second ticked channel was filled in exactly like the first, so only the channel number
    // differs.
    QJsonObject third = meter;
    third.insert("channel", 2);
    // Both sides are compared as compact text, so a failure prints their contents. QJsonObject
    // orders its keys itself, so the order in which they are written here does not matter.
    QCOMPARE(QJsonDocument(body).toJson(QJsonDocument::Compact),
             QJsonDocument(QJsonObject{{"CMD", "Add_Salven"},
                                       {"CompanyId", 101},
                                       {"addressId", 1001},
                                       {"manId", "UVB"},
                                       {"identNum", 0},
                                       {"ver", 0},
                                       {"devType", 25},
                                       {"zavNum", "70010009"},
                                       {"dateProizv", "2026-11-30"},
                                       {"manufId", 2},
                                       {"modelId", 22},
                                       {"channels", QJsonArray{meter, QJsonObject{{"channel", 1}}, third,
                                                               QJsonObject{{"channel", 3}}}}})
                 .toJson(QJsonDocument::Compact));
    QCOMPARE(log.events().first(), QStringLiteral("Подтверждение: Добавить новое устройство и приборы в базу данных?"));
}

void MeterEditTest::pulseCounterChecks_data()
{
    QTest::addColumn<QString>("field"); // the widget the case changes
    // Read according to the kind of widget: the text of a line edit or the type code of a combo
    // box. A group box is unticked whatever stands here.
    QTest::addColumn<QString>("value");
    QTest::addColumn<QStringList>("events");

    QTest::newRow("counter ManId") << "lineEdit_SalvenManId"
                                   << "UV" << QStringList{"Ошибка: ManId указан неверно."};
    // Channel 1 is the only one the case ticks, so unticking it leaves the counter without a
    // meter. Like the counter's ManId, this is refused before any question.
    QTest::newRow("no channel") << "groupBox_Channel_1"
                                << "off" << QStringList{"Ошибка: Не указаны подключенные приборы."};
    // Faults inside a channel are found later than those of the counter: the question is already
    // answered and the busy text shown when the check stops the save.
    QTest::newRow("channel ManId") << "lineEdit_ManId_1"
                                   << "BM"
                                   << QStringList{"Подтверждение: Добавить новое устройство и приборы в базу данных?",
                                                  "busy: Добавление нового устройства и приборов в БД...", "hide",
                                                  "Ошибка: ManId указан неверно для канала 1"};
    // Type 0 offers no models, so the change empties the model box that type 22 had filled.
    QTest::newRow("channel type without models")
        << "comboBox_DevType_1"
        << "0"
        << QStringList{"Подтверждение: Добавить новое устройство и приборы в базу данных?",
                       "busy: Добавление нового устройства и приборов в БД...", "hide",
                       "Ошибка: Модель указана неверно для канала 1"};
}

void MeterEditTest::pulseCounterChecks()
{
    QFETCH(QString, field);
    QFETCH(QString, value);
    QFETCH(QStringList, events);

    std::unique_ptr<QWidget> form(
        open({{"CompanyId", kCompany}, {"AddressId", 1001}, {"New", true}, {"IsSalven", true}}));
    QVERIFY(form);
    // Sets up a channel that would pass the checks, so the error of a case comes from the one
    // widget changed afterwards.
    findWidget<QGroupBox>(form.get(), "groupBox_Channel_1")->setChecked(true);
    auto* type = findWidget<QComboBox>(form.get(), "comboBox_DevType_1");
    type->setCurrentIndex(type->findData(22));
    findWidget<QComboBox>(form.get(), "comboBox_Manuf_1")->setCurrentIndex(1);
    // Looked up as a plain QWidget because the cases name different kinds. A kind that none of the
    // casts below knows would stay unchanged, so a new one needs its own branch.
    QWidget* changed = findWidget<QWidget>(form.get(), field);
    if (auto* line = qobject_cast<QLineEdit*>(changed))
        line->setText(value);
    else if (auto* group = qobject_cast<QGroupBox*>(changed))
        group->setChecked(false);
    else if (auto* box = qobject_cast<QComboBox*>(changed))
        box->setCurrentIndex(box->findData(value.toInt()));
    UserLog log(host.sessionObject());
    log.answerBoxesWith(kYes);
    // Removes the requests of the opening. Each of these cases must be stopped before anything is
    // sent.
    server.reset();
    click(form.get(), "pushButton_Save");
    QCOMPARE(log.events(), events);
    QVERIFY(server.requests().isEmpty());
}

void MeterEditTest::pulseCounterAddressReloadsObjects()
{
    std::unique_ptr<QWidget> form(
        open({{"CompanyId", kCompany}, {"AddressId", 1001}, {"New", true}, {"IsSalven", true}}));
    QVERIFY(form);
    // Channel 3 is unticked and gets its second object, so the reload has to replace a choice even
    // in a channel that is not in use.
    findWidget<QComboBox>(form.get(), "comboBox_Obj_3")->setCurrentIndex(1);
    FormDriver driver(form.get());
    // This page has an address box of its own, apart from the comboBox_Address of the batch.
    QVERIFY(driver.chooseData("comboBox_SalvenAddress", qint64(1002)));
    QCOMPARE(fieldMap(server.lastRequest()).value("AddressId"), "1002");
    for (int channel = 0; channel < 4; ++channel)
        QCOMPARE(itemTexts(findWidget<QComboBox>(form.get(), "comboBox_Obj_" + QString::number(channel))),
                 QStringList{"кв. 7"});
}

void MeterEditTest::cancelCloses()
{
    // A guarded pointer, not an owning one, because the cancelled form may delete itself; the
    // pointer then turns null and does not dangle.
    QPointer<QWidget> form(open({{"CompanyId", kCompany}, {"New", true}}));
    QVERIFY(form);
    // Clears the requests made on opening, so that whatever the server has afterwards belongs to
    // the cancel.
    server.reset();
    verifyCancelCloses(form);
}

// Both AnswerSwitch and the test class carry Q_OBJECT in this .cpp, so the .moc include that
// follows has to stay behind their definitions.
QTEST_MAIN(MeterEditTest)
#include "MeterEditTest.moc"
