#pragma once

#include "ExportColumn.h"
#include "ExportAddress.h"

#include "tasks/ExportTask.h"
#include "ExportWriters.h"
#include "TaskContext.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonValue>
#include <QList>
#include <QString>
#include <QStringList>

// The readings export of one task: checks the user, fetches the organisation's addresses
// and each address's readings from the server and writes them into CSV/TXT files or one
// XLSX workbook, reporting every step through the run's context. The reason of a failure
// (and the writers' last error text, also on success) is left in lastError.
class ReadingsExport
{
public:
    explicit ReadingsExport(const TaskContext &context);

    bool runExport(const QDateTime &startTime, const talvix::ExportTask &task);
    QString lastError() const;

private:
    void info(const QString &text);
    void error(const QString &text);

    void prepareCommand(const QString &command);
    bool getUserData();
    bool failUser(const QString &text);
    bool fetchAddressReadings(const ExportAddress &address, const talvix::ExportTask &task, const QDateTime &startTime,
                              const QString &announcement, ExportOutcome *writer, QJsonArray *current,
                              PreviousRows *previous);

    // Export files.
    bool prepareColumns(const talvix::ExportTask &task);
    void columnsFromCodes(const QStringList &codes);
    bool loadColumns(const QStringList &codes, const QString &description);
    QString describedText(const QJsonValue &value, const char *badText);
    bool writeTextFiles(const QList<ExportAddress> &addresses, const QDateTime &startTime,
                        const talvix::ExportTask &task);
    bool writeXlsx(const QList<ExportAddress> &addresses, const QDateTime &startTime, const talvix::ExportTask &task);

    const TaskContext m_context;
    talvix::HttpTalvixClient *const m_client;
    const bool &m_stopped;
    QString m_lastError;

    qint64 m_userId = 0;
    quint8 m_userStatus = 0;
    quint16 m_userType = 0;
    qint64 m_companyId = 0;
    QList<ExportColumn> m_columns;
};
