// The steps of "scripts/run.sh cron" without the client: the built talvixcron on the demo
// profile's task file (scripts/demo/talvix.tsk) against the sample data of the demo
// (tests/server/sample), which must answer every command the scheduler sends.
#include "CronSandbox.h"

#include "testkit/StandinServer.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QSet>
#include <QtTest>

using talvix::test::StandinServer;

namespace {

const QString profile = QStringLiteral("demo");
const QString sampleDir = QStringLiteral(TALVIX_SOURCE_DIR "/tests/server/sample/");
// Used twice: to install the sample replies and as the exact set of commands expected in the
// recorded requests. A new scheduler command has to be added here and needs a sample file of the
// same name.
const QStringList schedulerCommands = {QStringLiteral("Get_UserData"), QStringLiteral("Get_CompanyAddresses"),
                                       QStringLiteral("Get_DevValuesFromAddress")};

// A sample file may hold a list of reply rules or one single rule; the single one is wrapped so
// that installFixture gets an array either way. A file that cannot be opened gives an empty array,
// which the test reports with the command's name.
QJsonArray sampleRules(const QString &command)
{
    QFile file(sampleDir + command + QStringLiteral(".json"));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QJsonDocument document = QJsonDocument::fromJson(file.readAll());
    return document.isArray() ? document.array() : QJsonArray{document.object()};
}

// Takes the first CMD field. A request without one yields an empty string, which then stands as an
// extra member of the sent set and fails the comparison.
QString commandOf(const QJsonObject &request)
{
    for (const auto &pair : StandinServer::fields(request)) {
        if (pair.first == QLatin1String("CMD"))
            return pair.second;
    }
    return QString();
}

QStringList withSuffix(const QStringList &files, const QString &suffix)
{
    QStringList result;
    for (const QString &file : files) {
        if (file.endsWith(suffix))
            result.append(file);
    }
    return result;
}

} // namespace

class CronDemoTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void demoTasksWriteTheirFiles();
};

void CronDemoTest::initTestCase()
{
    TALVIX_REQUIRE_STANDIN();
}

void CronDemoTest::demoTasksWriteTheirFiles()
{
    CronSandbox sandbox;
    QVERIFY2(sandbox.isValid(), qPrintable(sandbox.error()));
    // The process id keeps the scope apart from that of another test process running at the same
    // time.
    StandinServer server(QStringLiteral("crondemo-%1").arg(QCoreApplication::applicationPid()));
    QVERIFY(server.reset());
    for (const QString &command : schedulerCommands) {
        const QJsonArray rules = sampleRules(command);
        QVERIFY2(!rules.isEmpty(), qPrintable(command));
        QVERIFY(server.installFixture(command, rules));
    }
    QVERIFY(sandbox.writeSettings(profile, server.url(QString()), false));
    // QFile::copy neither creates folders nor overwrites, so the profile folder must exist by now
    // and hold no task file yet.
    QVERIFY(QFile::copy(QStringLiteral(TALVIX_SOURCE_DIR "/scripts/demo/talvix.tsk"),
                        sandbox.profileFolder(profile) + QStringLiteral("talvix.tsk")));

    QVERIFY2(sandbox.run(), qPrintable(sandbox.error()));
    QCOMPARE(sandbox.exitCode(), 0);
    const QString log = sandbox.cronLog();
    QCOMPARE(log.count(QStringLiteral("Задание выполнено успешно.")), 2);
    QVERIFY2(!log.contains(QStringLiteral("Ошибка")), qPrintable(log));

    // Every command the scheduler sent is one the sample data answers.
    QSet<QString> sent;
    for (const QJsonObject &request : server.requests())
        sent.insert(commandOf(request));
    // Repeated requests collapse in the set. The comparison works both ways: a command that was
    // not sent fails it as much as an unexpected one.
    QCOMPARE(sent, QSet<QString>(schedulerCommands.cbegin(), schedulerCommands.cend()));

    const QString data = sandbox.profileFolder(profile) + QStringLiteral("data/");
    const QStringList files = CronSandbox::files(data);
    const QStringList csv = withSuffix(files, QStringLiteral(".csv"));
    const QStringList xlsx = withSuffix(files, QStringLiteral(".xlsx"));
    QCOMPARE(csv.size(), 4);
    QCOMPARE(xlsx.size(), 1);
    QVERIFY2(xlsx.first().startsWith(QStringLiteral("readings_")), qPrintable(xlsx.first()));

    // The whole address is needed as the suffix, because another address of the sample also has
    // "Ленина" in its street name.
    const QStringList lenina = withSuffix(csv, QStringLiteral("(г. Тула, ул. Ленина, д. 5).csv"));
    QCOMPARE(lenina.size(), 1);
    const QString text = CronSandbox::readText(data + lenina.first());
    // The day reading is 123.456 and the earlier one 118.902, so the difference cell must be
    // 123.456 - 118.902 = 4.554. The two empty cells stand between the reading and its repeated
    // sum.
    QVERIFY2(text.contains(QStringLiteral("г. Тула, ул. Ленина, д. 5;ЛС-1001-01;12345678;25.03.2024;123.456;;;"
                                          "123.456;25.02.2024;118.902;4.554;м³")),
             qPrintable(text));

    QProcess dump;
    dump.start(QStringLiteral("/usr/bin/python3"),
               {QStringLiteral(TEST_DATA_DIR "/xlsx_dump.py"), data + xlsx.first()});
    QVERIFY(dump.waitForFinished(30000));
    const QJsonArray sheets =
        QJsonDocument::fromJson(dump.readAllStandardOutput()).object().value(QLatin1String("sheets")).toArray();
    QStringList names;
    for (const QJsonValue &sheet : sheets)
        names.append(sheet.toObject().value(QLatin1String("name")).toString());
    // Sheet names carry the position of the address, counted from 1, so this also fixes the order
    // of the sheets. The longest name here has 30 characters, within the 31 a workbook allows.
    QCOMPARE(names,
             (QStringList{QStringLiteral("(1)г. Тула, ул. Ленина, д. 5"), QStringLiteral("(2)г. Тула, ул. Мира, д. 12"),
                          QStringLiteral("(3)г. Тула, пр. Ленина, д. 80"),
                          QStringLiteral("(4)г. Тула, ул. Северная, д. 3")}));

    // No fixed time is passed to this run, so lastDate is compared with the real current day.
    for (const QString group : {QStringLiteral("task_readings_csv"), QStringLiteral("task_readings_xlsx")})
        QCOMPARE(sandbox.taskValue(profile, group, QStringLiteral("lastDate")).toString(),
                 QDate::currentDate().toString(Qt::ISODate));
}

QTEST_GUILESS_MAIN(CronDemoTest)
#include "tst_crondemo.moc"
