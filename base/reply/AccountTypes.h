#pragma once

#include <QtGlobal>

namespace talvix {

// The account types of an organisation's own users (administrator, operator, user of
// one organisation): their records carry the organisation, and they see only its data.
inline constexpr quint16 kFirstOrganisationAccount = 129;
inline constexpr quint16 kLastOrganisationAccount = 131;
// The organisation's operator: account types up to this one may change records; the
// organisation's user (131) only looks.
inline constexpr quint16 kOrganisationOperatorAccount = 130;

bool isOrganisationAccount(quint16 accountType);

} // namespace talvix
