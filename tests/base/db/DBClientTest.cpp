/*
 * Runs DBClient against a live PostgreSQL server and checks return values, lastError(), log lines
 * and the dbOpen/dbClose signals. initTestCase() reads the server's coordinates from the
 * environment into m_server and drops leftover tables; configure() then passes those coordinates
 * to the clients. The test slots run in declaration order and share one database, so tables left
 * by one are seen by the next: commitIsVisibleToOthers() creates meters with a plain CREATE TABLE
 * and must stay ahead of the slots that use IF NOT EXISTS. LogRecorder and QSignalSpy see just
 * what happens after their construction, so where a test creates them decides what it counts.
 */
#include "db/DBClient.h"
#include "util/SecretStore.h"

#include <QProcess>
#include <QSettings>
#include <QSignalSpy>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QtTest>

using namespace vexa;

namespace {

// Compared as a whole with both lastError() and the logged line. QString decodes a char array as
// UTF-8, so this source has to stay saved in that encoding.
const char NoConnection[] = "Ошибка выполнения SQL запроса: Нет соединения с БД";

// Filled once by initTestCase() and read by the later slots. ctl is the start of a shell command,
// to which the restart test appends its arguments.
struct Server
{
    QString host;
    quint16 port = 0;
    QString user;
    QString password;
    QString database;
    QString ctl;
};

// Every log line a client emits, kind and text, for as long as the recorder lives.
class LogRecorder
{
public:
    // Using m_context as the receiver ties the connection to the recorder's lifetime: once
    // m_context is destroyed, the lambda holding this is no longer called, even if the client goes
    // on logging.
    explicit LogRecorder(DBClient &client)
    {
        QObject::connect(&client, &DBClient::toLog, &m_context, [this](LogType type, const QString &text) {
            lines.append({type, text});
        });
    }
    // Matches kind and complete text together, so the right text logged under another LogType does
    // not count.
    bool contains(LogType type, const QString &text) const { return lines.contains({type, text}); }
    // Substring search across all kinds, used to show that a password appears nowhere in the log.
    bool mentions(const QString &text) const
    {
        for (const auto &line : lines) {
            if (line.second.contains(text))
                return true;
        }
        return false;
    }
    // Kept in order of emission; tests rely on this when they look at lines.at(0) or
    // lines.first().
    QList<QPair<LogType, QString>> lines;

private:
    // Must stay declared after lines: members are destroyed in reverse order, so the connection is
    // cut before the list it appends to goes away.
    QObject m_context;
};

} // namespace

// Qt Test finds the private slots through the meta-object, runs initTestCase() first and
// cleanupTestCase() last, and feeds each X() with the rows of its X_data() where there is one.
class DBClientTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void freshClientIsNotConnected();
    void missingListPointers_data();
    void missingListPointers();
    void unknownDriver();
    void connectWithPassword_data();
    void connectWithPassword();
    void connectAgainAndReconnect();
    void connectionNamesAreUnique();
    void settersTakeEffectAtNextConnect();
    void boundValuesAreNotSql();
    void commitIsVisibleToOthers();
    void failedStatementIsRolledBack();
    void listsTablesAndColumns();
    void tableFieldsNeedsExactName_data();
    void tableFieldsNeedsExactName();
    void settingsRoundTrip();
    void settingsFromFile();
    void missingSettingsFileChangesNothing();
    void unwritableSettingsFile();
    void reconnectAfterServerRestart();

private:
    void configure(DBClient &client, const QString &password) const;
    Server m_server;
};

void DBClientTest::initTestCase()
{
    const QStringList names = {"TALVIX_PG_HOST",     "TALVIX_PG_PORT", "TALVIX_PG_USER",
                               "TALVIX_PG_PASSWORD", "TALVIX_PG_DB",   "TALVIX_PG_CTL"};
    for (const QString &name : names) {
        // An empty variable is treated like an unset one. QFAIL leaves initTestCase() at once, and
        // Qt Test then runs none of the test functions.
        if (qEnvironmentVariableIsEmpty(name.toLatin1().constData()))
            QFAIL(qPrintable(name + " is not set: start PostgreSQL with scripts/test-services.sh"));
    }
    m_server.host = qEnvironmentVariable("TALVIX_PG_HOST");
    // Text that is not a number turns into port 0, which shows up as a failed connect() just below
    // rather than here.
    m_server.port = quint16(qEnvironmentVariableIntValue("TALVIX_PG_PORT"));
    m_server.user = qEnvironmentVariable("TALVIX_PG_USER");
    m_server.password = qEnvironmentVariable("TALVIX_PG_PASSWORD");
    m_server.database = qEnvironmentVariable("TALVIX_PG_DB");
    m_server.ctl = qEnvironmentVariable("TALVIX_PG_CTL");

    DBClient client;
    configure(client, m_server.password);
    QVERIFY2(client.connect(), qPrintable(client.lastError()));
    // Clears what an interrupted run may have left, since some tests use CREATE TABLE without IF
    // NOT EXISTS. In SQL a doubled quote inside a quoted name stands for one, so the last table is
    // we"ird. CASCADE also takes views that depend on the tables.
    QVERIFY2(client.exec("DROP TABLE IF EXISTS meters, \"Meters\", readings, \"we\"\"ird\" CASCADE; "
                         "DROP VIEW IF EXISTS meter_view"),
             qPrintable(client.lastError()));
}

void DBClientTest::cleanupTestCase()
{
    DBClient client;
    configure(client, m_server.password);
    // No QVERIFY here: a server that cannot be reached at the end adds no further failure.
    if (client.connect())
        client.exec("DROP TABLE IF EXISTS meters, \"Meters\", readings, \"we\"\"ird\" CASCADE");
}

// Drops the result on purpose: on a client that is not connected, setConnectionParams() returns
// false even though it keeps the values, as settersTakeEffectAtNextConnect() shows.
void DBClientTest::configure(DBClient &client, const QString &password) const
{
    client.setConnectionParams(m_server.host, m_server.port, m_server.user, password, m_server.database);
}

void DBClientTest::freshClientIsNotConnected()
{
    DBClient client;
    LogRecorder log(client);
    QVERIFY(!client.isConnected());
    QVERIFY(!client.isConnected(true));
    QCOMPARE(client.driverName(), QString("QPSQL"));
    QCOMPARE(client.hostName(), QString("localhost"));
    QCOMPARE(client.port(), quint16(5432));
    QVERIFY(client.connectionName().startsWith("connect_"));

    QVERIFY(!client.exec("SELECT 1"));
    QCOMPARE(client.lastError(), QString(NoConnection));
    // The marker entry shows that a failed call leaves the caller's list as it was, neither
    // cleared nor partly filled.
    QStringList list{"kept"};
    QVERIFY(!client.tables(&list));
    QVERIFY(!client.tableFields("meters", &list));
    QCOMPARE(list, QStringList{"kept"});
    QVERIFY(log.contains(LogError, NoConnection));
}

void DBClientTest::missingListPointers_data()
{
    // The unconnected row expects the same pointer message as the connected one, so the pointer
    // check has to come before the connection check.
    QTest::addColumn<bool>("connected");
    QTest::newRow("not connected") << false;
    QTest::newRow("connected") << true;
}

void DBClientTest::missingListPointers()
{
    QFETCH(bool, connected);
    DBClient client;
    configure(client, m_server.password);
    if (connected)
        QVERIFY(client.connect());
    QVERIFY(!client.tables(nullptr));
    // The two messages differ in the final full stop: tables() has it, tableFields() does not, and
    // QCOMPARE is exact.
    QCOMPARE(client.lastError(), QString("Неверный указатель на переменную списка."));
    QVERIFY(!client.tableFields("meters", nullptr));
    QCOMPARE(client.lastError(), QString("Неверный указатель на переменную списка"));
}

void DBClientTest::unknownDriver()
{
    // Expected warnings must be registered before the code that emits them, so this precedes the
    // constructor. Qt Test also fails the test if a registered message never arrives.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("QSqlDatabase: QNOSUCH driver not loaded"));
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("QSqlDatabase: available drivers"));
    DBClient client(nullptr, QString(), "QNOSUCH");
    LogRecorder log(client);
    QSignalSpy opened(&client, &DBClient::dbOpen);
    QVERIFY(!client.connect());
    QCOMPARE(client.lastError(), QString("Не удалось создать подключение к БД"));
    QVERIFY(log.contains(LogError, "Не удалось создать подключение к БД"));
    QCOMPARE(opened.count(), 0);
    QVERIFY(!client.isConnected());
}

void DBClientTest::connectWithPassword_data()
{
    QTest::addColumn<bool>("right");
    QTest::newRow("right password") << true;
    QTest::newRow("wrong password") << false;
}

void DBClientTest::connectWithPassword()
{
    QFETCH(bool, right);
    // The wrong row depends on the server asking for a password; one set up to let this user in
    // without it would make connect() return true and fail the comparison.
    const QString password = right ? m_server.password : QString("wrong-Pa55word");
    DBClient client;
    LogRecorder log(client);
    QSignalSpy opened(&client, &DBClient::dbOpen);
    configure(client, password);

    QCOMPARE(client.connect(), right);
    QCOMPARE(client.isConnected(), right);
    QCOMPARE(opened.count(), right ? 1 : 0);
    if (right) {
        // Order matters: the info line comes first, then the debug line with the parameters. With
        // host localhost and port 5432 that line begins "host=localhost; port=5432; base=".
        QCOMPARE(log.lines.at(0), qMakePair(LogInfo, QString("Установлено подключение к СУБД")));
        QCOMPARE(log.lines.at(1), qMakePair(LogDebug, QString("host=%1; port=%2; base=%3; user=%4")
                                                          .arg(m_server.host)
                                                          .arg(m_server.port)
                                                          .arg(m_server.database, m_server.user)));
        QVERIFY(client.exec("SELECT 1"));
    } else {
        QVERIFY2(client.lastError().contains("password authentication failed"), qPrintable(client.lastError()));
        QVERIFY(log.contains(LogError, "Ошибка при подключении к СУБД: " + client.lastError()));
        // A connection that never opened is not opened behind the caller's back either.
        QVERIFY(!client.exec("SELECT 1"));
    }
    // Checked for both rows, so neither the success lines nor the error text may carry the
    // password that was tried.
    QVERIFY(!log.mentions(password));
}

void DBClientTest::connectAgainAndReconnect()
{
    DBClient client;
    configure(client, m_server.password);
    QVERIFY(client.connect());
    // Created after the first connect(), so the counts below start from zero with the connection
    // already open.
    LogRecorder log(client);
    QSignalSpy opened(&client, &DBClient::dbOpen);
    QSignalSpy closed(&client, &DBClient::dbClose);
    const QString first = client.connectionName();

    // A plain connect() on an open connection succeeds without doing anything: same name, no log
    // line, no signal.
    QVERIFY(client.connect());
    QCOMPARE(client.connectionName(), first);
    QVERIFY(log.lines.isEmpty());
    QCOMPARE(opened.count() + closed.count(), 0);

    // The forced form closes and reopens, which gives one signal of each kind, a new connection
    // name and the removal of the old name from QSqlDatabase.
    QVERIFY(client.connect(true));
    QCOMPARE(closed.count(), 1);
    QCOMPARE(opened.count(), 1);
    QCOMPARE(log.lines.first(), qMakePair(LogInfo, QString("Завершение соединения с СУБД")));
    QVERIFY(client.connectionName() != first);
    QVERIFY(!QSqlDatabase::contains(first));
    QVERIFY(client.isConnected());

    QVERIFY(client.disconnect());
    QCOMPARE(closed.count(), 2);
    QVERIFY(!QSqlDatabase::contains(client.connectionName()));
    // Disconnecting twice still reports success but emits nothing more: the count stays 2, one
    // from the forced reconnect and one from the first disconnect().
    QVERIFY(client.disconnect());
    QCOMPARE(closed.count(), 2);
}

void DBClientTest::connectionNamesAreUnique()
{
    // Snapshot for the last check: once the clients below are gone, a registration left behind
    // would make the lists differ.
    const QStringList before = QSqlDatabase::connectionNames();
    QString firstName;
    {
        DBClient first;
        DBClient second;
        configure(first, m_server.password);
        configure(second, m_server.password);
        QVERIFY(first.connect());
        QVERIFY(second.connect());
        QVERIFY(first.connectionName() != second.connectionName());
        firstName = first.connectionName();
        // Watches second while third comes and goes, to show that destroying one client does not
        // close another's connection.
        QSignalSpy closed(&second, &DBClient::dbClose);
        {
            DBClient third;
            configure(third, m_server.password);
            QVERIFY(third.connect());
        }
        QCOMPARE(closed.count(), 0);
        QVERIFY(first.exec("SELECT 1"));
        QVERIFY(second.exec("SELECT 1"));
    }
    QVERIFY(!QSqlDatabase::contains(firstName));
    QCOMPARE(QSqlDatabase::connectionNames(), before);
}

void DBClientTest::settersTakeEffectAtNextConnect()
{
    DBClient client;
    QSignalSpy closed(&client, &DBClient::dbClose);
    // False here means there is no connection, not that the values were refused: the same call
    // with the right password also returns false, and the connect() after it succeeds.
    QVERIFY(!client.setConnectionParams(m_server.host, m_server.port, m_server.user, "wrong", m_server.database));
    // Naming the driver already in use returns true even while disconnected; the switch back from
    // QNOSUCH at the end returns false.
    QVERIFY(client.setDriver("QPSQL"));
    QVERIFY(!client.connect());
    QVERIFY(
        !client.setConnectionParams(m_server.host, m_server.port, m_server.user, m_server.password, m_server.database));
    QVERIFY(client.connect());

    // While connected, new parameters reconnect at once and report that result.
    QVERIFY(!client.setConnectionParams(m_server.host, m_server.port, m_server.user, "wrong", m_server.database));
    // The open connection is closed before the new values are tried, so a failed attempt leaves
    // the client disconnected instead of falling back to the old session.
    QCOMPARE(closed.count(), 1);
    QVERIFY(!client.isConnected());
    QVERIFY(
        !client.setConnectionParams(m_server.host, m_server.port, m_server.user, m_server.password, m_server.database));
    QVERIFY(client.connect());
    QVERIFY(
        client.setConnectionParams(m_server.host, m_server.port, m_server.user, m_server.password, m_server.database));
    // Counts closed sessions, not attempts: one for the wrong password and one for this successful
    // reconnect. The failed connects add nothing.
    QCOMPARE(closed.count(), 2);
    QVERIFY(client.isConnected());

    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("QSqlDatabase: QNOSUCH driver not loaded"));
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("QSqlDatabase: available drivers"));
    // Changing the driver while connected also reconnects at once, so the missing plugin is
    // reported here and the connection is lost. Going back to QPSQL then needs an explicit
    // connect().
    QVERIFY(!client.setDriver("QNOSUCH"));
    QCOMPARE(client.lastError(), QString("Не удалось создать подключение к БД"));
    QVERIFY(!client.setDriver("QPSQL"));
    QVERIFY(client.connect());
}

void DBClientTest::boundValuesAreNotSql()
{
    DBClient client;
    configure(client, m_server.password);
    QVERIFY(client.connect());
    QVERIFY2(client.exec("CREATE TABLE readings (id serial PRIMARY KEY, serial text NOT NULL, value numeric)"),
             qPrintable(client.lastError()));

    // Pasted into the statement, the second value would end the literal and drop the table. The
    // third mixes Cyrillic with both quote characters to check encoding as well as quoting.
    const QStringList serials = {"12345678", "x'); DROP TABLE readings; --", "кавычка \" и '"};
    for (const QString &serial : serials) {
        QSqlQuery insert = client.query();
        QVERIFY(insert.prepare("INSERT INTO readings (serial, value) VALUES (?, ?)"));
        insert.addBindValue(serial);
        // 12.5 is exact in binary floating point, so the equality in the WHERE clause and the
        // QCOMPARE below need no tolerance.
        insert.addBindValue(12.5);
        QVERIFY2(client.exec(&insert, true), qPrintable(client.lastError()));
    }

    QSqlQuery select = client.query();
    // Uses a named placeholder where the insert used positional ones. The serial id grows with
    // each insert, so ORDER BY id returns the rows in the order of serials.
    QVERIFY(select.prepare("SELECT serial, value FROM readings WHERE value = :value ORDER BY id"));
    select.bindValue(":value", 12.5);
    QVERIFY2(client.exec(&select, false), qPrintable(client.lastError()));
    QStringList read;
    while (select.next()) {
        read.append(select.value(0).toString());
        QCOMPARE(select.value(1).toDouble(), 12.5);
    }
    QCOMPARE(read, serials);

    LogRecorder log(client);
    QSqlQuery missing = client.query();
    QVERIFY(missing.prepare("INSERT INTO readings (serial) VALUES (?)"));
    // A null QVariant binds as SQL NULL. prepare() accepts it and the NOT NULL column rejects it
    // on execution, so the error has to come through exec().
    missing.addBindValue(QVariant(QVariant::String));
    QVERIFY(!client.exec(&missing, true));
    QVERIFY(client.lastError().startsWith("Ошибка выполнения SQL запроса: "));
    // The log holds the statement with its placeholder, not the bound value.
    QCOMPARE(log.lines.first(), qMakePair(LogDebug, QString("SQL: INSERT INTO readings (serial) VALUES (?)")));
    // With neither SQL text nor a query object there is nothing to run, and exec() reports that
    // with its own message.
    QVERIFY(!client.exec(QString(), nullptr, false));
    QCOMPARE(client.lastError(), QString("Ошибка выполнения SQL запроса: QSqlQuery не задан"));
}

void DBClientTest::commitIsVisibleToOthers()
{
    // Two clients mean two server sessions. PostgreSQL hides uncommitted rows from other sessions,
    // so the reader can count 1 only if the writer's exec() has committed.
    DBClient writer;
    DBClient reader;
    configure(writer, m_server.password);
    configure(reader, m_server.password);
    QVERIFY(writer.connect());
    QVERIFY(reader.connect());
    QVERIFY(writer.exec("CREATE TABLE meters (serial text PRIMARY KEY, kind int)"));

    QSqlQuery insert = writer.query();
    QVERIFY(writer.exec("INSERT INTO meters VALUES ('00000001', 2)", &insert, true));
    QSqlQuery count = reader.query();
    QVERIFY(reader.exec("SELECT count(*) FROM meters", &count, false));
    QVERIFY(count.next());
    QCOMPARE(count.value(0).toInt(), 1);
}

void DBClientTest::failedStatementIsRolledBack()
{
    DBClient client;
    configure(client, m_server.password);
    QVERIFY(client.connect());
    QVERIFY(client.exec("CREATE TABLE IF NOT EXISTS meters (serial text PRIMARY KEY, kind int)"));
    // Removes the row committed by the previous test, so the final count of 0 speaks for this
    // statement alone.
    QVERIFY(client.exec("DELETE FROM meters"));

    LogRecorder log(client);
    // Both rows carry the same primary key, so the statement collides with itself and fails
    // whatever the table held before.
    const QString duplicate = "INSERT INTO meters VALUES ('00000002', 3), ('00000002', 4)";
    QSqlQuery query = client.query();
    QVERIFY(!client.exec(duplicate, &query, true));
    // Exactly two lines, the statement and then the error; the rollback adds none of its own.
    QCOMPARE(log.lines.size(), 2);
    QCOMPARE(log.lines.at(0), qMakePair(LogDebug, QString("SQL: " + duplicate)));
    QCOMPARE(log.lines.at(1).first, LogError);
    QCOMPARE(log.lines.at(1).second, client.lastError());
    QVERIFY(client.lastError().contains("duplicate key"));

    // Without the rollback the connection would stay in an aborted transaction.
    QSqlQuery count = client.query();
    QVERIFY2(client.exec("SELECT count(*) FROM meters", &count, false), qPrintable(client.lastError()));
    QVERIFY(count.next());
    QCOMPARE(count.value(0).toInt(), 0);
}

void DBClientTest::listsTablesAndColumns()
{
    DBClient client;
    configure(client, m_server.password);
    QVERIFY(client.connect());
    QVERIFY(client.exec("CREATE TABLE IF NOT EXISTS meters (serial text PRIMARY KEY, kind int)"));
    // Quoted names keep their case, so Meters is a different table from meters, and "Kind Of"
    // tests a column name with a space.
    QVERIFY(client.exec("CREATE TABLE \"Meters\" (\"Serial\" text, \"Kind Of\" int, added date)"));
    QVERIFY(client.exec("CREATE TABLE \"we\"\"ird\" (a int, b int)"));
    QVERIFY(client.exec("CREATE VIEW meter_view AS SELECT serial FROM meters"));

    // On success the list is replaced, not appended to, unlike the failing calls, which leave it
    // untouched.
    QStringList list{"stale"};
    QVERIFY(client.tables(&list));
    QVERIFY(list.contains("meters"));
    QVERIFY(list.contains("Meters"));
    QVERIFY(list.contains("we\"ird"));
    QVERIFY(!list.contains("meter_view"));
    QVERIFY(!list.contains("stale"));
    for (const QString &name : list)
        QVERIFY2(!name.startsWith("pg_"), qPrintable(name));

    QStringList fields{"stale"};
    QVERIFY2(client.tableFields("Meters", &fields), qPrintable(client.lastError()));
    // Columns come back in the order they were declared, with case and spaces kept.
    QCOMPARE(fields, (QStringList{"Serial", "Kind Of", "added"}));
    QVERIFY2(client.tableFields("we\"ird", &fields), qPrintable(client.lastError()));
    QCOMPARE(fields, (QStringList{"a", "b"}));
    QVERIFY(client.exec("DROP VIEW meter_view"));
}

void DBClientTest::tableFieldsNeedsExactName_data()
{
    QTest::addColumn<QString>("name");
    // Each name would mean something to a looser lookup: unquoted METERS folds to meters in SQL,
    // the view and pg_class do exist, and the last would be two statements if pasted into a query.
    QTest::newRow("other case") << "METERS";
    QTest::newRow("view") << "meter_view";
    QTest::newRow("system table") << "pg_class";
    QTest::newRow("statement") << "meters; DROP TABLE meters";
}

void DBClientTest::tableFieldsNeedsExactName()
{
    QFETCH(QString, name);
    DBClient client;
    configure(client, m_server.password);
    QVERIFY(client.connect());
    QVERIFY(client.exec("CREATE TABLE IF NOT EXISTS meters (serial text PRIMARY KEY, kind int)"));
    // OR REPLACE matters because this runs once per row: a failed check returns before the DROP
    // VIEW at the end, and the next row would then find the view already there.
    QVERIFY(client.exec("CREATE OR REPLACE VIEW meter_view AS SELECT serial FROM meters"));
    QStringList fields{"kept"};
    QVERIFY(!client.tableFields(name, &fields));
    QCOMPARE(client.lastError(), QString("Ошибка выполнения SQL запроса: Таблица не найдена"));
    QCOMPARE(fields, QStringList{"kept"});
    // After the "statement" row this shows that meters still exists, so the text was treated as a
    // name and not run.
    QVERIFY(client.tables(&fields));
    QVERIFY(fields.contains("meters"));
    QVERIFY(client.exec("DROP VIEW meter_view"));
}

void DBClientTest::settingsRoundTrip()
{
    QTemporaryDir dir;
    const QString path = dir.filePath("db.ini");
    {
        // The file does not exist yet. The path given here is also where saveSettings() without an
        // argument writes.
        DBClient client(nullptr, path);
        LogRecorder log(client);
        configure(client, m_server.password);
        QVERIFY(client.saveSettings());
        QVERIFY(log.contains(LogDebug, "Запись настроек соединяния с БД в файл " + path));
    }
    QFile file(path);
    // Reads the raw bytes, so the password check covers the file as stored rather than values
    // decoded by QSettings.
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray text = file.readAll();
    QVERIFY(text.contains("[database]"));
    QVERIFY(!text.contains(m_server.password.toUtf8()));
    QSettings settings(path, QSettings::IniFormat);
    QCOMPARE(settings.value("database/server").toString(), m_server.host);
    QCOMPARE(settings.value("database/port").toInt(), int(m_server.port));
    QCOMPARE(settings.value("database/user").toString(), m_server.user);
    QCOMPARE(settings.value("database/base").toString(), m_server.database);
    QVERIFY(SecretStore::isProtected(settings.value("database/password").toString()));

    // The constructor reads the file, protected password included.
    DBClient client(nullptr, path);
    QCOMPARE(client.hostName(), m_server.host);
    QVERIFY2(client.connect(), qPrintable(client.lastError()));
}

void DBClientTest::settingsFromFile()
{
    QTemporaryDir dir;
    const QString path = dir.filePath("clear.ini");
    {
        // The block ends before the client reads the file because QSettings writes pending values
        // when it is destroyed.
        QSettings settings(path, QSettings::IniFormat);
        settings.setIniCodec("UTF-8");
        settings.setValue("database/server", m_server.host);
        // Deliberately outside 16 bits: with port 5432 the file holds 70968, and the client is
        // expected to come back to 70968 - 65536 = 5432.
        settings.setValue("database/port", 65536 + m_server.port);
        settings.setValue("database/user", m_server.user);
        // Written unprotected; the successful connect() below shows that a plain password is
        // accepted as it stands.
        settings.setValue("database/password", m_server.password);
        settings.setValue("database/base", m_server.database);
    }
    DBClient client;
    LogRecorder log(client);
    // Returns false because nothing is connected, yet the values have been loaded, as port() and
    // connect() confirm. Once connected, the same call returns true.
    QVERIFY(!client.setSettingsFile(path));
    QVERIFY(log.contains(LogDebug, "Чтение настроек соединяния с БД из файла " + path));
    QCOMPARE(client.port(), m_server.port);
    QVERIFY2(client.connect(), qPrintable(client.lastError()));
    QVERIFY(client.setSettingsFile(path));

    // A second file while connected reconnects with its values.
    const QString other = dir.filePath("other.ini");
    QVERIFY(QFile::copy(path, other));
    // The temporary QSettings is destroyed at the end of this statement, which writes the change
    // to disk before the client reads the copy.
    QSettings(other, QSettings::IniFormat).setValue("database/password", "wrong");
    QSignalSpy closed(&client, &DBClient::dbClose);
    QVERIFY(!client.setSettingsFile(other));
    QCOMPARE(closed.count(), 1);
    QVERIFY(client.lastError().contains("password authentication failed"));
    QVERIFY(!log.mentions(m_server.password));
}

void DBClientTest::missingSettingsFileChangesNothing()
{
    QTemporaryDir dir;
    DBClient client(nullptr, dir.filePath("absent.ini"));
    LogRecorder log(client);
    configure(client, m_server.password);
    QVERIFY(!client.loadSettings());
    // A directory is turned down like an absent file, with no log line and no change to the
    // parameters.
    QVERIFY(!client.loadSettings(dir.path()));
    QVERIFY(log.lines.isEmpty());
    QCOMPARE(client.hostName(), m_server.host);
    QCOMPARE(client.port(), m_server.port);
    QVERIFY(client.connect());
}

void DBClientTest::unwritableSettingsFile()
{
    QTemporaryDir dir;
    // A regular file stands where the path needs a directory, so saving fails whatever the user's
    // permissions are.
    QFile blocker(dir.filePath("blocker"));
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    DBClient client;
    LogRecorder log(client);
    QVERIFY(!client.saveSettings(dir.filePath("blocker/db.ini")));
    QVERIFY(log.contains(LogError, "Ошибка при сохранении настроек соединяния с БД"));
    // A failed save is reported through the return value and the log; lastError() stays empty.
    QVERIFY(client.lastError().isEmpty());
}

void DBClientTest::reconnectAfterServerRestart()
{
    DBClient client;
    configure(client, m_server.password);
    QVERIFY(client.connect());
    QVERIFY(client.exec("SELECT 1"));

    QProcess ctl;
    // Run through a shell so that ctl may itself hold a command with arguments. Fast mode drops
    // open sessions instead of waiting for them to finish, which is what breaks the client's
    // connection.
    ctl.start("/bin/sh", {"-c", m_server.ctl + " restart -m fast"});
    // Allows two minutes, in milliseconds, for the server to stop and start again.
    QVERIFY(ctl.waitForFinished(120000));
    QVERIFY2(ctl.exitCode() == 0, ctl.readAllStandardError().constData());

    // The first statement after the restart must fail visibly rather than reconnect on its own;
    // the forced connect() then restores the session.
    QVERIFY(!client.exec("SELECT 1"));
    QVERIFY(client.lastError().startsWith("Ошибка выполнения SQL запроса: "));
    QVERIFY2(client.connect(true), qPrintable(client.lastError()));
    QVERIFY2(client.exec("SELECT 1"), qPrintable(client.lastError()));
}

// Creates a QCoreApplication, so the tests need no display. The moc include has to follow because
// the Q_OBJECT class is defined in this source file and not in a header.
QTEST_GUILESS_MAIN(DBClientTest)
#include "DBClientTest.moc"
