/*
 * Maps the spellings people use for code pages and column delimiters to the one name that is
 * stored. Each public function tidies its input in its own way and searches its own table, built
 * once on first use. An empty result means the spelling is not known.
 */
#include "tasks/TaskAliases.h"

#include <QStringList>

namespace talvix {

namespace {

struct Alias
{
    QString stored;
    QStringList spellings;
};

// Compares whole strings exactly; the first row that contains the value wins.
QString lookUp(const QVector<Alias> &aliases, const QString &value)
{
    for (const Alias &alias : aliases) {
        if (alias.spellings.contains(value))
            return alias.stored;
    }
    return QString();
}

} // namespace

QString codepageFromAlias(const QString &value)
{
    static const QVector<Alias> aliases = {
        {QStringLiteral("UTF-8"), {QStringLiteral("utf-8"), QStringLiteral("utf8"), QStringLiteral("unix")}},
        {QStringLiteral("CP1251"), {QStringLiteral("cp1251"), QStringLiteral("cp-1251"), QStringLiteral("windows")}},
        {QStringLiteral("CP866"), {QStringLiteral("cp866"), QStringLiteral("cp-866"), QStringLiteral("dos")}},
        {QStringLiteral("KOI8-R"), {QStringLiteral("koi8-r"), QStringLiteral("koi8r")}},
    };
    // The input is lowered first, so new spellings in the table must be lower case or they can
    // never match.
    return lookUp(aliases, value.toLower());
}

QString columnDelimiterFromAlias(const QString &value)
{
    static const QVector<Alias> aliases = {
        {QStringLiteral("tab"), {QStringLiteral("tab"), QStringLiteral("<tab>"), QStringLiteral("\\t")}},
        {QStringLiteral("space"), {QStringLiteral("space"), QStringLiteral("<space>"), QStringLiteral("\\s")}},
        {QStringLiteral(";"), {QStringLiteral(";")}},
        {QStringLiteral(":"), {QStringLiteral(":")}},
        {QStringLiteral("|"), {QStringLiteral("|")}},
        {QStringLiteral("."), {QStringLiteral(".")}},
        {QStringLiteral("-"), {QStringLiteral("-")}},
    };
    // Only the ends are trimmed and case still counts: " tab " gives "tab", but "TAB" gives
    // nothing. A real tab or space character is trimmed away and matches no row.
    return lookUp(aliases, value.trimmed());
}

} // namespace talvix
