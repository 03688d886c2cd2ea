#pragma once

#include "tasks/ExportTask.h"
#include "ImportTask.h"
#include "TaskContext.h"

#include "http/ProxySettings.h"
#include "log/LogType.h"
#include "wmbus/Frame.h"

#include <QDateTime>
#include <QHash>
#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QSerialPort>
#include <QString>
#include <QStringList>
#include <QVector>

namespace talvix {
class HttpTalvixClient;
struct TaskKey;
} // namespace talvix
namespace vexa {
class Log;
}
class JournalImport;
class QSettings;
class QTimer;

// One run of the scheduler: walks the profile folders, runs each profile's tasks (readings
// export into files, concentrator journal import over a radio modem) and writes a task's
// lastDate back after it succeeded. Every step reports through toLog.
class Cron : public QObject
{
    Q_OBJECT

public:
    explicit Cron(QObject *parent = nullptr);
    ~Cron() override;

    // Overrides for the program entry: the watchdog's interval and a fixed clock (an
    // invalid time means the real one).
    void setWatchdogInterval(int ms);
    void setClock(const QDateTime &now);
    // True when a task failed or its state could not be saved: the program's exit status.
    bool failed() const;

signals:
    void done();
    void rx();
    void toLog(vexa::LogType logType, const QString &text);

public slots:
    void startProcess();
    void portOpen();
    void portClose();
    void portLog(const QString &text);
    void rxWMBus(FieldsStruct fields, DevStruct devMain, bool devSlaveExists, DevStruct devSlave, DataVector data,
                 QVector<quint8> dataBytes, int modemSignal, bool ok);
    void portError(QSerialPort::SerialPortError error);

private:
    QDateTime now() const;
    QDateTime nowUtc() const;
    void info(const QString &text);
    void warning(const QString &text);
    void error(const QString &text);
    void failTask(const QString &text);
    bool checkLogs();
    static void toStandardError(const QString &text);
    void onWatchdog();

    // Profiles and tasks (Cron.cpp).
    void processProfile(const QString &folderName);
    void readSettings();
    void setupServerClient();
    void loadTasks();
    void runTask(const QString &group);
    void runImportTask(QSettings &file, const QString &group, const QDateTime &startTime);
    void runExportTask(QSettings &file, const QString &group, const QDateTime &startTime);
    void readExportTask(const QSettings &file, const QString &group, talvix::ExportTask *task);
    QChar delimiter(const QSettings &file, const QString &group, const talvix::TaskKey &key, QChar defaultChar);
    bool checkExportTask(const QSettings &file, const QString &group, const talvix::ExportTask &task);
    void finishTask(QSettings &file, const QString &group, const QDateTime &startTime, bool succeeded);
    void protectStoredAuth(QSettings &file);

    // What the task classes need of this run; the readings export runs in a ReadingsExport.
    TaskContext taskContext();
    bool runExport(const QDateTime &startTime, const talvix::ExportTask &task);

    // Journal import: runs a JournalImport, to which the radio port's slots forward.
    bool importJournal(ImportTask task);

    QString m_programFolder;
    QString m_profileRoot;
    QString m_profileFolder;
    QString m_lastError;
    QString m_taskFilter;
    bool m_oneTask = false;
    QString m_auth;
    bool m_runLog = true;
    QString m_serverUrl;
    int m_timeout = 0;
    vexa::ProxySettings m_proxy;
    QDateTime m_runStart;
    QDateTime m_clock;
    bool m_stopped = false;
    bool m_failed = false;
    bool m_logFailed = false;

    vexa::Log *m_cronLog = nullptr;
    vexa::Log *m_runLogFile = nullptr;
    talvix::HttpTalvixClient *m_client = nullptr;
    JournalImport *m_import = nullptr;
    QPointer<QTimer> m_watchdog;
    QStringList m_taskGroups;
};
