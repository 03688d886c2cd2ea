// Each module's main action as a user of the demo (scripts/run.sh) presses it: the stand-in
// answers from the demo's sample data, never with its unknown-command reply.
#include "testkit/FormDriver.h"
#include "testkit/ListHostBench.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMenu>
#include <QRegularExpression>
#include <QSet>
#include <QTableWidget>
#include <QTest>
#include <QTextEdit>

#include <memory>

using namespace talvix::test;

namespace {

// The closing slash is needed, because file names are appended directly.
const QString kSampleDir = QStringLiteral(TALVIX_SOURCE_DIR "/tests/server/sample/");
// The file with the fallback reply. It is not a command, so sampleCommands leaves it out, and init
// appends its rules to those of each command.
const QString kUnknown = QStringLiteral("_unknown");
// The company and address must exist in the sample lists, because the tests pick them in the
// filters by these ids.
const qint64 kCompany = 101;
const qint64 kAddress = 1001;

// A sample file holds either an array of rules or a single rule object, which is wrapped so that
// callers get an array either way. A file that cannot be opened gives an empty array, and init
// fails on that.
QJsonArray fileRules(const QString& command)
{
    QFile file(kSampleDir + command + QStringLiteral(".json"));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QJsonDocument document = QJsonDocument::fromJson(file.readAll());
    return document.isArray() ? document.array() : QJsonArray{document.object()};
}

// The commands the sample data answers, by the names of its files.
QStringList sampleCommands()
{
    QStringList commands;
    // The five characters cut off are ".json": a file Get_Report.json gives the command
    // Get_Report.
    for (const QString& name : QDir(kSampleDir).entryList({QStringLiteral("*.json")}, QDir::Files))
        commands << name.chopped(5);
    // Left in, the fallback would be installed as a command of its own and would count as known in
    // unanswered.
    commands.removeAll(kUnknown);
    return commands;
}

// One data row of mainActionAnswered: the module is opened with the parameters, the boxes are
// ticked, the fields are typed, and then the button is clicked.
struct ActionCase
{
    QString module;
    QString button;
    QJsonObject parameters;               // of the opening
    QStringList checked;                  // check boxes the user ticks first
    QList<QPair<QString, QString>> typed; // and fields the user fills in
};

// This list feeds both the data rows and the loading of modules in initTestCase, so a new entry is
// loaded and tested at once. The tests of the command menu and of the demo template also open
// modules from it, plug_meters and plug_reportview, which must therefore stay listed.
QList<ActionCase> actionCases()
{
    const QString update = QStringLiteral("toolButton_ActUpdate");
    const QJsonObject device{{"DeviceId", 5001}};
    QList<ActionCase> cases;
    // These modules open without parameters; whatever company and address filters they have are
    // set by the test itself.
    for (const char* module : {"plug_addresses", "plug_billaccts", "plug_consumers", "plug_makers", "plug_orgs",
                               "plug_meterkinds", "plug_userlist", "plug_meters", "plug_meterstatus", "plug_readings",
                               "plug_rawreadings", "plug_lorameters", "plug_staging", "plug_reportbuilder",
                               "plug_reportsheets", "plug_reportview", "plug_sessionmap", "plug_utilityexport"})
        cases << ActionCase{module, update, {}, {}, {}};
    // This form is given its company and address on opening, through the parameters.
    cases << ActionCase{"plug_premises", update, {{"CompanyId", kCompany}, {"AddressId", kAddress}}, {}, {}};
    cases << ActionCase{"plug_meterreadings", update, device, {}, {}};
    cases << ActionCase{"plug_techdata", update, device, {}, {}};
    // The raw data of the meter typed as its device line.
    cases << ActionCase{"plug_rawdata", update, {}, {"checkBox_File_6"}, {{"lineEdit_File_6", "22 12345678 1 BMT"}}};
    return cases;
}

// Finds the command name in a request's fields, whatever the case of the field's name. A request
// without that field gives an empty string, which is no known command, so unanswered reports it as
// missing.
QString commandOf(const QJsonObject& request)
{
    for (const auto& pair : StandinServer::fields(request)) {
        if (pair.first.compare(QLatin1String("CMD"), Qt::CaseInsensitive) == 0)
            return pair.second;
    }
    return QString();
}

} // namespace

// Lets Qt Test keep an ActionCase in a data column and fetch it back. The macro has to stand
// outside any namespace and after the full definition of the type.
Q_DECLARE_METATYPE(ActionCase)

class SampleDataTest : public QObject, private ListHostBench
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void mainActionAnswered_data();
    void mainActionAnswered();
    void deviceCommandsAnswered();
    void filtersHonoured_data();
    void filtersHonoured();
    void demoTemplateSumsConsumption();

private:
    // The commands sent in this scope that the sample data has no file for.
    QStringList unanswered() const;
};

// Sets up what the whole run shares: the bench, the user, the report template and the loaded
// modules. A failure here stops the test functions from running.
void SampleDataTest::initTestCase()
{
    QVERIFY2(startBench(), qPrintable(benchError()));
    host.session()->setUserId(44);
    // The report template the demo's profile gets.
    const QString templates = host.session()->dataDir();
    // QFile::copy never overwrites, so the copy below succeeds only while the data folder has no
    // water_month.jrt yet. mkpath also succeeds when the folder already exists.
    QVERIFY(QDir().mkpath(templates));
    QVERIFY(QFile::copy(QStringLiteral(TALVIX_SOURCE_DIR "/scripts/demo/water_month.jrt"),
                        QDir(templates).filePath(QStringLiteral("water_month.jrt"))));
    QStringList files;
    for (const ActionCase& action : actionCases())
        files << pluginPath(action.module);
    QVERIFY2(loadModules(files), qPrintable(benchError()));
}

void SampleDataTest::init()
{
    // The scope answers as the demo's stand-in does: a command's sample rules, then the
    // sample's unknown-command reply when none of them matches.
    QVERIFY(server.reset());
    const QJsonArray unknown = fileRules(kUnknown);
    QVERIFY(!unknown.isEmpty());
    for (const QString& command : sampleCommands()) {
        QJsonArray rules = fileRules(command);
        // Checked before the fallback rules are added, because after that the array could no
        // longer be empty. The message names the command whose file gave nothing.
        QVERIFY2(!rules.isEmpty(), qPrintable(command));
        for (const QJsonValue& rule : unknown)
            rules.append(rule);
        QVERIFY(server.installFixture(command, rules));
    }
}

// Compares the requests the server has recorded with the names of the sample files. A missing
// command is listed once, in the order it was first sent, so a failed comparison shows exactly
// which files are needed.
QStringList SampleDataTest::unanswered() const
{
    const QStringList known = sampleCommands();
    QStringList missing;
    for (const QJsonObject& request : server.requests()) {
        const QString command = commandOf(request);
        if (!known.contains(command) && !missing.contains(command))
            missing << command;
    }
    return missing;
}

void SampleDataTest::mainActionAnswered_data()
{
    QTest::addColumn<ActionCase>("action");
    // Each row is named after its module and button, for example "plug_meters
    // toolButton_ActUpdate", so that one case can be run alone.
    for (const ActionCase& action : actionCases())
        QTest::addRow("%s %s", qPrintable(action.module), qPrintable(action.button)) << action;
}

void SampleDataTest::mainActionAnswered()
{
    QFETCH(ActionCase, action);
    // Created before the form, so that errors shown while it opens are logged too.
    UserLog log(host.sessionObject());
    std::unique_ptr<QWidget> form(host.openForm(modules.value(action.module), 1, 0, action.parameters));
    QVERIFY(form);
    FormDriver driver(form.get());
    // Not every module has these filters; a missing one is skipped. The company is chosen before
    // the address.
    if (driver.filter(QStringLiteral("comboBox_FilterCompany")))
        QVERIFY(driver.chooseData(QStringLiteral("comboBox_FilterCompany"), kCompany));
    if (driver.filter(QStringLiteral("comboBox_FilterAddress")))
        QVERIFY(driver.chooseData(QStringLiteral("comboBox_FilterAddress"), kAddress));
    // Boxes are ticked before any field is typed into, as a user would do it: the raw data case
    // ticks checkBox_File_6 and then fills lineEdit_File_6.
    for (const QString& box : action.checked) {
        auto* check = findWidget<QAbstractButton>(form.get(), box);
        QVERIFY2(check, qPrintable(box));
        check->setChecked(true);
    }
    for (const auto& field : action.typed)
        QVERIFY2(driver.type(field.first, field.second), qPrintable(driver.error()));
    // Opening the form and choosing filters may already have sent requests, so the count is taken
    // right before the click. Without the comparison after it, a button that does nothing would
    // pass the remaining checks.
    const int before = server.requests().size();
    QVERIFY2(driver.click(action.button), qPrintable(driver.error()));
    QVERIFY(server.requests().size() > before);
    // Covers all requests since init, including those sent while the form opened and the filters
    // were set.
    QCOMPARE(unanswered(), QStringList());
    QCOMPARE(log.eventsOf(QStringLiteral("Ошибка")), QStringList());
}

// The electricity meter's command menu in the meters list: a command queued, then its queue
// opened, one task deleted and the queue cleared.
void SampleDataTest::deviceCommandsAnswered()
{
    UserLog log(host.sessionObject());
    // Both answers are set before any menu action is triggered, as no user is there to close a box
    // or a dialog.
    log.answerBoxesWith(QStringLiteral("Да"));
    log.setDialogAnswer([](QDialog*) { return int(QDialog::Accepted); });
    std::unique_ptr<QWidget> form(host.openForm(modules.value(QStringLiteral("plug_meters")), 1));
    QVERIFY(form);
    FormDriver driver(form.get());
    QVERIFY(driver.chooseData(QStringLiteral("comboBox_FilterCompany"), kCompany));
    // Another address than kAddress, because the electricity meter this test needs is listed here.
    QVERIFY(driver.chooseData(QStringLiteral("comboBox_FilterAddress"), 1002));
    QVERIFY(driver.update());
    QVERIFY(driver.table()->rowCount() > 0);
    // Makes the first meter the current row for the commands that follow; the check above ensures
    // that the row exists.
    driver.table()->setCurrentCell(0, 3);

    // Opens the command menu and returns its visible action with exactly this text. It gives null
    // when the click fails, when no menu is the active popup afterwards, or when no action
    // matches. It does not trigger the action; the caller does.
    const auto menuAction = [&](const QString& text) -> QAction* {
        if (!driver.click(QStringLiteral("toolButton_NavCmd")))
            return nullptr;
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (!menu)
            return nullptr;
        // Hidden before the caller triggers an action, so the menu is no longer the active popup
        // when a dialog opens or the button is clicked again.
        menu->hide();
        const QList<QAction*> actions = menu->actions();
        for (QAction* action : actions) {
            if (action->isVisible() && action->text() == text)
                return action;
        }
        return nullptr;
    };
    QAction* command = menuAction(QStringLiteral("Задание внешней уставки мощности"));
    QVERIFY(command);
    command->trigger();
    QAction* queue = menuAction(QStringLiteral("Очередь заданий для этого прибора..."));
    QVERIFY(queue);
    queue->trigger();
    QWidget* dialog = nullptr;
    // The dialog's class is not known to this test, so it is found by name among the window's
    // descendants. Comparing only the end of the name allows for a namespace in front of it.
    for (QWidget* widget : host.window()->findChildren<QWidget*>()) {
        if (QByteArray(widget->metaObject()->className()).endsWith("DialogTaskQueue"))
            dialog = widget;
    }
    QVERIFY(dialog);
    FormDriver queueDriver(dialog);
    // At least one task has to be listed, or there would be nothing to select and delete below.
    QVERIFY(queueDriver.table()->rowCount() > 0);
    queueDriver.table()->setCurrentCell(0, 0);
    QVERIFY(queueDriver.click(QStringLiteral("toolButton_NavDel")));
    QVERIFY(queueDriver.click(QStringLiteral("toolButton_NavClear")));
    // The dialog sits under the host's window, so it is deleted here rather than left open for the
    // tests that follow.
    delete dialog;

    QSet<QString> sent;
    for (const QJsonObject& request : server.requests())
        sent.insert(commandOf(request));
    // The queue steps must really have sent their commands; the check for unanswered commands
    // alone would also pass if nothing had been sent. The set ignores order and repeats.
    for (const char* name : {"Add_Task", "Get_TaskTable", "Del_Task", "Clear_Task"})
        QVERIFY2(sent.contains(QLatin1String(name)), name);
    QCOMPARE(unanswered(), QStringList());
    QCOMPARE(log.eventsOf(QStringLiteral("Ошибка")), QStringList());
}

void SampleDataTest::filtersHonoured_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<QStringList>("parameters"); // name=value
    QTest::addColumn<QString>("key");
    QTest::addColumn<QStringList>("rows"); // the key's text of each row answered

    const QStringList period{"StartDate=2026-12-01", "EndDate=2026-12-31"};
    // The parameters shared by the report rows for address 1001; each row adds its own ObjType.
    const QStringList report = QStringList{"AddressId=1001", "ResCode=2"} + period;
    // The lower-case part matches anywhere in the name: it finds Петрова as a surname and Петрович
    // as a patronymic.
    QTest::newRow("subscriber name, part of two") << "Get_AbonentsTable" << QStringList{"AbonentName=петров"} << "name"
                                                  << QStringList{"Сидоров Пётр Петрович", "Петрова Анна Сергеевна"};
    // A name nobody has must give an empty table and not the full list.
    QTest::newRow("subscriber name, none")
        << "Get_AbonentsTable" << QStringList{"AbonentName=Орлов"} << "name" << QStringList();
    QTest::newRow("report, dwellings") << "Get_Report" << (report + QStringList{"ObjType=3"}) << "obj"
                                       << QStringList{"кв. 1", "кв. 2"};
    // Built from the period alone, because adding to the shared report list would send AddressId
    // twice.
    QTest::newRow("report, common areas")
        << "Get_Report" << (QStringList{"AddressId=1004", "ResCode=2", "ObjType=4"} + period) << "obj"
        << QStringList{"Подвал"};
    QTest::newRow("report, no non-residential")
        << "Get_Report" << (report + QStringList{"ObjType=5"}) << "obj" << QStringList();
    // Type 0 sets no limit, so the answer equals that for type 3: this address has only the two
    // dwellings.
    QTest::newRow("report, every object")
        << "Get_Report" << (report + QStringList{"ObjType=0"}) << "obj" << QStringList{"кв. 1", "кв. 2"};
}

// The sample rules answer a filter as the server would: only the rows it asks for, dated in
// the period asked for.
void SampleDataTest::filtersHonoured()
{
    // Talks to the transport directly, with no form between, so what is tested is the sample rules
    // themselves.
    QFETCH(QString, command);
    QFETCH(QStringList, parameters);
    QFETCH(QString, key);
    QFETCH(QStringList, rows);
    base_transport::Interface* transport = host.transport();
    transport->setCommand(command, false);
    // Splits at the first equals sign: "StartDate=2026-12-01" gives the name StartDate and the
    // value 2026-12-01. Further equals signs would stay in the value.
    for (const QString& parameter : parameters)
        transport->addParamString(parameter.section(QLatin1Char('='), 0, 0), parameter.section(QLatin1Char('='), 1));
    QVERIFY2(transport->sendRequest(base_transport::Interface::ResultTable, 0, QStringLiteral("bin/client.cgi")),
             qPrintable(transport->errorString()));
    const QJsonArray data = transport->replyData();
    QStringList answered;
    for (const QJsonValue& row : data)
        answered << row.toObject().value(key).toString();
    // The order of the rows counts as well as their content. A row without the key would show up
    // as an empty string.
    QCOMPARE(answered, rows);
    // The period asked for lies in 2026, so the whole reply is searched for a 2024 date, whichever
    // field it may be in.
    const QByteArray text = QJsonDocument(data).toJson();
    QVERIFY2(!text.contains("2024-"), text.constData());
}

// The demo's template «Вода за месяц» totals the consumption column, not the readings.
void SampleDataTest::demoTemplateSumsConsumption()
{
    // Depends on initTestCase having copied the template into the data folder, which is where the
    // title chosen below comes from.
    UserLog log(host.sessionObject());
    std::unique_ptr<QWidget> form(host.openForm(modules.value(QStringLiteral("plug_reportview")), 1));
    QVERIFY(form);
    FormDriver driver(form.get());
    QVERIFY(driver.chooseData(QStringLiteral("comboBox_FilterCompany"), kCompany));
    QVERIFY(driver.chooseData(QStringLiteral("comboBox_FilterAddress"), kAddress));
    QComboBox* reports = driver.filter(QStringLiteral("comboBox_FilterReport"));
    QVERIFY(driver.choose(QStringLiteral("comboBox_FilterReport"), reports->findText(QStringLiteral("Вода за месяц"))));
    // The demo's month, whatever today is.
    findWidget<QDateEdit>(form.get(), QStringLiteral("dateEdit"))->setDate(QDate(2026, 12, 1));
    findWidget<QDateEdit>(form.get(), QStringLiteral("dateEdit_End"))->setDate(QDate(2026, 12, 18));
    QVERIFY(driver.update());
    const QString text = findWidget<QTextEdit>(form.get(), QStringLiteral("textEdit"))->toPlainText();
    // A row: the date, the reading (V) and the consumption (G); the total line has the
    // consumption's sum only.
    QRegularExpressionMatchIterator rows =
        QRegularExpression(QStringLiteral("\\d\\d\\.\\d\\d\\.\\d{4} \\d\\d:\\d\\d \\n([\\d,]+) \\n([\\d,]+) "))
            .globalMatch(text);
    double consumption = 0;
    int count = 0;
    while (rows.hasNext()) {
        consumption += rows.next().captured(2).replace(QLatin1Char(','), QLatin1Char('.')).toDouble();
        ++count;
    }
    // With a single row a sum could not be told from a plain copy of that row, so at least two are
    // required.
    QVERIFY2(count > 1, qPrintable(text));
    const QRegularExpressionMatch total = QRegularExpression(QStringLiteral("Итого:\\n\\n([\\d,]+) ")).match(text);
    QVERIFY2(total.hasMatch(), qPrintable(text));
    // Compared as text with three decimals and a comma, so a sum of 1.5 must be printed as
    // "1,500". Rounding to three places also hides the small errors of adding doubles.
    QCOMPARE(total.captured(1), QString::number(consumption, 'f', 3).replace(QLatin1Char('.'), QLatin1Char(',')));
    QCOMPARE(log.eventsOf(QStringLiteral("Ошибка")), QStringList());
}

QTEST_MAIN(SampleDataTest)
#include "SampleDataTest.moc"
