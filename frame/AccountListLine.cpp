/*
 * Reads account list lines into fields and matches their object endings against full object names.
 */
#include "frame/AccountListLine.h"

#include "util/Conversions.h"

#include <QStringList>

namespace talvix {

AccountListLine parseAccountListLine(const QString& line)
{
    const QString trimmed = line.trimmed();
    QStringList parts = trimmed.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    // With fewer than two parts between spaces, ";" is tried: "k2;100" gives object "k2" and
    // number "100".
    if (parts.size() < 2)
        parts = trimmed.split(QLatin1Char(';'), Qt::SkipEmptyParts);
    AccountListLine result;
    if (parts.size() < 2) {
        result.number = trimmed;
        return result;
    }
    result.object = parts.at(0).toLower().trimmed();
    result.number = parts.at(1).trimmed();
    if (parts.size() > 2)
        result.resource = parts.at(2).toLower().trimmed();
    return result;
}

bool objectNameMatches(const QString& name, const QString& ending)
{
    const QString lower = name.toLower();
    // Only name is lower-cased here, so ending must be lower-case already, as parseAccountListLine
    // leaves it.
    if (ending.isEmpty() || !lower.endsWith(ending))
        return false;
    const int before = lower.size() - ending.size() - 1;
    // A negative index means the ending is the whole name. For "k12" and "2" the character before
    // is "1", so there is no match.
    return before < 0 || vexa::strToInt(QString(lower.at(before)).trimmed(), -1) < 0;
}

} // namespace talvix
