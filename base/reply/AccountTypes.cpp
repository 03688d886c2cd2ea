/*
 * Decides by range checks on the type number who may give or manage which accounts; a lower number
 * ranks higher, and the organisation's types form a band of their own.
 */
#include "reply/AccountTypes.h"

namespace talvix {

bool isOrganisationAccount(quint16 accountType)
{
    return accountType >= kFirstOrganisationAccount && accountType <= kLastOrganisationAccount;
}

namespace {

const quint16 kTopAccount = 1;
const quint16 kLastSystemType = 4;
const quint16 kLastSystemRole = kFirstOrganisationAccount - 1;

} // namespace

QList<quint16> assignableAccountTypes(quint16 userType)
{
    QList<quint16> types;
    // Type 129 passes this test but skips the first loop, so it gets only the organisation's
    // types.
    if (userType == 0 || userType > kFirstOrganisationAccount)
        return types;
    if (userType <= kLastSystemRole)
        for (quint16 type = userType; type <= kLastSystemType; ++type)
            types << type;
    for (quint16 type = kFirstOrganisationAccount; type <= kLastOrganisationAccount; ++type)
        types << type;
    return types;
}

bool mayManageAccount(quint16 userType, qint64 userCompanyId, quint16 accountType, qint64 accountCompanyId)
{
    if (userType == kTopAccount)
        return true;
    if (userType == kFirstOrganisationAccount)
        return isOrganisationAccount(accountType) && accountCompanyId == userCompanyId;
    // Rank alone counts here, whatever the company: type 2 may manage 2 and 130, not 1.
    return userType != 0 && userType <= kLastSystemRole && accountType >= userType;
}

} // namespace talvix
