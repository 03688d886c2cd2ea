/*
 * Runs one readings export against the server and hands the replies to a text or workbook writer.
 * runExport checks the format, the user and the address list in that order, then the address loops
 * call fetchAddressReadings for the readings of the chosen date and of one month earlier. All
 * requests share one client whose parameters and reply data change from request to request, so
 * results are copied out before the next one is sent. Failures while fetching and writing gather
 * in an ExportOutcome, whose text ends up in m_lastError.
 */
#include "ReadingsExport.h"

#include "CronTexts.h"
#include "ExportFormat.h"

#include "http/HttpTalvixClient.h"
#include "reply/JsonText.h"
#include "reply/ReplyRows.h"
#include "reply/RequestFields.h"
#include "reply/UserDataReply.h"
#include "tasks/ExportFieldTable.h"
#include "tasks/TaskFile.h"

#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>

#include <limits>

using talvix::HttpTalvixClient;

namespace {

const QLatin1String commandAddresses("Get_CompanyAddresses");
const QLatin1String commandReadings("Get_DevValuesFromAddress");
const QLatin1String fieldCompanyId("CompanyId");
const QLatin1String fieldAddressId("AddressId");
const QLatin1String fieldElectro("EdElectro");
const QLatin1String fieldTeplo("EdTeplo");
const QLatin1String fieldVoda("EdVoda");
const QLatin1String fieldGas("EdGas");
const QLatin1String fieldDate("Date");
const QLatin1String fieldDeltaDate("DeltaDate");
const QLatin1String fieldResCode("ResCode");
const QLatin1String fieldTransKoef("TransKoef");
const QLatin1String keyId("id");
const QLatin1String keyName("name");
const QLatin1String keyDevId("devId");
const QLatin1String keyResCode("resCode");
const QLatin1String keyValues("values");
const QLatin1String keyPostfixNum("postfixNum");
constexpr quint8 activeStatus = 1;
// Kept within int's range because fetchAddressReadings later reads devId with toInt, which would
// fall back to -1 for a larger number.
constexpr qint64 largestDevId = std::numeric_limits<int>::max();
constexpr qint64 largestResCode = 255;
constexpr qint64 largestPostfix = 255;

// The fields of a readings row the writers take as numbers or lists: present, they must
// be of that kind, or the reply is refused with a text naming the row and field. Texts
// may come as numbers; elements of "values" that are not objects are ignored, as the
// writers ignore them.
QString readingsProblem(const QJsonArray &data)
{
    const talvix::ReplyRows rows(data);
    for (int index = 0; index < rows.size() && rows.ok(); ++index) {
        const talvix::ReplyRow row = rows.at(index);
        row.optionalInteger(keyDevId, 0, largestDevId, 0);
        row.optionalInteger(keyResCode, 0, largestResCode, 0);
        if (!row.ok() || !row.has(keyValues))
            continue;
        // A fault in a value names the reply's row it belongs to.
        const auto valueError = std::make_shared<talvix::ReplyRow::Error>();
        const QJsonArray values = talvix::objectElements(row.array(keyValues));
        for (int value = 0; row.ok() && value < values.size() && valueError->text.isEmpty(); ++value)
            talvix::ReplyRow(values.at(value), index, valueError).optionalInteger(keyPostfixNum, 0, largestPostfix, 0);
        if (!valueError->text.isEmpty())
            return valueError->text;
    }
    return rows.errorText();
}

// The scheduler's message for a user record's faulty field, whatever the fault.
const char *userFieldText(const QString &field)
{
    if (field == QLatin1String(talvix::kUserStatusField))
        return cron::Text::badStatus;
    if (field == QLatin1String(talvix::kUserTypeField))
        return cron::Text::badUserType;
    if (field == QLatin1String(talvix::kUserCompanyIdField))
        return cron::Text::badCompanyId;
    return cron::Text::badId;
}

const QLatin1String keyFields("fields");
const QLatin1String keyLength("length");
const QLatin1String keyType("type");
const QLatin1String keyValue("value");
const QLatin1String typeValue("Value");
const QLatin1String typeVal1("Val1");
constexpr int maxDescribedColumns = 32;
constexpr int maxTypeLength = 20;
constexpr int maxTextLength = 200;
constexpr int minWidth = 5;
constexpr int maxWidth = 100;

// Turns a code such as "Val1" into "val1", the form in which columns keep their keys; only the
// first letter changes, and an empty text passes through.
QString lowerFirst(QString text)
{
    if (!text.isEmpty())
        text[0] = text.at(0).toLower();
    return text;
}

} // namespace

// context.stopped is dereferenced here, so it must not be null and the flag must outlive this
// object; as m_stopped is a reference, the address loops see a later change of the flag.
ReadingsExport::ReadingsExport(const TaskContext &context)
    : m_context(context)
    , m_client(context.client)
    , m_stopped(*context.stopped)
{
}

QString ReadingsExport::lastError() const
{
    return m_lastError;
}

void ReadingsExport::info(const QString &text)
{
    m_context.log(vexa::LogInfo, text);
}

void ReadingsExport::error(const QString &text)
{
    m_context.error(text);
}

// Clearing the parameters keeps fields of the previous command, such as an address id, out of the
// next one. Callers must therefore insert their own fields after this call.
void ReadingsExport::prepareCommand(const QString &command)
{
    m_client->params.clear();
    m_client->url = m_context.serverUrl + cron::Server::clientScript;
    m_client->params.insert(QLatin1String(talvix::kCommandField), command);
    m_client->params.insert(QLatin1String(talvix::kAuthField), m_context.auth);
    m_client->params.insert(QLatin1String(talvix::kClientVersionField), QCoreApplication::applicationVersion());
}

bool ReadingsExport::failUser(const QString &text)
{
    m_lastError = text;
    error(text);
    return false;
}

// Fills the user and company members only once the whole record has been read without a problem;
// runExport then relies on m_userStatus and m_companyId.
bool ReadingsExport::getUserData()
{
    info(cron::tr(cron::Text::requestingUser));
    prepareCommand(QLatin1String(talvix::kUserDataCommand));
    if (!m_client->sendFormRequest(HttpTalvixClient::ResultTable, 0))
        return failUser(m_client->errorString);
    if (m_client->data.isEmpty())
        return failUser(cron::tr(cron::Text::noUserData));
    if (!m_client->data.first().isObject())
        return failUser(cron::tr(cron::Text::badData));
    // The scheduler's session is open already: no token, and no organisation name needed.
    const talvix::UserDataRules rules{false, false, QString()};
    UserInfo user;
    CompanyInfo company;
    const talvix::UserDataProblem problem =
        talvix::readUserData(m_client->data.first().toObject(), rules, &user, &company);
    if (!problem.ok())
        return failUser(cron::tr(userFieldText(problem.field)));
    m_userId = user.id;
    m_userStatus = user.status;
    m_userType = user.userType;
    m_companyId = company.companyId;
    return true;
}

// An unsupported format ends the run before a request is sent, and the user must be read first
// because the address request needs the company id. Failures found here go only to m_lastError,
// whereas getUserData also logs its own.
bool ReadingsExport::runExport(const QDateTime &startTime, const talvix::ExportTask &task)
{
    if (task.fileformat != QLatin1String("txt") && task.fileformat != QLatin1String("csv")
        && task.fileformat != QLatin1String("xlsx")) {
        m_lastError = cron::tr(cron::Text::unsupportedFormat) + task.fileformat;
        return false;
    }
    if (!getUserData())
        return false;
    if (m_userStatus != activeStatus) {
        m_lastError = cron::tr(cron::Text::inactiveUser);
        return false;
    }
    info(cron::tr(cron::Text::requestingAddresses));
    prepareCommand(commandAddresses);
    m_client->params.insert(fieldCompanyId, QString::number(m_companyId));
    if (!m_client->sendFormRequest(HttpTalvixClient::ResultTable, 0)) {
        m_lastError = m_client->errorString;
        return false;
    }
    QList<ExportAddress> addresses;
    const talvix::ReplyRows rows(m_client->data);
    // Field faults collect in an error shared by the rows, so a row is checked once after its
    // fields are read, and the test below the loop catches the fault that stopped it.
    for (int index = 0; index < rows.size() && rows.ok(); ++index) {
        const talvix::ReplyRow row = rows.at(index);
        ExportAddress address;
        address.id = row.id(keyId);
        address.name = row.text(keyName);
        if (!row.ok())
            break;
        info(cron::tr(cron::Text::address) + address.name);
        addresses.append(address);
    }
    if (!rows.ok()) {
        m_lastError = rows.errorText();
        return false;
    }
    info(cron::tr(cron::Text::addressCount) + QString::number(addresses.size()));
    // An organisation without addresses counts as a successful run that writes no file.
    if (addresses.isEmpty())
        return true;
    if (task.fileformat == QLatin1String("xlsx"))
        return writeXlsx(addresses, startTime, task);
    return writeTextFiles(addresses, startTime, task);
}

// False means there are no usable current readings and the caller moves on to the next address.
// True means *current may be written, even if *previous stayed empty because the second request
// failed. Both outputs are cleared first, so rows of the address before cannot be written under
// this one.
bool ReadingsExport::fetchAddressReadings(const ExportAddress &address, const talvix::ExportTask &task,
                                          const QDateTime &startTime, const QString &announcement,
                                          ExportOutcome *writer, QJsonArray *current, PreviousRows *previous)
{
    *current = QJsonArray();
    previous->clear();
    info(announcement + address.name);
    // With currentMonth the task's day is placed in the start time's month: day 5 in a run started
    // on 17 March asks for 5 March. Otherwise the task's fixed date is used.
    const QDate date =
        task.currentMonth ? QDate(startTime.date().year(), startTime.date().month(), task.day) : task.date;
    const QString dateText = date.toString(talvix::TaskValues::dateFormat);

    prepareCommand(commandReadings);
    m_client->params.insert(fieldElectro, QString::number(task.edelectro));
    m_client->params.insert(fieldTeplo, QString::number(task.edteplo));
    m_client->params.insert(fieldVoda, QString::number(task.edvoda));
    m_client->params.insert(fieldGas, QString::number(task.edgas));
    m_client->params.insert(fieldCompanyId, QString::number(m_companyId));
    m_client->params.insert(fieldAddressId, QString::number(address.id));
    m_client->params.insert(fieldDate, dateText);
    m_client->params.insert(fieldDeltaDate, QString::number(task.srez));
    if (task.rescode != 0)
        m_client->params.insert(fieldResCode, QString::number(task.rescode));
    if (task.transkoef)
        m_client->params.insert(fieldTransKoef, QStringLiteral("1"));
    if (!m_client->sendFormRequest(HttpTalvixClient::ResultTable, 0)) {
        writer->fail(m_client->errorString);
        error(writer->errorText);
        info(cron::tr(cron::Text::skippingAddress));
        return false;
    }
    const QString problem = readingsProblem(m_client->data);
    if (!problem.isEmpty()) {
        writer->fail(problem);
        error(problem);
        info(cron::tr(cron::Text::skippingAddress));
        return false;
    }
    *current = m_client->data;
    info(cron::tr(cron::Text::deviceCount) + QString::number(current->size()));

    info(cron::tr(cron::Text::requestingPrevious) + address.name);
    // addMonths keeps the day where it can and otherwise takes the month's last day: 31 May gives
    // 30 April.
    const QDate previousDate = QDate::fromString(dateText, talvix::TaskValues::dateFormat).addMonths(-1);
    // Only the date is replaced; the command, address and filter fields are those inserted for the
    // first request, so prepareCommand must not be called in between. The new reply takes the
    // place of the old one in m_client->data, which is why *current was filled before.
    m_client->params.insert(fieldDate, previousDate.toString(talvix::TaskValues::dateFormat));
    if (!m_client->sendFormRequest(HttpTalvixClient::ResultTable, 0)) {
        // errorText is set without fail(), so the address is still written, without previous
        // values, and this text can reach lastError even after a successful run.
        writer->errorText = m_client->errorString;
        error(writer->errorText);
        info(cron::tr(cron::Text::noPrevious));
        return true;
    }
    const QString previousProblem = readingsProblem(m_client->data);
    if (!previousProblem.isEmpty()) {
        // Unlike a failed request, unusable previous data goes through fail(), yet true is
        // returned and the caller still gets the current rows.
        writer->fail(cron::tr(cron::Text::badPreviousData) + QLatin1Char(' ') + previousProblem);
        error(writer->errorText);
        return true;
    }
    for (const QJsonValue &value : qAsConst(m_client->data)) {
        const QJsonObject object = value.toObject();
        // A missing or non-numeric devId becomes -1; such rows and those with 0 are logged and
        // left out, since previous is keyed by device id.
        const int devId = object.value(keyDevId).toInt(-1);
        if (devId > 0)
            previous->insert(devId, object);
        else
            error(cron::tr(cron::Text::noDevId));
    }
    return true;
}

// Keeps the given order and skips an unknown code without using up a number: of A, X and B with X
// unknown, A becomes column 1 and B column 2.
void ReadingsExport::columnsFromCodes(const QStringList &codes)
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

// A text longer than 200 characters is logged and replaced by an empty one, not shortened. A JSON
// value that is not a string also comes out empty, as toString() does not convert numbers.
QString ReadingsExport::describedText(const QJsonValue &value, const char *badText)
{
    const QString text = value.toString();
    if (text.size() > maxTextLength) {
        error(cron::tr(badText) + text);
        return QString();
    }
    return lowerFirst(text);
}

// Takes the columns from the JSON description, or from the codes when there is no description or
// its "fields" list is missing or empty. A description that cannot be parsed or holds nothing is
// an error and does not fall back to the codes.
bool ReadingsExport::loadColumns(const QStringList &codes, const QString &description)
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
    if (described.isEmpty()) {
        if (codes.isEmpty())
            return false;
        columnsFromCodes(codes);
    }
    // If the codes were used above, described is empty and the loop adds nothing. Entries from the
    // 33rd on are dropped.
    for (int i = 0; i < described.size() && i < maxDescribedColumns; ++i) {
        const QJsonObject object = described.at(i).toObject();
        ExportColumn column;
        column.number = i + 1;
        // The keys in the object's own (sorted) order; a bad type ends the reading.
        for (auto it = object.constBegin(); it != object.constEnd(); ++it) {
            if (it.key() == keyType) {
                QString type = it.value().toString();
                if (type == typeValue)
                    type = typeVal1;
                // The break leaves only the key loop. As the keys come sorted, "length" and "name"
                // are already stored and "value" is skipped; the column is still appended, without
                // a key from here.
                if (!isValidFileName(type, maxTypeLength)) {
                    error(cron::tr(cron::Text::badType) + type);
                    break;
                }
                if (const talvix::ExportField *field = talvix::findExportField(type))
                    column.caption = field->caption;
                column.key = lowerFirst(type);
            } else if (it.key() == keyName) {
                column.name = describedText(it.value(), cron::Text::badName);
            } else if (it.key() == keyLength) {
                // A width that is not a number counts as 0 and becomes 5; 250 becomes 100.
                column.width = qBound(minWidth, it.value().toInt(0), maxWidth);
            } else if (it.key() == keyValue) {
                column.value = describedText(it.value(), cron::Text::badValue);
            }
        }
        m_columns.append(column);
    }
    return true;
}

// Clearing first makes a repeated call start afresh instead of appending. The codes are required
// even when a description supplies the columns: an empty task.fields ends in the no-columns
// message.
bool ReadingsExport::prepareColumns(const talvix::ExportTask &task)
{
    m_columns.clear();
    const QStringList codes = task.fields.split(QLatin1Char(','), Qt::SkipEmptyParts);
    if (codes.isEmpty() || !loadColumns(codes, task.fieldsXLSX)) {
        m_lastError = cron::tr(cron::Text::noColumns);
        return false;
    }
    return true;
}

bool ReadingsExport::writeTextFiles(const QList<ExportAddress> &addresses, const QDateTime &startTime,
                                    const talvix::ExportTask &task)
{
    if (!prepareColumns(task))
        return false;
    ExportOutcome outcome;
    ExportTextWriter writer(task, m_columns,
                            [this](vexa::LogType type, const QString &text) { m_context.log(type, text); });
    QJsonArray current;
    PreviousRows previous;
    for (const ExportAddress &address : addresses) {
        // The flag is looked at once per address, so a stop takes effect before the next address
        // is requested; commit() below is still called.
        if (m_stopped) {
            outcome.fail(cron::tr(cron::Text::watchdog));
            break;
        }
        if (!fetchAddressReadings(address, task, startTime, cron::tr(cron::Text::announceText), &outcome, &current,
                                  &previous))
            continue;
        writer.writeAddress(writer.fileName(startTime, address.name), address.name, current, previous, &outcome);
    }
    writer.commit(&outcome);
    m_lastError = outcome.errorText;
    return outcome.success;
}

bool ReadingsExport::writeXlsx(const QList<ExportAddress> &addresses, const QDateTime &startTime,
                               const talvix::ExportTask &task)
{
    ExportXlsxWriter writer(task, m_columns,
                            [this](vexa::LogType type, const QString &text) { m_context.log(type, text); });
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
        // The sheet is added before the readings are fetched, so an address whose fetch fails has
        // already taken its sheet and position; positions count from 1.
        if (!writer.addSheet(++position, address.name, &outcome))
            break;
        if (!fetchAddressReadings(address, task, startTime, cron::tr(cron::Text::announceXlsx), &outcome, &current,
                                  &previous))
            continue;
        if (!writer.writeAddress(address.name, current, previous, &outcome))
            break;
    }
    // Saving depends on the outcome still being a success, a condition the text export does not
    // put on commit().
    if (outcome.success)
        writer.save(writer.fileName(startTime), &outcome);
    m_lastError = outcome.errorText;
    return outcome.success;
}
