/*
 * Wraps one named connection in Qt's SQL registry; a failed connect or statement returns false,
 * keeps its text for lastError() and is sent out through toLog. Parameters start from defaults,
 * are overlaid by the settings file, and reach the driver when connect() registers a fresh
 * connection, so a change needs a reconnect. No member holds a QSqlDatabase: methods look the
 * handle up by m_connectionName, which lets removeConnection() run without one alive. SQL text and
 * prepared queries go through run(), which can reopen a registered connection but not create one,
 * so connect() has to come first.
 */
#include "db/DBClient.h"

#include "util/FileUtils.h"
#include "util/SecretStore.h"

#include <QAtomicInteger>
#include <QDateTime>
#include <QFileInfo>
#include <QSettings>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlRecord>

namespace vexa {

namespace {

const char DefaultDriver[] = "QPSQL";
const char DefaultHost[] = "localhost";
const quint16 DefaultPort = 5432;

// The part before the slash becomes the INI section, so these land under [database]. Loading and
// saving share the keys; renaming one orphans the value in existing settings files.
const char KeyServer[] = "database/server";
const char KeyPort[] = "database/port";
const char KeyUser[] = "database/user";
const char KeyPassword[] = "database/password";
const char KeyBase[] = "database/base";

// QT_TRANSLATE_NOOP only marks a text for translation; tr() looks it up at the moment of use, in
// the context named here.
const char TextNoDriver[] = QT_TRANSLATE_NOOP("vexa::DBClient", "Не удалось создать подключение к БД");
const char TextOpened[] = QT_TRANSLATE_NOOP("vexa::DBClient", "Установлено подключение к СУБД");
const char TextParams[] = "host=%1; port=%2; base=%3; user=%4";
const char TextOpenFailed[] = QT_TRANSLATE_NOOP("vexa::DBClient", "Ошибка при подключении к СУБД: %1");
const char TextClosed[] = QT_TRANSLATE_NOOP("vexa::DBClient", "Завершение соединения с СУБД");
const char TextReading[] = QT_TRANSLATE_NOOP("vexa::DBClient", "Чтение настроек соединяния с БД из файла %1");
const char TextWriting[] = QT_TRANSLATE_NOOP("vexa::DBClient", "Запись настроек соединяния с БД в файл %1");
const char TextWriteFailed[] = QT_TRANSLATE_NOOP("vexa::DBClient", "Ошибка при сохранении настроек соединяния с БД");
const char TextNoConnection[] =
    QT_TRANSLATE_NOOP("vexa::DBClient", "Ошибка выполнения SQL запроса: Нет соединения с БД");
const char TextNoQuery[] = QT_TRANSLATE_NOOP("vexa::DBClient", "Ошибка выполнения SQL запроса: QSqlQuery не задан");
const char TextQueryFailed[] = QT_TRANSLATE_NOOP("vexa::DBClient", "Ошибка выполнения SQL запроса: %1");
const char TextNoTable[] = QT_TRANSLATE_NOOP("vexa::DBClient", "Ошибка выполнения SQL запроса: Таблица не найдена");
const char TextNoFieldList[] = QT_TRANSLATE_NOOP("vexa::DBClient", "Неверный указатель на переменную списка");
const char TextNoTableList[] = QT_TRANSLATE_NOOP("vexa::DBClient", "Неверный указатель на переменную списка.");

// Doubling inner quotes keeps the whole name one SQL identifier: a"b becomes "a""b". Quoting also
// makes PostgreSQL keep the letter case.
QString quotedIdentifier(QString name)
{
    return QLatin1Char('"') + name.replace(QLatin1Char('"'), QLatin1String("\"\"")) + QLatin1Char('"');
}

// The password's key file lives beside the settings file, so a settings file kept in the
// profile root shares the key the rest of the profile uses.
QString keyFolder(const QString &settingsFile)
{
    return QFileInfo(settingsFile).absolutePath();
}

} // namespace

// The defaults are set first because loadSettings() falls back on the current members for missing
// keys. Messages logged from here reach nobody, as no slot can be connected yet.
DBClient::DBClient(QObject *parent, const QString &settingsFile, const QString &driverName)
    : QObject(parent)
    , m_connectionName(newConnectionName())
    , m_settingsFile(settingsFile)
    , m_driverName(driverName.isEmpty() ? QString::fromLatin1(DefaultDriver) : driverName)
    , m_hostName(QString::fromLatin1(DefaultHost))
    , m_port(DefaultPort)
{
    loadSettings();
}

// Runs while the QObject base is still whole, so receivers still get the closing signals.
DBClient::~DBClient()
{
    disconnect();
}

// The clock alone repeats within a millisecond, so a process-wide sequence number keeps
// two connects (of one client or of two) from ever sharing a name.
QString DBClient::newConnectionName()
{
    static QAtomicInteger<quint64> sequence;
    return QStringLiteral("connect_%1_%2").arg(QDateTime::currentMSecsSinceEpoch()).arg(sequence.fetchAndAddRelaxed(1));
}

// With open set, a registered but closed connection is opened on the way. An unregistered name
// gives false in either case, without the warning Qt prints for unknown names.
bool DBClient::isConnected(bool open) const
{
    if (!QSqlDatabase::contains(m_connectionName))
        return false;
    return QSqlDatabase::database(m_connectionName, open).isOpen();
}

// Registers a new connection under a new name, so connectionName() changes with each attempt that
// gets that far. Within this class the name hides QObject::connect.
bool DBClient::connect(bool reconnect)
{
    if (reconnect)
        disconnect();
    // Reached with an open connection only when reconnect is false, because disconnect() has
    // removed the old one otherwise; the result is then true.
    if (isConnected())
        return !reconnect;

    // A connection that never opened is dropped before its successor is registered.
    removeConnection();
    m_connectionName = newConnectionName();
    QSqlDatabase db = QSqlDatabase::addDatabase(m_driverName, m_connectionName);
    if (!db.isValid())
        return fail(tr(TextNoDriver));

    db.setHostName(m_hostName);
    db.setDatabaseName(m_databaseName);
    db.setUserName(m_userName);
    db.setPassword(m_password);
    db.setPort(m_port);
    db.setConnectOptions(m_connectOptions);
    // After a failed open the connection stays registered, so isConnected(true) can try it again
    // with the same parameters; the next connect() drops it.
    if (!db.open()) {
        m_lastError = db.lastError().text();
        emit toLog(LogError, tr(TextOpenFailed).arg(m_lastError));
        return false;
    }
    emit toLog(LogInfo, tr(TextOpened));
    // The password is left out of the logged parameters.
    emit toLog(LogDebug,
               QString::fromLatin1(TextParams).arg(db.hostName()).arg(db.port()).arg(db.databaseName(), db.userName()));
    emit dbOpen();
    return true;
}

bool DBClient::disconnect()
{
    if (isConnected()) {
        // The handle is a temporary that dies with this statement, as removeConnection() needs;
        // false keeps the lookup from opening anything.
        QSqlDatabase::database(m_connectionName, false).close();
        emit toLog(LogInfo, tr(TextClosed));
        emit dbClose();
    }
    removeConnection();
    return true;
}

// Qt warns when a registered connection is removed while a handle to it is alive, so no
// QSqlDatabase object of this client may be in scope here.
void DBClient::removeConnection()
{
    if (QSqlDatabase::contains(m_connectionName))
        QSqlDatabase::removeDatabase(m_connectionName);
}

// Stores the values in any case, but returns true only when an open connection was reopened with
// them. With none open the result is false and the values wait for the next connect().
bool DBClient::setConnectionParams(const QString &hostName, quint16 port, const QString &userName,
                                   const QString &password, const QString &databaseName)
{
    m_hostName = hostName;
    m_port = port;
    m_userName = userName;
    m_password = password;
    m_databaseName = databaseName;
    return isConnected() ? connect(true) : false;
}

bool DBClient::setDriver(const QString &driverName)
{
    if (driverName == m_driverName)
        return true;
    // Asked before connect(true), which closes the old connection and registers one with the new
    // driver. As with setConnectionParams(), false is also the answer when nothing was open.
    const bool wasOpen = isConnected();
    m_driverName = driverName;
    return wasOpen ? connect(true) : false;
}

bool DBClient::setSettingsFile(const QString &path)
{
    if (path == m_settingsFile)
        return true;
    // The new path stays even when loading fails, so a later saveSettings() without a path writes
    // there.
    m_settingsFile = path;
    if (!loadSettings())
        return false;
    return isConnected() ? connect(true) : false;
}

// Overlays the members with what the file holds; a missing key keeps the current value. An open
// connection is not touched. Returns false, with nothing changed, when there is no such file.
bool DBClient::loadSettings(const QString &path)
{
    const QString file = path.isEmpty() ? m_settingsFile : path;
    if (!fileExists(file))
        return false;
    emit toLog(LogDebug, tr(TextReading).arg(file));
    QSettings settings(file, QSettings::IniFormat);
    // Has to precede the first value access; otherwise non-ASCII names would be decoded with
    // another codec than saveSettings() writes.
    settings.setIniCodec("UTF-8");
    m_hostName = settings.value(QLatin1String(KeyServer), m_hostName).toString();
    // Keeps the low 16 bits: 70968 (65536 + 5432) becomes 5432, and text that is no number becomes
    // 0.
    m_port = quint16(settings.value(QLatin1String(KeyPort), m_port).toLongLong() & 0xFFFF);
    m_userName = settings.value(QLatin1String(KeyUser), m_userName).toString();
    QString password;
    SecretStore store(keyFolder(file));
    // A password that cannot be revealed leaves the former one in place and is logged, while the
    // other settings still load.
    if (store.reveal(settings.value(QLatin1String(KeyPassword), m_password).toString(), password))
        m_password = password;
    else
        emit toLog(LogError, store.lastError());
    m_databaseName = settings.value(QLatin1String(KeyBase), m_databaseName).toString();
    return true;
}

bool DBClient::saveSettings(const QString &path)
{
    const QString file = path.isEmpty() ? m_settingsFile : path;
    emit toLog(LogDebug, tr(TextWriting).arg(file));
    // Without its protected form the password is not written at all, never in clear.
    QString password;
    SecretStore store(keyFolder(file));
    // Done before the QSettings object exists, so a failure here leaves the settings file as it
    // was.
    if (!store.protect(m_password, password)) {
        emit toLog(LogError, store.lastError());
        emit toLog(LogError, tr(TextWriteFailed));
        return false;
    }
    QSettings settings(file, QSettings::IniFormat);
    settings.setIniCodec("UTF-8");
    settings.setValue(QLatin1String(KeyServer), m_hostName);
    settings.setValue(QLatin1String(KeyPort), m_port);
    settings.setValue(QLatin1String(KeyUser), m_userName);
    settings.setValue(QLatin1String(KeyPassword), password);
    settings.setValue(QLatin1String(KeyBase), m_databaseName);
    // Forces the write now, since status() would otherwise not yet know of a write error.
    settings.sync();
    if (settings.status() != QSettings::NoError) {
        emit toLog(LogError, tr(TextWriteFailed));
        return false;
    }
    return true;
}

bool DBClient::exec(const QString &sql, QSqlQuery *query, bool transaction)
{
    return run(&sql, query, transaction);
}

bool DBClient::exec(QSqlQuery *query, bool transaction)
{
    return run(nullptr, query, transaction);
}

// Runs the SQL text on the query, or the query's prepared statement when there is none.
// Bound values are never logged: they may hold anything the caller was given.
bool DBClient::run(const QString *sql, QSqlQuery *query, bool transaction)
{
    // Reopens a connection that was registered but has closed. The query must belong to this
    // client's connection, or the transaction below would not cover it.
    if (!isConnected(true))
        return fail(tr(TextNoConnection));
    if (!query)
        return fail(tr(TextNoQuery));

    QSqlDatabase db = QSqlDatabase::database(m_connectionName, false);
    if (transaction)
        db.transaction();
    if (sql ? query->exec(*sql) : query->exec()) {
        if (transaction)
            db.commit();
        return true;
    }
    // Taken before the rollback so that the text is that of the failed statement.
    m_lastError = tr(TextQueryFailed).arg(query->lastError().text());
    if (transaction)
        db.rollback();
    emit toLog(LogDebug, QLatin1String("SQL: ") + (sql ? *sql : query->lastQuery()));
    emit toLog(LogError, m_lastError);
    return false;
}

// For statements whose rows are not wanted: the query and its result end with this call. Runs in a
// transaction of its own.
bool DBClient::exec(const QString &sql)
{
    QSqlQuery fresh = query();
    return exec(sql, &fresh, true);
}

// With nothing registered the query sits on an invalid connection, and exec() turns it down at the
// connection check. Such queries should be gone before disconnect(), which removes the connection
// beneath them.
QSqlQuery DBClient::query() const
{
    return QSqlQuery(QSqlDatabase::database(m_connectionName, false));
}

// The name has to match the driver's table list exactly, case included. On failure the caller's
// list is left unchanged.
bool DBClient::tableFields(const QString &tableName, QStringList *fields)
{
    if (!fields)
        return fail(tr(TextNoFieldList));
    if (!isConnected(true))
        return fail(tr(TextNoConnection));

    const QStringList names = QSqlDatabase::database(m_connectionName, false).tables(QSql::Tables);
    if (!names.contains(tableName))
        return fail(tr(TextNoTable));

    // Column names come from the result's record, which is filled even when the table has no rows;
    // LIMIT 1 keeps the fetch small.
    QSqlQuery select = query();
    if (!exec(QLatin1String("SELECT * FROM ") + quotedIdentifier(tableName) + QLatin1String(" LIMIT 1"), &select,
              false))
        return false;
    fields->clear();
    const QSqlRecord record = select.record();
    for (int i = 0; i < record.count(); ++i)
        fields->append(record.fieldName(i));
    return true;
}

// Unlike tableFields(), this does not reopen a closed connection.
bool DBClient::tables(QStringList *list)
{
    if (!list)
        return fail(tr(TextNoTableList));
    if (!isConnected())
        return fail(tr(TextNoConnection));
    list->clear();
    list->append(QSqlDatabase::database(m_connectionName, false).tables(QSql::Tables));
    return true;
}

bool DBClient::fail(const QString &text)
{
    m_lastError = text;
    emit toLog(LogError, text);
    return false;
}

} // namespace vexa
