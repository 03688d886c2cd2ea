#pragma once

#include <QString>

namespace talvix {

// One line of a personal account list file ("*.ls"): the end of the object's name, the
// account number and the resource in free text. Object and resource are lower-cased;
// a line of one field names only the account number.
struct AccountListLine
{
    QString object;
    QString number;
    QString resource;
};

// Splits on runs of spaces, else on ";"; every trimmed non-empty line reads.
AccountListLine parseAccountListLine(const QString& line);

// Whether an object named name is the one a list line means by its ending: the name ends
// with it (in any letter case) and no digit comes just before, so "2" is not "12".
bool objectNameMatches(const QString& name, const QString& ending);

} // namespace talvix
