#pragma once

#include <QDate>
#include <QLocale>
#include <QString>

// Month and weekday names and date formats are Russian whatever the machine's locale:
// the users read Russian, and the client, the scheduler's logs and every export show the
// same names. Number conversions that say so keep the C locale (QLocale::c()).
namespace vexa {

// The locale of every date text with names or the locale's own formats.
QLocale dateLocale();

// A month on its own, as the month pickers' titles show it: "Декабрь 2026" (the
// nominative name; the locale's "MMMM" is the genitive one of a full date).
QString monthYearText(const QDate &date, const QString &separator = QStringLiteral(" "));

// Makes dateLocale() the program's default locale (QLocale(), the widgets' locale);
// both programs call it once at start, before any window is made.
void useDateLocale();

} // namespace vexa
