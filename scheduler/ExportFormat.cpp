/*
 * Reads delimiters and checks file name parts and date patterns for an export task, with no state
 * beyond tables and expressions built on first use.
 */
#include "ExportFormat.h"

#include <QRegularExpression>
#include <QStringList>

QChar parseDelimiter(const QString &text, QChar defaultChar, bool *exact)
{
    if (exact)
        *exact = true;
    if (text.isEmpty())
        return defaultChar;
    struct Name
    {
        QStringList names;
        QChar character;
    };
    static const QVector<Name> names = {
        {{QStringLiteral("tab"), QStringLiteral("\\t"), QStringLiteral("\t"), QStringLiteral("<tab>")}, QChar(9)},
        {{QStringLiteral("space"), QStringLiteral("\\s"), QStringLiteral("<space>")}, QChar(32)},
        {{QStringLiteral("cr"), QStringLiteral("\\r"), QStringLiteral("\r"), QStringLiteral("<cr>")}, QChar(13)},
        {{QStringLiteral("lf"), QStringLiteral("\\n"), QStringLiteral("\n"), QStringLiteral("<lf>")}, QChar(10)},
    };
    // Names match in any letter case, so "TAB" gives character 9; the fallback below takes its
    // character from the text as written.
    const QString lower = text.toLower();
    for (const Name &name : names) {
        if (name.names.contains(lower))
            return name.character;
    }
    if (exact)
        *exact = text.size() == 1;
    return text.at(0);
}

bool isValidFileName(const QString &text, int maxLength)
{
    if (text.length() > maxLength)
        return false;
    // The search is for something forbidden, so an empty text passes. The Unicode option makes \W
    // count Cyrillic letters as word characters, which lets them through.
    static const QRegularExpression forbidden(QStringLiteral("((?![\\. -]+)[\\W]+)|([-]{2,})"),
                                              QRegularExpression::UseUnicodePropertiesOption);
    return !forbidden.match(text).hasMatch();
}

bool isValidDateFormat(const QString &text, int maxLength)
{
    if (text.length() > maxLength)
        return false;
    static const QString part = QStringLiteral("([y]{2}|[y]{4}|[d]{1,4}|[M]{1,4})");
    static const QString sep = QStringLiteral("[/. \\-]{1}");
    static const QString sep2 = QStringLiteral("[[/. \\-]{1}");
    // The alternatives cover both separators, none, only the second and only the first. The
    // three-argument arg() fills the repeated places in one pass.
    static const QRegularExpression pattern(
        QStringLiteral("((^%1%2%1%3%1$)|(^%1%1%1$)|(^%1%1%3%1$)|(^%1%2%1%1$))").arg(part, sep, sep2));
    return pattern.match(text).hasMatch();
}
