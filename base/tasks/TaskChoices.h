#pragma once

#include <QDate>
#include <QLatin1String>
#include <QString>
#include <QStringList>
#include <QVector>

namespace talvix {

// One item of a task editor's choice box: the form the task file stores and the text
// the user sees.
struct TaskChoice
{
    QString value;
    QString text;
};

// The stored forms of `codepage`, in the order the editor offers them.
const QStringList &codepageChoices();
// The items of `columndelimiter`: "tab", "space" and the five one-character delimiters.
const QVector<TaskChoice> &columnDelimiterChoices();
// The value formats: the `precisedelimiter` each stands for and its example; the item at
// wholeValueFormat drops the fractional part (`onlyintval`).
const QVector<TaskChoice> &valueFormatChoices();
constexpr int wholeValueFormat = 3;
// The port speeds of an import task.
const QVector<int> &baudRateChoices();

// The stored forms of `endlineformat`.
namespace EndLineForms {
inline const QLatin1String cr("cr");
inline const QLatin1String lf("lf");
inline const QLatin1String crlf("crlf");
} // namespace EndLineForms

// A fixed date as the editor shows it: a day past 28, the last one it offers, becomes
// the 28th of the same month.
QDate editorDate(const QDate &date);

} // namespace talvix
