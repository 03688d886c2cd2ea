#pragma once

#include "log/LogType.h"

#include <QObject>
#include <QSqlQuery>
#include <QString>
#include <QStringList>

namespace vexa {

// One SQL connection (PostgreSQL unless another driver is named), its parameters kept in
// an INI settings file. The connection lives in Qt's registry under a name of its own,
// which is removed again when the client closes it.
class DBClient : public QObject
{
    Q_OBJECT

public:
    explicit DBClient(QObject *parent = nullptr, const QString &settingsFile = QString(),
                      const QString &driverName = QString());
    ~DBClient() override;

    bool isConnected(bool open = false) const;
    bool connect(bool reconnect = false);
    bool disconnect();

    bool setConnectionParams(const QString &hostName, quint16 port, const QString &userName, const QString &password,
                             const QString &databaseName);
    bool setDriver(const QString &driverName);
    // The driver's connect options ("KEY=value;..."), taken at the next connect.
    void setConnectOptions(const QString &options) { m_connectOptions = options; }
    bool setSettingsFile(const QString &path);
    bool loadSettings(const QString &path = QString());
    bool saveSettings(const QString &path = QString());

    bool exec(const QString &sql, QSqlQuery *query, bool transaction);
    bool exec(const QString &sql);
    // Runs a query the caller prepared, so that outside values travel as bound values.
    bool exec(QSqlQuery *query, bool transaction);
    bool tableFields(const QString &tableName, QStringList *fields);
    bool tables(QStringList *list);

    // A fresh query on this client's connection, for exec() with kept rows.
    QSqlQuery query() const;

    QString lastError() const { return m_lastError; }
    QString connectionName() const { return m_connectionName; }
    QString settingsFile() const { return m_settingsFile; }
    QString driverName() const { return m_driverName; }
    QString hostName() const { return m_hostName; }
    quint16 port() const { return m_port; }
    QString userName() const { return m_userName; }
    QString databaseName() const { return m_databaseName; }

signals:
    void toLog(vexa::LogType logType, const QString &text);
    void dbOpen();
    void dbClose();

private:
    static QString newConnectionName();
    void removeConnection();
    bool run(const QString *sql, QSqlQuery *query, bool transaction);
    bool fail(const QString &text);

    QString m_connectionName;
    QString m_lastError;
    QString m_settingsFile;
    QString m_driverName;
    QString m_hostName;
    quint16 m_port;
    QString m_userName;
    QString m_password;
    QString m_databaseName;
    QString m_connectOptions;
};

} // namespace vexa
