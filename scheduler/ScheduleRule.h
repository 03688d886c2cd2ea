#pragma once

#include <QDate>
#include <QDateTime>

// Whether a monthly export task is due at a given local time.
struct ScheduleDecision
{
    enum Verdict { Run, RanToday, RanThisMonth, TooEarly };

    Verdict verdict = Run;
    int runDay = 0; // the day of the month from whose noon on the task may run
};

// day is 1..28 and srez 0..27, as the runner reads them; the run day day + srez is
// limited to the last day of the start time's month, so a monthly task runs every month.
ScheduleDecision scheduleDecision(const QDateTime &startTime, int day, int srez, bool onePerMonth,
                                  const QDate &lastDate);
