/*
 * Supplies the Russian locale and a month title built from it.
 */
#include "DateLocale.h"

namespace vexa {

QLocale dateLocale()
{
    return QLocale(QLocale::Russian, QLocale::Russia);
}

QString monthYearText(const QDate &date, const QString &separator)
{
    const QString month = dateLocale().standaloneMonthName(date.month(), QLocale::LongFormat);
    // Only the first letter is raised; the rest stays as given.
    return month.left(1).toUpper() + month.mid(1) + separator + QString::number(date.year());
}

void useDateLocale()
{
    QLocale::setDefault(dateLocale());
}

} // namespace vexa
