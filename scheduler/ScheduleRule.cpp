/*
 * Looks at the last run first and at the calendar second; Run is the default that remains when
 * neither objects. Without onePerMonth, or with an invalid lastDate, earlier runs are ignored.
 */
#include "ScheduleRule.h"

#include <algorithm>

namespace {

constexpr int firstRunHour = 12;

} // namespace

ScheduleDecision scheduleDecision(const QDateTime &startTime, int day, int srez, bool onePerMonth,
                                  const QDate &lastDate)
{
    ScheduleDecision decision;
    const QDate today = startTime.date();
    // Day 28 with srez 5 gives 33, cut to 30 in April: 11:59 on the 30th is too early, 12:00 is
    // not.
    decision.runDay = std::min(day + srez, today.daysInMonth());
    if (onePerMonth && lastDate.isValid()) {
        if (lastDate == today) {
            decision.verdict = ScheduleDecision::RanToday;
            return decision;
        }
        if (lastDate.year() == today.year() && lastDate.month() == today.month()) {
            decision.verdict = ScheduleDecision::RanThisMonth;
            return decision;
        }
    }
    if (today.day() < decision.runDay || (today.day() == decision.runDay && startTime.time().hour() < firstRunHour))
        decision.verdict = ScheduleDecision::TooEarly;
    return decision;
}
