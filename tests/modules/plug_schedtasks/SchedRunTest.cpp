// The run of a task with the real scheduler: the built talvixcron in the test's program
// folder, the profile pointed at the stand-in server with the sample data.
#include "SchedTasksSupport.h"

#include "testkit/FormDriver.h"
#include "testkit/ModuleUnderTest.h"
#include "testkit/PluginHost.h"
#include "testkit/RecordedRequests.h"
#include "testkit/ReplyRules.h"
#include "testkit/StandinServer.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTableWidget>
#include <QTest>
#include <QTextEdit>
#include <QTemporaryDir>
#include <QTimer>
#include <QTranslator>

#include <memory>

using namespace talvix::test;
using namespace schedtasks_test;

namespace {

// The macro and the two literals around it join at compile time, so the samples come from the
// source tree. The closing slash matters because sampleRules appends the file name directly, as in
// Get_UserData.json.
const QString kSampleDir = QStringLiteral(TALVIX_SOURCE_DIR "/tests/server/sample/");
// Given to the form's user in init and expected back in the Auth field of each request of the
// successful run.
const QString kToken = QStringLiteral("sample-token-admin");
const QStringList kCommands = {QStringLiteral("Get_UserData"), QStringLiteral("Get_CompanyAddresses"),
                               QStringLiteral("Get_DevValuesFromAddress")};
const QString kRunBusy = QStringLiteral("busy: Запуск задания...");

QJsonArray sampleRules(const QString& command)
{
    // An unreadable file, broken JSON or a root that is not an array all give an empty array, with
    // no error raised here.
    QFile file(kSampleDir + command + QStringLiteral(".json"));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QJsonDocument::fromJson(file.readAll()).array();
}

// The id of a running program started from this file; 0 when there is none.
qint64 runningProgram(const QString& path)
{
    // The exe links in /proc hold resolved paths, so a path through a symbolic link must be
    // resolved too before the two can match.
    const QString target = QFileInfo(path).canonicalFilePath();
    for (const QString& entry : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        bool number = false;
        const qint64 pid = entry.toLongLong(&number);
        // The number check skips entries such as self, which are not process ids.
        if (number && QFileInfo(QStringLiteral("/proc/%1/exe").arg(entry)).symLinkTarget() == target)
            return pid;
    }
    return 0;
}

} // namespace

class SchedRunTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void savedTaskRunsAndWritesItsFile();
    void missingProgram();
    void failedRunIsReported();
    void cancelEndsSlowRun();

private:
    QString program() const { return host.session()->appDir() + QStringLiteral("talvixcron"); }
    QString taskFile() const { return host.session()->profileDir() + QStringLiteral("talvix.tsk"); }
    bool installProgram();
    bool saveTask(const QString& folder);
    QStringList run();

    // Members are destroyed in reverse order, so the server and the translator outlive the host,
    // and the host outlives the log and the form.
    StandinServer server{QStringLiteral("tst_plug_schedtasks_run")};
    QTranslator translator;
    PluginHost host;
    module::Interface* schedtasks = nullptr;
    std::unique_ptr<UserLog> log;
    std::unique_ptr<QWidget> form;
    std::unique_ptr<QTemporaryDir> out;
};

void SchedRunTest::initTestCase()
{
    QString why;
    schedtasks = loadModuleUnderTest(&host, server, &translator, pluginPath(QStringLiteral("plug_schedtasks")), &why);
    QVERIFY2(schedtasks, qPrintable(why));
    // The scheduler reads the server's address from the profile's settings file.
    host.session()->saveSettings();
}

void SchedRunTest::init()
{
    QVERIFY(server.reset());
    // The task file outlives a test, and saveTask accepts exactly one row, so a leftover task
    // would make it fail.
    QFile::remove(taskFile());
    out.reset(new QTemporaryDir);
    log.reset(new UserLog(host.sessionObject()));
    log->answerBoxesWith(QStringLiteral("Да"));
    UserInfo user = PluginHost::formUser(2);
    user.authToken = kToken;
    form.reset(host.openForm(schedtasks, user, CompanyInfo()));
    QVERIFY(form);
}

void SchedRunTest::cleanup()
{
    // The form goes while the log it reports to still exists.
    form.reset();
    log.reset();
}

bool SchedRunTest::installProgram()
{
    // QFile::copy does not overwrite, so the copy of an earlier test has to go first.
    QFile::remove(program());
    return QFile::copy(QStringLiteral(TALVIX_CRON_PROGRAM), program())
           && QFile::setPermissions(program(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

// A csv export of the sample day saved through the editor, as a user makes it.
bool SchedRunTest::saveTask(const QString& folder)
{
    // The answer is set before the add button is pressed because the dialog is filled and closed
    // during that press.
    log->setDialogAnswer([&](QDialog* dialog) {
        static_cast<QLineEdit*>(child(dialog, QStringLiteral("lineEdit_Title")))->setText(QStringLiteral("Показания"));
        static_cast<QLineEdit*>(child(dialog, QStringLiteral("lineEdit_Dir")))->setText(folder);
        // A fixed day replaces the current month, so the export does not depend on the date of the
        // test run.
        static_cast<QCheckBox*>(child(dialog, QStringLiteral("checkBoxCurrentMonth")))->setChecked(false);
        static_cast<QDateEdit*>(child(dialog, QStringLiteral("dateEdit")))->setDate(QDate(2024, 3, 25));
        press(dialog, QStringLiteral("pushButton_OK"));
        return dialog->result();
    });
    if (!press(form.get(), QStringLiteral("toolButton_NavAdd")))
        return false;
    QTableWidget* table = FormDriver(form.get()).table();
    if (table->rowCount() != 1)
        return false;
    // The run button works on the current row, so the new task is chosen here.
    table->setCurrentCell(0, 1);
    // Drops the events of the saving, so that run returns those of the run alone.
    log->clear();
    return true;
}

// The events are read as soon as the press returns, so the press has to last until the run has
// ended. Timers still fire meanwhile, which cancelEndsSlowRun relies on.
QStringList SchedRunTest::run()
{
    press(form.get(), QStringLiteral("toolButton_NavRun"));
    return log->events();
}

// Saved in the editor and run from the list: the scheduler writes the readings files with
// the saved user's token, records the run date and leaves its log for the viewer.
void SchedRunTest::savedTaskRunsAndWritesItsFile()
{
    QVERIFY(installProgram());
    for (const QString& command : kCommands)
        QVERIFY(server.installFixture(command, sampleRules(command)));
    QVERIFY(saveTask(out->path()));

    QCOMPARE(run(), (QStringList{kRunBusy, "hide", "Информация: Процесс завершен."}));
    QCOMPARE(log->boxes().last().parent, nullptr);
    const QStringList files = QDir(out->path()).entryList({QStringLiteral("export_*.csv")}, QDir::Files);
    QCOMPARE(files.size(), 4);
    // With no matching name, value(0) gives an empty string instead of asserting. The path is then
    // the folder itself, and the open below fails the test.
    QFile lenina(out->filePath(files.filter(QStringLiteral("Ленина, д. 5")).value(0)));
    QVERIFY(lenina.open(QIODevice::ReadOnly));
    QVERIFY(lenina.readAll().contains("12345678"));
    const QList<QJsonObject> requests = server.requests();
    // Without this check the loop below would pass on an empty list.
    QVERIFY(!requests.isEmpty());
    for (const QJsonObject& request : requests)
        QCOMPARE(fieldMap(request).value(QStringLiteral("Auth")), kToken);

    // The list shows the run's date without a refresh, the task still chosen.
    FormDriver driver(form.get());
    QCOMPARE(driver.rowTexts(0).at(4), QDate::currentDate().toString(Qt::ISODate));
    QCOMPARE(driver.table()->currentRow(), 0);

    QVERIFY(press(form.get(), QStringLiteral("toolButton_ActLog")));
    auto* dialog = host.window()->findChild<QDialog*>(QStringLiteral("DialogTaskLog"));
    QVERIFY(dialog);
    QVERIFY(static_cast<QListWidget*>(child(dialog, QStringLiteral("listWidget")))->count() >= 1);
    const QString text = static_cast<QTextEdit*>(child(dialog, QStringLiteral("textEdit")))->toPlainText();
    QVERIFY2(text.contains(QStringLiteral("Показания")), qPrintable(text));
    QVERIFY2(text.contains(QStringLiteral("Задание выполнено успешно.")), qPrintable(text));
    // The dialog belongs to the host's window, which outlives this test, so it is deleted here.
    delete dialog;
}

void SchedRunTest::missingProgram()
{
    // The program folder is shared by the tests, so a copy from another one may still be there.
    QFile::remove(program());
    QVERIFY(saveTask(out->path()));
    QCOMPARE(run(), (QStringList{kRunBusy, "hide", "Ошибка: Не удалось запустить talvixcron."}));
    QCOMPARE(log->boxes().last().parent, nullptr);
}

// A task that fails ends the scheduler with a failure code.
void SchedRunTest::failedRunIsReported()
{
    QVERIFY(installProgram());
    QVERIFY(server.installFixture(QStringLiteral("Get_UserData"), refusedRule(QStringLiteral("TABLE"))));
    QVERIFY(saveTask(out->path()));
    QCOMPARE(run(), (QStringList{kRunBusy, "hide", "Ошибка: Процесс прерван."}));
    // The refusal comes before any export file is written.
    QCOMPARE(QDir(out->path()).entryList({QStringLiteral("export_*")}, QDir::Files), QStringList());
}

// The host's cancel ends the wait at once, and the scheduler with it.
void SchedRunTest::cancelEndsSlowRun()
{
    QVERIFY(installProgram());
    QJsonObject slow = tableRule(QJsonArray());
    // The answer is held back well beyond the 30000 ms allowed below, so a run that ends in time
    // was ended by the cancel and not by the reply.
    slow.insert(QStringLiteral("delay"), 60000);
    QVERIFY(server.installFixture(QStringLiteral("Get_UserData"), slow));
    QVERIFY(saveTask(out->path()));
    qint64 pid = 0;
    QTimer poll;
    connect(&poll, &QTimer::timeout, this, [&] {
        // Cancels once the scheduler has asked the server.
        if (!pid)
            pid = runningProgram(program());
        // Waiting for both means the cancel meets a scheduler already held by the slow answer,
        // with its id known for the last check. Stopping the timer keeps the cancel to a single
        // call.
        if (pid && !server.requests().isEmpty()) {
            poll.stop();
            // The cancel is invoked by name through the meta-object, so the interface pointer is
            // first cast across to the QObject behind it.
            QMetaObject::invokeMethod(dynamic_cast<QObject*>(schedtasks), "cancel");
        }
    });
    poll.start(50);
    QElapsedTimer elapsed;
    elapsed.start();
    QCOMPARE(run(), (QStringList{kRunBusy, "hide", "Ошибка: Процесс прерван."}));
    QVERIFY(elapsed.elapsed() < 30000);
    // An id still at 0 would let the next check pass for nothing, as /proc has no entry 0.
    QVERIFY(pid > 0);
    // An ended process keeps its /proc entry until its parent collects it, so this also shows that
    // the scheduler was waited for.
    QVERIFY(!QFileInfo::exists(QStringLiteral("/proc/%1").arg(pid)));
}

QTEST_MAIN(SchedRunTest)
#include "SchedRunTest.moc"
