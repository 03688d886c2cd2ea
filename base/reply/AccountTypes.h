#pragma once

#include <QList>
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

// The rank rule of account management. The system-wide types run from 1 (highest) to 4;
// a user may give and change only types of the own rank or below: type 1 every type, a
// system-wide type t the types t to 4 and the organisation's types, an organisation's
// administrator (129) the organisation's types, and only within the own organisation.

// The account types the user may give, highest rank first.
QList<quint16> assignableAccountTypes(quint16 userType);
// Whether the user may change or delete an account of the type in the organisation.
bool mayManageAccount(quint16 userType, qint64 userCompanyId, quint16 accountType, qint64 accountCompanyId);

} // namespace talvix
