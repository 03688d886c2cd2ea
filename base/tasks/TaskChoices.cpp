/*
 * Builds the fixed lists that fill a task editor's choice boxes, each one made on its first call
 * and then shared by reference, and fits a date to the days the editor offers.
 */
#include "tasks/TaskChoices.h"

#include "tasks/TaskFile.h"

#include <QDate>

namespace talvix {

const QStringList &codepageChoices()
{
    static const QStringList choices = {QStringLiteral("UTF-8"), QStringLiteral("CP1251"), QStringLiteral("CP866"),
                                        QStringLiteral("KOI8-R")};
    return choices;
}

const QVector<TaskChoice> &columnDelimiterChoices()
{
    static const QVector<TaskChoice> choices = {
        {QStringLiteral("tab"), QStringLiteral("<tab> - символ табуляции")},
        {QStringLiteral("space"), QStringLiteral("<space> - символ пробела")},
        {QStringLiteral(";"), QStringLiteral("; - точка с запятой")},
        {QStringLiteral(":"), QStringLiteral(": - двоеточие")},
        {QStringLiteral("|"), QStringLiteral("| - вертикальная черта")},
        {QStringLiteral("."), QStringLiteral(". - точка")},
        {QStringLiteral("-"), QStringLiteral("- - тире")},
    };
    return choices;
}

const QVector<TaskChoice> &valueFormatChoices()
{
    // Items 0 and 3 share the value ".", so the value alone cannot tell them apart;
    // wholeValueFormat must stay the index of the last one.
    static const QVector<TaskChoice> choices = {
        {QStringLiteral("."), QStringLiteral("123.45")},
        {QStringLiteral(","), QStringLiteral("123,45")},
        {QStringLiteral("-"), QStringLiteral("123-45")},
        {QStringLiteral("."), QStringLiteral("123")},
    };
    return choices;
}

const QVector<int> &baudRateChoices()
{
    static const QVector<int> choices = {1200, 2400, 4800, 9600, 19200, 38400, 57600, 115200};
    return choices;
}

QDate editorDate(const QDate &date)
{
    // January 31 becomes January 28; an invalid date has month 0 and day 0 and stays invalid.
    return QDate(date.year(), date.month(), clampDay(date.day()));
}

} // namespace talvix
