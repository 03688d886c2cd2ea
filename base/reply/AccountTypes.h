#pragma once

#include <QtGlobal>

namespace talvix {

// The account types of an organisation's own users (administrator, operator, user of
// one organisation): their records carry the organisation, and they see only its data.
inline constexpr quint16 kFirstOrganisationAccount = 129;
inline constexpr quint16 kLastOrganisationAccount = 131;

bool isOrganisationAccount(quint16 accountType);

} // namespace talvix
