#include "reply/AccountTypes.h"

namespace talvix {

bool isOrganisationAccount(quint16 accountType)
{
    return accountType >= kFirstOrganisationAccount && accountType <= kLastOrganisationAccount;
}

} // namespace talvix
