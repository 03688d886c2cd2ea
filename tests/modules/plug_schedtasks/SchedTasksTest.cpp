/*
 * Drives the scheduled-tasks module through its form and dialogs and compares three things: what
 * the controls show, which dialogs and messages appear in which order, and what ends up in the
 * task file. One host with one loaded module serves the whole run, while init() gives every test a
 * fresh log, fresh dialog answers and no task file. A typical test writes a task file, opens the
 * form on it, picks a row by title and works the editor from a callback that runs while the button
 * press is still in progress. The file is then read back through the program's own task file
 * functions. The helpers depend on that order, because the form must exist before a row is chosen
 * and a row must be current before the editor opens.
 */
#include "SchedTasksSupport.h"

#include "testkit/AccessRuleChecks.h"
#include "testkit/FormDriver.h"
#include "testkit/ModuleUnderTest.h"
#include "testkit/PluginHost.h"
#include "testkit/StandinServer.h"

#include "tasks/TaskFile.h"
#include "util/SecretStore.h"

#include <QDialogButtonBox>
#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QSettings>
#include <QStackedWidget>
#include <QTableWidget>
#include <QTest>
#include <QTextEdit>
#include <QTranslator>

#include <memory>

using namespace talvix::test;
using namespace schedtasks_test;

namespace {

// Start of the session key for the form's saved state; init() appends the type filter's control
// name to it.
const QString kStateKey = QStringLiteral("Form_plug_schedtasks_");
// The texts below have the form in which the log reports events: "dialog: " and the title for a
// dialog, the caption and the message for a box. They are compared whole, so a changed wording in
// the module fails the tests.
const QString kEditorTitle = QStringLiteral("dialog: Редактор задания");
const QString kColumnTitle = QStringLiteral("dialog: Редактор колонок");
const QString kAsked = QStringLiteral("Подтверждение: Сохранить текущее задание?");
const QString kSaved = QStringLiteral("Информация: Данные сохранены.");
// The two events one reload of the list leaves. Tests append them to the expected events, which
// proves both that the list was reloaded and that this came after the message before it.
const QStringList kRefresh = {QStringLiteral("busy: Обновление списка заданий..."), QStringLiteral("hide")};
// The token open() gives the user by default. newTaskSaved() searches the raw task file for this
// text, so it has to be distinctive enough not to occur there by chance.
const QString kToken = QStringLiteral("token-of-user-130");

using KeyValues = QMap<QString, QString>;

// A task file: the token group, tasks of both kinds, a group that is not a task and a
// task written by hand with a capital T and without most keys.
const QByteArray kTasks = R"([user]
auth=old-token

[task_2021-07-15-09-05-03-7]
title=Выгрузка CSV
type=export
format=file
active=true
lastDate=2021-08-25

[Task_2020-01-01-00-00-00-0]
lastDate=2000-01-01

[task_2021-01-01-10-00-00-1]
title=Импорт
type=import
format=zorvan
active=true
lastDate=1999-12-31

[task_2021-01-01-10-00-00-2]
title=Выключенный
type=import
format=zorvan
active=false
lastDate=2001-01-01

[task_2021-01-01-10-00-00-3]
title=Чужой формат
type=export
format=zorvan
active=true
lastDate=abc

[xtask_2021-01-01-10-00-00-4]
title=Не задание
)";

} // namespace

// Qt Test runs the private slots in the order declared, with init() and cleanup() around every
// data row. Members are destroyed in reverse order, so the form goes before the log, the log
// before the host and the host before the server.
class SchedTasksTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void moduleAnswers();
    void listAndFilters_data();
    void listAndFilters();
    void typeFilterSavedAndHint();
    void buttonsFollowCurrentRow();
    void newTaskSaved();
    void editorPerKey_data();
    void editorPerKey();
    void importChangedToExport();
    void currentMonthMode();
    void srezFollowsDay();
    void onlyIntegerCarriedToCsv();
    void concentratorList();
    void columnList();
    void columEdit_data();
    void columEdit();
    void failedWriteIsReported();
    void deleteTask();
    void authTokenPerAccountType_data();
    void authTokenPerAccountType();
    void logViewer();

private:
    // The directory is joined to the name without a separator, so profileDir() has to end with
    // one. The host needs its session by then, which holds from initTestCase() on.
    QString taskFile() const { return host.session()->profileDir() + QStringLiteral("talvix.tsk"); }
    QWidget* open(quint16 accountType = 130, const QString& token = kToken);
    bool openOn(const QByteArray& tasks, int filterType = 0);
    bool chooseRow(const QString& title);
    bool editCurrent(const std::function<void(QDialog*)>& action, bool save = true);
    KeyValues group(const QString& name) const;
    QString onlyGroup() const;
    QString storedToken() const;

    // Declared before the host so that it outlives it.
    StandinServer server{QStringLiteral("tst_plug_schedtasks")};
    QTranslator translator;
    PluginHost host;
    // Set once by initTestCase() and shared by all tests; nothing in this class deletes it.
    module::Interface* schedtasks = nullptr;
    // Made anew by init() so that events of one test cannot appear in the next.
    std::unique_ptr<UserLog> log;
    // The form under test, owned here. Helpers such as chooseRow() and editCurrent() use it
    // without a check, so a test has to open it first.
    std::unique_ptr<QWidget> form;
    // Read at the moment a dialog appears, not when the handler is installed, so a test may set or
    // replace its actions at any time before the press that opens the dialog.
    DialogActions actions;
};

void SchedTasksTest::initTestCase()
{
    QString why;
    // A failed load leaves the pointer null and the cause in why, which then becomes the failure
    // message.
    schedtasks = loadModuleUnderTest(&host, server, &translator, pluginPath(QStringLiteral("plug_schedtasks")), &why);
    QVERIFY2(schedtasks, qPrintable(why));
}

void SchedTasksTest::init()
{
    // The result is ignored on purpose, since most often there may be no file to remove. Tests
    // that pass no tasks to openOn() count on starting without one.
    QFile::remove(taskFile());
    // The form restores this filter when it opens. Without the reset, a test that chose import
    // would make the next one open on import tasks, while openOn() with filter 0 assumes the form
    // starts on export.
    host.session()->setValue(kStateKey + QStringLiteral("comboBox_FilterType"), QVariant());
    log.reset(new UserLog(host.sessionObject()));
    // Confirmations are accepted by default, so a save or delete goes through unless the test sets
    // another answer, as deleteTask() does with "Отмена".
    log->answerBoxesWith(QStringLiteral("Да"));
    actions = DialogActions();
    // The handler looks at the member through this, so later assignments to actions take effect
    // without installing it again.
    log->setDialogAnswer([this](QDialog* dialog) { return actions(dialog); });
}

void SchedTasksTest::cleanup()
{
    // The form goes first, while the log that answers its dialogs still exists.
    form.reset();
    log.reset();
}

// Opens the form for a user of the given account type and token. The callers put the result into
// the form member, which then owns it; openOn() treats null as a failed opening.
QWidget* SchedTasksTest::open(quint16 accountType, const QString& token)
{
    UserInfo user = PluginHost::formUser(accountType);
    user.authToken = token;
    return host.openForm(schedtasks, user, CompanyInfo());
}

// Brings the form into a known state: optional file, form, optional type filter, empty log.
// Returns false if any of these steps fails, so callers wrap it in QVERIFY.
bool SchedTasksTest::openOn(const QByteArray& tasks, int filterType)
{
    // Empty tasks mean "leave the file as it is", not "write an empty file". Tests that stored a
    // group with writeGroup() rely on this, and without a stored group the form opens with no file
    // at all.
    if (!tasks.isEmpty() && !writeText(taskFile(), tasks))
        return false;
    form.reset(open());
    if (!form)
        return false;
    FormDriver driver(form.get());
    // Choosing the type does not reload the table by itself, so update() has to follow. Filter 0
    // needs neither, because init() cleared the saved choice and the form then opens on export
    // tasks.
    if (filterType != 0 && (!driver.choose(QStringLiteral("comboBox_FilterType"), filterType) || !driver.update()))
        return false;
    // Drops the events of opening and filtering, so a test compares just what its own actions
    // caused.
    log->clear();
    return true;
}

// Makes the first row with this title current, which is also what enables the edit, delete and run
// buttons. Titles are in column 1, as column 0 holds the group name and is hidden. False means no
// such row.
bool SchedTasksTest::chooseRow(const QString& title)
{
    QTableWidget* table = FormDriver(form.get()).table();
    for (int row = 0; row < table->rowCount(); ++row) {
        if (table->item(row, 1)->text() == title) {
            table->setCurrentCell(row, 1);
            return true;
        }
    }
    return false;
}

// Opens the editor on the current task, lets the action work the dialog and presses OK
// (or Cancel); true when the editor was shown.
bool SchedTasksTest::editCurrent(const std::function<void(QDialog*)>& action, bool save)
{
    // Stays false if the press below finds its button disabled or no editor appears, so a test
    // cannot pass without its action having run.
    bool shownEditor = false;
    // The lambda refers to locals of this call and is left in actions.editor afterwards. It is
    // valid only until editCurrent() returns, so whatever opens an editor later has to set its own
    // action first.
    actions.editor = [&](QDialog* dialog) {
        shownEditor = true;
        action(dialog);
        press(dialog, save ? QStringLiteral("pushButton_OK") : QStringLiteral("pushButton_Cancel"));
        // The dialog's own result tells whether the press closed it as accepted; when a save fails
        // it is still Rejected.
        return dialog->result();
    };
    // The click runs the dialog's callback before it returns, so shownEditor is final on the next
    // line.
    press(form.get(), QStringLiteral("toolButton_NavEdit"));
    return shownEditor;
}

// Reads the group from the file as texts, in key order. A group that does not exist gives an empty
// map, which is how deleteTask() sees that the task is gone. A list of several entries turns into
// an empty text, so "fields" has to be stored as one string to compare equal.
KeyValues SchedTasksTest::group(const QString& name) const
{
    KeyValues values;
    const auto file = talvix::openTaskFile(taskFile());
    file->beginGroup(name);
    for (const QString& key : file->childKeys())
        values.insert(key, file->value(key).toString());
    return values;
}

// The name of the task group when the file has exactly one, otherwise empty, so an unexpected
// second group fails the caller's pattern check instead of being overlooked.
QString SchedTasksTest::onlyGroup() const
{
    const auto file = talvix::openTaskFile(taskFile());
    const QStringList groups = talvix::taskGroups(*file);
    return groups.size() == 1 ? groups.first() : QString();
}

// The token as stored, that is still protected; the tests pass it to SecretStore to get the user's
// token back.
QString SchedTasksTest::storedToken() const
{
    const auto file = talvix::openTaskFile(taskFile());
    return file->value(QStringLiteral("user/auth")).toString();
}

void SchedTasksTest::moduleAnswers()
{
    QCOMPARE(schedtasks->name(), QStringLiteral("plug_schedtasks"));
    QCOMPARE(schedtasks->version(), QStringLiteral("1.0.1"));
    QCOMPARE(schedtasks->title(), QStringLiteral("Планировщик заданий"));
    QCOMPARE(schedtasks->group(), QStringLiteral("Управление"));
    QCOMPARE(schedtasks->icon(), QStringLiteral("timesheet"));
    QCOMPARE(schedtasks->order(), 8);
    QCOMPARE(schedtasks->type(), 1);
    QVERIFY(schedtasks->showInMenu() && schedtasks->showOnToolBar() && schedtasks->showOnHomePage());
    QVERIFY(!schedtasks->isModal() && !schedtasks->singleInstance() && !schedtasks->hasSettings());
    talvix::test::verifyAllowedTo(schedtasks, {1, 2, 3, 4, 129, 130, 131}, {0});
    // Account type 2 is in the first list above, so here the refusal comes from the second
    // argument alone.
    QVERIFY(!schedtasks->isAllowed(2, false));
}

// The rows give the two filter positions and the expected cells of kTasks. The tasks cover the
// filter pairs so that a filter which is ignored shows one row too many.
void SchedTasksTest::listAndFilters_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<int>("activity");
    QTest::addColumn<QList<QStringList>>("rows");

    // The last date 2021-08-25 is after 2000 and is therefore shown.
    const QStringList csv{"task_2021-07-15-09-05-03-7", "Выгрузка CSV", "Экспорт из БД в файл", "Активно",
                          "2021-08-25"};
    // This group has just a lastDate of 2000-01-01. The group name fills the title cell too, a
    // missing type counts as export to file, and the date cell is empty because 2000-01-01 is
    // still within the hidden range.
    const QStringList bare{"Task_2020-01-01-00-00-00-0", "Task_2020-01-01-00-00-00-0", "Экспорт из БД в файл",
                           "Выключено", ""};
    // Its stored date, 1999-12-31, is within the hidden range, so the last cell is empty.
    const QStringList import{"task_2021-01-01-10-00-00-1", "Импорт", "Импорт журнала с Зорвана в БД", "Активно", ""};
    const QStringList off{"task_2021-01-01-10-00-00-2", "Выключенный", "Импорт журнала с Зорвана в БД", "Выключено",
                          "2001-01-01"};
    // In the order the settings class lists the groups.
    QTest::newRow("export, all") << 0 << 0 << QList<QStringList>{bare, csv};
    QTest::newRow("export, active") << 0 << 1 << QList<QStringList>{csv};
    QTest::newRow("export, off") << 0 << 2 << QList<QStringList>{bare};
    QTest::newRow("import, all") << 1 << 0 << QList<QStringList>{import, off};
    QTest::newRow("import, active") << 1 << 1 << QList<QStringList>{import};
    QTest::newRow("import, off") << 1 << 2 << QList<QStringList>{off};
}

// Only groups beginning with "task_" in any case are tasks; a missing title shows the
// group, a missing active counts as off, dates of 2000 and before or no date stay empty;
// a task of neither known pair is under no filter.
void SchedTasksTest::listAndFilters()
{
    QFETCH(int, type);
    QFETCH(int, activity);
    QFETCH(QList<QStringList>, rows);
    // Written before the form opens, because the form reads the tasks on opening.
    QVERIFY(writeText(taskFile(), kTasks));
    form.reset(open());
    QVERIFY(form);
    FormDriver driver(form.get());
    // The first list uses the initial filters, export and all: the csv task and the one without a
    // title make 2, whatever this data row chooses next.
    QCOMPARE(driver.countText(), QStringLiteral("Всего записей: 2"));
    QVERIFY(driver.choose(QStringLiteral("comboBox_FilterType"), type));
    QVERIFY(driver.choose(QStringLiteral("comboBox_FilterActive"), activity));
    // Opening the form left events of its own, and the comparison below is for one update alone.
    log->clear();
    QVERIFY(driver.update());
    QCOMPARE(log->events(), kRefresh);
    QCOMPARE(driver.table()->rowCount(), rows.size());
    for (int row = 0; row < rows.size(); ++row)
        QCOMPARE(driver.rowTexts(row), rows.at(row));
    QCOMPARE(driver.countText(), QStringLiteral("Всего записей: %1").arg(rows.size()));
    QVERIFY(driver.table()->isColumnHidden(0));
    QCOMPARE(driver.table()->horizontalHeaderItem(4)->text(), QStringLiteral("Дата последнего\nвыполнения"));
    // The alternating background needs a second row to show, so the rows with one expected task
    // skip this part.
    if (rows.size() > 1) {
        QCOMPARE(driver.table()->item(0, 1)->background().color(), QColor(Qt::white));
        QCOMPARE(driver.table()->item(1, 1)->background().color(), QColor(240, 240, 240));
        QVERIFY(!(driver.table()->item(1, 3)->flags() & Qt::ItemIsEditable));
    }
}

// The type filter is saved and restored and only hints at a refresh; the activity filter
// always opens on all tasks. A missing file lists nothing.
void SchedTasksTest::typeFilterSavedAndHint()
{
    // There is no file yet, so the list starts at 0 records.
    form.reset(open());
    FormDriver driver(form.get());
    QCOMPARE(driver.countText(), QStringLiteral("Всего записей: 0"));
    // The file appears after the form has read the tasks. From here a count or row that changes
    // without update() would show that a filter rereads the file.
    QVERIFY(writeText(taskFile(), kTasks));
    QVERIFY(driver.choose(QStringLiteral("comboBox_FilterActive"), 1));
    QCOMPARE(driver.countText(), QStringLiteral("Всего записей: 0"));
    QVERIFY(driver.choose(QStringLiteral("comboBox_FilterType"), 1));
    // The hint takes the place of the count, while the table below still has 0 rows although the
    // file now holds two import tasks.
    QCOMPARE(driver.countText(), QStringLiteral("<--  Обновите таблицу"));
    QCOMPARE(driver.table()->rowCount(), 0);

    // open() runs before reset() deletes the old form, so the filter has to be saved when it is
    // chosen, not when the form closes. The first driver belongs to the deleted form afterwards,
    // hence a new one.
    form.reset(open());
    FormDriver reopened(form.get());
    QCOMPARE(reopened.filter(QStringLiteral("comboBox_FilterType"))->currentText(),
             QStringLiteral("Выгрузка журнала данных с Зорвана"));
    QCOMPARE(reopened.filter(QStringLiteral("comboBox_FilterActive"))->currentText(), QStringLiteral("Все задания"));
    // Both import tasks are listed, the active and the inactive one, so the type filter came back
    // and the activity filter did not.
    QCOMPARE(reopened.table()->rowCount(), 2);
    QCOMPARE(reopened.rowTexts(0).at(1), QStringLiteral("Импорт"));
}

void SchedTasksTest::buttonsFollowCurrentRow()
{
    // No file and no rows: adding a task and the log viewer must work without a current row, the
    // other buttons must not.
    QVERIFY(openOn(QByteArray()));
    const QStringList navigator{"toolButton_NavEdit", "toolButton_NavDel", "toolButton_NavRun"};
    for (const QString& name : navigator)
        QVERIFY2(!child(form.get(), name)->isEnabled(), qPrintable(name));
    QVERIFY(child(form.get(), QStringLiteral("toolButton_NavAdd"))->isEnabled());
    QVERIFY(child(form.get(), QStringLiteral("toolButton_ActLog"))->isEnabled());
    // The form has already read the missing file, so update() is needed before the row can be
    // chosen.
    QVERIFY(writeText(taskFile(), kTasks));
    FormDriver driver(form.get());
    QVERIFY(driver.update());
    QVERIFY(chooseRow(QStringLiteral("Выгрузка CSV")));
    for (const QString& name : navigator)
        QVERIFY2(child(form.get(), name)->isEnabled(), qPrintable(name));
    // An emptied file takes the current row away at the next update, and the buttons must follow
    // although nobody clicked in the table.
    QVERIFY(writeText(taskFile(), QByteArray()));
    QVERIFY(driver.update());
    for (const QString& name : navigator)
        QVERIFY2(!child(form.get(), name)->isEnabled(), qPrintable(name));
}

// A new task opens on the csv export with the dialog's own choices; OK with "Да" writes
// one group under its creation time, the user's token protected and the file owner-only.
void SchedTasksTest::newTaskSaved()
{
    QVERIFY(openOn(QByteArray()));
    QStringList state;
    actions.editor = [&](QDialog* dialog) {
        // The order of these names is the order of the expected list below; a control added here
        // needs its text at the same place there.
        for (const char* name : {"comboBox_Type",          "checkBox_Active",         "checkBoxCurrentMonth",
                                 "spinBoxStartOfTime",     "spinBoxSrezTime",         "prefixNameFile_XLSX",
                                 "checkBox_Headers",       "comboBox_FileCodePage",   "comboBox_ColumnDelimiter",
                                 "comboBox_ValueFormat",   "radioButton_EndLineLF",   "comboBox_EdElectro",
                                 "comboBox_EdTeplo",       "comboBox_EdWater",        "comboBox_EdGas",
                                 "comboBox_ResCode",       "listWidget_Fields_XLSX",  "checkBox_ImportAutoPort",
                                 "checkBox_ImportFindAll", "comboBox_ImportBaudRate", "lineEdit_ZorvanManId"})
            state << shown(dialog, QLatin1String(name));
        // Two values shown() does not give: the visible page of the stack and the device type's
        // number behind its caption. They come last in the expected list, as page_ExportToCSV and
        // 49, which is 0x31.
        state << dialog->findChild<QStackedWidget*>()->currentWidget()->objectName()
              << QString::number(
                     dialog->findChild<QComboBox*>(QStringLiteral("comboBox_ZorvanDevType"))->currentData().toInt());
        static_cast<QLineEdit*>(child(dialog, QStringLiteral("lineEdit_Title")))->setText(QStringLiteral("Новое"));
        press(dialog, QStringLiteral("pushButton_OK"));
        return dialog->result();
    };
    // Lower bound for the creation time in the group's name.
    const QDateTime before = QDateTime::currentDateTime();
    QVERIFY(press(form.get(), QStringLiteral("toolButton_NavAdd")));
    QCOMPARE(state, (QStringList{"Экспорт данных в файлы *.csv",
                                 "on",
                                 "on",
                                 "25 (1..28)",
                                 "1 (1..24)",
                                 "export_",
                                 "on",
                                 "UTF-8",
                                 "; - точка с запятой",
                                 "123.45",
                                 "on",
                                 "кВт⋅час",
                                 "Гкал",
                                 "м³",
                                 "м³",
                                 "Все типы ресурсов",
                                 "*Лицевой счет|Заводской №|Дата конечного показания|Показание конечное дневное|"
                                 "Показание конечное ночное|Сумма показаний конечных|Единицы измерения",
                                 "off",
                                 "off",
                                 "57600",
                                 "QVR",
                                 "page_ExportToCSV",
                                 "49"}));
    // The order matters: the question comes while the editor is open, the message follows the
    // write, and the list is reloaded last.
    QCOMPARE(log->events(), (QStringList{kEditorTitle, kAsked, kSaved} + kRefresh));

    const QString name = onlyGroup();
    QVERIFY2(QRegularExpression(QStringLiteral("^task_\\d{4}-\\d\\d-\\d\\d-\\d\\d-\\d\\d-\\d\\d-\\d{1,3}$"))
                 .match(name)
                 .hasMatch(),
             qPrintable(name));
    // Skips the five characters of "task_" and takes the 19 of "yyyy-MM-dd-HH-mm-ss"; the counter
    // of one to three digits after it is not part of the time.
    const QDateTime created = QDateTime::fromString(name.mid(5, 19), QStringLiteral("yyyy-MM-dd-HH-mm-ss"));
    // The name has whole seconds. A task made at 12:00:05.7 reads back as 12:00:05.0, earlier than
    // before, so one second is allowed.
    QVERIFY(created >= before.addSecs(-1) && created <= QDateTime::currentDateTime());
    const KeyValues saved = group(name);
    // QMap returns its keys sorted, so a new key belongs at its alphabetical place here. The exact
    // list also proves that an export task gets none of the import keys such as port or numlist.
    QCOMPARE(saved.keys(), (QStringList{"active",
                                        "activeOld",
                                        "codepage",
                                        "columndelimiter",
                                        "currentMonth",
                                        "date",
                                        "dateformat",
                                        "day",
                                        "dir",
                                        "edelectro",
                                        "edgas",
                                        "edteplo",
                                        "edvoda",
                                        "emptystr",
                                        "endlineformat",
                                        "endstring",
                                        "fields",
                                        "fieldsXLSX",
                                        "fileformat",
                                        "format",
                                        "lastDate",
                                        "onepermonth",
                                        "onlyintval",
                                        "postfixfilename",
                                        "precisedelimiter",
                                        "prefixfilename",
                                        "rescode",
                                        "showheaders",
                                        "srez",
                                        "title",
                                        "transkoef",
                                        "type"}));
    QCOMPARE(saved.value("title"), QStringLiteral("Новое"));
    QCOMPARE(saved.value("active"), QStringLiteral("true"));
    QCOMPARE(saved.value("fileformat"), QStringLiteral("csv"));
    QCOMPARE(saved.value("codepage"), QStringLiteral("UTF-8"));
    QCOMPARE(saved.value("columndelimiter"), QStringLiteral(";"));
    QCOMPARE(saved.value("endlineformat"), QStringLiteral("lf"));
    QCOMPARE(saved.value("rescode"), QStringLiteral("0"));
    QCOMPARE(saved.value("onepermonth"), QStringLiteral("true"));
    // The key check above has shown that lastDate exists, so this means an empty value and not a
    // missing key.
    QCOMPARE(saved.value("lastDate"), QString());
    // The same seven columns, in the same order, as the captions listed in the editor.
    QCOMPARE(saved.value("fields"), QStringLiteral("LicNum,ZavNum,Date,Val1,Val2,Sum,Ed"));
    // Checks just the first described column. Its caption and width 14 come from the module's own
    // column table, as the dialog was not asked for them.
    QVERIFY(
        saved.value("fieldsXLSX")
            .startsWith(QStringLiteral("{\"fields\":[{\"length\":14,\"name\":\"Лицевой счет\",\"type\":\"LicNum\"},")));

    // The list shows the new task; the token is stored protected and reads back as the user's.
    FormDriver driver(form.get());
    QCOMPARE(driver.rowTexts(0), (QStringList{name, "Новое", "Экспорт из БД в файл", "Активно", ""}));
    QFile file(taskFile());
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    // Looks at the raw bytes, since a read through the settings class would not show where else in
    // the file a plain token might stand.
    QVERIFY(!bytes.contains(kToken.toUtf8()));
    QVERIFY(bytes.contains("[user]"));
    // Every permission bit for group and others. One mask compared with 0 finds any of the six.
    const QFile::Permissions others =
        QFile::ReadGroup | QFile::WriteGroup | QFile::ExeGroup | QFile::ReadOther | QFile::WriteOther | QFile::ExeOther;
    QCOMPARE(int(file.permissions() & others), 0);
    QVERIFY(file.permissions().testFlag(QFile::ReadOwner) && file.permissions().testFlag(QFile::WriteOwner));
    QVERIFY(vexa::SecretStore::isProtected(storedToken()));
    QString token;
    // The store works on profilesDir(), which is a different call from the profileDir() that holds
    // the task file; revealing needs the same directory as protecting.
    vexa::SecretStore secrets(host.session()->profilesDir());
    QVERIFY2(secrets.reveal(storedToken(), token), qPrintable(secrets.lastError()));
    QCOMPARE(token, kToken);
}

namespace {

using StoredKeys = QMap<QString, QVariant>;
using ShownControls = QMap<QString, QString>;

// A task group written through the settings class, as the program writes it.
bool writeGroup(const QString& path, const QString& name, const StoredKeys& keys)
{
    // Sets the given keys and leaves other keys of an existing group alone. A test that rewrites a
    // group has to overwrite what it no longer wants, as columnList() does with an empty
    // fieldsXLSX.
    const auto file = talvix::openTaskFile(path);
    for (auto it = keys.constBegin(); it != keys.constEnd(); ++it)
        file->setValue(name + QLatin1Char('/') + it.key(), it.value());
    // Writes the changes out before the form reads the file, and makes status() tell the outcome
    // of that write.
    file->sync();
    return file->status() == QSettings::NoError;
}

// A minimal export task titled "T", the title the tests look for with chooseRow(). Keys in extra
// replace the base ones; activity, file format and the like stay missing unless given.
StoredKeys exportTask(const StoredKeys& extra)
{
    StoredKeys keys{{"title", "T"}, {"type", "export"}, {"format", "file"}};
    for (auto it = extra.constBegin(); it != extra.constEnd(); ++it)
        keys.insert(it.key(), it.value());
    return keys;
}

// Type and format are set after extra is merged, so the result is an import task whatever extra
// contains.
StoredKeys importTask(const StoredKeys& extra)
{
    StoredKeys keys = exportTask(extra);
    keys.insert("type", "import");
    keys.insert("format", "zorvan");
    return keys;
}

// A column description with count columns of type Adr named A0, A1 and so on. The numbered names
// tell which columns survive a limit: of 40, the 32nd is A31.
QString columnsDocument(int count, bool withLength)
{
    QJsonArray entries;
    for (int i = 0; i < count; ++i) {
        QJsonObject entry{{"type", "Adr"}, {"name", QStringLiteral("A%1").arg(i)}};
        // Left out on request, so that the width the editor takes for a missing length can be
        // checked.
        if (withLength)
            entry.insert("length", 20);
        entries.append(entry);
    }
    return QString::fromUtf8(QJsonDocument(QJsonObject{{"fields", entries}}).toJson(QJsonDocument::Compact));
}

// The saved column description as an array. A missing key or text that is no JSON gives an empty
// array, so a comparison with an expected column fails instead of the read.
QJsonArray savedColumns(const KeyValues& keys)
{
    return QJsonDocument::fromJson(keys.value("fieldsXLSX").toUtf8()).object().value("fields").toArray();
}

} // namespace

// Each row gives the stored keys, the controls to look at with their texts, the keys to check
// after an unchanged save, and the boxes expected before the editor appears. Controls and keys not
// listed are not checked.
void SchedTasksTest::editorPerKey_data()
{
    QTest::addColumn<StoredKeys>("stored");
    QTest::addColumn<ShownControls>("shownControls");
    QTest::addColumn<KeyValues>("saved");
    QTest::addColumn<QStringList>("boxes");

    const QString csvDefault = QStringLiteral("LicNum,ZavNum,Date,Val1,Val2,Sum,Ed");
    // A stored task with missing keys gets other values than a new task: CP1251, tab, CRLF and
    // inactive here, against UTF-8, semicolon, LF and active in newTaskSaved(). The two sets of
    // defaults must not be merged.
    QTest::newRow("missing keys take the editor's defaults")
        << exportTask({})
        << ShownControls{{"checkBox_Active", "off"},
                         {"checkBoxCurrentMonth", "on"},
                         {"spinBoxStartOfTime", "25 (1..28)"},
                         {"comboBox_FileCodePage", "CP1251"},
                         {"comboBox_ColumnDelimiter", "<tab> - символ табуляции"},
                         {"radioButton_EndLineCRLF", "on"},
                         {"lineEdit_EndLine", "#end"},
                         {"prefixNameFile_XLSX", "export_"},
                         {"comboBox_ValueFormat", "123.45"},
                         {"comboBox_Type", "Экспорт данных в файлы *.csv"},
                         {"checkBox_RunAllow", "off"}}
        << KeyValues{{"active", "false"},
                     {"activeOld", "false"},
                     {"codepage", "CP1251"},
                     {"columndelimiter", "tab"},
                     {"endlineformat", "crlf"},
                     {"endstring", "#end"},
                     {"fields", csvDefault},
                     {"onepermonth", "true"},
                     {"day", "25"},
                     {"srez", "1"},
                     {"lastDate", ""},
                     {"showheaders", "true"},
                     {"edelectro", "2"},
                     {"edteplo", "9"},
                     {"edvoda", "10"},
                     {"edgas", "10"},
                     {"rescode", "0"}}
        << QStringList();
    // Spaces around the delimiter and other spellings are accepted on reading; the save writes the
    // one form, so " tab " becomes "tab" and "Windows" becomes "CP1251".
    QTest::newRow("aliases, saved in their first form")
        << exportTask({{"codepage", "Windows"}, {"columndelimiter", " tab "}, {"endlineformat", "cr"}})
        << ShownControls{{"comboBox_FileCodePage", "CP1251"},
                         {"comboBox_ColumnDelimiter", "<tab> - символ табуляции"},
                         {"radioButton_EndLineCR", "on"}}
        << KeyValues{{"codepage", "CP1251"}, {"columndelimiter", "tab"}, {"endlineformat", "cr"}} << QStringList();
    // The stored delimiter is a backslash and the letter s, escaped here for C++, and is saved as
    // "space".
    QTest::newRow("other aliases") << exportTask(
        {{"codepage", "dos"}, {"columndelimiter", "\\s"}, {"precisedelimiter", ","}})
                                   << ShownControls{{"comboBox_FileCodePage", "CP866"},
                                                    {"comboBox_ColumnDelimiter", "<space> - символ пробела"},
                                                    {"comboBox_ValueFormat", "123,45"}}
                                   << KeyValues{{"codepage", "CP866"},
                                                {"columndelimiter", "space"},
                                                {"precisedelimiter", ","},
                                                {"onlyintval", "false"}}
                                   << QStringList();
    // Present but unknown values leave the controls as the dialog starts, with UTF-8, semicolon
    // and LF. That differs from missing keys, which give CP1251, tab and CRLF two rows of defaults
    // further up.
    QTest::newRow("values of no item keep the initial choice")
        << exportTask(
               {{"codepage", "latin1"}, {"columndelimiter", ","}, {"endlineformat", "x"}, {"precisedelimiter", "x"}})
        << ShownControls{{"comboBox_FileCodePage", "UTF-8"},
                         {"comboBox_ColumnDelimiter", "; - точка с запятой"},
                         {"radioButton_EndLineLF", "on"},
                         {"comboBox_ValueFormat", "123.45"}}
        << KeyValues{{"codepage", "UTF-8"},
                     {"columndelimiter", ";"},
                     {"endlineformat", "lf"},
                     {"precisedelimiter", "."}}
        << QStringList();
    // On loading, srez may be as large as the day: day 27 gives the range 1..27 and 27 is kept.
    QTest::newRow("days up to 28 kept")
        << exportTask({{"day", 27}, {"srez", 27}, {"currentMonth", true}, {"active", true}})
        << ShownControls{{"spinBoxStartOfTime", "27 (1..28)"},
                         {"spinBoxSrezTime", "27 (1..27)"},
                         {"checkBox_Active", "on"}}
        << KeyValues{{"day", "27"}, {"srez", "27"}, {"active", "true"}, {"activeOld", "true"}} << QStringList();
    // Loading day 10 gives the range 1..10, so a stored 12 is cut to 10 and saved that way.
    // Changing the day in the open editor gives a limit one lower, as srezFollowsDay() shows.
    QTest::newRow("day 10 allows srez 10, a larger one is cut")
        << exportTask({{"day", 10}, {"srez", 12}}) << ShownControls{{"spinBoxSrezTime", "10 (1..10)"}}
        << KeyValues{{"day", "10"}, {"srez", "10"}} << QStringList();
    // The 30th becomes the 28th, within the same range as the day box. The task was stored as
    // active, but with a fixed date the box is off and disabled, and the save writes false.
    QTest::newRow("fixed date past the 28th")
        << exportTask({{"currentMonth", false}, {"date", "2021-07-30"}, {"active", true}})
        << ShownControls{{"dateEdit", "2021-07-28"}, {"checkBox_Active", "off, disabled"}}
        << KeyValues{{"date", "2021-07-28"}, {"currentMonth", "false"}, {"active", "false"}} << QStringList();
    // An unchanged save must not lose a code the box has no item for: 99 is shown as its number
    // and written back as 99.
    QTest::newRow("codes no item has are kept")
        << exportTask({{"rescode", 9}, {"edteplo", 99}, {"edvoda", 11}, {"edgas", 10}, {"edelectro", 42}})
        << ShownControls{{"comboBox_EdTeplo", "99"}, {"comboBox_EdWater", "л"}, {"comboBox_EdElectro", "ГВт⋅час"}}
        << KeyValues{{"rescode", "9"}, {"edteplo", "99"}, {"edvoda", "11"}, {"edgas", "10"}, {"edelectro", "42"}}
        << QStringList();
    // An empty resource code is a value of its own and is saved empty, while a missing one becomes
    // 0.
    QTest::newRow("no resource chosen stays empty")
        << exportTask({{"rescode", ""}}) << ShownControls{{"comboBox_ResCode", ""}} << KeyValues{{"rescode", ""}}
        << QStringList();
    // The integer choice wins over the stored delimiter: the format shows 123, and the save
    // replaces the comma by a point.
    QTest::newRow("only integer values") << exportTask({{"onlyintval", true}, {"precisedelimiter", ","}})
                                         << ShownControls{{"comboBox_ValueFormat", "123"}}
                                         << KeyValues{{"onlyintval", "true"}, {"precisedelimiter", "."}}
                                         << QStringList();
    QTest::newRow("txt file in any case")
        << exportTask({{"fileformat", "TXT"}}) << ShownControls{{"comboBox_Type", "Экспорт данных в файлы *.txt"}}
        << KeyValues{{"fileformat", "txt"}} << QStringList();
    QTest::newRow("xlsx file") << exportTask({{"fileformat", "xlsx"}, {"onlyintval", true}})
                               << ShownControls{{"comboBox_Type", "Экспорт данных в файлы *.xlsx"},
                                                {"checkBox_onlyintval_XLSX", "on"}}
                               << KeyValues{{"fileformat", "xlsx"}, {"onlyintval", "true"}} << QStringList();
    // The empty entry between the two commas of numlist is dropped, in the list as well as in the
    // saved text.
    QTest::newRow("import with its keys") << importTask({{"autoport", false},
                                                         {"port", "COM9"},
                                                         {"baudrate", 300},
                                                         {"allfind", false},
                                                         {"numlist", "QVR 00012345 0x01 0x31,,ABC 1 2"}})
                                          << ShownControls{{"comboBox_Type", "Импорт журнала данных из Зорвана"},
                                                           {"comboBox_ImportPort", "COM9"},
                                                           {"comboBox_ImportBaudRate", "300"},
                                                           {"checkBox_ImportFindAll", "off"},
                                                           {"checkBox_ImportAutoPort", "off"},
                                                           {"listWidget_Zorvan", "QVR 00012345 0x01 0x31|ABC 1 2"}}
                                          << KeyValues{{"type", "import"},
                                                       {"format", "zorvan"},
                                                       {"autoport", "false"},
                                                       {"port", "COM9"},
                                                       {"baudrate", "300"},
                                                       {"allfind", "false"},
                                                       {"numlist", "QVR 00012345 0x01 0x31,ABC 1 2"}}
                                          << QStringList();
    // A stored import task without keys has both automatic choices on, whereas the editor of a new
    // task starts with them off.
    QTest::newRow("import without keys") << importTask(
        {}) << ShownControls{{"checkBox_ImportAutoPort", "on"}, {"comboBox_ImportBaudRate", "57600"}}
                                         << KeyValues{{"autoport", "true"},
                                                      {"port", "COM3"},
                                                      {"baudrate", "57600"},
                                                      {"allfind", "true"},
                                                      {"numlist", ""}}
                                         << QStringList();
    // There is no fieldsXLSX here, so captions and widths 14 and 12 come from the module's column
    // table. The empty code and "Bad" disappear, and the save writes both keys for the two columns
    // left.
    QTest::newRow("columns from fields, unknown codes skipped")
        << exportTask({{"fields", QStringList{"LicNum", "", "Bad", "Date"}}})
        << ShownControls{{"listWidget_Fields_XLSX", "*Лицевой счет|Дата конечного показания"}}
        << KeyValues{{"fields", "LicNum,Date"},
                     {"fieldsXLSX", "{\"fields\":[{\"length\":14,\"name\":\"Лицевой счет\",\"type\":\"LicNum\"},"
                                    "{\"length\":12,\"name\":\"Дата конечного показания\",\"type\":\"Date\"}]}"}}
        << QStringList();
    // Falls back to fields without a message; the empty last list says that no box appears.
    QTest::newRow("description that is no JSON")
        << exportTask({{"fields", "LicNum,Date"}, {"fieldsXLSX", "not json"}})
        << ShownControls{{"listWidget_Fields_XLSX", "*Лицевой счет|Дата конечного показания"}}
        << KeyValues{{"fields", "LicNum,Date"}} << QStringList();
    // An empty fields key means no columns, unlike a missing one, which gives the default seven in
    // the first row.
    QTest::newRow("no columns stay none")
        << exportTask({{"fields", ""}, {"fieldsXLSX", "{\"fields\":[]}"}})
        << ShownControls{{"listWidget_Fields_XLSX", ""}, {"editFild_XLSX", "off, disabled"}}
        << KeyValues{{"fields", ""}, {"fieldsXLSX", "{\"fields\":[]}"}} << QStringList();
    QStringList adr;
    for (int i = 0; i < 32; ++i)
        adr << QStringLiteral("Adr");
    // Of 40 columns, 32 are kept. The widths are not in the keys listed here; editorPerKey()
    // checks them when it sees this row's name.
    QTest::newRow("at most 32 described columns, width 12 when missing")
        << exportTask({{"fieldsXLSX", columnsDocument(40, false)}}) << ShownControls()
        << KeyValues{{"fields", adr.join(',')}} << QStringList();
    // The column before the faulty entry is kept, the valid "Obj" after it is dropped, and the
    // message comes before the editor. The save then writes the shortened list.
    QTest::newRow("an empty type fails the load")
        << exportTask({{"fieldsXLSX", "{\"fields\":[{\"type\":\"Adr\",\"name\":\"a\",\"length\":20},"
                                      "{\"type\":\"\",\"name\":\"b\"},{\"type\":\"Obj\",\"name\":\"c\"}]}"}})
        << ShownControls{{"listWidget_Fields_XLSX", "*a"}} << KeyValues{{"fields", "Adr"}}
        << QStringList{"Ошибка: Неверный формат описания столбцов задания."};
}

// Each key into its control and back: what the editor shows of a stored task and what a
// save with no change writes.
void SchedTasksTest::editorPerKey()
{
    QFETCH(StoredKeys, stored);
    QFETCH(ShownControls, shownControls);
    QFETCH(KeyValues, saved);
    QFETCH(QStringList, boxes);
    const QString name = QStringLiteral("task_2021-01-01-10-00-00-9");
    QVERIFY(writeGroup(taskFile(), name, stored));
    // The form lists one kind at a time, so an import task needs filter 1 to be found. The empty
    // tasks leave the group just written in place.
    QVERIFY(openOn(QByteArray(), stored.value("type") == "import" ? 1 : 0));
    QVERIFY(chooseRow(QStringLiteral("T")));
    ShownControls seen;
    // The action just reads; editCurrent() then presses OK, so whatever differs in the file
    // afterwards comes from loading and saving alone.
    QVERIFY(editCurrent([&](QDialog* dialog) {
        for (const QString& control : shownControls.keys())
            seen.insert(control, shown(dialog, control));
    }));
    QCOMPARE(seen, shownControls);
    // Boxes raised while loading the task come before the editor's own event.
    QCOMPARE(log->events(), (boxes + QStringList{kEditorTitle, kAsked, kSaved} + kRefresh));
    const KeyValues written = group(name);
    // Key and value are joined so that a failed comparison names the key; "<missing>" tells an
    // absent key from an empty one.
    for (auto it = saved.constBegin(); it != saved.constEnd(); ++it)
        QCOMPARE(it.key() + '=' + (written.value(it.key(), "<missing>")), it.key() + '=' + it.value());
    // Depends on the exact row name in editorPerKey_data(). Renaming the row there without
    // changing this text would skip the check without a failure.
    if (QTest::currentDataTag() == QLatin1String("at most 32 described columns, width 12 when missing")) {
        const QJsonArray columns = savedColumns(written);
        QCOMPARE(columns.size(), 32);
        // The columns were stored without a length, so 12 is the width the editor filled in, and
        // A31 shows that the first 32 were kept.
        QCOMPARE(columns.last().toObject(), (QJsonObject{{"length", 12}, {"name", "A31"}, {"type", "Adr"}}));
    }
}

void SchedTasksTest::importChangedToExport()
{
    const QString name = QStringLiteral("task_2021-01-01-10-00-00-9");
    QVERIFY(writeGroup(taskFile(), name,
                       importTask({{"autoport", false},
                                   {"port", "COM4"},
                                   {"baudrate", 9600},
                                   {"allfind", false},
                                   {"numlist", "QVR 00000001 0x01 0x31"},
                                   {"lastDate", "2021-03-01"}})));
    QVERIFY(openOn(QByteArray(), 1));
    QVERIFY(chooseRow(QStringLiteral("T")));
    QString page;
    QVERIFY(editCurrent([&](QDialog* dialog) {
        // Item 1 is the csv export, as the page and the saved format below confirm.
        static_cast<QComboBox*>(child(dialog, QStringLiteral("comboBox_Type")))->setCurrentIndex(1);
        page = dialog->findChild<QStackedWidget*>()->currentWidget()->objectName();
    }));
    QCOMPARE(page, QStringLiteral("page_ExportToCSV"));
    const KeyValues written = group(name);
    // Import keys must be removed from the group, not just left unwritten; they were in the file
    // before the save.
    for (const char* key : {"autoport", "port", "baudrate", "allfind", "numlist"})
        QVERIFY2(!written.contains(QLatin1String(key)), key);
    QCOMPARE(written.value("type"), QStringLiteral("export"));
    QCOMPARE(written.value("format"), QStringLiteral("file"));
    // The task had run as an import on 2021-03-01; as a different kind of task it starts without a
    // last run.
    QCOMPARE(written.value("lastDate"), QString());
}

// Off the current month the task cannot be active and shows its date; back on, the
// remembered value returns. A save off the month keeps the remembered value.
void SchedTasksTest::currentMonthMode()
{
    const QString name = QStringLiteral("task_2021-01-01-10-00-00-9");
    QVERIFY(writeGroup(taskFile(), name, exportTask({{"active", true}, {"activeOld", true}, {"currentMonth", true}})));
    QVERIFY(openOn(QByteArray()));
    QVERIFY(chooseRow(QStringLiteral("T")));
    QStringList states;
    QVERIFY(editCurrent([&](QDialog* dialog) {
        auto* month = static_cast<QCheckBox*>(child(dialog, QStringLiteral("checkBoxCurrentMonth")));
        // isHidden() tells a control's own flag, so the result does not depend on the dialog being
        // on the screen.
        const auto state = [&] {
            states << shown(dialog, QStringLiteral("checkBox_Active")) + QStringLiteral(", date ")
                          + (child(dialog, QStringLiteral("dateEdit"))->isHidden() ? "hidden" : "shown")
                          + QStringLiteral(", day ")
                          + (child(dialog, QStringLiteral("spinBoxStartOfTime"))->isHidden() ? "hidden" : "shown");
        };
        state();
        month->setChecked(false);
        state();
        month->setChecked(true);
        state();
        // Left off for the save that follows, so the checks below see how the remembered value is
        // stored.
        month->setChecked(false);
    }));
    QCOMPARE(states, (QStringList{"on, date hidden, day shown", "off, disabled, date shown, day hidden",
                                  "on, date hidden, day shown"}));
    const KeyValues written = group(name);
    QCOMPARE(written.value("active"), QStringLiteral("false"));
    // active and activeOld differ on purpose: the first is what holds now, the second is what
    // returns with the current month.
    QCOMPARE(written.value("activeOld"), QStringLiteral("true"));
    QCOMPARE(written.value("currentMonth"), QStringLiteral("false"));
}

void SchedTasksTest::srezFollowsDay()
{
    QVERIFY(openOn(QByteArray()));
    QStringList limits;
    actions.editor = [&](QDialog* dialog) {
        auto* day = static_cast<QSpinBox*>(child(dialog, QStringLiteral("spinBoxStartOfTime")));
        // The limit is one below the day but at least 1: 10 gives 1..9, 28 gives 1..27, and day 1
        // gives 1..1 instead of an empty range.
        for (int value : {10, 1, 28}) {
            day->setValue(value);
            limits << shown(dialog, QStringLiteral("spinBoxSrezTime"));
        }
        return int(QDialog::Rejected);
    };
    QVERIFY(press(form.get(), QStringLiteral("toolButton_NavAdd")));
    QCOMPARE(limits, (QStringList{"1 (1..9)", "1 (1..1)", "1 (1..27)"}));
    // A rejected editor must not even create the file.
    QVERIFY(!QFile::exists(taskFile()));
}

// The xlsx view's check box and the txt/csv view's value format carry the same choice.
void SchedTasksTest::onlyIntegerCarriedToCsv()
{
    const QString name = QStringLiteral("task_2021-01-01-10-00-00-9");
    QVERIFY(writeGroup(taskFile(), name, exportTask({{"fileformat", "xlsx"}})));
    QVERIFY(openOn(QByteArray()));
    QVERIFY(chooseRow(QStringLiteral("T")));
    QStringList states;
    QVERIFY(editCurrent([&](QDialog* dialog) {
        // Despite its name, widget_XLSX is hidden for an xlsx task and shown for csv, hence "1"
        // here and "0" after the change.
        states << QString::number(child(dialog, QStringLiteral("widget_XLSX"))->isHidden());
        static_cast<QCheckBox*>(child(dialog, QStringLiteral("checkBox_onlyintval_XLSX")))->setChecked(true);
        // The change to csv is what carries the check box into the value format, so the box has to
        // be set before it.
        static_cast<QComboBox*>(child(dialog, QStringLiteral("comboBox_Type")))->setCurrentIndex(1);
        states << QString::number(child(dialog, QStringLiteral("widget_XLSX"))->isHidden())
               << shown(dialog, QStringLiteral("comboBox_ValueFormat"));
    }));
    QCOMPARE(states, (QStringList{"1", "0", "123"}));
    const KeyValues written = group(name);
    QCOMPARE(written.value("fileformat"), QStringLiteral("csv"));
    QCOMPARE(written.value("onlyintval"), QStringLiteral("true"));
    QCOMPARE(written.value("precisedelimiter"), QStringLiteral("."));
}

void SchedTasksTest::concentratorList()
{
    const QString name = QStringLiteral("task_2021-01-01-10-00-00-9");
    QVERIFY(writeGroup(taskFile(), name, importTask({{"numlist", "ABC 00000001 0x01,QVR 00000002 0x0A 0x07"}})));
    QVERIFY(openOn(QByteArray(), 1));
    QVERIFY(chooseRow(QStringLiteral("T")));
    QStringList states;
    QVERIFY(editCurrent([&](QDialog* dialog) {
        auto* list = static_cast<QListWidget*>(child(dialog, QStringLiteral("listWidget_Zorvan")));
        auto* manufacturer = static_cast<QLineEdit*>(child(dialog, QStringLiteral("lineEdit_ZorvanManId")));
        auto* devType = static_cast<QComboBox*>(child(dialog, QStringLiteral("comboBox_ZorvanDevType")));
        // Joins the delete button's state and the four inputs into one text, e.g. "off/QVR/2/10/7"
        // for manufacturer, number, version and device type.
        const auto inputs = [&] {
            states << shown(dialog, QStringLiteral("toolButton_ZorvanDel")) + '/' + manufacturer->text() + '/'
                          + static_cast<QSpinBox*>(child(dialog, QStringLiteral("spinBox_ZorvanId")))->text() + '/'
                          + static_cast<QSpinBox*>(child(dialog, QStringLiteral("spinBox_ZorvanVer")))->text() + '/'
                          + QString::number(devType->currentData().toInt());
        };
        // Without a current entry the inputs have their start values and nothing can be deleted.
        inputs();
        // This entry has three parts instead of four. It can be deleted, but the inputs keep their
        // earlier values.
        list->setCurrentRow(0);
        inputs();
        // A full entry fills the inputs: 00000002 becomes 2, 0x0A becomes 10 and 0x07 becomes 7.
        list->setCurrentRow(1);
        inputs();
        // A new entry from the inputs; the same entry in other letter case is not added twice.
        manufacturer->setText(QStringLiteral("QVR"));
        // The entry is built from the numbers with eight digits and two hex digits each, so 12345,
        // 1 and 0x31 give "QVR 00012345 0x01 0x31".
        static_cast<QSpinBox*>(child(dialog, QStringLiteral("spinBox_ZorvanId")))->setValue(12345);
        static_cast<QSpinBox*>(child(dialog, QStringLiteral("spinBox_ZorvanVer")))->setValue(1);
        devType->setCurrentIndex(devType->findData(0x31));
        press(dialog, QStringLiteral("toolButton_ZorvanAdd"));
        manufacturer->setText(QStringLiteral("qvr"));
        press(dialog, QStringLiteral("toolButton_ZorvanAdd"));
        // Two letters are too few for a manufacturer, so the add button is disabled.
        manufacturer->setText(QStringLiteral("QV"));
        states << shown(dialog, QStringLiteral("toolButton_ZorvanAdd"))
               << shown(dialog, QStringLiteral("listWidget_Zorvan"));
        // The removed entry is the incomplete one, so the saved list has the other stored entry
        // and the added one.
        list->setCurrentRow(0);
        press(dialog, QStringLiteral("toolButton_ZorvanDel"));
    }));
    QCOMPARE(states, (QStringList{"off, disabled/QVR/0/0/49", "off/QVR/0/0/49", "off/QVR/2/10/7", "off, disabled",
                                  "ABC 00000001 0x01|*QVR 00000002 0x0A 0x07|QVR 00012345 0x01 0x31"}));
    QCOMPARE(group(name).value("numlist"), QStringLiteral("QVR 00000002 0x0A 0x07,QVR 00012345 0x01 0x31"));
}

// Adding before the current column with the next kind proposed, removing, moving, and the
// 32-column limit.
void SchedTasksTest::columnList()
{
    const QString name = QStringLiteral("task_2021-01-01-10-00-00-9");
    QVERIFY(writeGroup(taskFile(), name, exportTask({{"fields", "Adr,Obj,LicNum"}, {"fileformat", "xlsx"}})));
    QVERIFY(openOn(QByteArray()));
    QVERIFY(chooseRow(QStringLiteral("T")));
    QStringList proposed;
    // Notes the kind offered and accepts it unchanged, so the list shows where the proposed column
    // was put.
    actions.column = [&](QDialog* dialog) {
        proposed << shown(dialog, QStringLiteral("columnType"));
        dialog->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok)->click();
        return dialog->result();
    };
    QStringList states;
    QVERIFY(editCurrent([&](QDialog* dialog) {
        auto* list = static_cast<QListWidget*>(child(dialog, QStringLiteral("listWidget_Fields_XLSX")));
        // The digits after the list stand for up, down, edit and remove; "1011" means that the
        // current column cannot move down.
        const auto state = [&] {
            QStringList buttons;
            for (const char* button :
                 {"toolButton_FieldUp_XLSX", "toolButton_FieldDown_XLSX", "editFild_XLSX", "removeFild_XLSX"})
                buttons << (child(dialog, QLatin1String(button))->isEnabled() ? "1" : "0");
            states << shown(dialog, QStringLiteral("listWidget_Fields_XLSX")) + ' ' + buttons.join(QString());
        };
        list->setCurrentRow(1);
        state();
        // The current column is Obj, so the next kind, Res, is proposed and placed before it at
        // row 1.
        press(dialog, QStringLiteral("addFild_XLSX"));
        state();
        // LicNum is now last. On the last row the new column goes after the current one instead of
        // before it, and the proposal is the kind after LicNum, ZavNum.
        list->setCurrentRow(3);
        press(dialog, QStringLiteral("addFild_XLSX"));
        state();
        // Removing the last column makes the one before it current.
        press(dialog, QStringLiteral("removeFild_XLSX"));
        state();
        press(dialog, QStringLiteral("toolButton_FieldUp_XLSX"));
        state();
        list->setCurrentRow(0);
        press(dialog, QStringLiteral("toolButton_FieldDown_XLSX"));
        state();
    }));
    QCOMPARE(proposed, (QStringList{"Ресурс", "Заводской №"}));
    QCOMPARE(states, (QStringList{"Адрес|*Объект|Лицевой счет 1111", "Адрес|*Ресурс|Объект|Лицевой счет 1111",
                                  "Адрес|Ресурс|Объект|Лицевой счет|*Заводской № 1011",
                                  "Адрес|Ресурс|Объект|*Лицевой счет 1011", "Адрес|Ресурс|*Лицевой счет|Объект 1111",
                                  "Ресурс|*Адрес|Лицевой счет|Объект 1111"}));
    // The saved order follows from the moves: LicNum went above Obj, then Adr went below Res.
    QCOMPARE(group(name).value("fields"), QStringLiteral("Res,Adr,LicNum,Obj"));

    // 32 columns refuse one more; removing the only column leaves nothing to edit.
    QVERIFY(writeGroup(taskFile(), name, exportTask({{"fieldsXLSX", columnsDocument(32, true)}})));
    // The form is not reopened. The editor reads the group when it opens, so the columns just
    // written count without an update of the list.
    log->clear();
    proposed.clear();
    QVERIFY(chooseRow(QStringLiteral("T")));
    // Cancelled, because this part is about the warning; the empty list of proposals shows that
    // the column editor did not open.
    QVERIFY(editCurrent([&](QDialog* dialog) { press(dialog, QStringLiteral("addFild_XLSX")); }, false));
    QCOMPARE(proposed, QStringList());
    QCOMPARE(log->events(),
             (QStringList{kEditorTitle, "Внимание: Достигнуто максимальное количество столбцов, не более 32"}));
    // fieldsXLSX has to be emptied explicitly, as writeGroup() would otherwise leave the 32
    // described columns in the group.
    QVERIFY(writeGroup(taskFile(), name, exportTask({{"fields", "Adr"}, {"fieldsXLSX", ""}})));
    states.clear();
    QVERIFY(chooseRow(QStringLiteral("T")));
    QVERIFY(editCurrent([&](QDialog* dialog) {
        press(dialog, QStringLiteral("removeFild_XLSX"));
        states << shown(dialog, QStringLiteral("listWidget_Fields_XLSX"))
               << shown(dialog, QStringLiteral("editFild_XLSX")) << shown(dialog, QStringLiteral("removeFild_XLSX"));
    }));
    QCOMPARE(states, (QStringList{"", "off, disabled", "off, disabled"}));
    QCOMPARE(group(name).value("fields"), QString());
}

using ColumnAction = std::function<void(QDialog*)>;
// Makes the function type known to Qt's meta-type system, so that it can be a column of test data.
Q_DECLARE_METATYPE(ColumnAction)

void SchedTasksTest::columEdit_data()
{
    // Each row names the stored task, the column row to select, the button to press, what to do in
    // the column editor, what it must show on opening, and the index and content of the column
    // saved.
    QTest::addColumn<StoredKeys>("stored");
    QTest::addColumn<int>("row");
    QTest::addColumn<QString>("button");
    QTest::addColumn<ColumnAction>("action");
    QTest::addColumn<QStringList>("editorState");
    QTest::addColumn<int>("changedIndex");
    QTest::addColumn<QJsonObject>("column");

    // The lambda keeps the pointer, not a copy of the text, and runs after the data function has
    // returned. Pass string literals only.
    const auto choose = [](const char* caption) {
        return ColumnAction([=](QDialog* dialog) {
            auto* box = static_cast<QComboBox*>(child(dialog, QStringLiteral("columnType")));
            box->setCurrentIndex(box->findText(QString::fromUtf8(caption)));
        });
    };
    const auto type = [](const char* name, const char* text) {
        return ColumnAction([=](QDialog* dialog) {
            static_cast<QLineEdit*>(child(dialog, QLatin1String(name)))->setText(QString::fromUtf8(text));
        });
    };
    // The 24 kinds in the order of proposal, so that the last one, TransKoef, has just the
    // constant after it. Reordering them changes what the row below tests.
    QStringList codes;
    for (const char* code : {"Adr",   "Obj",   "Res",     "LicNum",  "ZavNum",  "Date",        "Val1",   "Val2",
                             "Val3",  "Sum",   "DateOld", "Val1Old", "Val2Old", "Val3Old",     "SumOld", "Diff1",
                             "Diff2", "Diff3", "DiffSum", "Ed",      "DatePov", "DateNextPov", "Title",  "TransKoef"})
        codes << QLatin1String(code);

    // Row -1 selects nothing. With no column to follow, the first kind is proposed with its own
    // caption and width 20.
    QTest::newRow("add to no columns proposes the first kind")
        << exportTask({{"fields", ""}, {"fileformat", "xlsx"}}) << -1 << "addFild_XLSX" << ColumnAction()
        << QStringList{"Адрес", "Адрес", "20 (5..200)", "width shown", "value hidden", ""} << 0
        << QJsonObject{{"length", 20}, {"name", "Адрес"}, {"type", "Adr"}};
    // Row 23 is the last of 24 columns, so the new one goes after it, at index 24. The value input
    // appears for the constant alone.
    QTest::newRow("add past the table proposes the constant")
        << exportTask({{"fields", codes.join(',')}, {"fileformat", "xlsx"}}) << 23 << "addFild_XLSX"
        << type("columValue", "ООО Вода")
        << QStringList{"Постояное значение", "Постояное значение", "12 (5..200)", "width shown", "value shown", ""}
        << 24 << QJsonObject{{"length", 12}, {"name", "Постояное значение"}, {"type", "Const"}, {"value", "ООО Вода"}};
    // A change of kind replaces the caption "C" and width 30 by those of the new kind, and the
    // value does not stay behind in the saved column.
    QTest::newRow("a constant changed into another kind")
        << exportTask(
               {{"fileformat", "xlsx"},
                {"fieldsXLSX", "{\"fields\":[{\"type\":\"Const\",\"name\":\"C\",\"length\":30,\"value\":\"v\"}]}"}})
        << 0 << "editFild_XLSX" << choose("Заводской №")
        << QStringList{"Постояное значение", "C", "30 (5..200)", "width shown", "value shown", "v"} << 0
        << QJsonObject{{"length", 16}, {"name", "Заводской №"}, {"type", "ZavNum"}};
    // The width matters not for csv but is still saved as 14, so that a later change to xlsx finds
    // it.
    QTest::newRow("csv hides the width and keeps it")
        << exportTask({{"fileformat", "csv"}, {"fields", "LicNum"}}) << 0 << "editFild_XLSX" << type("columName", "ЛС")
        << QStringList{"Лицевой счет", "Лицевой счет", "14 (5..200)", "width hidden", "value hidden", ""} << 0
        << QJsonObject{{"length", 14}, {"name", "ЛС"}, {"type", "LicNum"}};
    // The box has no item for Xyz and shows its first one, yet OK without a new choice must keep
    // Xyz.
    QTest::newRow("a code not in the table is kept")
        << exportTask({{"fileformat", "xlsx"},
                       {"fieldsXLSX", "{\"fields\":[{\"type\":\"Xyz\",\"name\":\"N\",\"length\":9}]}"}})
        << 0 << "editFild_XLSX" << ColumnAction()
        << QStringList{"Адрес", "N", "9 (5..200)", "width shown", "value hidden", ""} << 0
        << QJsonObject{{"length", 9}, {"name", "N"}, {"type", "Xyz"}};
}

// The column editor inside the task editor: what it shows for a proposed or edited column
// and the column its OK puts into the task.
void SchedTasksTest::columEdit()
{
    QFETCH(StoredKeys, stored);
    QFETCH(int, row);
    QFETCH(QString, button);
    QFETCH(ColumnAction, action);
    QFETCH(QStringList, editorState);
    QFETCH(int, changedIndex);
    QFETCH(QJsonObject, column);
    const QString name = QStringLiteral("task_2021-01-01-10-00-00-9");
    QVERIFY(writeGroup(taskFile(), name, stored));
    QVERIFY(openOn(QByteArray()));
    QVERIFY(chooseRow(QStringLiteral("T")));
    QStringList seen;
    QList<int> lengths;
    actions.column = [&](QDialog* dialog) {
        seen << shown(dialog, QStringLiteral("columnType")) << shown(dialog, QStringLiteral("columName"))
             << shown(dialog, QStringLiteral("columLength"))
             << (child(dialog, QStringLiteral("widget_length"))->isHidden() ? "width hidden" : "width shown")
             << (child(dialog, QStringLiteral("widget_value"))->isHidden() ? "value hidden" : "value shown")
             << shown(dialog, QStringLiteral("columValue"));
        // The caption and the value accept at most 200 characters; the limits are read here and
        // compared after the editor has closed.
        for (const char* edit : {"columName", "columValue"})
            lengths << static_cast<QLineEdit*>(child(dialog, QLatin1String(edit)))->maxLength();
        // Rows with an empty action accept the column as it was shown.
        if (action)
            action(dialog);
        dialog->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok)->click();
        return dialog->result();
    };
    QVERIFY(editCurrent([&](QDialog* dialog) {
        // Row -1 clears the current column, which the row for an empty list needs.
        static_cast<QListWidget*>(child(dialog, QStringLiteral("listWidget_Fields_XLSX")))->setCurrentRow(row);
        press(dialog, button);
    }));
    QCOMPARE(seen, editorState);
    QCOMPARE(lengths, (QList<int>{200, 200}));
    QCOMPARE(savedColumns(group(name)).at(changedIndex).toObject(), column);
}

// A file the settings class cannot write: the save and the delete say so instead of
// reporting success, and the editor stays open.
void SchedTasksTest::failedWriteIsReported()
{
    QVERIFY(writeText(taskFile(), kTasks));
    QVERIFY(openOn(QByteArray()));
    // The form has already read the tasks. A directory in the file's place then makes every write
    // fail, whatever rights the test runs with.
    QVERIFY(QFile::remove(taskFile()));
    QVERIFY(QDir().mkpath(taskFile()));
    // A start value that is no dialog result, so the comparison below fails if the editor did not
    // open.
    int result = -1;
    actions.editor = [&](QDialog* dialog) {
        press(dialog, QStringLiteral("pushButton_OK"));
        result = dialog->result();
        return result;
    };
    QVERIFY(press(form.get(), QStringLiteral("toolButton_NavAdd")));
    QCOMPARE(result, int(QDialog::Rejected));
    // No reload of the list follows, so nothing on the screen suggests that the task was saved.
    QCOMPARE(log->events(), (QStringList{kEditorTitle, kAsked, "Ошибка: Не удалось сохранить файл."}));

    log->clear();
    // The row is still there because the failed save did not reload the list.
    QVERIFY(chooseRow(QStringLiteral("Выгрузка CSV")));
    QVERIFY(press(form.get(), QStringLiteral("toolButton_NavDel")));
    QCOMPARE(log->events(),
             (QStringList{"Подтверждение: Удалить выбранное задание?", "Ошибка: Не удалось сохранить файл."}));
    // init() removes a file but not a directory, so the directory has to go here.
    QVERIFY(QDir(taskFile()).removeRecursively());
    // The settings class keeps the changes it could not write for the file's next write in
    // this process: let them go before the next test.
    talvix::openTaskFile(taskFile())->sync();
}

void SchedTasksTest::deleteTask()
{
    QVERIFY(openOn(kTasks));
    QVERIFY(chooseRow(QStringLiteral("Выгрузка CSV")));
    log->answerBoxesWith(QStringLiteral("Отмена"));
    QVERIFY(press(form.get(), QStringLiteral("toolButton_NavDel")));
    QCOMPARE(log->events(), QStringList{"Подтверждение: Удалить выбранное задание?"});
    QFile file(taskFile());
    QVERIFY(file.open(QIODevice::ReadOnly));
    // Compared byte by byte: a cancelled delete must not rewrite the file, not even to replace the
    // token.
    QCOMPARE(file.readAll(), kTasks);
    // Closed before the next delete, which writes the same file.
    file.close();

    log->clear();
    log->answerBoxesWith(QStringLiteral("Да"));
    QVERIFY(press(form.get(), QStringLiteral("toolButton_NavDel")));
    QCOMPARE(log->events(),
             (QStringList{"Подтверждение: Удалить выбранное задание?", "Информация: Задание удалено."} + kRefresh));
    QCOMPARE(group(QStringLiteral("task_2021-07-15-09-05-03-7")), KeyValues());
    // Another task's key as an example that the rest of the file survives the delete.
    QCOMPARE(group(QStringLiteral("Task_2020-01-01-00-00-00-0")).value("lastDate"), QStringLiteral("2000-01-01"));
    FormDriver driver(form.get());
    // Two tasks were under the export filter, and the one without a title is left.
    QCOMPARE(driver.table()->rowCount(), 1);
    QCOMPARE(driver.countText(), QStringLiteral("Всего записей: 1"));
}

void SchedTasksTest::authTokenPerAccountType_data()
{
    QTest::addColumn<int>("accountType");
    QTest::newRow("system role") << 2;
    QTest::newRow("organisation role") << 130;
}

// Whoever deletes or saves a task becomes the user the scheduler runs the tasks as.
void SchedTasksTest::authTokenPerAccountType()
{
    QFETCH(int, accountType);
    const QString token = QStringLiteral("token-%1").arg(accountType);
    QVERIFY(writeText(taskFile(), kTasks));
    // Opened directly, because openOn() uses the default user. The list shows export tasks at
    // first, so the csv task is found without a filter.
    form.reset(open(quint16(accountType), token));
    QVERIFY(chooseRow(QStringLiteral("Выгрузка CSV")));
    QVERIFY(press(form.get(), QStringLiteral("toolButton_NavDel")));
    QString revealed;
    vexa::SecretStore secrets(host.session()->profilesDir());
    // kTasks starts with the plain text "old-token", so a protected value here proves that the
    // delete replaced it.
    QVERIFY(vexa::SecretStore::isProtected(storedToken()));
    QVERIFY2(secrets.reveal(storedToken(), revealed), qPrintable(secrets.lastError()));
    QCOMPARE(revealed, token);
}

// A day's .log files, newest name on top, the top one shown at once with its text
// escaped; another day lists its files without showing one until it is clicked.
void SchedTasksTest::logViewer()
{
    const QString logs = host.session()->logDir() + QStringLiteral("cron/");
    // Taken once, so the folders and the dates set later belong to the same day even if midnight
    // passes.
    const QDate today = QDate::currentDate();
    const QString todayFolder = logs + today.toString(QStringLiteral("yyyy/MM/dd/"));
    const QString earlierFolder = logs + today.addDays(-3).toString(QStringLiteral("yyyy/MM/dd/"));
    // A directory with a .log name: the list must take files, not just matching names. mkpath()
    // creates today's folder on the way.
    QVERIFY(QDir().mkpath(todayFolder + QStringLiteral("sub.log")));
    QVERIFY(QDir().mkpath(earlierFolder));
    QVERIFY(writeText(todayFolder + "10-00-00.log", "[10:00:00.000][inf] first\n"));
    // Holds tags so that the text view has something to escape.
    QVERIFY(writeText(todayFolder + "11-00-00.log", "[11:00:00.000][err] <b>second</b>\n"));
    QVERIFY(writeText(todayFolder + "notes.txt", "not a log\n"));
    QVERIFY(writeText(earlierFolder + "09-00-00.log", "[09:00:00.000][wrn] earlier\n"));

    QVERIFY(openOn(QByteArray()));
    QVERIFY(press(form.get(), QStringLiteral("toolButton_ActLog")));
    // The dialog is not modal, so the press returns while it is open and it is looked up under the
    // main window. QPointer becomes null when the dialog is deleted, which the last check needs.
    QPointer<QDialog> dialog = host.window()->findChild<QDialog*>(QStringLiteral("DialogTaskLog"));
    QVERIFY(dialog);
    QVERIFY(!dialog->isModal());
    QCOMPARE(dialog->windowTitle(), QStringLiteral("Лог файлы планировщика"));
    auto* list = static_cast<QListWidget*>(child(dialog, QStringLiteral("listWidget")));
    auto* text = static_cast<QTextEdit*>(child(dialog, QStringLiteral("textEdit")));
    QCOMPARE(shown(dialog, QStringLiteral("listWidget")), QStringLiteral("*11-00-00.log|10-00-00.log"));
    // The item carries the full path in native form, while its text is just the file name.
    QCOMPARE(list->currentItem()->data(Qt::UserRole).toString(),
             QDir::toNativeSeparators(todayFolder + "11-00-00.log"));
    // If the text were taken as HTML, the plain text would lack the tags; seeing "<b>" shows that
    // it was escaped.
    QCOMPARE(text->toPlainText().trimmed(), QStringLiteral("[11:00:00.000][err] <b>second</b>"));
    QVERIFY(text->isReadOnly());

    static_cast<QDateEdit*>(child(dialog, QStringLiteral("dateEdit")))->setDate(today.addDays(-3));
    // The file is current in the list, yet the text stays empty until the click.
    QCOMPARE(shown(dialog, QStringLiteral("listWidget")), QStringLiteral("*09-00-00.log"));
    QCOMPARE(text->toPlainText(), QString());
    // Emits the list's signal directly in place of a mouse click, which would depend on the item's
    // position.
    emit list->itemClicked(list->item(0));
    QCOMPARE(text->toPlainText().trimmed(), QStringLiteral("[09:00:00.000][wrn] earlier"));

    // There is no folder for yesterday; the list must be empty and not keep the files of the
    // earlier day.
    static_cast<QDateEdit*>(child(dialog, QStringLiteral("dateEdit")))->setDate(today.addDays(-1));
    QCOMPARE(list->count(), 0);
    dialog->close();
    // deleteLater() waits for an event loop that the test does not run, so the pending deletion is
    // carried out here. The check after it proves that closing deletes the dialog instead of
    // hiding it.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(!dialog);
}

// Supplies main() with the application object the widgets need and runs the slots. The moc file
// has to be included after it because the Q_OBJECT class is declared in a source file.
QTEST_MAIN(SchedTasksTest)
#include "SchedTasksTest.moc"
