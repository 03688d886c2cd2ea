#pragma once

#include <QSqlDatabase>
#include <QString>

namespace talvix {
namespace test {

// The test side of the MariaDB server started by scripts/services/mariadb.sh. Each test
// program works in a database of its own, "talvix_test_" followed by its name, made
// empty on construction and dropped on destruction.
class MariaDbServer
{
public:
    explicit MariaDbServer(const QString &name);
    ~MariaDbServer();
    MariaDbServer(const MariaDbServer &) = delete;
    MariaDbServer &operator=(const MariaDbServer &) = delete;

    // False, with the reason, when the service's variables are missing from the environment.
    static bool available(QString *why);

    static QString host();
    static quint16 port();
    static QString user();
    static QString password();
    static QString caFile();

    // This program's database; empty when it could not be made (see lastError()).
    QString database() const;
    QString lastError() const;

    // Runs an SQL script file (with DELIMITER lines, as the mariadb client reads it) in
    // this program's database.
    bool runScript(const QString &path);

    // Opens a QMYSQL connection to this program's database under the given name with the
    // given connect options; the caller removes it.
    QSqlDatabase open(const QString &connectionName, const QString &options = QString()) const;

private:
    static QSqlDatabase openDatabase(const QString &connectionName, const QString &database, const QString &options);
    bool adminExec(const QString &sql);

    QString m_database;
    QString m_lastError;
};

} // namespace test
} // namespace talvix

// Fails the current test with a clear message when the MariaDB test server is not running.
#define TALVIX_REQUIRE_MARIADB()                                                                                       \
    do {                                                                                                               \
        QString why_;                                                                                                  \
        if (!talvix::test::MariaDbServer::available(&why_))                                                            \
            QFAIL(qPrintable(why_));                                                                                   \
    } while (false)
