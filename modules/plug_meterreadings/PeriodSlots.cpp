/*
 * Translates zero-based row numbers into captions, chart categories and begun-or-not answers for a
 * period. The mode, the start date and the current moment are fixed at construction, and the mode
 * decides what a row stands for: row 0 is January, the first of the month, midnight or the start
 * date itself. The moment is handed in rather than read from the clock, so the answers of one
 * object agree with each other. No method changes the object, so calls may come in any order.
 */
#include "PeriodSlots.h"

#include "util/DateLocale.h"

namespace plug_meterreadings {

namespace {

const int kMonths = 12;
const int kHours = 24;
const char kDateFormat[] = "dd.MM.yyyy";

// "Январь" ... "Декабрь"; empty past December, so a longer year reply reads no further.
QString monthName(int month)
{
    if (month < 1 || month > kMonths)
        return QString();
    // The standalone form is the nominative in languages that inflect month names inside a date.
    const QString name = vexa::dateLocale().standaloneMonthName(month, QLocale::LongFormat);
    return name.left(1).toUpper() + name.mid(1);
}

} // namespace

PeriodSlots::PeriodSlots(Mode newMode, const QDate& newStart, const QDateTime& newNow)
    : mode(newMode)
    , start(newStart)
    , now(newNow)
{
}

QString PeriodSlots::modeWord() const
{
    switch (mode) {
    case Mode::Year:
        return QStringLiteral("year");
    case Mode::Month:
        return QStringLiteral("month");
    case Mode::Day:
        return QStringLiteral("day");
    case Mode::Period:
        return QStringLiteral("period");
    case Mode::None:
        break;
    }
    return QString();
}

QDate PeriodSlots::rowDate(int row) const
{
    // The month view counts from the 1st whatever day start holds. Row 30 of April asks for the
    // 31st and gives an invalid date, whose text is empty.
    if (mode == Mode::Month)
        return QDate(start.year(), start.month(), row + 1);
    return start.addDays(row);
}

QString PeriodSlots::caption(int row) const
{
    switch (mode) {
    case Mode::Year:
        return row < kMonths ? monthName(row + 1) + QLatin1Char('\n') + QString::number(start.year()) : QString();
    case Mode::Month:
    case Mode::Period:
        return rowDate(row).toString(QLatin1String(kDateFormat));
    case Mode::Day:
        return start.toString(QLatin1String(kDateFormat)) + QLatin1Char('\n') + QString::number(row) + tr(" ч.");
    case Mode::None:
        break;
    }
    return QString();
}

bool PeriodSlots::hasBegun(int row) const
{
    const QDate today = now.date();
    switch (mode) {
    case Mode::Year:
        // Compares first days of months, so the current month counts as begun: in March row 2
        // passes and row 3 does not.
        return row < kMonths && QDate(start.year(), row + 1, 1) <= QDate(today.year(), today.month(), 1);
    case Mode::Month:
    case Mode::Period:
        return rowDate(row).isValid() && rowDate(row) <= today;
    case Mode::Day:
        // The current hour counts as begun: at 14:35 today row 14 passes and row 15 does not.
        return row < kHours && QDateTime(start, QTime(row, 0)) <= QDateTime(today, QTime(now.time().hour(), 0));
    case Mode::None:
        break;
    }
    return false;
}

QString PeriodSlots::category(int row) const
{
    switch (mode) {
    case Mode::Year:
        return monthName(row + 1);
    case Mode::Month:
        return rowDate(row).toString(QStringLiteral("dd"));
    case Mode::Day:
        return QTime(row, 0).toString(QStringLiteral("hh:mm"));
    case Mode::Period:
    case Mode::None:
        break;
    }
    return start.addDays(row).toString(QStringLiteral("dd.MM.yy"));
}

int PeriodSlots::chartedRows(int rowCount) const
{
    int rows = rowCount;
    const QDate today = now.date();
    // A current period stops at the running slot: on 15 March at 14:35 the year gives 3 rows, the
    // month 15 and the day 15.
    if (mode == Mode::Year)
        rows = start.year() == today.year() ? today.month() : kMonths;
    else if (mode == Mode::Month && start.year() == today.year() && start.month() == today.month())
        rows = today.day();
    else if (mode == Mode::Day && start == today)
        rows = now.time().hour() + 1;
    // A reply shorter than the calendar must not make the chart read rows that are not there.
    return qMin(rows, rowCount);
}

QString PeriodSlots::axisTitle() const
{
    switch (mode) {
    case Mode::Year:
        return tr("Дата (месяц, ") + start.toString(QStringLiteral("yyyy")) + tr("г.)");
    case Mode::Month:
        return tr("Дата (число, ") + vexa::dateLocale().toString(start, QStringLiteral("MMM yyyy")) + tr("г.)");
    case Mode::Day:
        return tr("Дата (час, ") + start.toString(QLatin1String(kDateFormat)) + tr("г.)");
    case Mode::Period:
    case Mode::None:
        break;
    }
    return tr("Дата");
}

} // namespace plug_meterreadings
