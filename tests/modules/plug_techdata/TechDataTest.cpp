/*
 * Checks the device form of a plugin by loading it into a test host whose server answers with
 * prepared JSON. Each test installs its replies, opens the form through open(), and compares the
 * widgets, the commands the server received and the events UserLog recorded. Opening already sends
 * both commands, so replies and saved session values must be in place before it, and a log must
 * exist before the action it is to record. The module is loaded once, init() renews the default
 * replies for each test, and the clock stands at one moment for the whole run.
 */
#include "../DeviceListsSupport.h"

#include "frame/Clock.h"
#include "iface/ModuleInterface.h"

#include <QDateEdit>
#include <QLabel>
#include <QTest>

#include <memory>

using talvix::test::commandNames;
using talvix::test::PluginHost;
using talvix::test::StandinServer;
using talvix::test::UserLog;
using namespace devicelists;

namespace {

// UserLog's wording of the busy window: the text it showed after "busy: ", and a bare "hide" when
// it went. Tests compare whole event lists, so the order counts too.
const QString kBusyInit = QStringLiteral("busy: Инициализация интерфейса...");
const QString kBusyTable = QStringLiteral("busy: Запрос таблицы технологических данных...");
const QString kHide = QStringLiteral("hide");

// The fields surface in different places: infoText in the form's label, modelName and zavNum in
// the export header. With resCode 2 the values of volume() come out as "Объем" in м³.
QJsonObject cardRow()
{
    return {{"resCode", 2}, {"modelName", "ВСХ-15"}, {"zavNum", "12345678"}, {"infoText", "Водосчетчик"}};
}

// An undefined `values` leaves the key out of the record, which is a different case from an empty
// array; dataTexts needs the first, opensWithCardAndTable the second.
QJsonObject record(qint64 id, const QJsonValue& values)
{
    QJsonObject row{{"id", double(id)}, {"date", "2024-03-20 10:00:00"}, {"dateRec", "2024-03-20 10:00:30"}};
    if (!values.isUndefined())
        row.insert("values", values);
    return row;
}

// A null QString gives a value without "val", meaning no reading. The test is isNull(), so an
// empty but non-null string would still be inserted.
QJsonObject volume(const QString& reading)
{
    QJsonObject value{{"titleId", 5}, {"edId", 10}, {"prefixNum", 0}, {"postfixNum", 0}};
    if (!reading.isNull())
        value.insert("val", reading);
    return value;
}

} // namespace

class TechDataTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanupTestCase();

    void metadata();
    void accessRule_data();
    void accessRule();
    void openingParameters_data();
    void openingParameters();
    void opensWithCardAndTable();
    void dataTexts_data();
    void dataTexts();
    void periodLimits_data();
    void periodLimits();
    void swappedDatesAreSavedAndSent();
    void savedDatesAreRestored();
    void failures_data();
    void failures();
    void refusedRefresh();
    void exportHasDeviceTitle();

private:
    // Returns null when the module refuses the parameters. The caller owns the form and puts it in
    // a unique_ptr.
    QWidget* open(const QJsonObject& parameters, ushort accountType = 1);
    QDateEdit* dateEdit(QWidget* form, const char* name) { return child<QDateEdit>(form, name); }

    // The process id in the name keeps two test runs on one machine apart. Members are destroyed
    // in reverse order, so the host goes before the server it talks to.
    StandinServer server{QStringLiteral("techdata-%1").arg(QCoreApplication::applicationPid())};
    PluginHost host;
    QTranslator translator;
    module::Interface* techData = nullptr;
};

void TechDataTest::initTestCase()
{
    // startHost reports success as an empty string, and otherwise the reason, which becomes the
    // failure message.
    const QString why = startHost(&host, server, &translator);
    QVERIFY2(why.isEmpty(), qPrintable(why));
    techData = host.loadModule(talvix::test::pluginPath(QStringLiteral("plug_techdata")));
    QVERIFY2(techData, qPrintable(host.error()));
    // The form takes its first period from today's date, so a fixed clock makes the expected
    // DateStart and DateEnd constant.
    talvix::Clock::set(QDateTime(QDate(2024, 3, 25), QTime(13, 40)));
}

void TechDataTest::cleanupTestCase()
{
    // A null QDateTime replaces the fixed moment set in initTestCase.
    talvix::Clock::set(QDateTime());
}

// Qt Test calls this before each test function and again before each of its data rows. The
// defaults are one valid card and a table without records; a test that needs more installs its own
// reply for the same command.
void TechDataTest::init()
{
    QVERIFY(startTest(&host, server));
    QVERIFY(server.installFixture(QStringLiteral("Get_DeviceInfo"), tableRule({cardRow()})));
    QVERIFY(server.installFixture(QStringLiteral("Get_TechnicalData"), tableRule({})));
}

QWidget* TechDataTest::open(const QJsonObject& parameters, ushort accountType)
{
    // The 0 is the organisation id: these forms are opened without an organisation.
    return host.openForm(techData, accountType, 0, parameters);
}

void TechDataTest::metadata()
{
    QCOMPARE(techData->name(), QStringLiteral("plug_techdata"));
    QCOMPARE(techData->version(), QStringLiteral("1.0.0"));
    QCOMPARE(techData->title(), QStringLiteral("Технологические данные"));
    QCOMPARE(techData->icon(), QStringLiteral("job"));
    QCOMPARE(techData->order(), 8);
    QVERIFY(!techData->showInMenu());
    QVERIFY(!techData->showOnToolBar());
    QVERIFY(!techData->showOnHomePage());
}

void TechDataTest::accessRule_data()
{
    // Qt Test matches the type of each streamed cell to its column, and QFETCH must name that type
    // too, hence the ushort casts in the rows.
    QTest::addColumn<ushort>("accountType");
    QTest::addColumn<bool>("allowed");
    QTest::newRow("none") << ushort(0) << false;
    QTest::newRow("root") << ushort(1) << true;
    QTest::newRow("organisation administrator") << ushort(129) << true;
    QTest::newRow("organisation user") << ushort(130) << false;
}

void TechDataTest::accessRule()
{
    QFETCH(ushort, accountType);
    QFETCH(bool, allowed);
    QCOMPARE(techData->isAllowed(accountType, true), allowed);
    // With false as the second argument even the types allowed above, 1 and 129, are refused.
    QVERIFY(!techData->isAllowed(accountType, false));
}

// Refused rows have an error and no sentId, accepted rows the reverse. The id may come as a number
// or as text, and both go out as "123"; 1.5 is refused rather than cut to 1.
void TechDataTest::openingParameters_data()
{
    QTest::addColumn<QJsonObject>("parameters");
    QTest::addColumn<QString>("error");
    QTest::addColumn<QString>("sentId");
    QTest::newRow("none") << QJsonObject() << QStringLiteral("Ошибка: Не найден список параметров.") << QString();
    QTest::newRow("no device") << QJsonObject{{"CompanyId", 5}}
                               << QStringLiteral("Ошибка: Не найден параметр DeviceId.") << QString();
    QTest::newRow("letters") << QJsonObject{{"DeviceId", "abc"}}
                             << QStringLiteral("Ошибка: Неверный формат параметра DeviceId.") << QString();
    QTest::newRow("fraction") << QJsonObject{{"DeviceId", 1.5}}
                              << QStringLiteral("Ошибка: Неверный формат параметра DeviceId.") << QString();
    QTest::newRow("number") << QJsonObject{{"DeviceId", 123}} << QString() << QStringLiteral("123");
    QTest::newRow("text") << QJsonObject{{"DeviceId", "123"}} << QString() << QStringLiteral("123");
}

void TechDataTest::openingParameters()
{
    QFETCH(QJsonObject, parameters);
    QFETCH(QString, error);
    QFETCH(QString, sentId);
    UserLog log(host.sessionObject());
    std::unique_ptr<QWidget> form(open(parameters));
    // A form must exist exactly when no error is expected. Checking this first means the branch
    // below sees a null form only in the rows that want one.
    QCOMPARE(bool(form), error.isEmpty());
    if (!form) {
        // The error is the sole event: the parameters are checked before the busy window appears
        // and before anything is sent.
        QCOMPARE(log.events(), QStringList{error});
        QVERIFY(server.requests().isEmpty());
        return;
    }
    // The card is asked for first, then the table, and both requests carry the same device id.
    QCOMPARE(commandNames(server.requests()), (QStringList{"Get_DeviceInfo", "Get_TechnicalData"}));
    for (const QJsonObject& request : server.requests())
        QCOMPARE(sentFields(request).value("DeviceId"), sentId);
}

void TechDataTest::opensWithCardAndTable()
{
    // One record has a reading and one an empty list, so the second row shows how an empty data
    // cell comes out.
    QVERIFY(server.installFixture(QStringLiteral("Get_TechnicalData"),
                                  tableRule({record(71, QJsonArray{volume("123.456")}), record(72, QJsonArray{})})));
    UserLog log(host.sessionObject());
    std::unique_ptr<QWidget> form(open({{"DeviceId", 5001}}));
    QVERIFY(form);
    QCOMPARE(log.events(), (QStringList{kBusyInit, kHide}));
    QCOMPARE(form->windowTitle(), QStringLiteral("Технологические данные"));
    QCOMPARE(child<QLabel>(form.get(), "label_Info")->text(),
             QStringLiteral(
                 "<table border=\"0\" cellpadding=\"2\" cellspacing=\"2\"><tr><td>Водосчетчик</td></tr></table>"));
    // The first opening asks for today to today.
    const Fields fields = sentFields(server.lastRequest());
    // Comparing the whole map also catches an extra field. The last request is the table's, as the
    // card is fetched before it.
    QCOMPARE(fields, (Fields{{"CMD", "Get_TechnicalData"},
                             {"DeviceId", "5001"},
                             {"DateStart", "2024-03-25"},
                             {"DateEnd", "2024-03-25"}}));
    QTableWidget* table = child<QTableWidget>(form.get(), "tableWidget_Result");
    QCOMPARE(headerTexts(table), (QStringList{"Id", "Дата получения", "Данные", "Дата записи"}));
    // The value with titleId 5, edId 10 and "123.456" turns into "Объем: 123.456 м³". The record's
    // "date" fills the second column and "dateRec" the last one.
    QCOMPARE(rowTexts(form.get(), 0),
             (QStringList{"71", "2024-03-20 10:00:00", "Объем: 123.456 м³", "2024-03-20 10:00:30"}));
    QCOMPARE(rowTexts(form.get(), 1).at(2), QString());
    QCOMPARE(table->item(0, 0)->textAlignment(), int(Qt::AlignCenter));
    QCOMPARE(table->item(0, 2)->textAlignment(), int(Qt::AlignLeft | Qt::AlignVCenter));
    // Row 1, the second one, has the grey background.
    QCOMPARE(table->item(1, 1)->background().color(), QColor(0xF0, 0xF0, 0xF0));
    QVERIFY(!(table->item(0, 2)->flags() & Qt::ItemIsEditable));
    QCOMPARE(child<QLabel>(form.get(), "label_ActCount")->text(), QStringLiteral("Всего записей: 2"));
    QVERIFY(button(form.get(), "toolButton_ActExcel")->isEnabled());
}

void TechDataTest::dataTexts_data()
{
    QTest::addColumn<int>("resourceCode");
    QTest::addColumn<QJsonValue>("values");
    QTest::addColumn<QString>("text");
    QTest::newRow("missing") << 2 << QJsonValue(QJsonValue::Undefined) << QString();
    QTest::newRow("two lines") << 2 << QJsonValue(QJsonArray{volume("1.5"), volume("2.5")})
                               << QStringLiteral("Объем: 1.5 м³\nОбъем: 2.5 м³");
    // A value without a reading adds nothing but still starts the next line.
    QTest::newRow("no reading between") << 2 << QJsonValue(QJsonArray{volume("1"), volume(QString()), volume("3")})
                                        << QStringLiteral("Объем: 1 м³\n\nОбъем: 3 м³");
    // A line break follows text that is already there. An empty first value leaves nothing to
    // break after, so the result is one line and not a blank line followed by the reading.
    QTest::newRow("no reading first") << 2 << QJsonValue(QJsonArray{volume(QString()), volume("3")})
                                      << QStringLiteral("Объем: 3 м³");
}

void TechDataTest::dataTexts()
{
    QFETCH(int, resourceCode);
    QFETCH(QJsonValue, values);
    QFETCH(QString, text);
    // insert() replaces the resCode that cardRow() set, so the data row decides the resource.
    QJsonObject card = cardRow();
    card.insert("resCode", resourceCode);
    QVERIFY(server.installFixture(QStringLiteral("Get_DeviceInfo"), tableRule({card})));
    QVERIFY(server.installFixture(QStringLiteral("Get_TechnicalData"), tableRule({record(1, values)})));
    std::unique_ptr<QWidget> form(open({{"DeviceId", 5001}}));
    QVERIFY(form);
    QCOMPARE(rowTexts(form.get(), 0).at(2), text);
}

void TechDataTest::periodLimits_data()
{
    QTest::addColumn<QDate>("end");
    QTest::addColumn<bool>("sent");
    // From 1 March to 4 May is 30 + 30 + 4 = 64 days between the two dates, which still passes; 5
    // May makes 65 and is refused. The limit counts the difference, not the calendar days
    // including both ends.
    QTest::newRow("64 days") << QDate(2024, 5, 4) << true;
    QTest::newRow("65 days") << QDate(2024, 5, 5) << false;
}

void TechDataTest::periodLimits()
{
    QFETCH(QDate, end);
    QFETCH(bool, sent);
    std::unique_ptr<QWidget> form(open({{"DeviceId", 5001}}));
    QVERIFY(form);
    // Forgets the two requests made by opening, so that an empty list below means the refresh sent
    // nothing.
    QVERIFY(server.reset());
    dateEdit(form.get(), "dateEdit")->setDate(QDate(2024, 3, 1));
    dateEdit(form.get(), "dateEdit_End")->setDate(end);
    UserLog log(host.sessionObject());
    QCOMPARE(refresh(form.get()), sent);
    if (sent) {
        QCOMPARE(sentFields(server.lastRequest()).value("DateEnd"), end.toString(Qt::ISODate));
        QCOMPARE(log.events(), (QStringList{kBusyTable, kHide}));
    } else {
        QVERIFY(server.requests().isEmpty());
        // The period is checked while the busy text is up. The text is hidden before the error box
        // appears, and no command goes out.
        QCOMPARE(log.events(), (QStringList{kBusyTable, kHide, "Ошибка: Слишком большой период выборки."}));
    }
}

void TechDataTest::swappedDatesAreSavedAndSent()
{
    std::unique_ptr<QWidget> form(open({{"DeviceId", 5001}}));
    QVERIFY(form);
    // The start is now nine days after the end. Changing a date only puts up the hint to refresh;
    // the dates are put in order when the refresh runs.
    dateEdit(form.get(), "dateEdit")->setDate(QDate(2024, 3, 10));
    dateEdit(form.get(), "dateEdit_End")->setDate(QDate(2024, 3, 1));
    QCOMPARE(child<QLabel>(form.get(), "label_ActCount")->text(), QStringLiteral("<--  Обновите таблицу"));
    QVERIFY(refresh(form.get()));
    const Fields fields = sentFields(server.lastRequest());
    QCOMPARE(fields.value("DateStart"), QStringLiteral("2024-03-01"));
    QCOMPARE(fields.value("DateEnd"), QStringLiteral("2024-03-10"));
    // The swap reaches the date fields and the saved session values too, not just the request. The
    // session keys are "Form_plug_techdata_" plus the widget's name.
    QCOMPARE(dateEdit(form.get(), "dateEdit")->date(), QDate(2024, 3, 1));
    QCOMPARE(host.session()->value("Form_plug_techdata_dateEdit", QVariant()).toDate(), QDate(2024, 3, 1));
    QCOMPARE(host.session()->value("Form_plug_techdata_dateEdit_End", QVariant()).toDate(), QDate(2024, 3, 10));
}

void TechDataTest::savedDatesAreRestored()
{
    // Saved before opening, because the form reads these when it is built; they take the place of
    // today's date in the first request.
    host.session()->setValue("Form_plug_techdata_dateEdit", QDate(2024, 2, 1));
    host.session()->setValue("Form_plug_techdata_dateEdit_End", QDate(2024, 2, 20));
    std::unique_ptr<QWidget> form(open({{"DeviceId", 5001}}));
    QVERIFY(form);
    const Fields fields = sentFields(server.lastRequest());
    QCOMPARE(fields.value("DateStart"), QStringLiteral("2024-02-01"));
    QCOMPARE(fields.value("DateEnd"), QStringLiteral("2024-02-20"));
}

// The 7 stands where an object is expected. In the last row the first record is good and stays in
// the table, and the message counts records from 1, so the bad one is "строка 2".
void TechDataTest::failures_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<QJsonObject>("rule");
    QTest::addColumn<QString>("error");
    QTest::addColumn<int>("rows");
    QTest::newRow("card refused") << "Get_DeviceInfo" << refusedRule("TABLE") << "Ошибка: Отказано сервером" << 0;
    QTest::newRow("no card") << "Get_DeviceInfo" << tableRule({})
                             << "Ошибка: Не удалось получить информацию об устройстве." << 0;
    QTest::newRow("card not an object") << "Get_DeviceInfo" << tableRule({7}) << "Ошибка: Неверный формат данных." << 0;
    QTest::newRow("table refused") << "Get_TechnicalData" << refusedRule("TABLE") << "Ошибка: Отказано сервером" << 0;
    QTest::newRow("record not an object") << "Get_TechnicalData" << tableRule({record(1, QJsonArray{}), 7})
                                          << "Ошибка: Неверный формат данных: строка 2." << 1;
}

void TechDataTest::failures()
{
    QFETCH(QString, command);
    QFETCH(QJsonObject, rule);
    QFETCH(QString, error);
    QFETCH(int, rows);
    QVERIFY(server.installFixture(command, rule));
    UserLog log(host.sessionObject());
    std::unique_ptr<QWidget> form(open({{"DeviceId", 5001}}));
    // The view still opens, with what it has, after the message.
    QVERIFY(form);
    QCOMPARE(log.events(), (QStringList{kBusyInit, kHide, error}));
    QCOMPARE(child<QTableWidget>(form.get(), "tableWidget_Result")->rowCount(), rows);
    // Export stays off after a failed load, even in the case where one row did arrive.
    QVERIFY(!button(form.get(), "toolButton_ActExcel")->isEnabled());
}

// A refused refresh hides the busy text before its message; the rows of the last load go.
void TechDataTest::refusedRefresh()
{
    std::unique_ptr<QWidget> form(open({{"DeviceId", 5001}}));
    QVERIFY(form);
    // Installed after opening, so the first load succeeds and the refusal meets the refresh alone.
    QVERIFY(server.installFixture(QStringLiteral("Get_TechnicalData"), refusedRule("TABLE")));
    UserLog log(host.sessionObject());
    QVERIFY(!refresh(form.get()));
    QCOMPARE(log.events(), (QStringList{kBusyTable, kHide, "Ошибка: Отказано сервером"}));
    QCOMPARE(child<QTableWidget>(form.get(), "tableWidget_Result")->rowCount(), 0);
    QCOMPARE(child<QLabel>(form.get(), "label_ActCount")->text(), QStringLiteral("<--  Обновите таблицу"));
}

void TechDataTest::exportHasDeviceTitle()
{
    QVERIFY(
        server.installFixture(QStringLiteral("Get_TechnicalData"), tableRule({record(71, QJsonArray{volume("1")})})));
    std::unique_ptr<QWidget> form(open({{"DeviceId", 5001}}));
    QVERIFY(form);
    UserLog log(host.sessionObject());
    // Both answers must be ready before the click: it runs the export and the question about
    // opening the file to their end before it returns.
    log.answerBoxesWith(QStringLiteral("Отмена"));
    host.tableExportObject()->setProperty("answerFile", "/tmp/techdata.xml");
    button(form.get(), "toolButton_ActExcel")->click();
    const QVariantList calls = host.tableExportObject()->property("calls").toList();
    QCOMPARE(calls.size(), 1);
    QCOMPARE(calls.at(0).toMap().value("title").toString(), QStringLiteral("Технологические данные"));
    // Built from modelName and zavNum of cardRow(), with "№" before the number.
    QCOMPARE(calls.at(0).toMap().value("header").toString(), QStringLiteral("ВСХ-15, №12345678"));
    QCOMPARE(log.events(), QStringList{"Подтверждение: Файл сохранен. Открыть сейчас?"});
}

// Supplies main() with an application object, which widgets need. The .moc include after it is
// required because the Q_OBJECT class is defined in this .cpp.
QTEST_MAIN(TechDataTest)
#include "TechDataTest.moc"
