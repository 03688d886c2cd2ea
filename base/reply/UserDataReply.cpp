/*
 * Fills the user and company records from one JSON row, checking fields in a fixed order and
 * stopping at the first failure. Values go straight into the caller's records, so these are
 * complete only when the result is ok(). Presence is tested apart from content, which lets the
 * caller tell Missing from Invalid.
 */
#include "reply/UserDataReply.h"

#include "reply/AccountTypes.h"
#include "reply/JsonNumbers.h"

#include <QJsonObject>

namespace talvix {

namespace {

const QLatin1String kId(kUserIdField);
const QLatin1String kAuthToken(kUserAuthTokenField);
const QLatin1String kLogin("login");
const QLatin1String kMail("mail");
const QLatin1String kPhone("phone");
const QLatin1String kStatus(kUserStatusField);
const QLatin1String kUserType(kUserTypeField);
const QLatin1String kDateReg("dateReg");
const QLatin1String kAvatarUrl("avatarURL");
const QLatin1String kCompanyId(kUserCompanyIdField);
const QLatin1String kCompanyName(kUserCompanyNameField);
const char kDateRegFormat[] = "yyyy-MM-dd HH:mm:ss";
const char kDateRegDefault[] = "2000-01-01 00:00:00";
// 255 is the record's own "invalid" status.
const qint64 kHighestStatus = 254;

UserDataProblem problem(UserDataProblem::Kind kind, QLatin1String field)
{
    return {kind, field};
}

} // namespace

UserDataProblem readUserData(const QJsonObject& row, const UserDataRules& rules, UserInfo* user, CompanyInfo* company)
{
    if (!row.contains(kId))
        return problem(UserDataProblem::Missing, kId);
    // The verdict on the id waits until the login is read, as one login may have id 0; a missing
    // token is therefore reported before a bad id.
    const bool idIsWhole = readWholeNumber(row.value(kId), &user->id);
    user->authToken = row.value(kAuthToken).toString();
    // A token that is null or no string reads as empty, so it too counts as Missing.
    if (rules.needsAuthToken && user->authToken.isEmpty())
        return problem(UserDataProblem::Missing, kAuthToken);
    user->login = row.value(kLogin).toString();
    user->mail = row.value(kMail).toString();
    user->phone = row.value(kPhone).toString();
    // A 0 passes only when the rules name a login and the row carries exactly that one; a number
    // that is not whole fails for any login.
    if (!idIsWhole || (user->id == 0 && (rules.zeroIdLogin.isEmpty() || user->login != rules.zeroIdLogin)))
        return problem(UserDataProblem::Invalid, kId);
    if (!row.contains(kStatus))
        return problem(UserDataProblem::Missing, kStatus);
    // A null status is present, so it is Invalid and not Missing.
    if (!readNumberAs(row.value(kStatus), &user->status, 0, kHighestStatus))
        return problem(UserDataProblem::Invalid, kStatus);
    if (!row.contains(kUserType))
        return problem(UserDataProblem::Missing, kUserType);
    if (!readNumberAs(row.value(kUserType), &user->userType, 1))
        return problem(UserDataProblem::Invalid, kUserType);
    // The default covers only an absent field; a text in another form gives an invalid date and no
    // problem.
    const QString dateReg = row.contains(kDateReg) ? row.value(kDateReg).toString() : QLatin1String(kDateRegDefault);
    user->dateReg = QDateTime::fromString(dateReg, QLatin1String(kDateRegFormat));
    user->loginMarkA = 1;
    user->loginMarkB = 1;
    user->avatarURL = row.value(kAvatarUrl).toString();
    // Relies on the type read just above, so it must stay after that check.
    if (!isOrganisationAccount(user->userType))
        return {};
    if (!row.contains(kCompanyId))
        return problem(UserDataProblem::Missing, kCompanyId);
    if (!readWholeNumber(row.value(kCompanyId), &company->companyId) || company->companyId == 0)
        return problem(UserDataProblem::Invalid, kCompanyId);
    if (!row.contains(kCompanyName)) {
        if (rules.needsCompanyName)
            return problem(UserDataProblem::Missing, kCompanyName);
        // The caller's company name stays as it was.
        return {};
    }
    company->companyName = row.value(kCompanyName).toString();
    return {};
}

} // namespace talvix
