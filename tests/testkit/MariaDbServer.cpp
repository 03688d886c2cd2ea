/*
 * Gives a test its own MariaDB database, created on construction and dropped on destruction, with
 * connection details taken from environment variables. Administrative statements go through a
 * short-lived Qt SQL connection, while whole scripts are fed to the mariadb command-line client.
 * Check available() before constructing, because the constructor connects at once. A failed
 * construction shows as an empty database name with the reason in lastError().
 */
#include "testkit/MariaDbServer.h"

#include <QFile>
#include <QProcess>
#include <QSqlError>
#include <QSqlQuery>

namespace talvix {
namespace test {

namespace {

const char *const RequiredVariables[] = {"TALVIX_MARIADB_HOST",     "TALVIX_MARIADB_PORT", "TALVIX_MARIADB_USER",
                                         "TALVIX_MARIADB_PASSWORD", "TALVIX_MARIADB_DB",   "TALVIX_MARIADB_CA"};
// Registered in Qt's connection list only while adminExec runs.
const char AdminConnection[] = "talvix_test_mariadb_admin";
const int ScriptTimeoutMs = 60000;

} // namespace

MariaDbServer::MariaDbServer(const QString &name)
{
    // The name "orders" gives "talvix_test_orders". Dropping first clears what an earlier run left
    // behind, and the member is set only when both statements succeeded.
    const QString database = QStringLiteral("talvix_test_") + name;
    if (adminExec(QStringLiteral("DROP DATABASE IF EXISTS `%1`").arg(database))
        && adminExec(QStringLiteral("CREATE DATABASE `%1` CHARACTER SET utf8mb4").arg(database)))
        m_database = database;
}

MariaDbServer::~MariaDbServer()
{
    // An empty name means the constructor did not finish, so there is nothing to drop.
    if (!m_database.isEmpty())
        adminExec(QStringLiteral("DROP DATABASE IF EXISTS `%1`").arg(m_database));
}

bool MariaDbServer::available(QString *why)
{
    for (const char *name : RequiredVariables) {
        // A variable set to an empty value counts as missing. Only the first missing one is
        // reported, and why must not be null.
        if (qEnvironmentVariableIsEmpty(name)) {
            *why = QStringLiteral("%1 is not set: start the test services "
                                  "(scripts/test-services.sh start) and source their env.sh")
                       .arg(QLatin1String(name));
            return false;
        }
    }
    return true;
}

QString MariaDbServer::host()
{
    return qEnvironmentVariable("TALVIX_MARIADB_HOST");
}
quint16 MariaDbServer::port()
{
    // Text that is not a number gives 0.
    return quint16(qEnvironmentVariableIntValue("TALVIX_MARIADB_PORT"));
}
QString MariaDbServer::user()
{
    return qEnvironmentVariable("TALVIX_MARIADB_USER");
}
QString MariaDbServer::password()
{
    return qEnvironmentVariable("TALVIX_MARIADB_PASSWORD");
}
QString MariaDbServer::caFile()
{
    return qEnvironmentVariable("TALVIX_MARIADB_CA");
}

QString MariaDbServer::database() const
{
    return m_database;
}
QString MariaDbServer::lastError() const
{
    return m_lastError;
}

bool MariaDbServer::runScript(const QString &path)
{
    QFile script(path);
    // Opened before the client starts, so an unreadable script fails without launching a process.
    if (!script.open(QIODevice::ReadOnly)) {
        m_lastError = script.errorString();
        return false;
    }
    QProcess client;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("MYSQL_PWD"), password()); // kept off the command line
    client.setProcessEnvironment(environment);
    // Puts the client's error output into the same stream, so that readAll() below picks it up for
    // lastError().
    client.setProcessChannelMode(QProcess::MergedChannels);
    // The client accepts --no-defaults only as its first argument; it keeps the machine's option
    // files from changing the run.
    client.start(QStringLiteral("mariadb"),
                 {QStringLiteral("--no-defaults"), QStringLiteral("--host=") + host(),
                  QStringLiteral("--port=") + QString::number(port()), QStringLiteral("--user=") + user(),
                  QStringLiteral("--default-character-set=utf8mb4"), m_database});
    if (!client.waitForStarted()) {
        m_lastError = client.errorString();
        return false;
    }
    client.write(script.readAll());
    // The client reads statements until its input ends; without this it would wait for more until
    // the timeout.
    client.closeWriteChannel();
    // Success needs all three: finished in time, no crash and exit code 0.
    if (!client.waitForFinished(ScriptTimeoutMs) || client.exitStatus() != QProcess::NormalExit
        || client.exitCode() != 0) {
        m_lastError = QString::fromUtf8(client.readAll());
        return false;
    }
    return true;
}

QSqlDatabase MariaDbServer::open(const QString &connectionName, const QString &options) const
{
    return openDatabase(connectionName, m_database, options);
}

QSqlDatabase MariaDbServer::openDatabase(const QString &connectionName, const QString &database, const QString &options)
{
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QMYSQL"), connectionName);
    db.setHostName(host());
    db.setPort(port());
    db.setUserName(user());
    db.setPassword(password());
    db.setDatabaseName(database);
    db.setConnectOptions(options);
    // The connection is returned even when opening failed, so the caller must check isOpen(), as
    // adminExec does.
    db.open();
    return db;
}

bool MariaDbServer::adminExec(const QString &sql)
{
    bool done = false;
    {
        // The inner block destroys the query and the database handle before removeDatabase, which
        // Qt requires: a connection still in use there triggers a warning and leaves the query
        // broken.
        QSqlDatabase db = openDatabase(QLatin1String(AdminConnection), QString(), QString());
        QSqlQuery query(db);
        done = db.isOpen() && query.exec(sql);
        // The reason comes from the connection when it did not open, otherwise from the statement.
        // It is copied here because both objects end with the block.
        if (!done)
            m_lastError = db.isOpen() ? query.lastError().text() : db.lastError().text();
    }
    QSqlDatabase::removeDatabase(QLatin1String(AdminConnection));
    return done;
}

} // namespace test
} // namespace talvix
