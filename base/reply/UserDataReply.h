#pragma once

#include "iface/CompanyInfo.h"
#include "iface/UserInfo.h"

#include <QString>

class QJsonObject;

namespace talvix {

// The command whose reply's first row is the user's record.
inline constexpr char kUserDataCommand[] = "Get_UserData";
// The record's checked fields, as UserDataProblem::field names them.
inline constexpr char kUserIdField[] = "id";
inline constexpr char kUserAuthTokenField[] = "authToken";
inline constexpr char kUserStatusField[] = "status";
inline constexpr char kUserTypeField[] = "userType";
inline constexpr char kUserCompanyIdField[] = "companyId";
inline constexpr char kUserCompanyNameField[] = "companyName";

// What a caller demands of the record beyond the fields every caller needs (id, status,
// account type and, for an organisation's account, the organisation's id).
struct UserDataRules
{
    bool needsAuthToken = true;   // the login reply opens the server session
    bool needsCompanyName = true; // shown on the client's home page
    QString zeroIdLogin;          // the one login whose id may be 0; empty: none
};

// The first field of the record that failed, and how.
struct UserDataProblem
{
    enum Kind { None, Missing, Invalid };
    Kind kind = None;
    QString field;

    bool ok() const { return kind == None; }
};

// Reads a "Get_UserData" row into the records, checking the fields in the order the
// client always has: id present, session token, id not 0, status (0 to 254), account type
// (1 to 65535), then, for an organisation's account, its id (not 0) and name. A number
// that is not whole or out of its field's range is Invalid, never cut. The company record
// is touched only for an organisation's account. The caller words the message.
UserDataProblem readUserData(const QJsonObject& row, const UserDataRules& rules, UserInfo* user, CompanyInfo* company);

} // namespace talvix
