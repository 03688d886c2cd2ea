/*
 * Turns an export task into its column list and then writes the readings of the addresses, either
 * as text files or as one workbook. Both writers call prepareColumns, which fills m_columns from
 * the task's codes or its JSON description. They then go through the addresses, fetch the current
 * and previous rows and hand them to a writer object, collecting errors in an ExportOutcome. Its
 * text ends up in m_lastError and its success flag is the result.
 */
#include "Cron.h"

#include "CronTexts.h"
#include "ExportFormat.h"

#include "tasks/ExportFieldTable.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace {

const QLatin1String keyFields("fields");
const QLatin1String keyLength("length");
const QLatin1String keyName("name");
const QLatin1String keyType("type");
const QLatin1String keyValue("value");
const QLatin1String typeValue("Value");
const QLatin1String typeVal1("Val1");
constexpr int maxDescribedColumns = 32;
constexpr int maxTypeLength = 20;
constexpr int maxTextLength = 200;
constexpr int minWidth = 5;
constexpr int maxWidth = 100;

QString lowerFirst(QString text)
{
    if (!text.isEmpty())
        text[0] = text.at(0).toLower();
    return text;
}

} // namespace

// Unknown codes are skipped without a message, and number counts only the columns appended: of
// three codes with the second unknown, the columns are numbered 1 and 2.
void Cron::columnsFromCodes(const QStringList &codes)
{
    int appended = 0;
    for (const QString &code : codes) {
        const talvix::ExportField *field = talvix::findExportField(code);
        if (!field)
            continue;
        ExportColumn column;
        column.key = lowerFirst(code);
        column.caption = field->caption;
        column.name = field->caption;
        column.width = field->width;
        column.value = field->value;
        column.number = ++appended;
        m_columns.append(column);
    }
}

// A text over maxTextLength is logged and replaced by an empty one, so its column stays in the
// list; a value that is no JSON string also gives an empty text.
QString Cron::describedText(const QJsonValue &value, const char *badText)
{
    const QString text = value.toString();
    if (text.size() > maxTextLength) {
        error(cron::tr(badText) + text);
        return QString();
    }
    return lowerFirst(text);
}

bool Cron::loadColumns(const QStringList &codes, const QString &description)
{
    if (description.isEmpty()) {
        if (codes.isEmpty())
            return false;
        columnsFromCodes(codes);
        return true;
    }
    const QJsonDocument document = QJsonDocument::fromJson(description.toUtf8());
    if (document.isNull() || document.isEmpty())
        return false;
    const QJsonArray described = document.object().value(keyFields).toArray();
    // A description without entries in "fields" falls back to the codes; the loop below then has
    // nothing to add.
    if (described.isEmpty()) {
        if (codes.isEmpty())
            return false;
        columnsFromCodes(codes);
    }
    for (int i = 0; i < described.size() && i < maxDescribedColumns; ++i) {
        const QJsonObject object = described.at(i).toObject();
        ExportColumn column;
        column.number = i + 1;
        // The keys in the object's own (sorted) order; a bad type ends the reading.
        for (auto it = object.constBegin(); it != object.constEnd(); ++it) {
            if (it.key() == keyType) {
                QString type = it.value().toString();
                // "Value" is accepted as another spelling of "Val1", so both lead to the key
                // "val1", which ExportRow treats as a reading.
                if (type == typeValue)
                    type = typeVal1;
                if (!isValidFileName(type, maxTypeLength)) {
                    error(cron::tr(cron::Text::badType) + type);
                    // Leaves only this object's keys. Sorted order has already given length and
                    // name, value is not read, and the column is still appended, with an empty
                    // key.
                    break;
                }
                if (const talvix::ExportField *field = talvix::findExportField(type))
                    column.caption = field->caption;
                column.key = lowerFirst(type);
            } else if (it.key() == keyName) {
                column.name = describedText(it.value(), cron::Text::badName);
            } else if (it.key() == keyLength) {
                // A length of 250 becomes 100 and one that is no number becomes 5; without the key
                // the width stays 0.
                column.width = qBound(minWidth, it.value().toInt(0), maxWidth);
            } else if (it.key() == keyValue) {
                column.value = describedText(it.value(), cron::Text::badValue);
            }
        }
        m_columns.append(column);
    }
    return true;
}

bool Cron::prepareColumns(const ExportTask &task)
{
    m_columns.clear();
    const QStringList codes = task.fields.split(QLatin1Char(','), Qt::SkipEmptyParts);
    if (codes.isEmpty() || !loadColumns(codes, task.fieldsXLSX)) {
        m_lastError = cron::tr(cron::Text::noColumns);
        return false;
    }
    return true;
}

bool Cron::writeTextFiles(const QList<ExportAddress> &addresses, const QDateTime &startTime,
                          const ExportTask &task)
{
    if (!prepareColumns(task))
        return false;
    ExportOutcome outcome;
    ExportTextWriter writer(task, m_columns, [this](vexa::LogType type, const QString &text) {
        emit toLog(type, text);
    });
    QJsonArray current;
    PreviousRows previous;
    for (const ExportAddress &address : addresses) {
        if (m_stopped) {
            outcome.fail(cron::tr(cron::Text::watchdog));
            break;
        }
        // A false result passes over this address only; the shared outcome decides at the end
        // whether the export counts as successful.
        if (!fetchAddressReadings(address, task, startTime, cron::tr(cron::Text::announceText), &outcome,
                                  &current, &previous))
            continue;
        writer.writeAddress(writer.fileName(startTime, address.name), address.name, current, previous, &outcome);
    }
    writer.commit(&outcome);
    m_lastError = outcome.errorText;
    return outcome.success;
}

bool Cron::writeXlsx(const QList<ExportAddress> &addresses, const QDateTime &startTime, const ExportTask &task)
{
    ExportXlsxWriter writer(task, m_columns, [this](vexa::LogType type, const QString &text) {
        emit toLog(type, text);
    });
    if (!prepareColumns(task))
        return false;
    ExportOutcome outcome;
    QJsonArray current;
    PreviousRows previous;
    int position = 0;
    for (const ExportAddress &address : addresses) {
        if (m_stopped) {
            outcome.fail(cron::tr(cron::Text::watchdog));
            break;
        }
        // The position counts from 1, and the sheet is added before the request, so an address
        // passed over below still has its sheet.
        if (!writer.addSheet(++position, address.name, &outcome))
            break;
        if (!fetchAddressReadings(address, task, startTime, cron::tr(cron::Text::announceXlsx), &outcome,
                                  &current, &previous))
            continue;
        if (!writer.writeAddress(address.name, current, previous, &outcome))
            break;
    }
    // One workbook holds all addresses, so a failure recorded for one of them keeps the whole file
    // from being saved.
    if (outcome.success)
        writer.save(writer.fileName(startTime), &outcome);
    m_lastError = outcome.errorText;
    return outcome.success;
}
