/*
 * Drives the report form of the plug_reportbuilder module through its widgets and compares the
 * requests it sends, the table it fills and the XML workbook it exports with fixed expectations.
 * One host, one server and one loaded module serve the whole run, while init() reinstalls the
 * basic server answers before each test and each data row. A test opens its own form, sets the
 * filters with prepare(), and then load() installs the report rows and refreshes the table. For
 * the workbook, exported() clicks the export button and returns the written bytes, which parse()
 * turns back into rows. A server answer has to be installed before the widget action that asks for
 * it, because choosing an organisation or a report kind can already send requests.
 */
#include "../DeviceListsSupport.h"

#include "ReportKinds.h"
#include "ReportWorkbook.h"

#include "frame/Clock.h"
#include "iface/ModuleInterface.h"

#include <QCoreApplication>
#include <QDateEdit>
#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QFile>
#include <QLabel>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QXmlStreamReader>

#include <memory>

using talvix::test::PluginHost;
using talvix::test::StandinServer;
using talvix::test::UserLog;
using namespace devicelists;
using plug_reportbuilder::ReportWorkbook;

namespace {

// The two command names serve twice: as the name under which a fixture is installed and as the CMD
// field expected in the request.
const QString kReport = QStringLiteral("Get_Report");
const QString kDevices = QStringLiteral("Get_Devices");
// The text as UserLog records it, with the message box title before the colon, so it compares
// directly with an entry of events().
const QString kStructureError = QStringLiteral("Ошибка: Неверная структура данных");
// The ampersand here and the angle brackets in the address have a meaning of their own in XML.
// workbookRows() finds both texts unchanged after parsing, which fails if the export writes them
// unescaped.
const QString kOrganisation = QStringLiteral("ООО «Свет & Тепло»");
const QString kAddress = QStringLiteral("ул. <Новая>, д. 1");
const qint64 kAddressId = 5001;

// One reading as the server sends it; val is a string, as the sheets parse it themselves. In the
// electricity rows postfixNum picks the tariff column: 1 and 2 are the tariffs, and 0 is a total
// register that is shown under tariff 1.
QJsonObject value(int titleId, const QString& val, int postfixNum = 0, int edId = 0)
{
    return {{QStringLiteral("titleId"), titleId},
            {QStringLiteral("edId"), edId},
            {QStringLiteral("prefixNum"), 0},
            {QStringLiteral("postfixNum"), postfixNum},
            {QStringLiteral("val"), val}};
}

// A reading of the heat archive, which carries two numbers: val, the counter or the measured
// value, and rashod, the consumption of that day. Temperatures and pressures pass a null rashod.
QJsonObject archive(int titleId, int postfixNum, const QString& val, const QString& rashod, int edId = 0)
{
    QJsonObject record = value(titleId, val, postfixNum, edId);
    // The test is for null, not for empty: QString() leaves the field out, while an empty but
    // non-null string would be sent as an empty field.
    if (!rashod.isNull())
        record.insert(QStringLiteral("rashod"), rashod);
    return record;
}

// A meter with the readings at both ends of the period. The dates are the same for every meter and
// carry a time that the sheets drop: "2024-01-31 23:00" is expected as 31.01.2024.
QJsonObject meter(int devType, const QString& model, const QString& serial, const QJsonArray& start,
                  const QJsonArray& end, const QJsonValue& koef = QJsonValue())
{
    QJsonObject device{{QStringLiteral("devType"), devType},
                       {QStringLiteral("modelName"), model},
                       {QStringLiteral("zavNum"), serial},
                       {QStringLiteral("startDate"), QStringLiteral("2024-01-01 00:00")},
                       {QStringLiteral("endDate"), QStringLiteral("2024-01-31 23:00")},
                       {QStringLiteral("startValues"), start},
                       {QStringLiteral("endValues"), end}};
    if (!koef.isUndefined())
        device.insert(QStringLiteral("transKoef"), koef);
    return device;
}

// One place with its meters. objType decides the row colour and the total a meter counts in: 3 is
// residential, 4 common areas, 5 non-residential and 8 a building-wide meter. Without a code the
// field is left out, and the subscriber cell is expected blank.
QJsonObject premises(const QString& obj, int objType, const QJsonArray& devices, const QString& code = QString())
{
    QJsonObject row{
        {QStringLiteral("obj"), obj}, {QStringLiteral("objType"), objType}, {QStringLiteral("devices"), devices}};
    if (!code.isNull())
        row.insert(QStringLiteral("abonentCode"), code);
    return row;
}

// Electricity of four meters in three premises with meters and one without: two tariffs,
// a total register with a coefficient, a meter without a start reading, a falling one.
QJsonArray electroRows()
{
    // Expected consumption: E1 gives 110.25 - 100.5 = 9.75 and 55.5 - 50 = 5.50, E2 gives (101.5 -
    // 100) * 40 = 60.00, E3 is unknown and E4 gives 5 - 10 = -5.00. The store room has an empty
    // device array, which is valid and adds no table row. electroSheet() and workbookRows_data()
    // hold results worked out from these numbers, so a change here has to be carried over to both.
    return {premises(QStringLiteral("кв. 1"), 3,
                     {meter(2, QStringLiteral("Меркурий 201"), QStringLiteral("E1"),
                            {value(1, QStringLiteral("100.5"), 1, 2), value(1, QStringLiteral("50"), 2, 2)},
                            {value(1, QStringLiteral("110.25"), 1, 2), value(1, QStringLiteral("55.5"), 2, 2)}),
                      meter(2, QStringLiteral("СЕ 101"), QStringLiteral("E2"), {value(1, QStringLiteral("100"), 0, 2)},
                            {value(1, QStringLiteral("101.5"), 0, 2)}, 40)}),
            premises(
                QStringLiteral("МОП & <подвал>"), 4,
                {meter(2, QStringLiteral("СЕ 102"), QStringLiteral("E3"), {}, {value(1, QStringLiteral("20"), 1, 2)})}),
            premises(QStringLiteral("Склад"), 5, {}),
            premises(QStringLiteral("Магазин"), 5,
                     {meter(2, QStringLiteral("СЕ 103"), QStringLiteral("E4"), {value(1, QStringLiteral("10"), 1, 2)},
                            {value(1, QStringLiteral("5"), 1, 2)}, 2.5)})};
}

// Water of four meters: a temperature before the reading, two readings at the end, a
// meter without a start reading and one whose end reading is 0.
QJsonArray premisesRows()
{
    // W1 checks the choice of the reading: the value with titleId 13 comes first but must be
    // passed over, and of the two end readings the first one counts, so 12.4 - 10.5 = 1.900 and
    // the 99 is ignored. W2 has more decimals than the sheet shows.
    return {premises(QStringLiteral("кв. 1"), 3,
                     {meter(6, QStringLiteral("ВСХ-15"), QStringLiteral("W1"),
                            {value(13, QStringLiteral("20")), value(5, QStringLiteral("10.5"), 0, 10)},
                            {value(5, QStringLiteral("12.4"), 0, 10), value(5, QStringLiteral("99"), 0, 10)}),
                      meter(6, QStringLiteral("ВСХ-15"), QStringLiteral("W2"), {value(5, QStringLiteral("10"), 0, 10)},
                            {value(5, QStringLiteral("22.3456"), 0, 10)})},
                     QStringLiteral("A-1")),
            premises(
                QStringLiteral("МОП"), 4,
                {meter(6, QStringLiteral("ВСХ-20"), QStringLiteral("W3"), {}, {value(5, QStringLiteral("5"), 0, 10)})}),
            premises(QStringLiteral("Магазин"), 5,
                     {meter(6, QStringLiteral("ВСХ-20"), QStringLiteral("W4"), {value(5, QStringLiteral("1"), 0, 10)},
                            {value(5, QStringLiteral("0"), 0, 10)})})};
}

// Two days of a heat computer: the first with every quantity's own title, the second with
// the fallback titles.
QJsonArray heatRows()
{
    // The counters start at round values, so that the totals can be told from the consumption of a
    // day: the val of title 53 is 1000 here and its counterpart on the second day is 1011.
    const QJsonArray first = {archive(13, 0, QStringLiteral("-5.5"), QString(), 29),
                              archive(30, 1, QStringLiteral("70.1"), QString(), 29),
                              archive(31, 1, QStringLiteral("50.2"), QString(), 29),
                              archive(51, 0, QStringLiteral("6.1"), QString(), 52),
                              archive(52, 0, QStringLiteral("4.0"), QString(), 52),
                              archive(28, 0, QStringLiteral("200"), QStringLiteral("2.5"), 10),
                              archive(53, 0, QStringLiteral("1000"), QStringLiteral("10.5"), 14),
                              archive(54, 0, QStringLiteral("900"), QStringLiteral("9.5"), 14),
                              archive(46, 0, QStringLiteral("100"), QStringLiteral("1.0"), 14),
                              archive(4, 0, QStringLiteral("50"), QStringLiteral("0.5"), 9)};
    // Some quantities come under another title here and must land in the same columns: 36 replaces
    // 13, 17 with postfixNum 1 and 2 replaces 30 and 31, 14 replaces 51, 46 with postfixNum 1
    // replaces 53, and 46 with postfixNum 3 replaces 46 with 0. There is no counterpart of title
    // 52, so that column stays blank on this day.
    const QJsonArray second = {archive(36, 0, QStringLiteral("-6.5"), QString(), 29),
                               archive(17, 1, QStringLiteral("71"), QString(), 29),
                               archive(17, 2, QStringLiteral("51"), QString(), 29),
                               archive(14, 1, QStringLiteral("6.3"), QString(), 52),
                               archive(28, 0, QStringLiteral("202.7"), QStringLiteral("2.7"), 10),
                               archive(46, 1, QStringLiteral("1011"), QStringLiteral("11"), 14),
                               archive(54, 0, QStringLiteral("909"), QStringLiteral("9"), 14),
                               archive(46, 3, QStringLiteral("101.5"), QStringLiteral("1.5"), 14),
                               archive(4, 0, QStringLiteral("50.6"), QStringLiteral("0.6"), 9)};
    // The first day has no time field and is expected as "01.01.2024 00:00"; the second one shows
    // its own 13:00.
    return {QJsonObject{{QStringLiteral("date"), QStringLiteral("2024-01-01")}, {QStringLiteral("values"), first}},
            QJsonObject{{QStringLiteral("date"), QStringLiteral("2024-01-02")},
                        {QStringLiteral("time"), QStringLiteral("13:00")},
                        {QStringLiteral("values"), second}}};
}

// Reads a whole table row as text. A position without an item gives an empty string, so the list
// always has columnCount() entries and can be compared by index. Cells hidden under a span are
// read as well: the second meter of a flat still yields the flat's name.
QStringList cells(const QTableWidget* table, int row)
{
    QStringList texts;
    for (int column = 0; column < table->columnCount(); ++column) {
        const QTableWidgetItem* item = table->item(row, column);
        texts << (item ? item->text() : QString());
    }
    return texts;
}

// The colour in the form "#rrggbb", in lower case. The item is used without a null check, so the
// cell asked for must exist.
QString background(const QTableWidget* table, int row, int column)
{
    return table->item(row, column)->background().color().name();
}

// The workbook's Row elements: each a list of its cells' data texts.
struct ParsedWorkbook
{
    // Cells are listed in the order of their elements, not by sheet column: a cell covered by a
    // merge has no entry of its own unless the file contains an element for it.
    QList<QStringList> rows;
    QStringList mergedCells; // "row:cell:attribute=value", the cell counted within its Row element
    QStringList types;       // "type:text" of each data element
    QString error;
};

// Reads the workbook in one pass over its start elements. A Row opens a new list, a Cell appends
// an empty text to it and a Data element fills that text, so a cell without data stays as an empty
// string. The nesting is relied on: a Cell before the first Row would call last() on an empty
// list.
ParsedWorkbook parse(const QByteArray& bytes)
{
    ParsedWorkbook parsed;
    QXmlStreamReader xml(bytes);
    int column = 0;
    // atEnd() also becomes true after a parse error, so broken XML ends the loop; the message is
    // then picked up below and the rows read so far are kept.
    while (!xml.atEnd()) {
        xml.readNext();
        if (!xml.isStartElement())
            continue;
        if (xml.name() == QLatin1String("Row")) {
            parsed.rows.append(QStringList());
            column = 0;
        } else if (xml.name() == QLatin1String("Cell")) {
            const QXmlStreamAttributes attributes = xml.attributes();
            // Both attributes belong to the spreadsheet namespace and are looked up by its URI, so
            // the prefix used in the file does not matter. The value is the number of further
            // cells taken in, one less than the table's span: a columnSpan of 12 appears as
            // MergeAcross=11.
            for (const char* merge : {"MergeAcross", "MergeDown"}) {
                if (attributes.hasAttribute(QLatin1String("urn:schemas-microsoft-com:office:spreadsheet"),
                                            QLatin1String(merge)))
                    parsed.mergedCells << QStringLiteral("%1:%2:%3=%4")
                                              .arg(parsed.rows.size() - 1)
                                              .arg(column)
                                              .arg(QLatin1String(merge))
                                              .arg(attributes.value(
                                                  QLatin1String("urn:schemas-microsoft-com:office:spreadsheet"),
                                                  QLatin1String(merge)));
            }
            // The cell is appended and counted after its merges are noted, so that the column in
            // mergedCells starts at 0 in each row.
            parsed.rows.last().append(QString());
            ++column;
        } else if (xml.name() == QLatin1String("Data")) {
            const QString type =
                xml.attributes()
                    .value(QLatin1String("urn:schemas-microsoft-com:office:spreadsheet"), QLatin1String("Type"))
                    .toString();
            // readElementText() moves the reader on to the end tag of Data and resolves the
            // entities, so the text is compared as a user would see it. The type has to be taken
            // from the attributes before this call.
            const QString text = xml.readElementText();
            parsed.rows.last().last() = text;
            parsed.types << type + QLatin1Char(':') + text;
        }
    }
    if (xml.hasError())
        parsed.error = xml.errorString();
    return parsed;
}

} // namespace

// Qt Test runs the private slots in the order of their declaration, with initTestCase() once at
// the start and init() before every test and every row of a _data function. If initTestCase()
// fails, no test runs.
class ReportBuilderTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();

    void metadata();
    void reportKinds();
    void deviceList();
    void deviceListFailures();
    void devicesReloadedAfterAFailedAddressRefill();
    void reportRequests_data();
    void reportRequests();
    void periodLimits_data();
    void periodLimits();
    void backwardsPeriodIsSwapped();
    void refusedBeforeSending_data();
    void refusedBeforeSending();
    void electroSheet();
    void premisesSheet();
    void heatComputerSheets_data();
    void heatComputerSheets();
    void emptyHeatArchive();
    void singleArchiveRowHasNoDifferences();
    void structureFaults_data();
    void structureFaults();
    void formatNumber_data();
    void formatNumber();
    void workbookHead();
    void workbookRows_data();
    void workbookRows();
    void exportFileAndFolder();
    void exportFailureLeavesNoFile();
    void savedFiltersRestored();
    void filterChangesOutdateTheReport();
    void workbookOpensInSpreadsheet();

private:
    // The caller owns the returned form; the tests put it into a unique_ptr at once, so that it is
    // destroyed also when a QVERIFY leaves the test early.
    QWidget* open(ushort accountType = 1);
    // Chooses the kind, the organisation 101 and the address of the tests.
    void prepare(QWidget* form, int kind);
    bool load(QWidget* form, int kind, const QJsonArray& rows);
    QByteArray exported(QWidget* form, QString* fileName = nullptr);

    // The process id in the name keeps two runs at the same time apart. Members are destroyed in
    // reverse order, so the host goes before the translator and the server it was started with.
    StandinServer server{QStringLiteral("tst_plug_reportbuilder-%1").arg(QCoreApplication::applicationPid())};
    QTranslator translator;
    PluginHost host;
    // Obtained from the host in initTestCase() and not deleted here.
    module::Interface* builder = nullptr;
    QTemporaryDir folder;
};

// startHost() reports a failure as text, so an empty string means success. The module is loaded
// from its built plugin file, which has to exist before the test runs.
void ReportBuilderTest::initTestCase()
{
    const QString why = startHost(&host, server, &translator);
    QVERIFY2(why.isEmpty(), qPrintable(why));
    builder = host.loadClientModule(talvix::test::pluginPath(QStringLiteral("plug_reportbuilder")));
    QVERIFY2(builder, qPrintable(host.error()));
    // Sets the program's clock to a fixed moment, so that dates taken from it do not depend on the
    // day of the run. The file names in exported() use the real system time instead.
    talvix::Clock::set(QDateTime(QDate(2024, 2, 10), QTime(9, 30, 15)));
    QVERIFY(folder.isValid());
}

// Installs the answers that every form needs while its filters are filled: one organisation, one
// address and one heat computer with the id 77. A test that wants another answer installs it later
// under the same command name, and the next test starts from these again.
void ReportBuilderTest::init()
{
    QVERIFY(startTest(&host, server));
    QVERIFY(server.installFixture(QStringLiteral("Get_CompanyList"),
                                  tableRule({talvix::test::idNameRow(101, kOrganisation)})));
    QVERIFY(server.installFixture(QStringLiteral("Get_AddressTable"),
                                  tableRule({QJsonObject{{QStringLiteral("id"), double(kAddressId)},
                                                         {QStringLiteral("name"), kAddress},
                                                         {QStringLiteral("data"), QJsonObject()}}})));
    QVERIFY(
        server.installFixture(kDevices, tableRule({QJsonObject{{QStringLiteral("id"), 77},
                                                               {QStringLiteral("modelName"), QStringLiteral("ТВ7")},
                                                               {QStringLiteral("zavNum"), QStringLiteral("123")}}})));
}

QWidget* ReportBuilderTest::open(ushort accountType)
{
    return host.openForm(builder, accountType, organisationOf(accountType));
}

// The order matters: the organisation comes first, so that an address is known when the choice of
// a heat computer kind asks for the devices of that address. kind is the index in the report box,
// not the object type stored with the item. A test that wants another period or hourly data sets
// it after this call.
void ReportBuilderTest::prepare(QWidget* form, int kind)
{
    chooseData(form, "comboBox_FilterCompany", 101);
    child<QComboBox>(form, "comboBox_FilterReport")->setCurrentIndex(kind);
    child<QDateEdit>(form, "dateEdit")->setDate(QDate(2024, 1, 1));
    child<QDateEdit>(form, "dateEdit_End")->setDate(QDate(2024, 1, 31));
}

// True when the fixture was installed and the form accepted the refresh; without the fixture no
// refresh is tried. As the refresh follows prepare() directly, a test that needs the hourly box
// ticked does these steps itself.
bool ReportBuilderTest::load(QWidget* form, int kind, const QJsonArray& rows)
{
    prepare(form, kind);
    return server.installFixture(kReport, tableRule(rows)) && refresh(form);
}

// Exports the form's current report and returns the bytes of the file, or an empty array if there
// is no file to read. fileName is set in either case. The path already ends in .xml because the
// export appends that suffix to a name without it, and the file would then not be found under this
// path.
QByteArray ReportBuilderTest::exported(QWidget* form, QString* fileName)
{
    const QString path = folder.filePath(QStringLiteral("report-%1.xml").arg(QDateTime::currentMSecsSinceEpoch()));
    UserLog log(host.sessionObject());
    log.answerFilesWith(path);
    // After saving, the form asks whether to open the file; this answer declines, so no other
    // program is started by the test.
    log.answerBoxesWith(QStringLiteral("Отмена"));
    button(form, "toolButton_ActExcel")->click();
    QFile file(path);
    if (fileName)
        *fileName = path;
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The account type 131 may use the module and 0 may not; both are asked with the same second
// argument, so the difference comes from the account type.
void ReportBuilderTest::metadata()
{
    QCOMPARE(builder->name(), QStringLiteral("plug_reportbuilder"));
    QCOMPARE(builder->version(), QStringLiteral("1.0.0"));
    QCOMPARE(builder->title(), QStringLiteral("Отчеты (версия_1)"));
    QCOMPARE(builder->description(), QStringLiteral("Модуль: Отчеты (версия_1)."));
    QCOMPARE(builder->group(), QStringLiteral("Управление"));
    QCOMPARE(builder->icon(), QStringLiteral("document"));
    QCOMPARE(builder->order(), 241);
    QVERIFY(builder->showInMenu() && builder->showOnToolBar() && builder->showOnHomePage());
    QVERIFY(!builder->isModal() && !builder->singleInstance() && !builder->hasSettings());
    QVERIFY(builder->isAllowed(131, true));
    QVERIFY(!builder->isAllowed(0, true));
}

void ReportBuilderTest::reportKinds()
{
    std::unique_ptr<QWidget> form(open());
    QVERIFY(form);
    auto* kinds = child<QComboBox>(form.get(), "comboBox_FilterReport");
    QCOMPARE(kinds->count(), 24);
    // Pairs of the index in the box and the object type stored as the item's data. The same
    // numbers return as ObjType in the requests: kind 2 stores 4, and reportRequests_data()
    // expects ObjType 4 for it.
    const QList<QPair<int, int>> objectTypes = {{0, 0}, {1, 3},  {2, 4},  {3, 5}, {4, 8},
                                                {9, 8}, {15, 8}, {18, 0}, {23, 0}};
    for (const auto& kind : objectTypes)
        QCOMPARE(kinds->itemData(kind.first).toInt(), kind.second);
    QCOMPARE(kinds->itemText(16), QStringLiteral("Теплоснабжение: теплоноситель на приготовление горячей воды"));
    QCOMPARE(kinds->itemText(23), QStringLiteral("Холодная и горячая вода по жилым, нежилым помещениям и МОП"));
}

// Follows the device box through the kinds: 15 needs a device and fills the box from the server,
// 14 needs none and clears it, and 16 meets an empty list. Every step picks a different index,
// since setCurrentIndex() with the current one emits no change and nothing would be loaded.
void ReportBuilderTest::deviceList()
{
    std::unique_ptr<QWidget> form(open());
    QVERIFY(form);
    QWidget* f = form.get();
    chooseData(f, "comboBox_FilterCompany", 101);
    tick(f, "checkBox_Hour", false);
    // Created after the organisation was chosen, so that the messages of that step are not among
    // the events compared below.
    UserLog log(host.sessionObject());
    child<QComboBox>(f, "comboBox_FilterReport")->setCurrentIndex(15);
    QCOMPARE(log.events(), (QStringList{"busy: Чтение списка устройств...", "hide"}));
    QCOMPARE(
        sentFields(server.lastRequest()),
        (Fields{{"CMD", kDevices}, {"CompanyId", "101"}, {"ResCode", "6"}, {"AddressId", "5001"}, {"ObjType", "8"}}));
    auto* devices = child<QComboBox>(f, "comboBox_FilterDevice");
    QCOMPARE(devices->itemText(0), QStringLiteral("ТВ7,  Зав.№123"));
    QCOMPARE(devices->itemData(0).toLongLong(), 77);
    QVERIFY(devices->isEnabled() && child<QCheckBox>(f, "checkBox_Hour")->isEnabled());

    // A kind without a device turns the filter off without asking the server.
    tick(f, "checkBox_Hour");
    const int requests = server.requests().size();
    child<QComboBox>(f, "comboBox_FilterReport")->setCurrentIndex(14);
    QCOMPARE(server.requests().size(), requests);
    QVERIFY(!devices->isEnabled() && !child<QCheckBox>(f, "checkBox_Hour")->isEnabled());
    QVERIFY(!child<QCheckBox>(f, "checkBox_Hour")->isChecked());
    QVERIFY(!child<QDateEdit>(f, "dateEdit_End")->isHidden());
    QCOMPARE(devices->count(), 0);

    // An empty list has its one item without data; the kind's request is then refused.
    QVERIFY(server.installFixture(kDevices, tableRule({})));
    child<QComboBox>(f, "comboBox_FilterReport")->setCurrentIndex(16);
    QCOMPARE(devices->count(), 1);
    QCOMPARE(devices->itemText(0), QStringLiteral("Устройства не найдены"));
    QVERIFY(devices->itemData(0).isNull());
}

// Two kinds of failure leave a different box. A list with a faulty row keeps what was read before
// the fault, here the object with the id 1 ahead of the number 5. A refusal by the server leaves
// the box empty, so the entry of the previous attempt is gone too.
void ReportBuilderTest::deviceListFailures()
{
    std::unique_ptr<QWidget> form(open());
    QVERIFY(form);
    chooseData(form.get(), "comboBox_FilterCompany", 101);
    QVERIFY(server.installFixture(kDevices, tableRule({QJsonObject{{QStringLiteral("id"), 1}}, 5})));
    UserLog log(host.sessionObject());
    child<QComboBox>(form.get(), "comboBox_FilterReport")->setCurrentIndex(17);
    QCOMPARE(log.events(),
             (QStringList{"busy: Чтение списка устройств...", "hide", "Ошибка: Неправильный формат данных"}));
    QCOMPARE(child<QComboBox>(form.get(), "comboBox_FilterDevice")->count(), 1);

    log.clear();
    QVERIFY(server.installFixture(kDevices, refusedRule(QStringLiteral("TABLE"))));
    child<QComboBox>(form.get(), "comboBox_FilterReport")->setCurrentIndex(15);
    QCOMPARE(log.events(), (QStringList{"busy: Чтение списка устройств...", "hide", "Ошибка: Отказано сервером"}));
    QCOMPARE(child<QComboBox>(form.get(), "comboBox_FilterDevice")->count(), 0);
}

// An organisation change reloads the devices also when its addresses could not be read:
// no device of the former organisation's address stays in the box.
void ReportBuilderTest::devicesReloadedAfterAFailedAddressRefill()
{
    // The first part brings one device into the box while the address answer is still good. The
    // refusal is installed after that, so that it hits the refill caused by the change of
    // organisation.
    std::unique_ptr<QWidget> form(open());
    QVERIFY(form);
    chooseData(form.get(), "comboBox_FilterCompany", 101);
    child<QComboBox>(form.get(), "comboBox_FilterReport")->setCurrentIndex(15);
    auto* devices = child<QComboBox>(form.get(), "comboBox_FilterDevice");
    QCOMPARE(devices->count(), 1);
    QVERIFY(server.installFixture(QStringLiteral("Get_AddressTable"), refusedRule(QStringLiteral("TABLE"))));
    const int requests = server.requests().size();
    UserLog log(host.sessionObject());
    chooseData(form.get(), "comboBox_FilterCompany", 0);
    // The device step runs and clears the box but stops at the missing address parameters. That is
    // why there are two error messages, yet the only command sent is the one for the addresses.
    QCOMPARE(log.events(), (QStringList{"busy: Обновление списка адресов...", "hide", "Ошибка: Отказано сервером",
                                        "busy: Чтение списка устройств...", "hide",
                                        "Ошибка: Не удалось определить параметры адреса."}));
    QCOMPARE(devices->count(), 0);
    QCOMPARE(talvix::test::commandNames(server.requests().mid(requests)), QStringList{"Get_AddressTable"});
}

void ReportBuilderTest::reportRequests_data()
{
    QTest::addColumn<int>("accountType");
    QTest::addColumn<int>("kind");
    QTest::addColumn<bool>("hourly");
    QTest::addColumn<Fields>("fields");
    // The fields common to every report request. The dates are the period set by prepare(), and
    // the AddressId is the one address that init() installs.
    const Fields common{
        {"CMD", kReport}, {"StartDate", "2024-01-01"}, {"EndDate", "2024-01-31"}, {"AddressId", "5001"}};
    // Returns a copy of the common fields with further ones added; a key given in both would take
    // the value from more.
    auto with = [&common](const Fields& more) {
        Fields fields = common;
        for (auto it = more.begin(); it != more.end(); ++it)
            fields.insert(it.key(), it.value());
        return fields;
    };
    // CompanyId is expected for the account types 1 and 128 and absent for 129, 130 and 131.
    // ResCode follows the resource of the kind: 4 electricity, 2 cold water, 3 hot water, 6 heat.
    // DeviceId appears for the heat computer kinds 15 and 17, and HourReport only with the hourly
    // box ticked: the daily row has no such field at all instead of a FALSE. The whole field map
    // is compared, so a surplus field fails the test too.
    QTest::newRow("electricity, root") << 1 << 2 << false
                                       << with({{"CompanyId", "101"}, {"ResCode", "4"}, {"ObjType", "4"}});
    QTest::newRow("cold water, 128") << 128 << 9 << false
                                     << with({{"CompanyId", "101"}, {"ResCode", "2"}, {"ObjType", "8"}});
    QTest::newRow("hot water, 129") << 129 << 11 << false << with({{"ResCode", "3"}, {"ObjType", "3"}});
    QTest::newRow("heat, 131") << 131 << 18 << false << with({{"ResCode", "6"}, {"ObjType", "0"}});
    QTest::newRow("heat computer, daily")
        << 1 << 15 << false << with({{"CompanyId", "101"}, {"ResCode", "6"}, {"ObjType", "8"}, {"DeviceId", "77"}});
    QTest::newRow("heat computer, hourly")
        << 130 << 17 << true << with({{"ResCode", "6"}, {"ObjType", "8"}, {"DeviceId", "77"}, {"HourReport", "TRUE"}});
}

void ReportBuilderTest::reportRequests()
{
    QFETCH(int, accountType);
    QFETCH(int, kind);
    QFETCH(bool, hourly);
    QFETCH(Fields, fields);
    std::unique_ptr<QWidget> form(open(ushort(accountType)));
    QVERIFY(form);
    prepare(form.get(), kind);
    // Has to follow prepare(), because the choice of the kind decides whether the hourly box is
    // enabled.
    tick(form.get(), "checkBox_Hour", hourly);
    QVERIFY(server.installFixture(kReport, tableRule({})));
    UserLog log(host.sessionObject());
    QVERIFY(refresh(form.get()));
    QCOMPARE(log.events(), (QStringList{"busy: Запрос таблицы показаний приборов учета...", "hide"}));
    QCOMPARE(sentFields(server.lastRequest()), fields);
    QCOMPARE(talvix::test::fieldMap(server.lastRequest()).value("CMD"), kReport);
}

void ReportBuilderTest::periodLimits_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QDate>("end");
    QTest::addColumn<bool>("accepted");
    // The limit applies to the difference between the two dates, with the start at 1 January 2024
    // from prepare(). 1 January to 2 February is 31 + 1 = 32 days and still accepted, one more is
    // refused. As 2024 is a leap year, 31 December is 365 days away and 1 January 2025 is 366.
    QTest::newRow("hourly, 32 days") << 15 << QDate(2024, 2, 2) << true;
    QTest::newRow("hourly, 33 days") << 15 << QDate(2024, 2, 3) << false;
    QTest::newRow("daily, 365 days") << 0 << QDate(2024, 12, 31) << true;
    QTest::newRow("daily, 366 days") << 0 << QDate(2025, 1, 1) << false;
}

void ReportBuilderTest::periodLimits()
{
    QFETCH(int, kind);
    QFETCH(QDate, end);
    QFETCH(bool, accepted);
    std::unique_ptr<QWidget> form(open());
    QVERIFY(form);
    prepare(form.get(), kind);
    tick(form.get(), "checkBox_Hour", kind == 15);
    child<QDateEdit>(form.get(), "dateEdit_End")->setDate(end);
    QVERIFY(server.installFixture(kReport, tableRule({})));
    UserLog log(host.sessionObject());
    // refresh() returns whether the form accepted the request, so the same line serves the rows on
    // both sides of the limit.
    QCOMPARE(refresh(form.get()), accepted);
    if (!accepted) {
        QCOMPARE(log.eventsOf(QStringLiteral("Ошибка")), (QStringList{"Ошибка: Слишком большой период выборки."}));
        // The period is checked before anything is sent: the report command must not appear among
        // the server's requests.
        QVERIFY(!talvix::test::commandNames(server.requests()).contains(kReport));
    }
}

// A start of 5 March and an end of 1 March must reach the server in ascending order, and the form
// must show the swapped dates as well.
void ReportBuilderTest::backwardsPeriodIsSwapped()
{
    std::unique_ptr<QWidget> form(open());
    QVERIFY(form);
    prepare(form.get(), 5);
    child<QDateEdit>(form.get(), "dateEdit")->setDate(QDate(2024, 3, 5));
    child<QDateEdit>(form.get(), "dateEdit_End")->setDate(QDate(2024, 3, 1));
    QVERIFY(server.installFixture(kReport, tableRule({})));
    QVERIFY(refresh(form.get()));
    const Fields fields = sentFields(server.lastRequest());
    QCOMPARE(fields.value("StartDate"), QStringLiteral("2024-03-01"));
    QCOMPARE(fields.value("EndDate"), QStringLiteral("2024-03-05"));
    QCOMPARE(child<QDateEdit>(form.get(), "dateEdit")->date(), QDate(2024, 3, 1));
    // The swap is the program's own change: the saved dates stay as the user left them.
    QCOMPARE(host.session()->value(QStringLiteral("Form_plug_reportbuilder_dateEdit"), QVariant()).toDate(),
             QDate(2024, 3, 5));
}

void ReportBuilderTest::refusedBeforeSending_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<bool>("devices");
    QTest::addColumn<QString>("message");
    // The first row is refused for its kind alone, so the device list is left as it is. The second
    // uses a valid kind whose device box holds only the entry without data.
    QTest::newRow("kind in preparation") << 23 << true << QStringLiteral("Ошибка: Указанный тип отчета в разработке.");
    QTest::newRow("no device") << 15 << false << QStringLiteral("Ошибка: Не указан прибор учета.");
}

void ReportBuilderTest::refusedBeforeSending()
{
    QFETCH(int, kind);
    QFETCH(bool, devices);
    QFETCH(QString, message);
    // Replaced before prepare(), since choosing the kind already loads the device list; later the
    // box would still hold the device 77.
    if (!devices)
        QVERIFY(server.installFixture(kDevices, tableRule({})));
    std::unique_ptr<QWidget> form(open());
    QVERIFY(form);
    prepare(form.get(), kind);
    UserLog log(host.sessionObject());
    QVERIFY(!refresh(form.get()));
    // The checks run inside the busy message: it is shown and hidden again before the error
    // appears, although no report request goes out.
    QCOMPARE(log.events(), (QStringList{"busy: Запрос таблицы показаний приборов учета...", "hide", message}));
    QVERIFY(!talvix::test::commandNames(server.requests()).contains(kReport));
}

void ReportBuilderTest::electroSheet()
{
    std::unique_ptr<QWidget> form(open());
    QVERIFY(form);
    QVERIFY(load(form.get(), 0, electroRows()));
    const QTableWidget* table = child<QTableWidget>(form.get(), "tableWidget_Result");
    QCOMPARE(child<QLabel>(form.get(), "label_ActCount")->text(), QStringLiteral("Всего приборов учета: 4"));
    // Two header rows, one row for each of the four meters and four totals. The premises without
    // meters add nothing.
    QCOMPARE(table->rowCount(), 2 + 4 + 4);
    QCOMPARE(cells(table, 0).mid(0, 4), (QStringList{"Электросчетчик", "", "", "Показания по тарифу 1, кВт⋅час"}));
    QCOMPARE(cells(table, 0).at(12), QStringLiteral("Потребление, кВт⋅час"));
    QCOMPARE(cells(table, 1).at(11), QStringLiteral("Коэф."));
    QCOMPARE(table->columnSpan(0, 3), 4);
    QCOMPARE(table->rowSpan(0, 11), 2);
    // Columns 0 to 2 name the meter, 3 to 6 hold dates and readings of tariff 1, 7 to 10 the same
    // for tariff 2, 11 the coefficient and 12 to 14 the consumption by tariff and in total. An
    // unused tariff 2 counts as 0.00, but a tariff 1 with an end reading and no start reading
    // stays blank and blanks the total as well.
    const QList<QStringList> meters = {{"Меркурий 201", "E1", "кв. 1", "01.01.2024", "100.50", "31.01.2024", "110.25",
                                        "01.01.2024", "50.00", "31.01.2024", "55.50", "1", "9.75", "5.50", "15.25"},
                                       // The total register counts as tariff 1, times the coefficient.
                                       {"СЕ 101", "E2", "кв. 1", "01.01.2024", "100.00", "31.01.2024", "101.50",
                                        "01.01.2024", "", "31.01.2024", "", "40", "60.00", "0.00", "60.00"},
                                       // Without a start reading the consumption is not known.
                                       {"СЕ 102", "E3", "МОП & <подвал>", "01.01.2024", "", "31.01.2024", "20.00",
                                        "01.01.2024", "", "31.01.2024", "", "1", "", "0.00", ""},
                                       // A coefficient that is not whole counts as 1; a falling reading stays negative.
                                       {"СЕ 103", "E4", "Магазин", "01.01.2024", "10.00", "31.01.2024", "5.00",
                                        "01.01.2024", "", "31.01.2024", "", "1", "-5.00", "0.00", "-5.00"}};
    for (int row = 0; row < meters.size(); ++row)
        QCOMPARE(cells(table, row + 2), meters.at(row));
    // The cell of the flat spans its two meters, while the covered cell keeps its text, as the
    // second row of the list above shows.
    QCOMPARE(table->rowSpan(2, 2), 2);
    QCOMPARE(background(table, 2, 0), QStringLiteral("#ffffff"));
    QCOMPARE(background(table, 4, 0), QStringLiteral("#e8c0ee"));
    QCOMPARE(background(table, 5, 0), QStringLiteral("#d6fdff"));
    QCOMPARE(background(table, 1, 0), QStringLiteral("#befecd"));
    QCOMPARE(background(table, 0, 0), QStringLiteral("#b2f6c2"));
    // Residential is 9.75 + 60.00 = 69.75 for tariff 1 and 75.25 with the 5.50 of tariff 2. The
    // common areas show 0.00 because the unknown consumption of E3 adds nothing. The grand total
    // is 69.75 - 5.00 = 64.75, and 75.25 - 5.00 = 70.25.
    const QList<QStringList> totals = {{"ИТОГО по жилым помещениям", "69.75", "5.50", "75.25"},
                                       {"ИТОГО по нежилым помещениям", "-5.00", "0.00", "-5.00"},
                                       {"ИТОГО по местам общего пользования", "0.00", "0.00", "0.00"},
                                       {"ВСЕГО ПОТРЕБЛЕНИЕ", "64.75", "5.50", "70.25"}};
    for (int row = 0; row < totals.size(); ++row) {
        const QStringList texts = cells(table, 6 + row);
        QCOMPARE((QStringList{texts.at(0), texts.at(12), texts.at(13), texts.at(14)}), totals.at(row));
        QCOMPARE(table->columnSpan(6 + row, 0), 12);
        // 75 is the numeric value of QFont::Bold on the 0 to 99 scale of font weights.
        QCOMPARE(table->item(6 + row, 12)->font().weight(), 75);
        QCOMPARE(background(table, 6 + row, 12), QStringLiteral("#e9e2ff"));
    }

    // Building-wide meters count as residential among all premises.
    QVERIFY(load(form.get(), 0,
                 {premises(QStringLiteral("ОДПУ"), 8,
                           {meter(2, QStringLiteral("СЕ 301"), QStringLiteral("E9"),
                                  {value(1, QStringLiteral("1"), 1, 2)}, {value(1, QStringLiteral("3"), 1, 2)})})}));
    QCOMPARE(background(table, 2, 0), QStringLiteral("#eee4bc"));
    QCOMPARE(cells(table, 3).at(0), QStringLiteral("ИТОГО по жилым помещениям"));
    QCOMPARE(cells(table, 3).at(12), QStringLiteral("2.00"));

    // A kind of one object type sums everything into one row.
    QVERIFY(load(form.get(), 4, electroRows()));
    QCOMPARE(table->rowCount(), 2 + 4 + 1);
    QCOMPARE(cells(table, 6).at(0), QStringLiteral("ИТОГО"));
    QCOMPARE(cells(table, 6).at(14), QStringLiteral("70.25"));
}

void ReportBuilderTest::premisesSheet()
{
    std::unique_ptr<QWidget> form(open());
    QVERIFY(form);
    QVERIFY(load(form.get(), 5, premisesRows()));
    const QTableWidget* table = child<QTableWidget>(form.get(), "tableWidget_Result");
    QCOMPARE(child<QLabel>(form.get(), "label_ActCount")->text(), QStringLiteral("Всего приборов учета: 4"));
    QCOMPARE(cells(table, 0), (QStringList{"Место установки ИПУ", "Код абонента", "Тип прибора", "Заводской\nномер",
                                           "Показания", "", "", "", "Потребление\nвсего, м³"}));
    QCOMPARE(cells(table, 1).mid(4, 4), (QStringList{"Начало периода\n(дата)", "Показания на\nначало периода,\nм³",
                                                     "Конец периода\n(дата)", "Показания на\nконец периода,\nм³"}));
    // Readings have three decimals, but the consumption is expected rounded to two before it is
    // shown with three: 22.3456 - 10 = 12.3456 becomes 12.350, not 12.346. An end reading of 0
    // gives a consumption of 0.000 for W4 instead of -1.000, unlike the falling electricity meter,
    // which stays negative.
    const QList<QStringList> meters = {
        {"кв. 1", "A-1", "ВСХ-15", "W1", "01.01.2024", "10.500", "31.01.2024", "12.400", "1.900"},
        {"кв. 1", "A-1", "ВСХ-15", "W2", "01.01.2024", "10.000", "31.01.2024", "22.346", "12.350"},
        {"МОП", "", "ВСХ-20", "W3", "01.01.2024", "", "31.01.2024", "5.000", ""},
        {"Магазин", "", "ВСХ-20", "W4", "01.01.2024", "1.000", "31.01.2024", "0.000", "0.000"}};
    for (int row = 0; row < meters.size(); ++row)
        QCOMPARE(cells(table, row + 2), meters.at(row));
    QCOMPARE(table->rowSpan(2, 0), 2);
    QCOMPARE(table->rowSpan(0, 0), 2);
    QCOMPARE(table->columnSpan(0, 4), 4);
    QCOMPARE(background(table, 4, 3), QStringLiteral("#e8c0ee"));
    // The totals add the rounded consumption: 1.900 + 12.350 = 14.250. W3 has no start reading and
    // adds nothing to the common areas.
    const QList<QStringList> totals = {{"ИТОГО по жилым помещениям", "14.250"},
                                       {"ИТОГО по нежилым помещениям", "0.000"},
                                       {"ИТОГО по местам общего пользования", "0.000"},
                                       {"ВСЕГО ПОТРЕБЛЕНИЕ", "14.250"}};
    for (int row = 0; row < totals.size(); ++row) {
        QCOMPARE((QStringList{cells(table, 6 + row).at(0), cells(table, 6 + row).at(8)}), totals.at(row));
        QCOMPARE(table->columnSpan(6 + row, 0), 8);
    }
}

void ReportBuilderTest::heatComputerSheets_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<bool>("hourly");
    QTest::addColumn<int>("headerRows");
    QTest::addColumn<QStringList>("firstRow");
    QTest::addColumn<QStringList>("secondRow");
    QTest::addColumn<QStringList>("totals");
    // The total of the working time is a sum, 24 + 24 = 48. The volume is the last counter minus
    // the first, 202.7 - 200 = 2.700, and not the sum of the two days, and the pressure is the
    // mean (6.1 + 6.3) / 2 = 6.200.
    QTest::newRow("15") << 15 << false << 1 << QStringList{"01.01.2024 00:00", "24", "2.500", "6.100", ""}
                        << QStringList{"02.01.2024 13:00", "24", "2.700", "6.300", ""}
                        << QStringList{"ИТОГО", "48", "2.700", "6.200", ""};
    // With the hourly box ticked a row counts one hour, so the working time column shows 1 and its
    // total 1 + 1 = 2. The column before it holds a dash in the rows and is blank in the total.
    QTest::newRow("16 hourly") << 16 << true << 2 << QStringList{"01.01.2024 00:00", "-",     "1",     "70.10", "6.100",
                                                                 "10.500",           "1.000", "0.500", "",      ""}
                               << QStringList{"02.01.2024 13:00", "-",     "1",     "71.00", "6.300",
                                              "11.000",           "1.500", "0.600", "",      ""}
                               << QStringList{"ИТОГО", "", "2", "70.55", "6.200", "11.000", "1.500", "0.600", "", ""};
    // The widest sheet shows every quantity of heatRows(). A mean takes in only the days that have
    // a value: the pressure 4.0 is missing on the second day, and the total is 4.000, not 2.000.
    // The counters give 1011 - 1000 = 11.000, 909 - 900 = 9.000, 101.5 - 100 = 1.500 and 50.6 - 50
    // = 0.600.
    QTest::newRow("17") << 17 << false << 2
                        << QStringList{"01.01.2024 00:00",
                                       "24",
                                       "-5.50",
                                       "",
                                       "70.10",
                                       "6.100",
                                       "10.500",
                                       "50.20",
                                       "4.000",
                                       "9.500",
                                       "",
                                       "",
                                       "1.000",
                                       "0.500",
                                       ""}
                        << QStringList{"02.01.2024 13:00",
                                       "24",
                                       "-6.50",
                                       "",
                                       "71.00",
                                       "6.300",
                                       "11.000",
                                       "51.00",
                                       "",
                                       "9.000",
                                       "",
                                       "",
                                       "1.500",
                                       "0.600",
                                       ""}
                        << QStringList{"ИТОГО", "48",    "-6.00", "", "70.55", "6.200", "11.000", "50.60",
                                       "4.000", "9.000", "",      "", "1.500", "0.600", ""};
}

void ReportBuilderTest::heatComputerSheets()
{
    QFETCH(int, kind);
    QFETCH(bool, hourly);
    QFETCH(int, headerRows);
    QFETCH(QStringList, firstRow);
    QFETCH(QStringList, secondRow);
    QFETCH(QStringList, totals);
    std::unique_ptr<QWidget> form(open());
    QVERIFY(form);
    prepare(form.get(), kind);
    tick(form.get(), "checkBox_Hour", hourly);
    QVERIFY(server.installFixture(kReport, tableRule(heatRows())));
    QVERIFY(refresh(form.get()));
    const QTableWidget* table = child<QTableWidget>(form.get(), "tableWidget_Result");
    // Below the header lies a row that numbers the columns from 1 to their count, so the archive
    // rows start at numbers + 1 and the total follows at numbers + 3.
    const int numbers = headerRows;
    QCOMPARE(table->rowCount(), headerRows + 1 + 3);
    QCOMPARE(cells(table, numbers).first(), QStringLiteral("1"));
    QCOMPARE(cells(table, numbers).last(), QString::number(firstRow.size()));
    QCOMPARE(cells(table, numbers + 1), firstRow);
    QCOMPARE(cells(table, numbers + 2), secondRow);
    QCOMPARE(cells(table, numbers + 3), totals);
    // The second archive row is tinted; the total row has the same colour as the totals of the
    // meter sheets.
    QCOMPARE(background(table, numbers + 2, 0), QStringLiteral("#f0f0f0"));
    QCOMPARE(background(table, numbers + 3, 0), QStringLiteral("#e9e2ff"));
    if (kind == 17) {
        QCOMPARE(cells(table, 0).at(4), QStringLiteral("Подающий труб."));
        QCOMPARE(cells(table, 1).at(4), QStringLiteral("t1,\n°С"));
        QCOMPARE(cells(table, 0).at(13), QStringLiteral("Тепло\nQ,\nГкал"));
        QCOMPARE(table->columnSpan(0, 7), 3);
        QCOMPARE(table->rowSpan(0, 14), 2);
    }
}

// An archive without rows is a valid report: header, column numbers and total are still there, so
// the table has three rows. The time adds up to 0, whereas means and differences of nothing are
// blank.
void ReportBuilderTest::emptyHeatArchive()
{
    std::unique_ptr<QWidget> form(open());
    QVERIFY(form);
    QVERIFY(load(form.get(), 15, {}));
    const QTableWidget* table = child<QTableWidget>(form.get(), "tableWidget_Result");
    QCOMPARE(table->rowCount(), 3);
    QCOMPARE(cells(table, 0),
             (QStringList{"Сутки", "Время\nраб., час", "V1", "P1",
                          "Размер\nнекачественного\nпредоставления\nкоммунальной услуги\nпо давлению"}));
    QCOMPARE(cells(table, 2), (QStringList{"ИТОГО", "0", "", "", ""}));
}

// With one day the time and the means are taken from that day, but a difference needs two rows.
// Those total cells must be blank and not 0.000, nor the day's own consumption such as 10.500.
void ReportBuilderTest::singleArchiveRowHasNoDifferences()
{
    std::unique_ptr<QWidget> form(open());
    QVERIFY(form);
    QVERIFY(load(form.get(), 17, {heatRows().first()}));
    const QTableWidget* table = child<QTableWidget>(form.get(), "tableWidget_Result");
    QCOMPARE(cells(table, table->rowCount() - 1),
             (QStringList{"ИТОГО", "24", "-5.50", "", "70.10", "6.100", "", "50.20", "4.000", "", "", "", "", "", ""}));
}

void ReportBuilderTest::structureFaults_data()
{
    // rowsLeft counts every row of the table after the failure. The expected values are as low as
    // 0, so neither the header nor the totals may be in the table by then.
    QTest::addColumn<int>("kind");
    QTest::addColumn<QJsonArray>("rows");
    QTest::addColumn<int>("rowsLeft");
    const QJsonObject good = premises(QStringLiteral("кв. 1"), 3, {meter(2, "M", "1", {}, {})});
    // The same four faults for the electricity sheet and the water sheet. A fault in a later row
    // leaves the good row before it. A meter without end values leaves 1 as well, since its own
    // row is added before the values are found missing, but a missing device array or a device
    // that is no object leaves 0.
    for (int kind : {0, 5}) {
        const QString name = QString::number(kind);
        QTest::addRow("%s: row not an object", qPrintable(name)) << kind << QJsonArray{good, 5} << 1;
        QTest::addRow("%s: no devices", qPrintable(name)) << kind << QJsonArray{QJsonObject{{"obj", "x"}}} << 0;
        QTest::addRow("%s: device not an object", qPrintable(name))
            << kind << QJsonArray{premises("x", 3, {QJsonValue(1)})} << 0;
        QTest::addRow("%s: no end values", qPrintable(name))
            << kind << QJsonArray{premises("x", 3, {QJsonObject{{"startValues", QJsonArray()}}})} << 1;
    }
    // The heat archive follows the same pattern: values that are no array stop before the day gets
    // a row, but a wrong entry within the array is met when the row exists already.
    const QJsonObject day{{"date", "2024-01-01"}, {"values", QJsonArray()}};
    QTest::newRow("17: no date") << 17 << QJsonArray{day, QJsonObject{{"values", QJsonArray()}}} << 1;
    QTest::newRow("17: values not an array")
        << 17 << QJsonArray{QJsonObject{{"date", "2024-01-01"}, {"values", 1}}} << 0;
    QTest::newRow("17: value not an object")
        << 17 << QJsonArray{QJsonObject{{"date", "2024-01-01"}, {"values", QJsonArray{1}}}} << 1;
}

void ReportBuilderTest::structureFaults()
{
    QFETCH(int, kind);
    QFETCH(QJsonArray, rows);
    QFETCH(int, rowsLeft);
    std::unique_ptr<QWidget> form(open());
    QVERIFY(form);
    prepare(form.get(), kind);
    QVERIFY(server.installFixture(kReport, tableRule(rows)));
    UserLog log(host.sessionObject());
    QVERIFY(!refresh(form.get()));
    QCOMPARE(log.events(), (QStringList{"busy: Запрос таблицы показаний приборов учета...", "hide", kStructureError}));
    QCOMPARE(child<QTableWidget>(form.get(), "tableWidget_Result")->rowCount(), rowsLeft);
}

void ReportBuilderTest::formatNumber_data()
{
    QTest::addColumn<QString>("number");
    QTest::addColumn<int>("decimals");
    QTest::addColumn<QString>("text");
    // Text that is not a number gives an empty string, not 0, so an unknown reading stays visibly
    // blank. The decimal separator must be a point: "1,5" counts as not a number.
    QTest::newRow("whole") << "12" << 3 << "12.000";
    QTest::newRow("padded") << "1.5" << 2 << "1.50";
    QTest::newRow("rounded") << "12.3456" << 3 << "12.346";
    QTest::newRow("negative") << "-0.5" << 2 << "-0.50";
    QTest::newRow("no decimals") << "7.4" << 0 << "7";
    QTest::newRow("empty") << "" << 3 << "";
    QTest::newRow("not a number") << "abc" << 3 << "";
    QTest::newRow("comma") << "1,5" << 2 << "";
}

void ReportBuilderTest::formatNumber()
{
    QFETCH(QString, number);
    QFETCH(int, decimals);
    QFETCH(QString, text);
    QCOMPARE(ReportWorkbook::formatNumber(number, decimals), text);
}

// Compares the start of the file byte for byte with a reference file whose path the build passes
// in as REPORT_HEAD_FILE. A change to that part of the export, be it only a space, needs the same
// change in the reference.
void ReportBuilderTest::workbookHead()
{
    std::unique_ptr<QWidget> form(open());
    QVERIFY(form);
    QVERIFY(load(form.get(), 5, premisesRows()));
    QFile reference(QStringLiteral(REPORT_HEAD_FILE));
    QVERIFY(reference.open(QIODevice::ReadOnly));
    const QByteArray head = reference.readAll();
    const QByteArray text = exported(form.get());
    // Checked first, so that a failed export shows up as such and not as a difference in the head.
    QVERIFY(!text.isEmpty());
    QCOMPARE(text.left(head.size()), head);
    QVERIFY(text.endsWith("</Table>\n</Worksheet>\n</Workbook>\n"));
}

void ReportBuilderTest::workbookRows_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QJsonArray>("rows");
    QTest::addColumn<int>("titleRows");
    QTest::addColumn<int>("signatureRows");
    QTest::addColumn<QStringList>("merges");
    QTest::addColumn<QStringList>("lastTableRow");
    // A merge is written as row, cell element and size. The row includes the title rows: 6 is 4
    // titles plus table row 2, and 13 is table row 9, the last total. The cell counts elements, so
    // "4:3" is the coefficient in table column 11: the three header cells before it cover the
    // columns 0 to 2, 3 to 6 and 7 to 10.
    QTest::newRow("electricity") << 0 << electroRows() << 4 << 7
                                 << QStringList{"4:0:MergeAcross=2", "4:3:MergeDown=1", "6:2:MergeDown=1",
                                                "13:0:MergeAcross=11"}
                                 << QStringList{"ВСЕГО ПОТРЕБЛЕНИЕ", "64.75", "5.50", "70.25"};
    QTest::newRow("water") << 5 << premisesRows() << 4 << 7
                           << QStringList{"4:0:MergeDown=1", "4:4:MergeAcross=3", "6:0:MergeDown=1",
                                          "13:0:MergeAcross=7"}
                           << QStringList{"ВСЕГО ПОТРЕБЛЕНИЕ", "14.250"};
    // This report has a longer title block and a shorter signature than the meter reports. The
    // neighbouring cells 4 and 5 are the table columns 4 and 7, since the first of them takes in
    // three columns.
    QTest::newRow("heat computer") << 17 << heatRows() << 13 << 3
                                   << QStringList{"13:0:MergeDown=1", "13:4:MergeAcross=2", "13:5:MergeAcross=2"}
                                   << QStringList{"ИТОГО", "48",    "-6.00", "", "70.55", "6.200", "11.000", "50.60",
                                                  "4.000", "9.000", "",      "", "1.500", "0.600", ""};
}

void ReportBuilderTest::workbookRows()
{
    QFETCH(int, kind);
    QFETCH(QJsonArray, rows);
    QFETCH(int, titleRows);
    QFETCH(int, signatureRows);
    QFETCH(QStringList, merges);
    QFETCH(QStringList, lastTableRow);
    std::unique_ptr<QWidget> form(open());
    QVERIFY(form);
    QVERIFY(load(form.get(), kind, rows));
    const QTableWidget* table = child<QTableWidget>(form.get(), "tableWidget_Result");
    const ParsedWorkbook workbook = parse(exported(form.get()));
    QVERIFY2(workbook.error.isEmpty(), qPrintable(workbook.error));
    // Every table row, header included, becomes exactly one Row element between the title and the
    // signature, so the three counts must add up: 4 + 10 + 7 = 21 for electricity.
    QCOMPARE(workbook.rows.size(), titleRows + table->rowCount() + signatureRows);
    for (const QString& merge : merges)
        QVERIFY2(workbook.mergedCells.contains(merge), qPrintable(merge + " in " + workbook.mergedCells.join(' ')));
    QCOMPARE(workbook.rows.at(0).first(), plug_reportbuilder::reportTitle(kind));
    QCOMPARE(workbook.rows.at(1).first(), QStringLiteral("01.01.2024  -  31.01.2024"));
    // The server's texts come back as they were sent.
    const QString customer = kind == 17 ? workbook.rows.at(6).first() : workbook.rows.at(2).first();
    QVERIFY2(customer.contains(kOrganisation), qPrintable(customer));
    QVERIFY(workbook.rows.at(kind == 17 ? 6 : 3).first().contains(kAddress));
    QStringList last = workbook.rows.at(titleRows + table->rowCount() - 1);
    // Blanks are dropped on both sides, since a merged total has fewer cell elements than the
    // table has columns. The comparison therefore covers the texts and their order, not their
    // columns.
    last.removeAll(QString());
    lastTableRow.removeAll(QString());
    QCOMPARE(last, lastTableRow);
    // The signature text is expected in the second row after the table, hence the + 1.
    const QStringList signature = workbook.rows.at(titleRows + table->rowCount() + 1);
    QCOMPARE(signature.first(),
             kind == 17 ? QStringLiteral("Ответственный за учет:") : QStringLiteral("Ответственный представитель:"));
    // At least one cell must be a real number, or a spreadsheet could not calculate with the
    // export. Types other than String and Number are not accepted.
    QVERIFY(!workbook.types.filter(QRegularExpression("^Number:")).isEmpty());
    for (const QString& typed : workbook.types)
        QVERIFY2(typed.startsWith("String:") || typed.startsWith("Number:"), qPrintable(typed));
    if (kind == 0)
        QVERIFY(workbook.types.contains(QStringLiteral("String:МОП & <подвал>")));
}

void ReportBuilderTest::exportFileAndFolder()
{
    std::unique_ptr<QWidget> form(open());
    QVERIFY(form);
    QVERIFY(load(form.get(), 1, electroRows()));
    // The name has a suffix of its own, and the export appends .xml to it instead of replacing it.
    // The file must therefore exist as reestr.txt.xml and not under the chosen name.
    const QString chosen = folder.filePath(QStringLiteral("reestr.txt"));
    UserLog log(host.sessionObject());
    log.answerFilesWith(chosen);
    log.answerBoxesWith(QStringLiteral("Отмена"));
    button(form.get(), "toolButton_ActExcel")->click();
    QCOMPARE(log.events(), (QStringList{"file: Экспорт в файл", "Подтверждение: Файл сохранен. Открыть сейчас?"}));
    QCOMPARE(log.fileDialogs().first().filter, QStringLiteral("Файл в XML формате (*.xml);;"));
    QVERIFY(QFile::exists(folder.filePath(QStringLiteral("reestr.txt.xml"))));
    QVERIFY(!QFile::exists(chosen));
    // The folder of the last export is kept in the session, with native separators and a trailing
    // one.
    QCOMPARE(host.session()->value(QStringLiteral("base_tableexport_dir"), QString()).toString(),
             QDir::toNativeSeparators(folder.path() + QLatin1Char('/')));

    // The unavailable kind exports nothing.
    log.clear();
    child<QComboBox>(form.get(), "comboBox_FilterReport")->setCurrentIndex(23);
    // click() does nothing on a disabled button, so the button is enabled by force. That way the
    // refusal comes from the export itself and not from the state of the button.
    button(form.get(), "toolButton_ActExcel")->setEnabled(true);
    button(form.get(), "toolButton_ActExcel")->click();
    QVERIFY(log.eventsOf(QStringLiteral("file")).isEmpty());
}

// The folder in the path does not exist, so opening the file fails. The events must end with the
// error: the question whether to open a saved file may not appear.
void ReportBuilderTest::exportFailureLeavesNoFile()
{
    std::unique_ptr<QWidget> form(open());
    QVERIFY(form);
    QVERIFY(load(form.get(), 5, premisesRows()));
    const QString missing = folder.filePath(QStringLiteral("no-such-folder/report.xml"));
    UserLog log(host.sessionObject());
    log.answerFilesWith(missing);
    button(form.get(), "toolButton_ActExcel")->click();
    QCOMPARE(log.events(), (QStringList{"file: Экспорт в файл", "Ошибка: Ошибка при открытии файла на запись."}));
    QVERIFY(!QFile::exists(missing));
}

void ReportBuilderTest::savedFiltersRestored()
{
    {
        std::unique_ptr<QWidget> form(open());
        QVERIFY(form);
        prepare(form.get(), 17);
    }
    std::unique_ptr<QWidget> form(open());
    QVERIFY(form);
    QCOMPARE(child<QComboBox>(form.get(), "comboBox_FilterReport")->currentIndex(), 17);
    QCOMPARE(child<QComboBox>(form.get(), "comboBox_FilterCompany")->currentData().toLongLong(), 101);
    QCOMPARE(child<QDateEdit>(form.get(), "dateEdit")->date(), QDate(2024, 1, 1));
    QCOMPARE(child<QDateEdit>(form.get(), "dateEdit_End")->date(), QDate(2024, 1, 31));
    // The device is restored as well, which requires that the new form loads the device list for
    // the restored kind and address. The report itself is not loaded: the label asks for a
    // refresh.
    QCOMPARE(child<QComboBox>(form.get(), "comboBox_FilterDevice")->currentData().toLongLong(), 77);
    QCOMPARE(child<QLabel>(form.get(), "label_ActCount")->text(), QStringLiteral("<--  Обновите таблицу"));
}

void ReportBuilderTest::filterChangesOutdateTheReport()
{
    std::unique_ptr<QWidget> form(open());
    QVERIFY(form);
    QWidget* f = form.get();
    QVERIFY(load(f, 16, heatRows()));
    auto* count = child<QLabel>(f, "label_ActCount");
    // Emptied so that the text checked next is certain to come from the date change.
    count->clear();
    child<QDateEdit>(f, "dateEdit")->setDate(QDate(2024, 1, 2));
    QCOMPARE(count->text(), QStringLiteral("<--  Обновите таблицу"));
    QVERIFY(!button(f, "toolButton_ActExcel")->isEnabled());
    // A change made by the user is saved at once, in contrast to the swap that the form does
    // itself in backwardsPeriodIsSwapped().
    QCOMPARE(host.session()->value(QStringLiteral("Form_plug_reportbuilder_dateEdit"), QVariant()).toDate(),
             QDate(2024, 1, 2));

    // Another organisation refills the addresses and then the devices of the first one.
    QVERIFY(refresh(f));
    // For a heat computer the label counts the device and not the rows: two archive days still
    // give 1.
    QCOMPARE(count->text(), QStringLiteral("Всего приборов учета: 1"));
    const int before = server.requests().size();
    UserLog log(host.sessionObject());
    chooseData(f, "comboBox_FilterCompany", 0);
    // The order is part of the check, because the device request needs the address that the first
    // answer brings.
    QCOMPARE(talvix::test::commandNames(server.requests().mid(before)), (QStringList{"Get_AddressTable", kDevices}));
    QCOMPARE(log.events().first(), QStringLiteral("busy: Обновление списка адресов..."));
    QCOMPARE(log.events().last(), QStringLiteral("hide"));
    QVERIFY(!button(f, "toolButton_ActExcel")->isEnabled());
    // The server still answers with the same device for any address, so 77 is chosen again after
    // the refill.
    QCOMPARE(child<QComboBox>(f, "comboBox_FilterDevice")->currentData().toLongLong(), 77);
}

// Converts an exported workbook to PDF with LibreOffice and looks for expected texts in it, which
// shows that another program accepts the file. If one of the two tools is not installed, the test
// fails and is not skipped.
void ReportBuilderTest::workbookOpensInSpreadsheet()
{
    const QString office = QStandardPaths::findExecutable(QStringLiteral("libreoffice"));
    const QString pdfText = QStandardPaths::findExecutable(QStringLiteral("pdftotext"));
    QVERIFY2(!office.isEmpty() && !pdfText.isEmpty(), "libreoffice and pdftotext are needed (scripts/install-deps.sh)");
    std::unique_ptr<QWidget> form(open());
    QVERIFY(form);
    QVERIFY(load(form.get(), 5, premisesRows()));
    QString fileName;
    QVERIFY(!exported(form.get(), &fileName).isEmpty());
    // A profile of its own makes the conversion independent of the user's settings and of a
    // LibreOffice that is already running.
    QTemporaryDir profile;
    QProcess convert;
    convert.start(office, {QStringLiteral("-env:UserInstallation=file://") + profile.path(),
                           QStringLiteral("--headless"), QStringLiteral("--convert-to"), QStringLiteral("pdf"),
                           QStringLiteral("--outdir"), folder.path(), fileName});
    // Two minutes leave time for the first start, in which the new profile is set up. A program
    // that could not be started ends in the same failure, as waitForFinished() then returns false.
    QVERIFY(convert.waitForFinished(120000));
    // The converter names its output after the input file with the suffix replaced. Its exit code
    // is not looked at; whether the PDF exists decides, and the error output is shown if it does
    // not.
    const QString pdf = folder.filePath(QFileInfo(fileName).completeBaseName() + QStringLiteral(".pdf"));
    QVERIFY2(QFile::exists(pdf), convert.readAllStandardError().constData());
    QProcess text;
    // The dash as the output name makes pdftotext write to standard output, so no further file is
    // left behind.
    text.start(pdfText, {pdf, QStringLiteral("-")});
    QVERIFY(text.waitForFinished(30000));
    const QString shown = QString::fromUtf8(text.readAllStandardOutput());
    // The texts come from the title, the totals, a reading that is rounded from 22.3456, and the
    // signature, so a workbook that is cut off midway does not pass.
    for (const QString& expected :
         {plug_reportbuilder::reportTitle(5), QStringLiteral("ВСЕГО ПОТРЕБЛЕНИЕ"), QStringLiteral("14.250"),
          QStringLiteral("22.346"), QStringLiteral("Отчет принял:")})
        QVERIFY2(shown.contains(expected), qPrintable(expected + " not in " + shown));
}

// Supplies main() with the application object that the widgets need. The moc output is included
// after it because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_MAIN(ReportBuilderTest)
#include "ReportBuilderTest.moc"
