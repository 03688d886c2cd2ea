// The task runner of the built talvixcron: the walk over the profiles, the logs, the task
// filter, the schedule rule, the watchdog and the profile root.

#include "CronSandbox.h"

#include "testkit/ReplyRules.h"
#include "testkit/StandinServer.h"
#include "util/SecretStore.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QRegularExpression>
#include <QUuid>
#include <QtTest>

using talvix::test::StandinServer;

namespace {

// Each call gives a fresh name, "cronrun-" followed by the 32 hex digits of a random UUID (Id128
// leaves out braces and dashes), so no two tests hand StandinServer the same scope.
QString newScope()
{
    return QStringLiteral("cronrun-") + QUuid::createUuid().toString(QUuid::Id128);
}

// Turns a JSON array literal into a table reply rule. fromJson() reports nothing here: text that
// is malformed or is not an array becomes an empty array, so a typo in a fixture behaves like
// "[]".
QJsonObject table(const char *data)
{
    return talvix::test::tableRule(QJsonDocument::fromJson(data).array());
}

// A user with no addresses: an export that succeeds without writing files.
void installEmptyCompany(const StandinServer &server)
{
    // QVERIFY returns from this helper only. A fixture that cannot be installed marks the running
    // test as failed, but the calling test carries on with its next line.
    QVERIFY(server.installFixture(QStringLiteral("Get_UserData"), table(R"([{"id": 3, "status": 1, "userType": 1}])")));
    QVERIFY(server.installFixture(QStringLiteral("Get_CompanyAddresses"), table("[]")));
}

// Builds the settings group of an export task. The result has no "dir", "format" or "currentMonth"
// unless the caller passes them in more.
QMap<QString, QVariant> exportTask(bool active, const QMap<QString, QVariant> &more = {})
{
    QMap<QString, QVariant> task{{QStringLiteral("type"), QStringLiteral("export")},
                                 {QStringLiteral("active"), active}};
    // The extra keys go in last, and QMap::insert() replaces an existing key, so more can also
    // override "type" or "active".
    for (auto it = more.constBegin(); it != more.constEnd(); ++it)
        task.insert(it.key(), it.value());
    return task;
}

// The environment that sets the scheduler's clock. The date part is what ends up in lastDate: a
// run at 2021-07-26T14:00:00 stores 2021-07-26.
QProcessEnvironment at(const QString &time)
{
    QProcessEnvironment environment;
    environment.insert(QStringLiteral("TALVIX_CRON_NOW"), time);
    return environment;
}

// Gives the first position of text in the log, or -1 when it is absent; callers that compare
// positions have to rule out -1 themselves.
int indexOf(const QString &log, const QString &text)
{
    return log.indexOf(text);
}

} // namespace

// QtTest calls the private slots in the order they are declared, and a slot ending in _data
// supplies the rows for the slot of the same name. Each test builds its own CronSandbox and
// StandinServer, so none depends on files or requests left by another.
class CronRunTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void profilesAndLogs();
    void taskFilter();
    void schedule();
    void taskChecks_data();
    void taskChecks();
    void watchdog();
    void userDataRoot();
    void throughProxy_data();
    void throughProxy();
};

// QtTest runs this slot before all others, and if it fails no test of the class is run.
void CronRunTest::initTestCase()
{
    TALVIX_REQUIRE_STANDIN();
}

// One run over four profiles, each with a different gap: Beta is complete, alpha has its run log
// switched off, gamma has settings but no task file, and delta has a task file but no settings. A
// link to Beta stands beside them.
void CronRunTest::profilesAndLogs()
{
    CronSandbox sandbox;
    QVERIFY2(sandbox.isValid(), qPrintable(sandbox.error()));
    StandinServer server(newScope());
    installEmptyCompany(server);
    QVERIFY(sandbox.writeSettings(QStringLiteral("Beta"), server.url(QString()), true));
    QVERIFY(sandbox.writeTasks(QStringLiteral("Beta"), QStringLiteral("t"),
                               {{QStringLiteral("task_1"), exportTask(true)}}));
    QVERIFY(sandbox.writeSettings(QStringLiteral("alpha"), server.url(QString()), false));
    // The group name is in upper case and its task is still expected to run, so task groups are
    // recognised whatever their case.
    QVERIFY(sandbox.writeTasks(QStringLiteral("alpha"), QStringLiteral("t"),
                               {{QStringLiteral("TASK_2"), exportTask(true)}}));
    QVERIFY(sandbox.writeSettings(QStringLiteral("gamma"), server.url(QString()), true));
    // The group "other" has a valid type and still does not count as a task: the run has to report
    // an empty task list for delta. It is the group name that makes a task, not its keys.
    QVERIFY(sandbox.writeIni(QStringLiteral("delta"), QStringLiteral("talvix.tsk"),
                             {{QStringLiteral("user/auth"), QStringLiteral("t")},
                              {QStringLiteral("other/type"), QStringLiteral("export")}}));
    QVERIFY(QFile::link(sandbox.profileFolder(QStringLiteral("Beta")), sandbox.profileRoot() + QStringLiteral("link")));

    QVERIFY2(sandbox.run(), qPrintable(sandbox.error()));
    QCOMPARE(sandbox.exitCode(), 0);

    const QString log = sandbox.cronLog();
    QVERIFY(log.contains(QStringLiteral("Запуск программы планировщика")));
    // The dot does not match a line break, so the "Окончание" line must follow the closing message
    // directly, with at most blank lines between them.
    QVERIFY(log.trimmed().contains(
        QRegularExpression(QStringLiteral("Завершение программы планировщика\\s*\\n.*Окончание"))));
    // Folders in name order ignoring case; the symbolic link is not a profile.
    // The root as the program names it: beside its own folder.
    const QString root = sandbox.root() + QStringLiteral("/bin/../profiles/");
    const int alpha = indexOf(log, QStringLiteral("Проверка в каталоге: ") + root + QStringLiteral("alpha/"));
    const int beta = indexOf(log, QStringLiteral("Проверка в каталоге: ") + root + QStringLiteral("Beta/"));
    const int delta = indexOf(log, QStringLiteral("Проверка в каталоге: ") + root + QStringLiteral("delta/"));
    const int gamma = indexOf(log, QStringLiteral("Проверка в каталоге: ") + root + QStringLiteral("gamma/"));
    // Only alpha needs the check against -1, because the chain of comparisons then proves that the
    // other three were found too. A plain byte order would put Beta before alpha, since capitals
    // sort before small letters.
    QVERIFY(alpha >= 0 && alpha < beta && beta < delta && delta < gamma);
    QVERIFY(!log.contains(root + QStringLiteral("link/")));
    // gamma is the last folder visited, so a message found after its folder line belongs to gamma.
    // A missing message gives -1, which can never be greater than gamma.
    QVERIFY(log.indexOf(QStringLiteral("Нет файла заданий talvix.tsk"), gamma) > gamma);
    QVERIFY(
        log.indexOf(QStringLiteral("Нет файла настроек talvix.cfg. Будут использованы настройки по умолчанию."), delta)
        > delta);
    QVERIFY(log.indexOf(QStringLiteral("Нет заданий в списке."), delta) > delta);
    // The two successes are task_1 in Beta and TASK_2 in alpha; delta and gamma have nothing to
    // run.
    QCOMPARE(log.count(QStringLiteral("Задание выполнено успешно.")), 2);

    // Run logs: where cron/log is on (or missing), one per run, holding the profile's lines.
    QCOMPARE(sandbox.runLogs(QStringLiteral("alpha")).size(), 0);
    // Logging is on for gamma, but without a task file no run log is started. delta has a task
    // file with no tasks in it and does get one.
    QCOMPARE(sandbox.runLogs(QStringLiteral("gamma")).size(), 0);
    QCOMPARE(sandbox.runLogs(QStringLiteral("delta")).size(), 1);
    const QStringList betaLogs = sandbox.runLogs(QStringLiteral("Beta"));
    QCOMPARE(betaLogs.size(), 1);
    const QString runLog = CronSandbox::readText(betaLogs.first());
    QVERIFY(runLog.contains(QStringLiteral("Начало процесса.")));
    QVERIFY(runLog.contains(QStringLiteral("Проверка задания task_1")));
    QVERIFY(!runLog.contains(QStringLiteral("TASK_2")));
    QVERIFY(runLog.contains(QStringLiteral("----- Окончание. Время работы: ")));
    // The log folders are dated in UTC, while lastDate below is compared with the local date. At
    // 01:00 in a UTC+3 zone the folder still carries yesterday's date and lastDate already carries
    // today's.
    const QString dated = QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyy/MM/dd/"));
    QVERIFY2(betaLogs.first().contains(QStringLiteral("/log/cron/") + dated), qPrintable(betaLogs.first()));

    QCOMPARE(
        sandbox.taskValue(QStringLiteral("alpha"), QStringLiteral("TASK_2"), QStringLiteral("lastDate")).toString(),
        QDate::currentDate().toString(Qt::ISODate));
}

// Four runs on the same sandbox, each building on the lastDate values left by the one before. The
// clock moves on one day per run, so a stored date tells which run wrote it.
void CronRunTest::taskFilter()
{
    CronSandbox sandbox;
    QVERIFY2(sandbox.isValid(), qPrintable(sandbox.error()));
    StandinServer server(newScope());
    installEmptyCompany(server);
    // Both profiles get the same three groups: an inactive task, an active one and an inactive
    // monthly one. A difference between the groups can therefore only come from the filter and the
    // task's own keys.
    for (const QString &profile : {QStringLiteral("one"), QStringLiteral("two")}) {
        QVERIFY(sandbox.writeSettings(profile, server.url(QString()), false));
        QVERIFY(sandbox.writeTasks(
            profile, QStringLiteral("t"),
            {{QStringLiteral("task_a"), exportTask(false)},
             {QStringLiteral("task_b"), exportTask(true)},
             {QStringLiteral("task_c"), exportTask(false, {{QStringLiteral("currentMonth"), true}})}}));
    }
    // Reads the value back from the task file after a run. A key that was never written comes out
    // as an empty string, which is how the checks below recognise a task that did not run.
    const auto lastDate = [&](const QString &profile, const QString &group) {
        return sandbox.taskValue(profile, group, QStringLiteral("lastDate")).toString();
    };

    // The task file holds the token: it stays owner-only when lastDate is written.
    const QString taskFile = sandbox.profileFolder(QStringLiteral("one")) + QStringLiteral("talvix.tsk");
    // This has to come after writeTasks(), which creates the file, and before the first run, which
    // rewrites it.
    QVERIFY(QFile::setPermissions(taskFile, QFile::ReadOwner | QFile::WriteOwner));

    // Started with a group name: only that group runs, in every profile, even when inactive.
    QVERIFY(sandbox.run({QStringLiteral("task_a")}, at(QStringLiteral("2021-07-26T14:00:00"))));
    // permissions() reports the owner's bits as well, so the result is masked to group and other
    // before it is compared with 0.
    const QFile::Permissions others = QFile::ReadGroup | QFile::WriteGroup | QFile::ReadOther | QFile::WriteOther;
    QCOMPARE(int(QFile::permissions(taskFile) & others), 0);
    QCOMPARE(lastDate(QStringLiteral("one"), QStringLiteral("task_a")), QStringLiteral("2021-07-26"));
    QCOMPARE(lastDate(QStringLiteral("two"), QStringLiteral("task_a")), QStringLiteral("2021-07-26"));
    // task_b is active, but naming another group shuts it out: with a name given, the name alone
    // selects the task.
    QCOMPARE(lastDate(QStringLiteral("one"), QStringLiteral("task_b")), QString());
    QVERIFY(sandbox.cronLog().contains(QStringLiteral("oneTask = true")));

    // A disabled monthly task stays disabled even when named.
    QVERIFY(sandbox.run({QStringLiteral("task_c")}, at(QStringLiteral("2021-07-27T14:00:00"))));
    // task_a and task_c are both inactive and both were started by name. Only currentMonth sets
    // them apart, so for a monthly task the "active" key still counts.
    QCOMPARE(lastDate(QStringLiteral("one"), QStringLiteral("task_c")), QString());
    QVERIFY(sandbox.cronLog().contains(QStringLiteral("Задание отключено. 1")));

    // Without a name: the active task runs, the inactive one is not defined for this run.
    QVERIFY(sandbox.run({}, at(QStringLiteral("2021-07-28T14:00:00"))));
    // The date is still that of the first run, which shows that the inactive task_a was not
    // started again.
    QCOMPARE(lastDate(QStringLiteral("one"), QStringLiteral("task_a")), QStringLiteral("2021-07-26"));
    QCOMPARE(lastDate(QStringLiteral("one"), QStringLiteral("task_b")), QStringLiteral("2021-07-28"));
    QCOMPARE(lastDate(QStringLiteral("two"), QStringLiteral("task_b")), QStringLiteral("2021-07-28"));
    QVERIFY(sandbox.cronLog().contains(QStringLiteral("Не определенно ни одного задания")));
    // A name that matches nothing runs nothing.
    QVERIFY(sandbox.run({QStringLiteral("task_x")}, at(QStringLiteral("2021-07-29T14:00:00"))));
    // The active task_b keeps the date of the previous run, so an unknown name does not fall back
    // to running all active tasks.
    QCOMPARE(lastDate(QStringLiteral("one"), QStringLiteral("task_b")), QStringLiteral("2021-07-28"));
}

// Follows one monthly task with day 24 through its whole rule. It is due from 12:00 on the 25th,
// the day after its "day", and runs once per calendar month. Five runs trace this: 25 July 11:59
// is too early, 12:00 runs, 18:00 and 30 July are refused as already done, and 26 August runs
// again.
void CronRunTest::schedule()
{
    CronSandbox sandbox;
    QVERIFY2(sandbox.isValid(), qPrintable(sandbox.error()));
    StandinServer server(newScope());
    installEmptyCompany(server);
    // Installed after installEmptyCompany() so that this address takes the place of the empty
    // list; without an address no values would be requested. The id is too large for a 32-bit
    // integer.
    QVERIFY(
        server.installFixture(QStringLiteral("Get_CompanyAddresses"), table(R"([{"id": 8000000001, "name": "Дом"}])")));
    QVERIFY(server.installFixture(QStringLiteral("Get_DevValuesFromAddress"), table("[]")));
    const QString profile = QStringLiteral("p");
    const QString group = QStringLiteral("task_month");
    QVERIFY(sandbox.writeSettings(profile, server.url(QString()), false));
    // The output folder lies inside the sandbox but outside the profile, so the files written
    // there can be counted on their own.
    QVERIFY(sandbox.writeTasks(
        profile, QStringLiteral("t"),
        {{group, exportTask(true, {{QStringLiteral("currentMonth"), QVariant(true)},
                                   {QStringLiteral("day"), QVariant(24)},
                                   {QStringLiteral("srez"), QVariant(2)},
                                   {QStringLiteral("dir"), QVariant(sandbox.root() + QStringLiteral("/out"))}})}}));
    const auto lastDate = [&] { return sandbox.taskValue(profile, group, QStringLiteral("lastDate")).toString(); };

    QVERIFY(sandbox.run({}, at(QStringLiteral("2021-07-25T11:59:00"))));
    QVERIFY(sandbox.cronLog().contains(QStringLiteral("Задание будет выполнено не раньше 12 часов 25 числа.")));
    QCOMPARE(lastDate(), QString());
    // The schedule is checked before any contact with the server: a task that is not due sends no
    // request at all.
    QVERIFY(server.requests().isEmpty());

    // The limit is inclusive. One minute earlier the task was refused, at exactly 12:00 it runs.
    QVERIFY(sandbox.run({}, at(QStringLiteral("2021-07-25T12:00:00"))));
    QCOMPARE(lastDate(), QStringLiteral("2021-07-25"));
    QStringList dates;
    // Collects the date fields across all requests in the order received; requests without such
    // fields add nothing.
    for (const QJsonObject &request : server.requests()) {
        for (const auto &field : StandinServer::fields(request)) {
            if (field.first == QLatin1String("Date") || field.first == QLatin1String("DeltaDate"))
                dates.append(field.first + QLatin1Char('=') + field.second);
        }
    }
    // The comparison fixes the order as well as the values: day 24 of the run's own month comes
    // first, then the same day one month earlier, each with a DeltaDate of 1.
    QCOMPARE(dates, (QStringList{QStringLiteral("Date=2021-07-24"), QStringLiteral("DeltaDate=1"),
                                 QStringLiteral("Date=2021-06-24"), QStringLiteral("DeltaDate=1")}));
    // The address has no values in the fixture, and one file is still expected for it.
    QCOMPARE(CronSandbox::files(sandbox.root() + QStringLiteral("/out")).size(), 1);

    QVERIFY(sandbox.run({}, at(QStringLiteral("2021-07-25T18:00:00"))));
    QVERIFY(sandbox.cronLog().contains(QStringLiteral("Задание уже выполнялось сегодня.")));
    // The 30th is past the due day, so the day rule alone would let the task run. What stops it is
    // the stored lastDate, which lies in the same month.
    QVERIFY(sandbox.run({}, at(QStringLiteral("2021-07-30T18:00:00"))));
    QVERIFY(sandbox.cronLog().contains(
        QStringLiteral("Задание уже выполнялось в этом месяце. Дата выполнения: 2021-07-25")));
    QCOMPARE(lastDate(), QStringLiteral("2021-07-25"));
    // A new month makes the task due again, and it need not start on the 25th itself: any later
    // day of the month will do.
    QVERIFY(sandbox.run({}, at(QStringLiteral("2021-08-26T12:30:00"))));
    QCOMPARE(lastDate(), QStringLiteral("2021-08-26"));
}

// Each row is a task that must not run, with a piece of text the log must contain. No row sets
// "active".
void CronRunTest::taskChecks_data()
{
    QTest::addColumn<QVariantMap>("task");
    QTest::addColumn<QString>("line");

    QTest::newRow("unknown type") << QVariantMap{{QStringLiteral("type"), QStringLiteral("sync")}}
                                  << QStringLiteral("[err] Неизвестный тип: sync");
    QTest::newRow("unknown export format") << QVariantMap{{QStringLiteral("type"), QStringLiteral("export")},
                                                          {QStringLiteral("format"), QStringLiteral("db")}}
                                           << QStringLiteral("[err] Неизвестный формат экспорта: db");
    // An unknown import format is logged as a warning, whereas the unknown export format above is
    // logged as an error.
    QTest::newRow("unknown import format") << QVariantMap{{QStringLiteral("type"), QStringLiteral("import")},
                                                          {QStringLiteral("format"), QStringLiteral("x")}}
                                           << QStringLiteral("[wrn] Неизвестный формат импорта: x");
    // With no "active" key the monthly task gives the same line as one with active set to false,
    // so a missing key counts as disabled.
    QTest::newRow("disabled monthly import")
        << QVariantMap{{QStringLiteral("type"), QStringLiteral("import")}, {QStringLiteral("currentMonth"), true}}
        << QStringLiteral("Задание отключено. 1");
    // The unknown type keeps this task from running, yet its title is still expected, so the title
    // is logged even for a task that is rejected.
    QTest::newRow("title") << QVariantMap{{QStringLiteral("type"), QStringLiteral("sync")},
                                          {QStringLiteral("title"), QStringLiteral("Выгрузка за месяц")}}
                           << QStringLiteral("Наименование: Выгрузка за месяц");
}

// Runs one row as the only task of one profile. No fixtures are installed, as none of these tasks
// may get as far as the server.
void CronRunTest::taskChecks()
{
    QFETCH(QVariantMap, task);
    QFETCH(QString, line);
    CronSandbox sandbox;
    QVERIFY2(sandbox.isValid(), qPrintable(sandbox.error()));
    StandinServer server(newScope());
    QVERIFY(sandbox.writeSettings(QStringLiteral("p"), server.url(QString()), false));
    QVERIFY(sandbox.writeTasks(QStringLiteral("p"), QStringLiteral("t"), {{QStringLiteral("task_1"), task}}));
    QVERIFY(sandbox.run());
    const QString log = sandbox.cronLog();
    QVERIFY2(log.contains(line), qPrintable(log));
    // The label is written for every task, also for the rows that have no title.
    QVERIFY(log.contains(QStringLiteral("Наименование: ")));
    // An invalid QVariant means that the key is absent. A rejected task must not be marked as
    // done, not even with an empty date.
    QCOMPARE(sandbox.taskValue(QStringLiteral("p"), QStringLiteral("task_1"), QStringLiteral("lastDate")), QVariant());
    QVERIFY(server.requests().isEmpty());
}

// Here the first reply is slower than the watchdog allows. The reply is delayed by 15000, the
// watchdog fires after 1000 and run() is given 12000, so the run can finish in time only if the
// watchdog cuts the wait short.
void CronRunTest::watchdog()
{
    CronSandbox sandbox;
    QVERIFY2(sandbox.isValid(), qPrintable(sandbox.error()));
    StandinServer server(newScope());
    QJsonObject slow = table(R"([{"id": 3, "status": 1, "userType": 1}])");
    slow.insert(QStringLiteral("delay"), 15000);
    QVERIFY(server.installFixture(QStringLiteral("Get_UserData"), slow));
    QVERIFY(sandbox.writeSettings(QStringLiteral("p"), server.url(QString()), true));
    QVERIFY(sandbox.writeTasks(
        QStringLiteral("p"), QStringLiteral("t"),
        {{QStringLiteral("task_1"), exportTask(true)}, {QStringLiteral("task_2"), exportTask(true)}}));
    QProcessEnvironment environment;
    environment.insert(QStringLiteral("TALVIX_CRON_WATCHDOG_MS"), QStringLiteral("1000"));
    QElapsedTimer timer;
    timer.start();
    // run() returns true although the exit code checked next is 1: it reports that the program ran
    // to its end, not that its work succeeded.
    QVERIFY2(sandbox.run({}, environment, 12000), qPrintable(sandbox.error()));
    QCOMPARE(sandbox.exitCode(), 1);
    const QString log = sandbox.cronLog();
    QVERIFY(log.contains(QStringLiteral("Превышено время работы планировщика. Работа прервана.")));
    // The usual closing line must be there too, so the watchdog ends the run through the normal
    // shutdown and does not just kill the process.
    QVERIFY(log.contains(QStringLiteral("Завершение программы планировщика")));
    // The second task is not started after the watchdog fired.
    QVERIFY(!log.contains(QStringLiteral("Проверка задания task_2")));
    // The interrupted task gets no lastDate, so it does not count as done.
    QCOMPARE(sandbox.taskValue(QStringLiteral("p"), QStringLiteral("task_1"), QStringLiteral("lastDate")), QVariant());
    QCOMPARE(sandbox.runLogs(QStringLiteral("p")).size(), 1);
}

void CronRunTest::userDataRoot()
{
    // Without a "portable" file the profiles live in the user's data folder.
    CronSandbox sandbox(false);
    QVERIFY2(sandbox.isValid(), qPrintable(sandbox.error()));
    StandinServer server(newScope());
    installEmptyCompany(server);
    // The sandbox must already point at the user's data folder, because the settings and tasks
    // below are written under this root.
    QVERIFY(sandbox.profileRoot().endsWith(QStringLiteral("/xdg/QVR/talvix2/")));
    QVERIFY(sandbox.writeSettings(QStringLiteral("p"), server.url(QString()), false));
    // An empty folder key counts as none.
    QVERIFY(sandbox.writeTasks(QStringLiteral("p"), QStringLiteral("t"),
                               {{QStringLiteral("task_1"), exportTask(true, {{QStringLiteral("dir"), QString()}})}}));
    QVERIFY(sandbox.run());
    QVERIFY(sandbox.cronLog().contains(QStringLiteral("Задание выполнено успешно.")));
    // The folder used in portable mode must not appear, not even empty.
    QVERIFY(!QFileInfo::exists(sandbox.root() + QStringLiteral("/profiles")));
    // The export's default folder is the profile's data folder.
    QVERIFY(QFileInfo(sandbox.profileFolder(QStringLiteral("p")) + QStringLiteral("data")).isDir());
}

// The rows name the environment variable that holds the port, as the port itself is known only
// once the test services run. The wrong password is tried only where the proxy asks for one.
void CronRunTest::throughProxy_data()
{
    QTest::addColumn<QString>("portVariable");
    QTest::addColumn<QString>("type");
    QTest::addColumn<bool>("auth");
    QTest::addColumn<bool>("rightPassword");

    QTest::newRow("http") << QStringLiteral("TALVIX_HTTP_PROXY_PORT") << QStringLiteral("http") << false << true;
    QTest::newRow("http with password") << QStringLiteral("TALVIX_AUTH_PROXY_PORT") << QStringLiteral("http") << true
                                        << true;
    QTest::newRow("http with a wrong password")
        << QStringLiteral("TALVIX_AUTH_PROXY_PORT") << QStringLiteral("http") << true << false;
    QTest::newRow("socks5") << QStringLiteral("TALVIX_SOCKS_PROXY_PORT") << QStringLiteral("socks5") << false << true;
}

// Runs one export through a proxy and then looks for proof that the traffic took that way, since a
// direct connection to the local server would succeed just as well.
void CronRunTest::throughProxy()
{
    QFETCH(QString, portVariable);
    QFETCH(QString, type);
    QFETCH(bool, auth);
    QFETCH(bool, rightPassword);
    // An unset variable and an empty one both give an empty string, and both end the test with a
    // hint on what to start.
    const QString port = qEnvironmentVariable(qPrintable(portVariable));
    if (port.isEmpty())
        QFAIL(
            qPrintable(portVariable + QStringLiteral(" is not set: start the test services and source their env.sh")));
    const QString user = qEnvironmentVariable("TALVIX_AUTH_PROXY_USER");
    const QString password =
        rightPassword ? qEnvironmentVariable("TALVIX_AUTH_PROXY_PASSWORD") : QStringLiteral("not-the-password");
    CronSandbox sandbox;
    QVERIFY2(sandbox.isValid(), qPrintable(sandbox.error()));
    StandinServer server(newScope());
    installEmptyCompany(server);
    // The proxy password is kept protected in talvix.cfg and read back by the scheduler.
    QDir().mkpath(sandbox.profileRoot());
    // The store is opened on the same profile root that the scheduler works in, and that folder
    // has to exist first. The row with the right password passes only if the scheduler can recover
    // the password from the stored text.
    vexa::SecretStore secrets(sandbox.profileRoot());
    QString stored;
    QVERIFY2(secrets.protect(password, stored), qPrintable(secrets.lastError()));
    // Written with writeIni() because the proxy keys are needed. Login and password are stored in
    // every row, also where proxy/auth is false.
    QVERIFY(sandbox.writeIni(QStringLiteral("p"), QStringLiteral("talvix.cfg"),
                             {{QStringLiteral("server/url"), server.url(QString())},
                              {QStringLiteral("cron/log"), true},
                              {QStringLiteral("proxy/use"), true},
                              {QStringLiteral("proxy/addr"), QStringLiteral("127.0.0.1")},
                              {QStringLiteral("proxy/port"), port.toInt()},
                              {QStringLiteral("proxy/type"), type},
                              {QStringLiteral("proxy/auth"), auth},
                              {QStringLiteral("proxy/login"), user},
                              {QStringLiteral("proxy/pas"), stored}}));
    QVERIFY(
        sandbox.writeTasks(QStringLiteral("p"), QStringLiteral("t"), {{QStringLiteral("task_1"), exportTask(true)}}));
    // The proxy's log also holds lines from earlier runs, so the matches are counted before the
    // run and compared afterwards. The log joins address and port with a dot: port 8080 would be
    // sought as " 127.0.0.1.8080".
    const int socksConnections = CronSandbox::readText(qEnvironmentVariable("TALVIX_SOCKS_PROXY_LOG"))
                                     .count(QStringLiteral(" 127.0.0.1.%1").arg(QUrl(server.url(QString())).port()));
    QVERIFY(sandbox.run());

    const QString log = sandbox.cronLog();
    // The password must not leak into the log. An empty string is contained in any text, so
    // TALVIX_AUTH_PROXY_PASSWORD has to be set even for the rows without proxy authentication.
    QVERIFY(!log.contains(password));
    const QList<QJsonObject> requests = server.requests();
    // When the proxy refuses the login, the task must fail and no request may reach the server:
    // the scheduler must not fall back to a direct connection.
    if (!rightPassword) {
        QVERIFY2(log.contains(QStringLiteral("Ошибка при выполнении задания: ")), qPrintable(log));
        QVERIFY(requests.isEmpty());
        return;
    }
    QVERIFY2(log.contains(QStringLiteral("Задание выполнено успешно.")), qPrintable(log));
    QVERIFY2(!log.contains(QStringLiteral("[err]")), qPrintable(log));
    QVERIFY(!requests.isEmpty());
    // A SOCKS proxy passes the bytes on without touching the HTTP headers, so the proof comes from
    // its log and the header check below is skipped.
    if (type == QLatin1String("socks5")) {
        // dante logs every connection it passed on to the stand-in server.
        const QString socksLog = CronSandbox::readText(qEnvironmentVariable("TALVIX_SOCKS_PROXY_LOG"));
        const QString target = QStringLiteral(" 127.0.0.1.%1").arg(QUrl(server.url(QString())).port());
        QVERIFY2(socksLog.count(target) > socksConnections, qPrintable(socksLog.right(2000)));
        return;
    }
    // An HTTP proxy announces itself in a Via header. The recorded headers are pairs with the name
    // at index 0, and names are compared without case, as HTTP requires. first() is valid because
    // the list was checked for being non-empty above.
    bool viaProxy = false;
    for (const QJsonValue &header : requests.first().value(QLatin1String("headers")).toArray()) {
        if (header.toArray().at(0).toString().compare(QLatin1String("Via"), Qt::CaseInsensitive) == 0)
            viaProxy = true;
    }
    QVERIFY(viaProxy);
}

// The guiless main creates a QCoreApplication, so the test needs no display. The moc file is
// included after it because the Q_OBJECT class is declared in this source file and not in a
// header.
QTEST_GUILESS_MAIN(CronRunTest)
#include "tst_cronrun.moc"
