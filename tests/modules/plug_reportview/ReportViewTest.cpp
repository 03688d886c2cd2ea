/*
 * Drives the report form and its template editor through their widgets against a local test
 * server, then compares the requests received, the messages logged and the text shown, saved or
 * printed. initTestCase loads the module once; init then gives each test a reset server, freshly
 * written template folders and a new user id. A test opens a form, acts on it through FormDriver
 * and reads the outcome from the server, the form and a UserLog. The log has to exist before the
 * action it records, and it also supplies the answers to file dialogs, message boxes and modal
 * dialogs.
 */
#include "testkit/AccessRuleChecks.h"
#include "testkit/BusyPages.h"
#include "testkit/ComboItems.h"
#include "testkit/FormDriver.h"
#include "testkit/ModuleUnderTest.h"
#include "gui/ReportScreenPart.h"
#include "testkit/PluginHost.h"
#include "testkit/RecordedRequests.h"
#include "testkit/ReplyRules.h"
#include "testkit/RequestParameters.h"
#include "testkit/StandinServer.h"
#include "testkit/WithoutPermissionOverride.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPrintPreviewDialog>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QProcess>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>
#include <QTextEdit>
#include <QToolButton>
#include <QTranslator>

#include <functional>
#include <memory>

using talvix::test::BusyPages;
using talvix::test::comboItems;
using talvix::test::commandNames;
using talvix::test::fieldMap;
using talvix::test::findWidget;
using talvix::test::FormDriver;
using talvix::test::PluginHost;
using talvix::test::requestParameters;
using talvix::test::StandinServer;
using talvix::test::UserLog;

namespace {

// Compared with the log word for word, including the "busy: " that the log puts before the text of
// the busy window.
const QString kBusyReport = QStringLiteral("busy: Запрос таблицы показаний приборов учета...");
const QString kBusyDevices = QStringLiteral("busy: Обновление списка приборов...");
// Stands in the count label whenever the view holds no report of the current filters: after
// opening, after a filter change and after a failed request.
const QString kHint = QStringLiteral("<--  Обновите таблицу");
const QString kCancel = QStringLiteral("Отмена");
const QString kYes = QStringLiteral("Да");
// These go to the log as the filter to pick and, joined with ";;", are compared with the filters
// the save dialog offers, so they must match the dialog's text exactly.
const QString kPdf = QStringLiteral("Документ PDF (*.pdf)");
const QString kOdf = QStringLiteral("Документ ODF (*.odf)");
const QString kHtml = QStringLiteral("Документ HTML (*.html)");

// Runs a command line program for at most 30 seconds and returns its standard output alone. A
// program that cannot be started gives an empty text, which fails the checks that look for content
// in it.
QString tool(const QString& program, const QStringList& arguments, int* exitCode = nullptr)
{
    QProcess process;
    process.start(program, arguments);
    process.waitForFinished(30000);
    if (exitCode)
        *exitCode = process.exitCode();
    return QString::fromUtf8(process.readAllStandardOutput());
}

// A file that cannot be opened reads as an empty array, just like an empty file.
QByteArray fileBytes(const QString& name)
{
    QFile file(name);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// True only when the full length was written. An existing file is overwritten, but a folder is not
// created, so the folder has to exist first.
bool writeFile(const QString& name, const QByteArray& bytes)
{
    QFile file(name);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// A template with one value per row and a total at the bottom. resCode selects the meters and obj
// the kinds of object the form offers for it; the tests pick their templates by these two numbers.
QByteArray templateFile(const QString& name, int resCode, int obj, const QString& body = QStringLiteral("%VAL_0%;"))
{
    QJsonObject object{{"resCode", resCode},
                       {"obj", obj},
                       {"period", 3},
                       {"delEmpty", false},
                       {"htmlTop", "<p>Показания %ADDR%</p>"},
                       {"htmlBody", body},
                       {"htmlBot", "<p>Итого %ALL_SUM_VAL_0%</p>"},
                       {"var", QJsonArray{QJsonObject{{"name", "%ADDR%"}},
                                          QJsonObject{{"name", "%VAL_0%"}, {"titleId", 5}, {"format", "0,000"}},
                                          QJsonObject{{"name", "%ALL_SUM_VAL_0%"}, {"titleId", 5}, {"obj", 0}}}}};
    // Without a name the member is left out entirely, which makes the form list the template under
    // its file name.
    if (!name.isEmpty())
        object.insert("name", name);
    return QJsonDocument(object).toJson();
}

// The id is stored as a double, the number type of JSON, which is exact for whole numbers up to
// 2^53.
QJsonObject objectRow(qint64 id, int objType, const QString& obj)
{
    return {{"id", double(id)}, {"objType", objType}, {"obj", obj}, {"abonentName", ""}};
}

QJsonObject meterRow(qint64 id, int resCode, const QString& model, const QString& number)
{
    return {{"id", double(id)}, {"resCode", resCode}, {"modelName", model}, {"zavNum", number}};
}

// One value of title 5, the title that %VAL_0% in templateFile asks for. That variable gives no
// prefix or postfix number and still finds this reading, where both are 0.
QJsonObject reading(const QString& date, const QString& val)
{
    return {{"date", date},
            {"values",
             QJsonArray{QJsonObject{{"edId", 10}, {"titleId", 5}, {"prefixNum", 0}, {"postfixNum", 0}, {"val", val}}}}};
}

// Three reading dates give two rows, as the first is the base for consumption. The rows show
// 104.25 and 109, their total is 213.25, and the first consumption is 104.25 - 101.5 = 2.75; the
// tests below look for these numbers.
const QJsonArray kReportRows = {QJsonObject{
    {"name", "г. Тула, ул. Ленина, д. 5"},
    {"objects",
     QJsonArray{QJsonObject{
         {"obj", "кв. 1"},
         {"objType", 3},
         {"abonentName", "Иванов Иван Иванович"},
         {"devices", QJsonArray{QJsonObject{{"devType", 7},
                                            {"zavNum", "12345678"},
                                            {"modelName", "ВСХ-15"},
                                            {"resCode", 2},
                                            {"devValues", QJsonArray{reading("2026-11-01 00:00:00", "101.5"),
                                                                     reading("2026-11-15 00:00:00", "104.25"),
                                                                     reading("2026-11-30 00:00:00", "109")}}}}}}}}}};

using Fields = QMap<QString, QString>;

// Keeps the shown texts and drops the data behind the entries.
QStringList texts(const talvix::test::ComboItems& items)
{
    QStringList result;
    for (const auto& item : items)
        result << item.first;
    return result;
}

} // namespace

// The server, the host and the loaded module live for the whole run, while forms and logs belong
// to single tests. QtTest calls init before each test function and again before each row of a
// data-driven one, so rows do not see each other's files or requests.
class ReportViewTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();

    void metadata();
    void accessRule_data();
    void accessRule();
    void editorButtonPerAccountType_data();
    void editorButtonPerAccountType();
    void templateListFromBothFolders();
    void cascadePerTemplate_data();
    void cascadePerTemplate();
    void listRequestsAsRecorded();
    void updateReadyAfterEachChange_data();
    void updateReadyAfterEachChange();
    void reportRequestAndView();
    void failedReportClearsTheViewAndDisablesOutput();
    void cancelStopsTheReport();
    void longReportShownCutPrintedWhole();
    void savedValuesRestored();
    void savesTheReport_data();
    void savesTheReport();
    void unwritableFolderIsReported();
    void printPreview();
    void editorSavesATemplateAndTheListReloads();
    void editorOpenMessages_data();
    void editorOpenMessages();
    void editorLoadsAndEditsVariables();
    void editorAsksBeforeReplacingAndClosing();
    void editorPreviewShowsTheRawTemplate();
    void noAddressAsksNothingFurther();
    void noOrganisationIsReportedAndTheFormOpens();

private:
    // The caller owns the returned form and holds it in a unique_ptr. The default account type 2
    // is one that may choose among the organisations.
    QWidget* open(ushort accountType = 2);
    void installLists();
    // Runs body on the template editor that the form's button opens.
    void withEditor(QWidget* form, const std::function<void(QDialog*)>& body, UserLog* log);

    // The process id in the name keeps two runs at the same time apart.
    StandinServer server{QStringLiteral("tst_plug_reportview-%1").arg(QCoreApplication::applicationPid())};
    QTranslator translator;
    // Declared after the server and before the pages: members are destroyed in reverse order, so
    // the pages, which hold a pointer to the host, go first and the server goes last.
    PluginHost host;
    // The forms sit on the client's pages, which its busy window disables while busy.
    std::unique_ptr<BusyPages> pages;
    // Set once by initTestCase and not deleted here.
    module::Interface* module = nullptr;
    QTemporaryDir files;
};

// A failed check in this function makes QtTest skip the tests, so they can use module without
// testing it for null.
void ReportViewTest::initTestCase()
{
    QString why;
    module = talvix::test::loadModuleUnderTest(&host, server, &translator,
                                               talvix::test::pluginPath(QStringLiteral("plug_reportview")), &why,
                                               talvix::test::CoreModules::SessionAndTransport);
    // Has to come before the first use of module below; on failure it leaves the function and
    // prints the reason the loader gave.
    QVERIFY2(module, qPrintable(why));
    host.session()->setServerTimeout(5);
    module->init(host.window(), host.coreModules());
    // Built after the module is initialised; open() places every form on these pages.
    pages = std::make_unique<BusyPages>(&host);
}

void ReportViewTest::init()
{
    // Drops the requests and the replies set up by the test before, which is why the lists are
    // installed again at the end.
    QVERIFY(server.reset());
    static qint64 userId = 100;
    // The counter is static, so it goes on across tests: the first one runs as user 101, the next
    // as 102, and no two share an id.
    host.session()->setUserId(++userId);
    // The same templates in every test: the profile's data folder and the program's.
    const QString data = host.session()->dataDir();
    const QString standard = host.session()->appDir() + QStringLiteral("data/");
    // Emptied first, because a template that an earlier test saved, such as that of the editor
    // test, would shift the entries of the list. mkpath then creates the folder again, which
    // writeFile does not do.
    for (const QString& folder : {data, standard}) {
        QDir(folder).removeRecursively();
        QVERIFY(QDir().mkpath(folder));
    }
    // The letters at the start of the names fix the order of the list: "Горячая вода" is entry 0,
    // "Холодная вода" 1, c_noname.jrt 2, "Никакие объекты" 3 and "Тепло" 4. Tests choose by these
    // positions, so a new file must sort after them or the indexes have to be adapted.
    QVERIFY(writeFile(data + "b_cold.jrt", templateFile("Холодная вода", 2, 1)));
    // The suffix in capitals has to be accepted too.
    QVERIFY(writeFile(data + "a_hot.JRT", templateFile("Горячая вода", 3, 5)));
    QVERIFY(writeFile(data + "c_noname.jrt", templateFile(QString(), 2, 0)));
    QVERIFY(writeFile(data + "d_none.jrt", templateFile("Никакие объекты", 2, 9)));
    QVERIFY(writeFile(data + "e_heat.jrt", templateFile("Тепло", 6, 0)));
    // From here to the folder named like a template, nothing may show up in the list: JSON that is
    // no object, JSON that breaks off, an empty file and a valid template with another suffix.
    QVERIFY(writeFile(data + "array.jrt", "[1, 2]"));
    QVERIFY(writeFile(data + "broken.jrt", "{\"name\": \"Обрыв"));
    QVERIFY(writeFile(data + "empty.jrt", ""));
    QVERIFY(writeFile(data + "notes.txt", templateFile("Не шаблон", 2, 0)));
    QVERIFY(QDir().mkpath(data + "folder.jrt"));
    // Templates of the program's own folder follow those of the user and carry a prefix in the
    // list.
    QVERIFY(writeFile(standard + "std.jrt", templateFile("Стандартный отчет", 2, 0)));
    QVERIFY(writeFile(standard + "plain.jrt", templateFile(QString(), 2, 0)));
    installLists();
}

// Installs one reply for each request the form sends. server.reset() removes them, so a test that
// resets the server to count requests afresh calls this straight after it. A failed check here
// marks the test as failed but returns only from this function.
void ReportViewTest::installLists()
{
    QVERIFY(server.installFixture("Get_CompanyList",
                                  talvix::test::tableRule({talvix::test::idNameRow(101, "ООО «Водоканал»"),
                                                           talvix::test::idNameRow(102, "АО «Теплосеть»")})));
    QVERIFY(server.installFixture(
        "Get_AddressTable", talvix::test::tableRule({talvix::test::idNameRow(1001, "г. Тула, ул. Ленина, д. 5"),
                                                     talvix::test::idNameRow(1002, "г. Тула, ул. Мира, д. 12")})));
    // Four objects with four different types. The template's obj number decides which of them the
    // form keeps: 1 keeps the flat, 5 the other three, 0 all four and 9 none.
    QVERIFY(server.installFixture(
        "Get_ObjectTable", talvix::test::tableRule({objectRow(2001, 3, "кв. 1"), objectRow(2002, 5, "офис 1"),
                                                    objectRow(2003, 4, "МОП"), objectRow(2004, 8, "Общедомовые")})));
    // Meters are kept when their resCode equals that of the template. The third has no resCode and
    // appears in none of the expected lists.
    QVERIFY(server.installFixture(
        "Get_DeviceTable",
        talvix::test::tableRule({meterRow(5001, 2, "ВСХ-15", "12345678"), meterRow(5002, 3, "ВСГ-15", "12345679"),
                                 QJsonObject{{"id", 5003}, {"modelName", "Без ресурса"}}})));
    QVERIFY(server.installFixture("Report", talvix::test::tableRule(kReportRows)));
}

QWidget* ReportViewTest::open(ushort accountType)
{
    // Account types above 128 are opened with organisation 101 as their own, the others with 0.
    return pages->place(host.openForm(module, accountType, accountType > 128 ? 101 : 0));
}

// Plain literals on purpose: a change to the module's name, place in the menu or display flags has
// to be made here as well.
void ReportViewTest::metadata()
{
    QCOMPARE(module->name(), QStringLiteral("plug_reportview"));
    QCOMPARE(module->version(), QStringLiteral("1.0.0"));
    QCOMPARE(module->title(), QStringLiteral("Отчеты"));
    QCOMPARE(module->description(), QStringLiteral("Модуль: Отчеты."));
    QCOMPARE(module->group(), QStringLiteral("Управление"));
    QCOMPARE(module->icon(), QStringLiteral("document"));
    QCOMPARE(module->order(), 241);
    QCOMPARE(module->type(), 1);
    QVERIFY(module->showInMenu() && module->showOnToolBar() && module->showOnHomePage());
    QVERIFY(!module->isModal() && !module->singleInstance() && !module->hasSettings());
}

void ReportViewTest::accessRule_data()
{
    // The values lie on both sides of 128, the border that also decides how forms are opened here,
    // and end at 65535, the largest ushort.
    talvix::test::addAccessRuleRows({1, 2, 128, 129, 131, 65535});
}

void ReportViewTest::accessRule()
{
    talvix::test::verifyAccessRule(module);
}

void ReportViewTest::editorButtonPerAccountType_data()
{
    QTest::addColumn<int>("accountType");
    QTest::addColumn<bool>("shown");
    QTest::addColumn<QStringList>("companies");
    // Two organisations from the server, preceded by an entry for none.
    QTest::newRow("2") << 2 << true << QStringList{"Нет", "ООО «Водоканал»", "АО «Теплосеть»"};
    // One entry is expected, but the test compares its count alone for this account type, so the
    // empty string stands for an unchecked text.
    QTest::newRow("129") << 129 << true << QStringList{QString()};
    QTest::newRow("130") << 130 << false << QStringList{QString()};
    QTest::newRow("131") << 131 << false << QStringList{QString()};
}

void ReportViewTest::editorButtonPerAccountType()
{
    QFETCH(int, accountType);
    QFETCH(bool, shown);
    QFETCH(QStringList, companies);
    UserLog log(host.sessionObject());
    std::unique_ptr<QWidget> form(open(ushort(accountType)));
    QVERIFY(form);
    // isHidden() tells whether the button itself was hidden. isVisible() would also be false when
    // a parent is not on the screen.
    QCOMPARE(!findWidget<QToolButton>(form.get(), "toolButton_ActTemplates")->isHidden(), shown);
    QCOMPARE(texts(comboItems(findWidget<QComboBox>(form.get(), "comboBox_FilterCompany"))).size(), companies.size());
    // Above 128 the list holds the account's own organisation, of which the size check just before
    // is all that is tested.
    if (accountType <= 128)
        QCOMPARE(texts(comboItems(findWidget<QComboBox>(form.get(), "comboBox_FilterCompany"))), companies);
    // Opening has to pass without an error box, and until a first report is there the hint is
    // shown and neither printing nor saving is possible.
    QCOMPARE(log.eventsOf("Ошибка"), QStringList());
    QCOMPARE(findWidget<QLabel>(form.get(), "label_ActCount")->text(), kHint);
    QVERIFY(!findWidget<QToolButton>(form.get(), "toolButton_ActPrint")->isEnabled());
    QVERIFY(!findWidget<QToolButton>(form.get(), "toolButton_ActExcel")->isEnabled());
}

void ReportViewTest::templateListFromBothFolders()
{
    std::unique_ptr<QWidget> form(open());
    const QComboBox* report = findWidget<QComboBox>(form.get(), "comboBox_FilterReport");
    // Sorted by file name, not by title: a_hot.JRT comes before b_cold.jrt, and plain.jrt before
    // std.jrt. A template without a name is listed under its file name, in both folders.
    QCOMPARE(texts(comboItems(report)),
             (QStringList{"Горячая вода", "Холодная вода", "c_noname.jrt", "Никакие объекты", "Тепло",
                          "Стандартный: plain.jrt", "Стандартный: Стандартный отчет"}));
    // Each entry carries its whole template.
    QCOMPARE(report->itemData(1).toJsonObject().value("resCode").toInt(), 2);
    QCOMPARE(report->itemData(1).toJsonObject().value("htmlBody").toString(), QString("%VAL_0%;"));
}

// Each row gives a template and what its two numbers leave of the objects and meters from
// installLists. "updatable" is true only where both lists have an entry.
void ReportViewTest::cascadePerTemplate_data()
{
    QTest::addColumn<QString>("report");
    QTest::addColumn<QStringList>("objects");
    QTest::addColumn<QStringList>("meters");
    QTest::addColumn<bool>("updatable");
    // obj 1 and resCode 2: the flat of type 3 and meter 5001.
    QTest::newRow("living quarters, cold water")
        << "Холодная вода" << QStringList{"кв. 1"} << QStringList{"ВСХ-15; №12345678"} << true;
    // obj 5 and resCode 3: types 5, 4 and 8, in the order of the reply, and meter 5002.
    QTest::newRow("offices, common areas and brownies, hot water")
        << "Горячая вода" << QStringList{"офис 1", "МОП", "Общедомовые"} << QStringList{"ВСГ-15; №12345679"} << true;
    QTest::newRow("every object") << "c_noname.jrt" << QStringList{"кв. 1", "офис 1", "МОП", "Общедомовые"}
                                  << QStringList{"ВСХ-15; №12345678"} << true;
    // Without an object there is nothing to ask meters for, so both lists end up empty.
    QTest::newRow("object filter 9 admits none") << "Никакие объекты" << QStringList() << QStringList() << false;
    // obj 0 keeps the objects, but no meter has resCode 6, and objects alone do not allow an
    // update.
    QTest::newRow("no meter of the resource")
        << "Тепло" << QStringList{"кв. 1", "офис 1", "МОП", "Общедомовые"} << QStringList() << false;
}

void ReportViewTest::cascadePerTemplate()
{
    QFETCH(QString, report);
    QFETCH(QStringList, objects);
    QFETCH(QStringList, meters);
    QFETCH(bool, updatable);
    std::unique_ptr<QWidget> form(open());
    FormDriver driver(form.get());
    UserLog log(host.sessionObject());
    const QComboBox* reports = findWidget<QComboBox>(form.get(), "comboBox_FilterReport");
    // Away to the last template first, so every row is a change the user made.
    const int index = reports->findText(report);
    QVERIFY(driver.choose("comboBox_FilterReport", reports->count() - 1));
    // Forgets the requests of opening the form and of the first change, so the comparison at the
    // end sees just those of the row's own choice.
    QVERIFY(server.reset());
    installLists();
    QVERIFY(driver.choose("comboBox_FilterReport", index));
    QCOMPARE(texts(comboItems(driver.filter("comboBox_FilterObject"))), objects);
    QCOMPARE(texts(comboItems(driver.filter("comboBox_FilterDevice"))), meters);
    // An empty list is also disabled, so the user cannot open a filter that has nothing in it.
    QCOMPARE(driver.filter("comboBox_FilterObject")->isEnabled(), !objects.isEmpty());
    QCOMPARE(driver.filter("comboBox_FilterDevice")->isEnabled(), !meters.isEmpty());
    QCOMPARE(findWidget<QToolButton>(form.get(), "toolButton_ActUpdate")->isEnabled(), updatable);
    // The log already holds the events of the first change, so only the last two are compared.
    QCOMPARE(log.events().mid(log.events().size() - 2), (QStringList{kBusyDevices, "hide"}));
    // The objects come from the stored list; only the meters are asked again.
    QVERIFY(!commandNames(server.requests()).contains("Get_ObjectTable"));
    // The exact list also proves that no second meter request goes out while the lists are
    // refilled.
    QCOMPARE(commandNames(server.requests()), objects.isEmpty() ? QStringList() : QStringList{"Get_DeviceTable"});
}

void ReportViewTest::listRequestsAsRecorded()
{
    std::unique_ptr<QWidget> form(open());
    FormDriver driver(form.get());
    UserLog log(host.sessionObject());
    // Opening the form has sent the same kinds of requests, which must not be counted here.
    QVERIFY(server.reset());
    installLists();
    QVERIFY(driver.chooseData("comboBox_FilterCompany", qint64(101)));
    // The chain runs from top to bottom: each list has to be filled and its first entry chosen
    // before the next can be asked for, because that choice is a parameter of the next request.
    QCOMPARE(commandNames(server.requests()), (QStringList{"Get_AddressTable", "Get_ObjectTable", "Get_DeviceTable"}));
    QCOMPARE(requestParameters(server.requests().at(1)), (Fields{{"AddressId", "1001"}, {"CompanyId", "101"}}));
    // The object is 2002 and not 2001, the first in the reply: the template in use, "Горячая
    // вода", leaves the flat out.
    QCOMPARE(requestParameters(server.requests().at(2)),
             (Fields{{"AddressId", "1001"},
                     {"ObjectId", "2002"},
                     {"CompanyId", "101"}})); // the first template's first object
    QCOMPARE(log.events().first(), QString("busy: Обновление списка адресов..."));

    // An object change asks for its meters only; a meter change asks nothing.
    QVERIFY(server.reset());
    installLists();
    QVERIFY(driver.choose("comboBox_FilterReport", 2)); // every object
    QVERIFY(driver.choose("comboBox_FilterObject", 3));
    // Entry 3 of the unfiltered object list is the fourth row of the reply, 2004.
    QCOMPARE(fieldMap(server.lastRequest()).value("ObjectId"), QString("2004"));
    const int requestsBefore = server.requests().size();
    // The meter is the last link of the chain, so no list depends on it.
    QVERIFY(driver.choose("comboBox_FilterDevice", 0));
    QCOMPARE(server.requests().size(), requestsBefore);

    // The list requests fail: their text is shown after the busy text, the lists stay empty.
    QVERIFY(server.installFixture("Get_ObjectTable", talvix::test::refusedRule("TABLE", 7, "Нет доступа к объектам")));
    log.clear();
    // Choosing another address asks for the objects again, which now runs into the refusal.
    QVERIFY(driver.choose("comboBox_FilterAddress", 1));
    // One entry and no more: the empty object list must not lead to a second message from the
    // meters.
    QCOMPARE(log.eventsOf("Ошибка"), QStringList{"Ошибка: Нет доступа к объектам"});
    QCOMPARE(driver.filter("comboBox_FilterObject")->count(), 0);
    QVERIFY(!findWidget<QToolButton>(form.get(), "toolButton_ActUpdate")->isEnabled());
}

void ReportViewTest::updateReadyAfterEachChange_data()
{
    QTest::addColumn<QString>("change");
    QTest::addColumn<Fields>("request");
    // Builds the four fields that differ between the rows; further fields of the request are not
    // compared in this test.
    const auto request = [](const QString& address, const QString& object, const QString& meter, const QString& res) {
        return Fields{{"addressId", address}, {"objectId", object}, {"deviceId", meter}, {"resCode", res}};
    };
    // Opened on "Горячая вода": offices and common areas, the hot water meter.
    QTest::newRow("organisation") << "organisation" << request("1001", "2002", "5002", "3");
    // The objects are the same for both addresses, so the first admitted one, 2002, is chosen
    // again.
    QTest::newRow("address") << "address" << request("1002", "2002", "5002", "3");
    // Entry 1 is "Холодная вода", which changes the resource and the kind of object, and with them
    // the object to 2001 and the meter to 5001.
    QTest::newRow("report kind") << "report" << request("1001", "2001", "5001", "2");
    // Entry 1 of the filtered list, which is 2002, 2003 and 2004, so 2003.
    QTest::newRow("object") << "object" << request("1001", "2003", "5002", "3");
    // Closing the editor reads the templates again and returns to the first one, so the request is
    // that of the freshly opened form.
    QTest::newRow("template editor closed") << "editor" << request("1001", "2002", "5002", "3");
}

// Each change refills the lists, mostly under the busy window, which disables the page
// meanwhile; afterwards "Update" is ready and a click asks for the report of the new choice.
void ReportViewTest::updateReadyAfterEachChange()
{
    QFETCH(QString, change);
    QFETCH(Fields, request);
    std::unique_ptr<QWidget> form(open());
    FormDriver driver(form.get());
    UserLog log(host.sessionObject());
    // Each branch makes one change. The last one opens the editor, does nothing in it and lets it
    // close, as the list reloads even then.
    if (change == "organisation")
        QVERIFY(driver.chooseData("comboBox_FilterCompany", qint64(101)));
    else if (change == "address")
        QVERIFY(driver.choose("comboBox_FilterAddress", 1));
    else if (change == "report")
        QVERIFY(driver.choose("comboBox_FilterReport", 1));
    else if (change == "object")
        QVERIFY(driver.choose("comboBox_FilterObject", 1));
    else
        withEditor(
            form.get(), [](QDialog*) {}, &log);
    // Checked before the button, because isEnabled() is also false for a widget whose parent is
    // disabled. The order tells a page left locked from a button that was not enabled.
    QVERIFY(pages->page()->isEnabled());
    QVERIFY(findWidget<QToolButton>(form.get(), "toolButton_ActUpdate")->isEnabled());

    // The change itself has sent list requests; after the reset the click must send the report
    // request and no other.
    QVERIFY(server.reset());
    installLists();
    QVERIFY(driver.update());
    QCOMPARE(commandNames(server.requests()), QStringList{"Report"});
    const Fields sent = requestParameters(server.lastRequest());
    // Walks over the expected fields, so the dates and the organisation, which the request also
    // carries, do not matter here.
    for (auto field = request.cbegin(); field != request.cend(); ++field)
        QCOMPARE(sent.value(field.key()), field.value());
    QVERIFY(!findWidget<QTextEdit>(form.get(), "textEdit")->toPlainText().isEmpty());
}

void ReportViewTest::reportRequestAndView()
{
    std::unique_ptr<QWidget> form(open());
    FormDriver driver(form.get());
    QVERIFY(driver.chooseData("comboBox_FilterCompany", qint64(101)));
    QVERIFY(driver.choose("comboBox_FilterReport", 1)); // "Холодная вода", living quarters
    auto* start = findWidget<QDateEdit>(form.get(), "dateEdit");
    auto* end = findWidget<QDateEdit>(form.get(), "dateEdit_End");
    // Entered the wrong way round on purpose: the start lies after the end, and the form has to
    // swap them before it asks.
    start->setDate(QDate(2026, 11, 30));
    end->setDate(QDate(2026, 11, 1));
    UserLog log(host.sessionObject());
    QVERIFY(server.reset());
    installLists();
    QVERIFY(driver.update());

    // No message besides the busy window: swapping the dates happens silently.
    QCOMPARE(log.events(), (QStringList{kBusyReport, "hide"}));
    // The whole set of fields is compared. resCode 2, obj 1 and period 3 are copied from the
    // chosen template, the ids come from the filters, and the dates are already in order.
    QCOMPARE(requestParameters(server.lastRequest()), (Fields{{"CompanyId", "101"},
                                                              {"addressId", "1001"},
                                                              {"objectId", "2001"},
                                                              {"deviceId", "5001"},
                                                              {"dateStart", "2026-11-01"},
                                                              {"dateEnd", "2026-11-30"},
                                                              {"resCode", "2"},
                                                              {"obj", "1"},
                                                              {"period", "3"}}));
    // The earlier date went into the first field without being saved as the user's choice.
    QCOMPARE(start->date(), QDate(2026, 11, 1));
    QCOMPARE(end->date(), QDate(2026, 11, 30));
    // The saved value has to stay the user's own 30 November, although the field now shows the
    // 1st. The empty default makes a value that was not saved fail the comparison.
    const QString key = QStringLiteral("Form_plug_reportview_dateEdit");
    QCOMPARE(host.session()->value(key, QVariant()).toDate(), QDate(2026, 11, 30));

    const QString text = findWidget<QTextEdit>(form.get(), "textEdit")->toPlainText();
    // The first reading, 101.5, gives no row. The other two follow the pattern "0,000", and the
    // total 104.25 + 109 = 213.25 has no format and so gets two decimals.
    QCOMPARE(text, QString("Показания г. Тула, ул. Ленина, д. 5\n104,250;109,000;\nИтого 213,25"));
    // After a report the label names its template in place of the hint.
    QCOMPARE(driver.countText(), QString("Холодная вода"));
    QVERIFY(findWidget<QToolButton>(form.get(), "toolButton_ActPrint")->isEnabled());
    QVERIFY(findWidget<QToolButton>(form.get(), "toolButton_ActExcel")->isEnabled());

    // A filter change marks the report outdated: no saving, printing still allowed.
    end->setDate(QDate(2026, 12, 1));
    QCOMPARE(driver.countText(), kHint);
    QVERIFY(!findWidget<QToolButton>(form.get(), "toolButton_ActExcel")->isEnabled());
    QVERIFY(findWidget<QToolButton>(form.get(), "toolButton_ActPrint")->isEnabled());
}

void ReportViewTest::failedReportClearsTheViewAndDisablesOutput()
{
    std::unique_ptr<QWidget> form(open());
    FormDriver driver(form.get());
    QVERIFY(driver.choose("comboBox_FilterReport", 1));
    // A good report comes first, otherwise the empty view at the end would prove nothing.
    QVERIFY(driver.update());
    QVERIFY(!findWidget<QTextEdit>(form.get(), "textEdit")->toPlainText().isEmpty());
    QVERIFY(server.installFixture("Report", talvix::test::refusedRule("TABLE", 7, "Отчет недоступен")));
    UserLog log(host.sessionObject());
    QVERIFY(driver.update());
    // The error follows "hide", so the message appears after the busy window is gone.
    QCOMPARE(log.events(), (QStringList{kBusyReport, "hide", "Ошибка: Отчет недоступен"}));
    // Neither the report of the last refresh nor its title stays beside the error.
    QVERIFY(findWidget<QTextEdit>(form.get(), "textEdit")->toPlainText().isEmpty());
    QCOMPARE(driver.countText(), kHint);
    QVERIFY(!findWidget<QToolButton>(form.get(), "toolButton_ActPrint")->isEnabled());
    QVERIFY(!findWidget<QToolButton>(form.get(), "toolButton_ActExcel")->isEnabled());
}

void ReportViewTest::cancelStopsTheReport()
{
    std::unique_ptr<QWidget> form(open());
    FormDriver driver(form.get());
    QVERIFY(driver.choose("comboBox_FilterReport", 1));
    UserLog log(host.sessionObject());
    // The busy window's cancel, clicked while the report is requested: nothing is built.
    const QMetaObject::Connection cancelling =
        connect(pages.get(), &BusyPages::cancel, this, [this] { module->cancel(); });
    // Has to be set before update(), which returns only when the request is over; the busy window
    // appears and disappears inside that call.
    pages->cancelWhenShown();
    QVERIFY(driver.update());
    // The pages outlive this test, so a connection left in place would let a later cancel reach
    // the module from here as well.
    disconnect(cancelling);
    // A cancel ends like a failed request, with one error after the busy window, and leaves
    // nothing to print or save.
    QCOMPARE(log.events(), (QStringList{kBusyReport, "hide", "Ошибка: Построение отчета отменено."}));
    QVERIFY(!findWidget<QToolButton>(form.get(), "toolButton_ActPrint")->isEnabled());
    QVERIFY(!findWidget<QToolButton>(form.get(), "toolButton_ActExcel")->isEnabled());
    // The next update builds the report again.
    log.clear();
    // Shows that the cancel is used up: a state that stayed set would stop this report too.
    QVERIFY(driver.update());
    QCOMPARE(log.events(), (QStringList{kBusyReport, "hide"}));
    QVERIFY(findWidget<QTextEdit>(form.get(), "textEdit")->toPlainText().contains("Итого 213,25"));
}

void ReportViewTest::longReportShownCutPrintedWhole()
{
    // One row per reading date; the view shows the first rows, the printer all of them.
    QVERIFY(writeFile(host.session()->dataDir() + "f_rows.jrt",
                      templateFile("Строки", 2, 0, QStringLiteral("<tr><td>Строка %VAL_0%</td></tr>"))));
    // One row more than the view shows, the smallest report that gets cut: 2001 rows with a limit
    // of 2000.
    const int rows = vexa::ReportScreenPart::kShownRows + 1;
    QJsonArray dates;
    // Runs up to and including rows, which makes 2002 readings from 0 to 2001, because the first
    // one gives no row. The readings share one date, so a row stands for an entry of the reply and
    // not for a distinct day.
    for (int row = 0; row <= rows; ++row)
        dates.append(reading(QStringLiteral("2026-11-01 00:00:00"), QString::number(row)));
    const QJsonObject device{
        {"devType", 7}, {"zavNum", "1"}, {"modelName", "ВСХ-15"}, {"resCode", 2}, {"devValues", dates}};
    const QJsonObject object{{"obj", "кв. 1"}, {"objType", 3}, {"abonentName", ""}, {"devices", QJsonArray{device}}};
    QVERIFY(server.installFixture(
        "Report", talvix::test::tableRule({QJsonObject{{"name", "г. Тула"}, {"objects", QJsonArray{object}}}})));
    std::unique_ptr<QWidget> form(open());
    FormDriver driver(form.get());
    QVERIFY(driver.choose("comboBox_FilterReport", driver.filter("comboBox_FilterReport")->findText("Строки")));
    QVERIFY(driver.update());
    const QString shown = findWidget<QTextEdit>(form.get(), "textEdit")->toPlainText();
    // The last shown row is 2000 and the first one cut is 2001. The bottom part with the total
    // goes as well, and a notice takes its place.
    QVERIFY(shown.contains(QStringLiteral("Строка 2000,000")));
    QVERIFY(!shown.contains(QStringLiteral("Строка 2001,000")));
    QVERIFY(!shown.contains(QStringLiteral("Итого")));
    QVERIFY(shown.contains(QStringLiteral("На экране показаны первые 2000 строк отчета.")));

    QTemporaryDir dir;
    const QString pdf = dir.filePath("printed.pdf");
    UserLog log(host.sessionObject());
    // Answers the print preview in place of a user. Other dialogs are rejected, which leaves no
    // PDF and fails the checks on its text.
    log.setDialogAnswer([&](QDialog* dialog) {
        auto* preview = qobject_cast<QPrintPreviewDialog*>(dialog);
        if (!preview)
            return int(QDialog::Rejected);
        // With a file name set, the printer writes a PDF and no real printer is needed. Emitting
        // paintRequested makes the form draw the document, as the preview would do when shown.
        preview->printer()->setOutputFileName(pdf);
        emit preview->paintRequested(preview->printer());
        return int(QDialog::Accepted);
    });
    QVERIFY(driver.click("toolButton_ActPrint"));
    // The "-" sends the extracted text to standard output, where tool() reads it.
    const QString printed = tool("pdftotext", {"-enc", "UTF-8", pdf, "-"});
    // The printed report is not the cut one from the view: it has the last row and the total, and
    // not the notice about the screen.
    QVERIFY(printed.contains(QStringLiteral("Строка 2001,000")));
    QVERIFY(printed.contains(QStringLiteral("Итого")));
    QVERIFY(!printed.contains(QStringLiteral("На экране показаны")));
}

void ReportViewTest::savedValuesRestored()
{
    {
        // The block destroys this form before the next one opens, so the second form can take the
        // choices only from what was saved.
        std::unique_ptr<QWidget> form(open());
        FormDriver driver(form.get());
        QVERIFY(driver.chooseData("comboBox_FilterCompany", qint64(102)));
        QVERIFY(driver.choose("comboBox_FilterAddress", 1));
        // Entry 2 is c_noname.jrt, which admits every object, so that entry 2 of the objects
        // exists in the next line.
        QVERIFY(driver.choose("comboBox_FilterReport", 2));
        QVERIFY(driver.choose("comboBox_FilterObject", 2));
        findWidget<QDateEdit>(form.get(), "dateEdit")->setDate(QDate(2026, 10, 1));
        findWidget<QDateEdit>(form.get(), "dateEdit_End")->setDate(QDate(2026, 10, 31));
    }
    std::unique_ptr<QWidget> form(open());
    FormDriver driver(form.get());
    // Values different from the defaults were chosen throughout, so a filter that is not restored
    // shows up as its first entry.
    QCOMPARE(driver.filter("comboBox_FilterCompany")->currentText(), QString("АО «Теплосеть»"));
    QCOMPARE(driver.filter("comboBox_FilterAddress")->currentText(), QString("г. Тула, ул. Мира, д. 12"));
    QCOMPARE(driver.filter("comboBox_FilterReport")->currentText(), QString("c_noname.jrt"));
    // The object is saved but, as the report view does, not restored.
    QCOMPARE(driver.filter("comboBox_FilterObject")->currentText(), QString("кв. 1"));
    QCOMPARE(findWidget<QDateEdit>(form.get(), "dateEdit")->date(), QDate(2026, 10, 1));
    QCOMPARE(findWidget<QDateEdit>(form.get(), "dateEdit_End")->date(), QDate(2026, 10, 31));
    // The restored organisation must also reach the requests, not just the combo box: the last
    // one, for the meters, already carries 102.
    QCOMPARE(fieldMap(server.lastRequest()).value("CompanyId"), QString("102"));
}

void ReportViewTest::savesTheReport_data()
{
    QTest::addColumn<QString>("filter");
    QTest::addColumn<QString>("fileName");
    // Each format is tested through the filter chosen in the dialog together with a file name that
    // has the matching suffix.
    QTest::newRow("pdf") << kPdf << "report.pdf";
    QTest::newRow("odf") << kOdf << "report.odf";
    QTest::newRow("html") << kHtml << "report.html";
}

void ReportViewTest::savesTheReport()
{
    QFETCH(QString, filter);
    QFETCH(QString, fileName);
    std::unique_ptr<QWidget> form(open());
    FormDriver driver(form.get());
    QVERIFY(driver.choose("comboBox_FilterReport", 1));
    QVERIFY(driver.update());
    QTemporaryDir dir;
    const QString path = dir.filePath(fileName);
    UserLog log(host.sessionObject());
    // Set before the click, because the save dialog asks for its answer while the click is still
    // being handled.
    log.answerFilesWith(path, filter);
    QVERIFY(driver.click("toolButton_ActExcel"));
    // One file dialog and one confirmation; saving shows no busy window.
    QCOMPARE(log.events(), (QStringList{"file: Сохранить отчет", "Информация: Отчет сохранен"}));
    // The order matters as well: HTML is offered first.
    QCOMPARE(log.fileDialogs().first().filter, kHtml + ";;" + kOdf + ";;" + kPdf);
    if (filter == kPdf) {
        const QString text = tool("pdftotext", {"-enc", "UTF-8", path, "-"});
        QVERIFY2(text.contains("Показания г. Тула, ул. Ленина, д. 5") && text.contains("109,000"), qPrintable(text));
        // A4 upright is 595 x 842 points, and the pattern allows decimals after the width.
        QVERIFY(tool("pdfinfo", {path}).contains(QRegularExpression("Page size:\\s+595(\\.\\d+)? x 842")));
    } else if (filter == kOdf) {
        // Starts at -1, so a zero can only come from tool(). An ODF document is a zip archive with
        // its text in content.xml; "unzip -t" checks the archive and returns 0 when it is sound.
        int exitCode = -1;
        QVERIFY(tool("unzip", {"-t", path}, &exitCode).contains("content.xml"));
        QCOMPARE(exitCode, 0);
        // "-p" writes the one member to standard output.
        QVERIFY(tool("unzip", {"-p", path, "content.xml"}).contains("104,250"));
    } else {
        // HTML is text already and is read without a tool.
        const QString html = QString::fromUtf8(fileBytes(path));
        QVERIFY2(html.contains("Показания г. Тула, ул. Ленина, д. 5") && html.contains("Итого 213,25"),
                 qPrintable(html));
    }
}

void ReportViewTest::unwritableFolderIsReported()
{
    std::unique_ptr<QWidget> form(open());
    FormDriver driver(form.get());
    QVERIFY(driver.choose("comboBox_FilterReport", 1));
    QVERIFY(driver.update());
    QTemporaryDir dir;
    // Takes the right to write from the folder but leaves reading and entering it, so the save
    // fails at creating the file.
    QVERIFY(QFile::setPermissions(dir.path(), QFile::ReadOwner | QFile::ExeOwner));
    UserLog log(host.sessionObject());
    log.answerFilesWith(dir.filePath("report.pdf"), kPdf);
    {
        // Lives just for the click. A process that may override permissions, as one of root can,
        // would write into the folder regardless and the save would succeed.
        talvix::test::WithoutPermissionOverride asUser;
        QVERIFY(driver.click("toolButton_ActExcel"));
    }
    // Given back before the comparisons, because a failed one leaves the function and the
    // temporary folder should be removable in that case too.
    QFile::setPermissions(dir.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    QCOMPARE(log.events(), (QStringList{"file: Сохранить отчет", "Ошибка: Отчет не сохранен"}));
    // A failed save must not leave a partial file behind.
    QVERIFY(QDir(dir.path()).entryList(QDir::Files).isEmpty());
}

void ReportViewTest::printPreview()
{
    std::unique_ptr<QWidget> form(open());
    FormDriver driver(form.get());
    QVERIFY(driver.choose("comboBox_FilterReport", 1));
    QVERIFY(driver.update());
    QTemporaryDir dir;
    const QString pdf = dir.filePath("printed.pdf");
    UserLog log(host.sessionObject());
    // Filled inside the handler and checked after the click: QVERIFY returns without a value, so
    // it cannot stand in a function that returns an int.
    bool portrait = false;
    bool fittedToWidth = false;
    log.setDialogAnswer([&](QDialog* dialog) {
        auto* preview = qobject_cast<QPrintPreviewDialog*>(dialog);
        if (!preview)
            return int(QDialog::Rejected);
        portrait = preview->printer()->pageLayout().orientation() == QPageLayout::Portrait;
        // The zoom belongs to the preview widget inside the dialog, which has to be looked up as a
        // child.
        fittedToWidth = preview->findChild<QPrintPreviewWidget*>()->zoomMode() == QPrintPreviewWidget::FitToWidth;
        preview->printer()->setOutputFileName(pdf);
        emit preview->paintRequested(preview->printer());
        return int(QDialog::Accepted);
    });
    QVERIFY(driver.click("toolButton_ActPrint"));
    // The preview is the single event: the report is already there, so printing sends no request
    // and shows no busy window.
    QCOMPARE(log.events(), QStringList{"dialog: Предварительный просмотр"});
    QVERIFY(portrait);
    QVERIFY(fittedToWidth);
    QVERIFY(tool("pdftotext", {"-enc", "UTF-8", pdf, "-"}).contains("Итого 213,25"));
}

void ReportViewTest::withEditor(QWidget* form, const std::function<void(QDialog*)>& body, UserLog* log)
{
    // The click on the form's button opens the editor as a modal dialog. The log hands that dialog
    // to the handler, which runs body on it and then rejects it, so the click returns only after
    // body is done.
    bool ran = false;
    log->setDialogAnswer([&](QDialog* dialog) {
        // Told apart by object name, so a dialog other than the editor does not reach body and is
        // closed.
        if (dialog->objectName() != QLatin1String("DialogTemplates"))
            return int(QDialog::Rejected);
        ran = true;
        body(dialog);
        return int(QDialog::Rejected);
    });
    QVERIFY(FormDriver(form).click("toolButton_ActTemplates"));
    // Without this check an editor that did not open would skip the checks in body and let the
    // test pass.
    QVERIFY(ran);
}

void ReportViewTest::editorSavesATemplateAndTheListReloads()
{
    std::unique_ptr<QWidget> form(open());
    FormDriver driver(form.get());
    // Moves away from the first template, so that the return to entry 0 after the editor closes
    // can be seen.
    QVERIFY(driver.choose("comboBox_FilterReport", 3));
    const QString folder = host.session()->dataDir();
    UserLog log(host.sessionObject());
    withEditor(
        form.get(),
        [&](QDialog* editor) {
            QCOMPARE(editor->windowTitle(), QString("Редактор шаблонов конструктора отчетов"));
            FormDriver dialog(editor);
            // Blanks only: refused before any file dialog.
            QVERIFY(dialog.type("lineEdit_Name", "   "));
            // The error must come alone; a file dialog would stand as another event in the list
            // compared below.
            QVERIFY(dialog.click("toolButton_Save"));
            // The blanks around the name must be gone in the saved file.
            QVERIFY(dialog.type("lineEdit_Name", "  Вода за месяц "));
            // The value and the consumption read the volume.
            auto* list = findWidget<QListWidget>(editor, "listWidget_Var");
            // These two variables get title 5, the title of the readings in the reply. The report
            // built at the end finds its numbers through it.
            for (const char* name : {"%VAL_0%", "%CONS_0%"}) {
                QListWidgetItem* item = list->findItems(name, Qt::MatchExactly).first();
                // A mouse click goes to a point of the visible area, so an item further down has
                // to be scrolled into view before its rectangle is used.
                list->scrollToItem(item);
                QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(item).center());
                QVERIFY(dialog.chooseData("comboBox_VarTitle", 5));
                // Stores the fields in the selected variable; this comes before the next item is
                // clicked.
                QVERIFY(dialog.click("toolButton_VarSave"));
            }
            // The suffix .txt is kept and .jrt added after it, giving monthly.txt.jrt.
            log.answerFilesWith(folder + "monthly.txt");
            QVERIFY(dialog.click("toolButton_Save"));
            // Closing right after the save asks nothing.
            editor->show();
            QVERIFY(dialog.click("pushButton_Close"));
            // The editor was shown first, as a widget that was not shown is invisible from the
            // start and would pass this check without closing.
            QVERIFY(!editor->isVisible());
        },
        &log);
    // The last two events come after the editor is closed: the form reads its templates again and
    // asks for the meters of the first one.
    QCOMPARE(log.events(),
             (QStringList{"dialog: Редактор шаблонов конструктора отчетов", "Ошибка: Не указано название шаблона",
                          "file: Сохранить шаблон", "Информация: Файл сохранен", kBusyDevices, "hide"}));
    // The dialog starts in the user's template folder, so that a template saved there is found by
    // the list.
    QCOMPARE(log.fileDialogs().first().directory, folder);
    QCOMPARE(log.fileDialogs().first().filter, QString("Шаблон отчетов (*.jrt)"));

    // Written compactly under the name with ".jrt" after it, with the variables its parts use.
    const QByteArray bytes = fileBytes(folder + "monthly.txt.jrt");
    QVERIFY(!bytes.contains('\n') || bytes.indexOf('\n') > bytes.indexOf("\"htmlTop\""));
    // Parsing and writing compactly gives the same bytes only for a file without indentation. The
    // order of members cannot disturb this, because QJsonObject keeps its keys sorted.
    QCOMPARE(QJsonDocument::fromJson(bytes).toJson(QJsonDocument::Compact), bytes);
    const QJsonObject saved = QJsonDocument::fromJson(bytes).object();
    QCOMPARE(saved.value("name").toString(), QString("Вода за месяц"));
    // The resource, period and object filter were not touched, so these are the editor's defaults.
    QCOMPARE(saved.value("resCode").toInt(), 2);
    QCOMPARE(saved.value("period").toInt(), 1);
    QCOMPARE(saved.value("obj").toInt(), 1);
    // The default true makes an absent member fail, where a plain toBool() would read it as the
    // expected false.
    QCOMPARE(saved.value("delEmpty").toBool(true), false);
    // Only variables whose names occur in the three parts are written, in a fixed order; the index
    // checks below rely on it: 0 is %ADDR%, 7 is %VAL_0% and 10 is %ALL_SUM_VAL_0%.
    QStringList names;
    for (const QJsonValue& variable : saved.value("var").toArray())
        names << variable.toObject().value("name").toString();
    QCOMPARE(names,
             (QStringList{"%ADDR%", "%DATE%", "%DATE_START%", "%DATE_END%", "%DATE_VAL%", "%DEV_MODEL%", "%DEV_NUM%",
                          "%VAL_0%", "%CONS_0%", "%VAL_1%", "%ALL_SUM_VAL_0%", "%ALL_SUM_CONS_0%"}));
    // A variable without settings is written with its name and type alone.
    QCOMPARE(saved.value("var").toArray().at(0).toObject(), (QJsonObject{{"name", "%ADDR%"}, {"type", "Адрес"}}));
    QCOMPARE(saved.value("var").toArray().at(7).toObject().value("titleId").toInt(), 5);
    // The default -1 tells an absent filter from the real value 0.
    QCOMPARE(saved.value("var").toArray().at(10).toObject().value("obj").toInt(-1), 0);
    QVERIFY(saved.value("htmlBody").toString().startsWith("<tr><td align=center valign=middle> %DATE_VAL% </td>"));

    // The list is read again and starts at its first template.
    const QComboBox* reports = driver.filter("comboBox_FilterReport");
    QVERIFY(texts(comboItems(reports)).contains("Вода за месяц"));
    // Entry 3 was chosen before, and the new template is not selected on its own either.
    QCOMPARE(reports->currentIndex(), 0);

    // The new template builds a report from the sample reply.
    QVERIFY(driver.choose("comboBox_FilterReport", reports->findText("Вода за месяц")));
    QVERIFY(driver.update());
    const QString text = findWidget<QTextEdit>(form.get(), "textEdit")->toPlainText();
    // The second reading gives all three texts: its date in the default pattern, the value 104.250
    // and the consumption 104.25 - 101.5 = 2.750. The last two appear only because title 5 was
    // saved for both variables.
    QVERIFY2(text.contains("15.11.2026 00:00") && text.contains("104,250") && text.contains("2,750"), qPrintable(text));
}

void ReportViewTest::editorOpenMessages_data()
{
    QTest::addColumn<QByteArray>("contents");
    QTest::addColumn<QString>("message");
    // A null array means that no file is written; the empty one below is not null and creates a
    // file of zero length. %1 is replaced by the path in the test.
    QTest::newRow("missing") << QByteArray() << "Ошибка: Не удалось открыть файл %1";
    QTest::newRow("empty") << QByteArray("") << "Ошибка: Не удалось прочитать файл %1";
    // The text after the colon comes from the JSON parser and is not compared.
    QTest::newRow("not JSON") << QByteArray("{\"name\": ") << "Ошибка: Ошибка формата файла: ";
    QTest::newRow("array") << QByteArray("[]") << "Ошибка: Неверный формат файла";
}

void ReportViewTest::editorOpenMessages()
{
    QFETCH(QByteArray, contents);
    QFETCH(QString, message);
    QTemporaryDir dir;
    const QString path = dir.filePath("t.jrt");
    // isNull() and not isEmpty(), which would treat the empty file like the absent one.
    if (!contents.isNull())
        QVERIFY(writeFile(path, contents));
    std::unique_ptr<QWidget> form(open());
    UserLog log(host.sessionObject());
    withEditor(
        form.get(),
        [&](QDialog* editor) {
            FormDriver dialog(editor);
            // Typed beforehand, so that a failed load which clears or replaces the fields can be
            // noticed.
            QVERIFY(dialog.type("lineEdit_Name", "Мой отчет"));
            log.answerFilesWith(path);
            QVERIFY(dialog.click("toolButton_Open"));
            // Nothing in the editor changed.
            QCOMPARE(findWidget<QLineEdit>(editor, "lineEdit_Name")->text(), QString("Мой отчет"));
        },
        &log);
    const QStringList errors = log.eventsOf("Ошибка");
    // A failed step must not be followed by a second message from the steps after it.
    QCOMPARE(errors.size(), 1);
    const QString expected = message.contains("%1") ? message.arg(path) : message;
    // Compares the beginning, which leaves room for what the parser adds.
    QVERIFY2(errors.first().startsWith(expected), qPrintable(errors.first()));
    QCOMPARE(log.boxes().first().parent, nullptr);
}

void ReportViewTest::editorLoadsAndEditsVariables()
{
    QTemporaryDir dir;
    const QString path = dir.filePath("loaded.jrt");
    // Chosen to hit the edges: resource 7 is not offered, %VAL_12% is not in the editor's list,
    // and %ALL_SUM_VAL_3% is used in the bottom part without being declared.
    const QJsonObject file{{"name", "Загруженный"},
                           {"resCode", 7},
                           {"period", 3},
                           {"obj", 5},
                           {"delEmpty", true},
                           {"htmlTop", "верх %VAL_12%"},
                           {"htmlBody", "%VAL_0%"},
                           {"htmlBot", "низ %ALL_SUM_VAL_3%"},
                           {"var", QJsonArray{QJsonObject{{"name", "%VAL_0%"}, {"format", "0,0"}, {"titleId", 44}},
                                              QJsonObject{{"name", "%VAL_12%"}, {"format", "0"}}}}};
    QVERIFY(writeFile(path, QJsonDocument(file).toJson()));
    std::unique_ptr<QWidget> form(open());
    UserLog log(host.sessionObject());
    withEditor(
        form.get(),
        [&](QDialog* editor) {
            FormDriver dialog(editor);
            auto* resource = findWidget<QComboBox>(editor, "comboBox_Resource");
            QVERIFY(dialog.choose("comboBox_Resource", 1)); // hot water, on the untouched default
            log.answerFilesWith(path);
            QVERIFY(dialog.click("toolButton_Open"));
            QCOMPARE(findWidget<QLineEdit>(editor, "lineEdit_Name")->text(), QString("Загруженный"));
            QCOMPARE(resource->currentData().toInt(), 3); // 7 is no entry: the choice stays
            QCOMPARE(findWidget<QComboBox>(editor, "comboBox_Period")->currentData().toInt(), 3);
            QCOMPARE(findWidget<QComboBox>(editor, "comboBox_Object")->currentData().toInt(), 5);
            QVERIFY(findWidget<QCheckBox>(editor, "checkBox_DelEmpty")->isChecked());
            QCOMPARE(findWidget<QTextEdit>(editor, "textEdit_Top")->toPlainText(), QString("верх %VAL_12%"));
            auto* list = findWidget<QListWidget>(editor, "listWidget_Var");
            // Loading a template does not add entries: the 73 variables are fixed, and the
            // declared %VAL_12% is not among them.
            QCOMPARE(list->count(), 73);
            QVERIFY(list->findItems("%VAL_12%", Qt::MatchExactly).isEmpty());

            // A fixed variable: nothing to set.
            QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                              list->visualItemRect(list->findItems("%ORG%", Qt::MatchExactly).first()).center());
            // Selecting shows the type of the variable, while its settings stay locked because it
            // takes its text from the filters.
            QCOMPARE(findWidget<QLineEdit>(editor, "lineEdit_VarType")->text(), QString("Организация"));
            QVERIFY(!findWidget<QLineEdit>(editor, "lineEdit_VarFormat")->isEnabled());
            QVERIFY(!findWidget<QComboBox>(editor, "comboBox_VarTitle")->isEnabled());
            QVERIFY(!findWidget<QToolButton>(editor, "toolButton_VarSave")->isEnabled());

            // A total of tariff 3: object filter offered, spin boxes set.
            QListWidgetItem* total = list->findItems("%ALL_SUM_VAL_3%", Qt::MatchExactly).first();
            list->scrollToItem(total);
            QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(total).center());
            QVERIFY(findWidget<QComboBox>(editor, "comboBox_VarObject")->isEnabled());
            // The file does not declare this total, so the 3 comes from the editor's own entry for
            // it, which has the same number at the end of its name.
            QCOMPARE(findWidget<QSpinBox>(editor, "spinBox_VarPostfix")->value(), 3);
            QCOMPARE(findWidget<QSpinBox>(editor, "spinBox_VarPrefix")->value(), 0);
            QVERIFY(dialog.type("lineEdit_VarFormat", "0,0"));
            QVERIFY(dialog.choose("comboBox_VarObject", 2));
            findWidget<QSpinBox>(editor, "spinBox_VarPrefix")->setValue(1);
            // Takes format, filter and prefix number over into the variable before the template is
            // saved.
            QVERIFY(dialog.click("toolButton_VarSave"));

            // Another name than the loaded file, so the result can be told from the input.
            log.answerFilesWith(dir.filePath("edited.jrt"));
            QVERIFY(dialog.click("toolButton_Save"));
        },
        &log);
    QCOMPARE(log.eventsOf("Информация"), (QStringList{"Информация: Файл загружен", "Информация: Файл сохранен"}));
    const QJsonObject saved = QJsonDocument::fromJson(fileBytes(dir.filePath("edited.jrt"))).object();
    const QJsonArray vars = saved.value("var").toArray();
    // %VAL_12% is declared in the file and used in the top part, yet it is not written, as it is
    // no variable of the list. The edited total is written because the bottom part uses it.
    QCOMPARE(vars.size(), 2);
    // A loaded variable keeps only the members it had.
    QCOMPARE(vars.at(0).toObject(), (QJsonObject{{"name", "%VAL_0%"}, {"format", "0,0"}, {"titleId", 44}}));
    const QJsonObject total = vars.at(1).toObject();
    // Carries what was typed together with postfix number 3, which was not changed.
    QCOMPARE(total.value("name").toString(), QString("%ALL_SUM_VAL_3%"));
    QCOMPARE(total.value("format").toString(), QString("0,0"));
    QCOMPARE(total.value("obj").toInt(), 2);
    QCOMPARE(total.value("prefixNum").toInt(), 1);
    QCOMPARE(total.value("postfixNum").toInt(), 3);
    // The 7 of the file was not taken over, so the resource chosen before loading is saved.
    QCOMPARE(saved.value("resCode").toInt(), 3);
}

void ReportViewTest::editorAsksBeforeReplacingAndClosing()
{
    std::unique_ptr<QWidget> form(open());
    UserLog log(host.sessionObject());
    withEditor(
        form.get(),
        [&](QDialog* editor) {
            FormDriver dialog(editor);
            auto* top = findWidget<QTextEdit>(editor, "textEdit_Top");
            auto* resource = findWidget<QComboBox>(editor, "comboBox_Resource");
            // A name and a text of the user's own make the editor ask before it replaces or
            // closes.
            QVERIFY(dialog.type("lineEdit_Name", "Свой"));
            top->setPlainText("<p>свой верх</p>");

            // The log answers the question in place of the user, so the answer is set before the
            // step that asks.
            log.answerBoxesWith(kCancel);
            QVERIFY(dialog.choose("comboBox_Resource", 2));
            // The combo box has already moved when the question appears, so a refusal has to put
            // it back to 2.
            QCOMPARE(resource->currentData().toInt(), 2);
            QCOMPARE(top->toPlainText(), QString("<p>свой верх</p>"));

            log.answerBoxesWith(kYes);
            // Now the texts become the defaults of the new resource, but the name is kept: it does
            // not depend on the resource.
            QVERIFY(dialog.choose("comboBox_Resource", 2));
            QCOMPARE(resource->currentData().toInt(), 4);
            QVERIFY(top->toPlainText().startsWith("<!DOCTYPE html>"));
            QCOMPARE(findWidget<QLineEdit>(editor, "lineEdit_Name")->text(), QString("Свой"));

            // "New" refused changes nothing; every way of closing asks first.
            log.answerBoxesWith(kCancel);
            QVERIFY(dialog.click("toolButton_New"));
            QCOMPARE(findWidget<QLineEdit>(editor, "lineEdit_Name")->text(), QString("Свой"));
            // Shown here so that isVisible() below tells whether a close got through.
            editor->show();
            // The button, the Escape key and the window's own close have to lead to the same
            // question. With "Отмена" as the answer the editor stays open three times, and the log
            // holds three entries.
            QVERIFY(dialog.click("pushButton_Close"));
            QTest::keyClick(editor, Qt::Key_Escape);
            editor->close();
            QVERIFY(editor->isVisible());
            log.answerBoxesWith(kYes);
            QVERIFY(dialog.click("toolButton_New"));
            // "New" also clears the name and returns to resource 2, unlike the change of resource
            // above.
            QCOMPARE(findWidget<QLineEdit>(editor, "lineEdit_Name")->text(), QString());
            QCOMPARE(resource->currentData().toInt(), 2);
            // A template with nothing changed closes without a question.
            log.answerBoxesWith(kCancel);
            // The answer is still "Отмена", so a question at this point would keep the editor open
            // and fail the next check.
            QVERIFY(dialog.click("pushButton_Close"));
            QVERIFY(!editor->isVisible());
        },
        &log);
    const QString change =
        "Подтверждение: Сменить ресурс? Текст шаблона и переменные будут заменены значениями по умолчанию.";
    const QString close = "Подтверждение: Закрыть редактор?";
    // In order: the resource refused and accepted, "New" refused, three closes refused, "New"
    // accepted. The final close adds nothing.
    QCOMPARE(log.eventsOf("Подтверждение"), (QStringList{change, change, "Подтверждение: Создать новый шаблон?", close,
                                                         close, close, "Подтверждение: Создать новый шаблон?"}));
}

void ReportViewTest::editorPreviewShowsTheRawTemplate()
{
    std::unique_ptr<QWidget> form(open());
    UserLog log(host.sessionObject());
    QTemporaryDir dir;
    const QString pdf = dir.filePath("preview.pdf");
    bool fittedToWidth = false;
    withEditor(
        form.get(),
        [&](QDialog* editor) {
            // Replaces the handler that opened the editor. The preview comes up from inside the
            // editor, and withEditor would reject it as a dialog of another name.
            log.setDialogAnswer([&](QDialog* dialog) {
                auto* preview = qobject_cast<QPrintPreviewDialog*>(dialog);
                if (!preview)
                    return int(QDialog::Rejected);
                fittedToWidth =
                    preview->findChild<QPrintPreviewWidget*>()->zoomMode() == QPrintPreviewWidget::FitToWidth;
                preview->printer()->setOutputFileName(pdf);
                emit preview->paintRequested(preview->printer());
                return int(QDialog::Accepted);
            });
            // The editor is untouched, so the preview shows the default template.
            QVERIFY(FormDriver(editor).click("toolButton_PreView"));
        },
        &log);
    QVERIFY(log.events().contains("dialog: Предварительный просмотр"));
    QVERIFY(fittedToWidth);
    const QString text = tool("pdftotext", {"-enc", "UTF-8", pdf, "-"});
    // The placeholders are printed as they are. %DATE_VAL%, which belongs to the row, appears ten
    // times, while the total appears once, so the row is repeated to give an idea of the table.
    QCOMPARE(text.count("%DATE_VAL%"), 10);
    QCOMPARE(text.count("%ALL_SUM_VAL_0%"), 1);
    QVERIFY2(text.contains("%DATE_START% - %DATE_END%"), qPrintable(text));
}

void ReportViewTest::noAddressAsksNothingFurther()
{
    // Replaces the reply of init before the form opens, as the form asks for the addresses while
    // it is being opened.
    QVERIFY(server.installFixture("Get_AddressTable", talvix::test::tableRule({})));
    UserLog log(host.sessionObject());
    std::unique_ptr<QWidget> form(open());
    FormDriver driver(form.get());
    // The chain stops at the first empty list; objects and meters are not asked for without an
    // address.
    QCOMPARE(commandNames(server.requests()), (QStringList{"Get_CompanyList", "Get_AddressTable"}));
    for (const char* name : {"comboBox_FilterAddress", "comboBox_FilterObject", "comboBox_FilterDevice"}) {
        QCOMPARE(driver.filter(name)->count(), 0);
        QVERIFY(!driver.filter(name)->isEnabled());
    }
    QVERIFY(!findWidget<QToolButton>(form.get(), "toolButton_ActUpdate")->isEnabled());
    // An empty list is a valid answer and gives no message, unlike a refused request.
    QCOMPARE(log.eventsOf("Ошибка"), QStringList());
}

void ReportViewTest::noOrganisationIsReportedAndTheFormOpens()
{
    // Created before the form, because the message appears while the form is opening.
    UserLog log(host.sessionObject());
    // An account type above the organisation roles gets no organisation at all.
    std::unique_ptr<QWidget> form(open(132));
    // The error does not stop the opening: the user gets a form, though without an organisation it
    // cannot be updated.
    QVERIFY(form);
    QCOMPARE(log.events(),
             (QStringList{"busy: Инициализация интерфейса...", "hide", "Ошибка: Не удалось определить организацию"}));
    // The missing organisation is noticed before the first request, so the server is not asked at
    // all.
    QVERIFY(commandNames(server.requests()).isEmpty());
    QVERIFY(!findWidget<QToolButton>(form.get(), "toolButton_ActUpdate")->isEnabled());
}

// As the class is declared in this source file, its moc output is included after the main
// function.
QTEST_MAIN(ReportViewTest)
#include "ReportViewTest.moc"
