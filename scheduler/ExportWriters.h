#pragma once

#include "ExportCell.h"
#include "ExportColumn.h"
#include "ExportAddress.h"

#include "tasks/ExportTask.h"

#include "log/LogType.h"
#include "xlsx/XlsxFormat.h"
#include "xlsx/XlsxWorkbook.h"

#include <QDateTime>
#include <QHash>
#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

#include <functional>

class QTextCodec;

// Where the writers report.
using ExportLog = std::function<void(vexa::LogType, const QString &)>;

// The previous month's rows of one address, by devId.
using PreviousRows = QHash<int, QJsonObject>;

// A writer's error text (each error replaces it) and success flag.
struct ExportOutcome
{
    QString errorText;
    bool success = true;
    void fail(const QString &text)
    {
        errorText = text;
        success = false;
    }
};

// A character-safe part of a file name made from an address name: every character a file
// name may not hold becomes "_" and the name is cut to a sane length, so the name cannot
// change the folder a file goes to.
QString fileNamePart(const QString &name);

// True for a text that can be part of a file name as it is: no folder separator, no
// "..", no character a file name may not hold.
bool isFileNamePart(const QString &text);

// Writes one CSV or TXT file per address.
class ExportTextWriter
{
public:
    ExportTextWriter(const talvix::ExportTask &task, const QList<ExportColumn> &columns, ExportLog log);
    // Files written but not committed are removed.
    ~ExportTextWriter();

    // The address's file name, not given out before by this writer: a name that
    // coincides with an earlier one (letter case aside) takes " (2)", " (3)", ….
    QString fileName(const QDateTime &startTime, const QString &addressName);

    // Writes the address's file under a temporary name; a file whose rows or writing
    // failed is not kept. Failures go to the outcome.
    void writeAddress(const QString &fileName, const QString &addressName, const QJsonArray &rows,
                      const PreviousRows &previous, ExportOutcome *outcome);

    // Puts the written files on the disk with one wait and then renames each under its
    // name, so no file takes its name before its bytes are safe.
    void commit(ExportOutcome *outcome);

private:
    struct Written
    {
        QString temporaryName;
        QString fileName;
    };

    void drop(const QString &fileName, ExportOutcome *outcome);
    QString line(const QString &addressName, const QJsonObject &row, const PreviousRows &previous,
                 ExportOutcome *outcome) const;
    QString cellText(const ExportColumn &column, const ExportCell &cell) const;
    QString quoted(const QString &text) const;

    const talvix::ExportTask &m_task;
    const QList<ExportColumn> &m_columns;
    ExportLog m_log;
    QString m_endOfLine;
    QTextCodec *m_codec;
    QSet<QString> m_usedNames;
    QList<Written> m_written;
};

// Writes one workbook with a sheet per address.
class ExportXlsxWriter
{
public:
    ExportXlsxWriter(const talvix::ExportTask &task, const QList<ExportColumn> &columns, ExportLog log);

    QString fileName(const QDateTime &startTime) const;

    // The sheet "(position)name" that receives the address's rows.
    bool addSheet(int position, const QString &addressName, ExportOutcome *outcome);

    // Writes the address's rows into the sheet added last. False when the export must end
    // at once (a reading that is not a number, or a cell the workbook refused).
    bool writeAddress(const QString &addressName, const QJsonArray &rows, const PreviousRows &previous,
                      ExportOutcome *outcome);

    bool save(const QString &fileName, ExportOutcome *outcome);

private:
    bool writeRow(int sheetRow, const QString &addressName, const QJsonObject &row, const PreviousRows &previous,
                  ExportOutcome *outcome);
    bool writeCell(int sheetRow, const ExportColumn &column, const ExportCell &cell, ExportOutcome *outcome);
    bool cellFailed(ExportOutcome *outcome);

    const talvix::ExportTask &m_task;
    const QList<ExportColumn> &m_columns;
    ExportLog m_log;
    vexa::XlsxWorkbook m_workbook;
    vexa::XlsxFormat m_headerFormat;
    vexa::XlsxFormat m_numberFormat;
    vexa::XlsxFormat m_dateFormat;
};
