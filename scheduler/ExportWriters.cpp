/*
 * Turns export rows into text files, one for each address, or into a single workbook with a sheet
 * for each. In both writers an ExportRow computes the cells from the current row and the previous
 * month's row of the same devId, and the writer formats them by their kind. Text output runs
 * fileName, writeAddress and then commit, and the files take their final names only in that last
 * step. Workbook output runs addSheet and writeAddress for each address and then save. Errors are
 * logged and left in the caller's ExportOutcome.
 */
#include "ExportWriters.h"

#include "CronTexts.h"
#include "ExportFormat.h"
#include "ExportRow.h"

#include "util/Conversions.h"
#include "util/DateLocale.h"

#include "util/SystemPlatform.h"

#include <QFile>
#include <QFileInfo>
#include <QTextCodec>

#include <cstdio>

#include <algorithm>
#include <memory>

namespace {

const QLatin1String fallbackDateFormat("yyyy-MM-dd");
const QLatin1String numberFormatText("# ##0.###");
const QLatin1String forbiddenInFileName("\\/:*?\"<>|");
constexpr int maxNamePartLength = 100;
constexpr int maxDateFormatLength = 16;
constexpr double headerRowHeight = 39.676;
constexpr double headerFontSize = 12;
const QLatin1String devIdField("devId");

QString endOfLine(const QString &format)
{
    const QString lower = format.toLower();
    if (lower == QLatin1String("cr"))
        return QStringLiteral("\r");
    if (lower == QLatin1String("crlf"))
        return QStringLiteral("\r\n");
    return QStringLiteral("\n");
}

// Cells written as they are, also when empty.
bool isVerbatim(const QString &key)
{
    return key == QLatin1String("adr") || key == QLatin1String("zavNum") || key == QLatin1String("const");
}

// A row without devId is looked up as 0, and a devId with no entry gives an empty object, so
// ExportRow gets an object in either case.
QJsonObject previousRow(const PreviousRows &previous, const QJsonObject &row)
{
    return previous.value(row.value(devIdField).toInt(0));
}

bool isForbiddenInFileName(QChar c)
{
    return c.unicode() < 0x20 || c.unicode() == 0x7F || forbiddenInFileName.contains(c);
}

// "name.ext" as "name (n).ext".
QString numberedName(const QString &fileName, int number)
{
    // The last dot counts, so "a.b.csv" with 2 becomes "a.b (2).csv".
    const int dot = fileName.lastIndexOf(QLatin1Char('.'));
    const QString suffix = QStringLiteral(" (%1)").arg(number);
    if (dot < 0)
        return fileName + suffix;
    return fileName.left(dot) + suffix + fileName.mid(dot);
}

} // namespace

// Cuts first and then replaces one character by one, so the result is never longer than 100 UTF-16
// units. "A/B:1" becomes "A_B_1".
QString fileNamePart(const QString &name)
{
    QString part = name.left(maxNamePartLength);
    for (QChar &c : part) {
        if (isForbiddenInFileName(c))
            c = QLatin1Char('_');
    }
    return part;
}

// Checks where fileNamePart would replace. An empty text passes.
bool isFileNamePart(const QString &text)
{
    if (text.contains(QLatin1String("..")))
        return false;
    return std::none_of(text.cbegin(), text.cend(), isForbiddenInFileName);
}

// The task and the columns are held by reference, so both must outlive the writer. The codec
// belongs to Qt and is not deleted here.
ExportTextWriter::ExportTextWriter(const talvix::ExportTask &task, const QList<ExportColumn> &columns, ExportLog log)
    : m_task(task)
    , m_columns(columns)
    , m_log(std::move(log))
    , m_endOfLine(endOfLine(task.endlineformat))
    , m_codec(QTextCodec::codecForName(task.codepage.toLatin1()))
{
    // A code page the registry does not know leaves the text in the program's codec.
    if (!m_codec)
        m_codec = QTextCodec::codecForName("UTF-8");
}

ExportTextWriter::~ExportTextWriter()
{
    for (const Written &file : qAsConst(m_written))
        QFile::remove(file.temporaryName);
}

// Each call reserves a name in m_usedNames, so a second call for the same address gives a
// different one. Call it once for a file and pass the result to writeAddress.
QString ExportTextWriter::fileName(const QDateTime &startTime, const QString &addressName)
{
    const QString name = m_task.dir + cron::Files::textFilePrefix + startTime.toString(cron::Files::fileTimeFormat)
                         + QStringLiteral("_(") + fileNamePart(addressName) + QStringLiteral(").") + m_task.fileformat;
    // Letter case aside, as the file systems of the target system compare names.
    QString unique = name;
    // Each try numbers the original name and not the previous try, so a third "a.csv" becomes "a
    // (3).csv" and not "a (2) (3).csv".
    for (int number = 2; m_usedNames.contains(unique.toCaseFolded()); ++number)
        unique = numberedName(name, number);
    m_usedNames.insert(unique.toCaseFolded());
    return unique;
}

// Inner quotes are doubled before the outer pair is added, otherwise the outer pair would be
// doubled too: a"b becomes "a""b".
QString ExportTextWriter::quoted(const QString &text) const
{
    // Texts that would break the line into other cells or lines are quoted; all others
    // stay exactly as they are.
    const bool needsQuotes = text.contains(m_task.columndelimiter) || text.contains(QLatin1Char('"'))
                             || text.contains(QLatin1Char('\r')) || text.contains(QLatin1Char('\n'));
    if (!needsQuotes)
        return text;
    QString escaped = text;
    escaped.replace(QLatin1Char('"'), QLatin1String("\"\""));
    return QLatin1Char('"') + escaped + QLatin1Char('"');
}

// The task's emptystr stands in for a missing value, except in Integer cells, which are written as
// numbers in any case, and in the verbatim columns.
QString ExportTextWriter::cellText(const ExportColumn &column, const ExportCell &cell) const
{
    switch (cell.kind) {
    case ExportCell::Date: {
        if (cell.text.isEmpty() || !cell.date.isValid())
            return m_task.emptystr;
        const QString text = vexa::dateLocale().toString(cell.date, m_task.dateformat);
        return text.isEmpty() ? m_task.emptystr : text;
    }
    case ExportCell::Integer:
        return QString::number(cell.number);
    // Decimals are cut off, not rounded: "12.987" gives "12" with onlyintval, and "12,987" with a
    // comma as precisedelimiter. A text without a point is left alone.
    case ExportCell::Reading: {
        QString text = cell.text.isEmpty() ? m_task.emptystr : cell.text;
        const int point = text.indexOf(QLatin1Char('.'));
        if (point < 0)
            return text;
        if (m_task.onlyintval)
            text.truncate(point);
        else if (m_task.precisedelimiter != QLatin1Char('.'))
            text[point] = m_task.precisedelimiter;
        return text;
    }
    case ExportCell::Text:
        break;
    }
    if (isVerbatim(column.key))
        return cell.text;
    return cell.text.isEmpty() ? m_task.emptystr : cell.text;
}

// A failed cell ends the line: with ";" as delimiter and a failure in the third column, "a" and
// "b" give "a;b;". The text comes back either way, so the caller must check the outcome.
QString ExportTextWriter::line(const QString &addressName, const QJsonObject &row, const PreviousRows &previous,
                               ExportOutcome *outcome) const
{
    ExportRow values(row, previousRow(previous, row), addressName, m_task.onlyintval,
                     [this](const QString &text) { m_log(vexa::LogError, text); });
    QString text;
    ExportCell cell;
    for (int i = 0; i < m_columns.size(); ++i) {
        if (!values.cell(m_columns.at(i), &cell)) {
            // The cells made so far stay, each followed by the delimiter.
            outcome->fail(values.errorText());
            m_log(vexa::LogError, values.errorText());
            if (i > 0)
                text += m_task.columndelimiter;
            return text;
        }
        if (i > 0)
            text += m_task.columndelimiter;
        text += quoted(cellText(m_columns.at(i), cell));
    }
    return text;
}

// Goes on after a row with a failed cell, so the errors of later rows are logged too, yet one
// failure is enough to drop the whole file. A value that is not an object ends the loop at once.
// On success the file is noted in m_written and waits for commit.
void ExportTextWriter::writeAddress(const QString &fileName, const QString &addressName, const QJsonArray &rows,
                                    const PreviousRows &previous, ExportOutcome *outcome)
{
    // The name is this run's own (it holds the start time and is unique in the run), so a
    // file of the temporary name can only be left over from a run that was killed.
    QFile file(fileName + cron::Files::partSuffix);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        outcome->fail(cron::tr(cron::Text::cannotCreateFile).arg(fileName));
        m_log(vexa::LogError, outcome->errorText);
        return;
    }
    bool complete = true;
    // One encoder for the whole file: a codec that marks its start (UTF-16, UTF-32) would
    // otherwise put a byte-order mark before every line.
    const std::unique_ptr<QTextEncoder> encoder(m_codec->makeEncoder(QTextCodec::IgnoreHeader));
    const auto write = [&](const QString &text) {
        if (file.write(encoder->fromUnicode(text + m_endOfLine)) < 0)
            complete = false;
    };
    if (m_task.showheaders) {
        m_log(vexa::LogInfo, cron::tr(cron::Text::writingHeaders));
        QStringList names;
        for (const ExportColumn &column : m_columns)
            names.append(quoted(column.name));
        write(names.join(m_task.columndelimiter));
    }
    for (const QJsonValue &value : rows) {
        if (!value.isObject()) {
            outcome->fail(cron::tr(cron::Text::badData));
            m_log(vexa::LogError, outcome->errorText);
            complete = false;
            break;
        }
        // A fresh outcome shows whether this very row failed, as the shared one may already hold
        // an earlier failure. The latest failure replaces the earlier text.
        ExportOutcome rowOutcome;
        write(line(addressName, value.toObject(), previous, &rowOutcome));
        if (!rowOutcome.success) {
            *outcome = rowOutcome;
            complete = false;
        }
    }
    // The closing block is three lines: the end text, an empty line and the address name. An empty
    // endstring leaves out all three.
    if (!m_task.endstring.isEmpty()) {
        write(m_task.endstring);
        write(QString());
        write(addressName);
    }
    // Closing flushes QFile's buffer, so a full disk may show only here; the error is therefore
    // read after close() and not before.
    file.close();
    if (!complete || file.error() != QFileDevice::NoError) {
        // A file cut short by an error is not left behind.
        file.remove();
        drop(fileName, outcome);
        return;
    }
    m_written.append({file.fileName(), fileName});
}

// Keeps a more exact reason already in the outcome and sets the general one only when there is
// none. It only reports; the callers remove the temporary file themselves.
void ExportTextWriter::drop(const QString &fileName, ExportOutcome *outcome)
{
    if (outcome->success)
        outcome->fail(cron::tr(cron::Text::saveFailed));
    m_log(vexa::LogError, cron::tr(cron::Text::fileDropped) + fileName);
}

// One sync of the first file's folder serves all files, which relies on their names coming from
// fileName and so sharing m_task.dir.
void ExportTextWriter::commit(ExportOutcome *outcome)
{
    // Taken out first, so the destructor and a second commit find nothing left to do, whatever
    // happens below.
    const QList<Written> written = m_written;
    m_written.clear();
    if (written.isEmpty())
        return;
    // A failed sync says nothing about single files, so all are dropped; a failed rename below
    // costs only its own file.
    if (!vexa::platform::syncFileSystem(QFileInfo(written.first().temporaryName).absolutePath())) {
        for (const Written &file : written) {
            QFile::remove(file.temporaryName);
            drop(file.fileName, outcome);
        }
        return;
    }
    for (const Written &file : written) {
        // Replaces a file of that name as one step, as the safe save did.
        if (std::rename(QFile::encodeName(file.temporaryName).constData(), QFile::encodeName(file.fileName).constData())
            != 0) {
            QFile::remove(file.temporaryName);
            drop(file.fileName, outcome);
        }
    }
}

// The task and the columns are only referenced and must outlive this object. The three formats are
// built once and shared by all sheets. The RowOrder mode fits the way a sheet is filled, from the
// header row downwards.
ExportXlsxWriter::ExportXlsxWriter(const talvix::ExportTask &task, const QList<ExportColumn> &columns, ExportLog log)
    : m_task(task)
    , m_columns(columns)
    , m_log(std::move(log))
    , m_workbook(vexa::XlsxWorkbook::Mode::RowOrder)
{
    m_headerFormat.setFontBold(true);
    m_headerFormat.setFontSize(headerFontSize);
    m_headerFormat.setHorizontalAlignment(vexa::XlsxFormat::HorizontalAlignment::Center);
    m_headerFormat.setVerticalAlignment(vexa::XlsxFormat::VerticalAlignment::Center);
    m_headerFormat.setTextWrap(true);
    m_numberFormat.setNumberFormat(numberFormatText);
    m_dateFormat.setNumberFormat(isValidDateFormat(task.dateformat, maxDateFormatLength) ? task.dateformat
                                                                                         : QString(fallbackDateFormat));
}

QString ExportXlsxWriter::fileName(const QDateTime &startTime) const
{
    return m_task.dir + m_task.prefixfilename + startTime.toString(cron::Files::fileTimeFormat) + m_task.postfixfilename
           + cron::Files::xlsxSuffix;
}

// Returns false in every case, so a caller can report and leave in one statement. Call it straight
// after the refused call, while lastError() still speaks of that one.
bool ExportXlsxWriter::cellFailed(ExportOutcome *outcome)
{
    outcome->fail(m_workbook.lastError());
    m_log(vexa::LogError, outcome->errorText);
    return false;
}

bool ExportXlsxWriter::addSheet(int position, const QString &addressName, ExportOutcome *outcome)
{
    if (!m_workbook.addSheet(QLatin1Char('(') + QString::number(position) + QLatin1Char(')') + addressName))
        return cellFailed(outcome);
    return true;
}

// Bad data sets the outcome but still returns true, so the caller can go on with further sheets.
// The caller must therefore look at the outcome as well as at the result.
bool ExportXlsxWriter::writeAddress(const QString &addressName, const QJsonArray &rows, const PreviousRows &previous,
                                    ExportOutcome *outcome)
{
    if (!m_workbook.setRowHeight(1, headerRowHeight))
        return cellFailed(outcome);
    // Sheet rows count from 1: with headers the first entry goes to row 2, without them to row 1.
    int firstRow = 1;
    if (m_task.showheaders) {
        m_log(vexa::LogInfo, cron::tr(cron::Text::writingHeaders));
        for (const ExportColumn &column : m_columns) {
            if (!m_workbook.writeString(1, column.number, column.name, m_headerFormat)
                || !m_workbook.setColumnWidth(column.number, column.width))
                return cellFailed(outcome);
        }
        firstRow = 2;
    }
    for (int n = 0; n < rows.size(); ++n) {
        const QJsonValue value = rows.at(n);
        if (!value.isObject()) {
            outcome->fail(cron::tr(cron::Text::badCurrentData));
            m_log(vexa::LogError, outcome->errorText);
            return true;
        }
        if (!writeRow(firstRow + n, addressName, value.toObject(), previous, outcome))
            return false;
    }
    return true;
}

bool ExportXlsxWriter::writeRow(int sheetRow, const QString &addressName, const QJsonObject &row,
                                const PreviousRows &previous, ExportOutcome *outcome)
{
    ExportRow values(row, previousRow(previous, row), addressName, m_task.onlyintval,
                     [this](const QString &text) { m_log(vexa::LogError, text); });
    // The default of -1 marks a missing devId, so that 0 still counts as given. The row is written
    // all the same.
    if (row.value(devIdField).toInt(-1) < 0)
        m_log(vexa::LogError, cron::tr(cron::Text::noDevId));
    ExportCell cell;
    for (const ExportColumn &column : m_columns) {
        if (!values.cell(column, &cell)) {
            // The row's remaining cells stay empty.
            outcome->fail(values.errorText());
            m_log(vexa::LogError, values.errorText());
            return true;
        }
        if (!writeCell(sheetRow, column, cell, outcome))
            return false;
    }
    return true;
}

bool ExportXlsxWriter::writeCell(int sheetRow, const ExportColumn &column, const ExportCell &cell,
                                 ExportOutcome *outcome)
{
    // Stays true when a branch writes nothing: a Date cell with a text but no valid date is left
    // blank.
    bool written = true;
    switch (cell.kind) {
    case ExportCell::Date:
        if (cell.text.isEmpty())
            written = m_workbook.writeString(sheetRow, column.number, m_task.emptystr);
        else if (cell.date.isValid())
            written = m_workbook.writeDate(sheetRow, column.number, cell.date, m_dateFormat);
        break;
    case ExportCell::Integer:
        written = m_workbook.writeNumber(sheetRow, column.number, double(cell.number));
        break;
    case ExportCell::Reading: {
        bool ok = false;
        if (!cell.text.isEmpty()) {
            const double number = vexa::strToDouble(cell.text, &ok);
            // Returns false directly and not through cellFailed, because the workbook has refused
            // nothing and has no error to pass on.
            if (!ok) {
                outcome->fail(cron::tr(cron::Text::doubleFailed));
                m_log(vexa::LogError, outcome->errorText);
                return false;
            }
            written = m_workbook.writeNumber(sheetRow, column.number, number, m_numberFormat);
            break;
        }
        // For an empty reading the substitute is tried as a number first: an emptystr of "0"
        // becomes a number cell, "-" a text cell.
        const double number = vexa::strToDouble(m_task.emptystr, &ok);
        written = ok ? m_workbook.writeNumber(sheetRow, column.number, number, m_numberFormat)
                     : m_workbook.writeString(sheetRow, column.number, m_task.emptystr);
        break;
    }
    case ExportCell::Text:
        written = m_workbook.writeString(sheetRow, column.number, cell.text);
        break;
    }
    return written || cellFailed(outcome);
}

// The workbook's own error goes only to the log; the outcome gets the general text.
bool ExportXlsxWriter::save(const QString &fileName, ExportOutcome *outcome)
{
    if (m_workbook.save(fileName))
        return true;
    m_log(vexa::LogError, m_workbook.lastError());
    outcome->fail(cron::tr(cron::Text::saveFailed));
    m_log(vexa::LogError, outcome->errorText);
    return false;
}
