#pragma once

#include <QList>

namespace module {
class Interface;
}

namespace talvix {
namespace test {

// The rows of a module's access rule test, in the columns accountType, loggedIn and
// allowed: each of the account types allowed when logged in and refused when logged out
// (rows "<type>" and "<type>, logged out"), and account type 0 refused (row "0").
void addAccessRuleRows(const QList<int>& allowedTypes);

// Compares the module's answer for the current row of addAccessRuleRows. Fails the running
// test through QTest's macros.
void verifyAccessRule(module::Interface* module);

// The module allows logged-in users of each account type of allowed and refuses those of
// refused, each type named in the failure. Fails the running test through QTest's macros.
void verifyAllowedTo(module::Interface* module, const QList<int>& allowed, const QList<int>& refused);

} // namespace test
} // namespace talvix
