/*
 * Fetches meter readings for export from the server with the profile's client. runExport() first
 * identifies the user through getUserData(), whose status and company id steer the rest, then
 * requests the address list and hands it to the text or xlsx writer. fetchAddressReadings()
 * supplies one address's rows for the chosen date and for a month earlier. Requests share
 * m_client: prepareCommand() must start a new command, and the next reply replaces data, so rows
 * needed later are copied out first.
 */
#include "Cron.h"

#include "CronTexts.h"

#include "http/HttpTalvixClient.h"
#include "tasks/TaskFile.h"

#include <QCoreApplication>
#include <QJsonValue>

#include <cmath>

using talvix::HttpTalvixClient;

namespace {

const QLatin1String commandUserData("Get_UserData");
const QLatin1String commandAddresses("Get_CompanyAddresses");
const QLatin1String commandReadings("Get_DevValuesFromAddress");
const QLatin1String fieldCommand("CMD");
const QLatin1String fieldAuth("Auth");
const QLatin1String fieldClientVersion("ClientVer");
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
const QLatin1String keyStatus("status");
const QLatin1String keyUserType("userType");
const QLatin1String keyCompanyId("companyId");
const QLatin1String keyName("name");
const QLatin1String keyDevId("devId");
constexpr quint8 activeStatus = 1;
// The highest quint8 value serves as the marker for a status the reply does not hold, so it cannot
// be used as a real status.
constexpr quint8 missingStatus = 255;
// User types 129 to 131, both ends included, must come with a company id.
constexpr quint16 firstCompanyType = 129;
constexpr quint16 lastCompanyType = 131;

// A server identifier: a whole JSON number in the 64-bit range, else the default.
qint64 jsonId(const QJsonValue &value, qint64 defaultValue = 0)
{
    if (!value.isDouble())
        return defaultValue;
    const double number = value.toDouble();
    // 12.0 is accepted and 12.5 is not. The limit lies just under 2 to the power of 63, about
    // 9.22e18, so the conversion below cannot overflow.
    if (number != std::floor(number) || std::fabs(number) > 9.2e18)
        return defaultValue;
    return qint64(number);
}

} // namespace

void Cron::prepareCommand(const QString &command)
{
    // Removes the fields of the previous command, which would otherwise be sent along with this
    // one.
    m_client->params.clear();
    m_client->url = m_serverUrl + cron::Server::clientScript;
    m_client->params.insert(fieldCommand, command);
    m_client->params.insert(fieldAuth, m_auth);
    m_client->params.insert(fieldClientVersion, QCoreApplication::applicationVersion());
}

// Returns false so that callers can record, log and leave in one statement.
bool Cron::failUser(const QString &text)
{
    m_lastError = text;
    error(text);
    return false;
}

// Fills m_userId, m_userStatus, m_userType and m_companyId from the first row of the reply. It
// returns false at the first value that is missing or unusable, so the members are valid as a set
// only after true.
bool Cron::getUserData()
{
    info(cron::tr(cron::Text::requestingUser));
    prepareCommand(commandUserData);
    if (!m_client->sendFormRequest(HttpTalvixClient::ResultTable, 0))
        return failUser(m_client->errorString);
    if (m_client->data.isEmpty())
        return failUser(cron::tr(cron::Text::noUserData));
    if (!m_client->data.first().isObject())
        return failUser(cron::tr(cron::Text::badData));
    const QJsonObject user = m_client->data.first().toObject();
    m_userId = jsonId(user.value(keyId));
    if (m_userId == 0)
        return failUser(cron::tr(cron::Text::badId));
    m_userStatus = quint8(user.value(keyStatus).toInt(missingStatus));
    if (m_userStatus == missingStatus)
        return failUser(cron::tr(cron::Text::badStatus));
    m_userType = quint16(user.value(keyUserType).toInt(0));
    if (m_userType == 0)
        return failUser(cron::tr(cron::Text::badUserType));
    // Reset first, so a user of another type sends company id 0 and not one left from an earlier
    // profile.
    m_companyId = 0;
    if (m_userType >= firstCompanyType && m_userType <= lastCompanyType) {
        m_companyId = jsonId(user.value(keyCompanyId));
        if (m_companyId == 0)
            return failUser(cron::tr(cron::Text::badCompanyId));
    }
    return true;
}

bool Cron::runExport(const QDateTime &startTime, const ExportTask &task)
{
    // Checked before the first request, so an unknown format costs no server call.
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
    for (const QJsonValue &value : qAsConst(m_client->data)) {
        // One malformed entry ends the export before any file is written, rather than leaving out
        // an address unnoticed.
        if (!value.isObject()) {
            m_lastError = cron::tr(cron::Text::badData);
            return false;
        }
        const QJsonObject object = value.toObject();
        ExportAddress address;
        address.id = jsonId(object.value(keyId));
        address.name = object.value(keyName).toString();
        info(cron::tr(cron::Text::address) + address.name);
        addresses.append(address);
    }
    info(cron::tr(cron::Text::addressCount) + QString::number(addresses.size()));
    // Having no addresses counts as success: no file is written, yet finishTask() still stores
    // lastDate.
    if (addresses.isEmpty())
        return true;
    if (task.fileformat == QLatin1String("xlsx"))
        return writeXlsx(addresses, startTime, task);
    return writeTextFiles(addresses, startTime, task);
}

// Returns false only when the current readings cannot be fetched, and the caller is to skip the
// address. Trouble with the earlier month still returns true, with previous empty or partly
// filled. Both outputs are emptied first, so no rows of the preceding address remain.
bool Cron::fetchAddressReadings(const ExportAddress &address, const ExportTask &task, const QDateTime &startTime,
                                const QString &announcement, ExportOutcome *writer, QJsonArray *current,
                                PreviousRows *previous)
{
    *current = QJsonArray();
    previous->clear();
    info(announcement + address.name);
    // A current-month task started on 17 March with day 5 asks for 5 March; otherwise the task's
    // own date is used.
    const QDate date = task.currentMonth ? QDate(startTime.date().year(), startTime.date().month(), task.day)
                                         : task.date;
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
    // Resource code 0 means no restriction to one code, so the field is left out altogether.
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
    *current = m_client->data;
    info(cron::tr(cron::Text::deviceCount) + QString::number(current->size()));

    // The current rows were copied above because this second request puts its reply into the same
    // data member.
    info(cron::tr(cron::Text::requestingPrevious) + address.name);
    // addMonths() keeps to the length of the month: 31 March becomes 28 or 29 February.
    const QDate previousDate = QDate::fromString(dateText, talvix::TaskValues::dateFormat).addMonths(-1);
    // Only the date is set again; the other fields stay from the first request, so
    // prepareCommand() must not be called in between.
    m_client->params.insert(fieldDate, previousDate.toString(talvix::TaskValues::dateFormat));
    if (!m_client->sendFormRequest(HttpTalvixClient::ResultTable, 0)) {
        // Sets the text without calling fail(), unlike the branch for the current readings, since
        // the address can still be exported without earlier values.
        writer->errorText = m_client->errorString;
        error(writer->errorText);
        info(cron::tr(cron::Text::noPrevious));
        return true;
    }
    for (const QJsonValue &value : qAsConst(m_client->data)) {
        if (!value.isObject()) {
            writer->fail(cron::tr(cron::Text::badPreviousData));
            error(writer->errorText);
            // Rows collected before the malformed one stay in previous, and the address is still
            // exported.
            break;
        }
        const QJsonObject object = value.toObject();
        // A missing or non-integer id becomes -1. Such rows, like those with id 0, are logged and
        // left out because they could not be matched to a device.
        const int devId = object.value(keyDevId).toInt(-1);
        if (devId > 0)
            previous->insert(devId, object);
        else
            error(cron::tr(cron::Text::noDevId));
    }
    return true;
}
