// The schedule rule of monthly export tasks.

#include "scheduler/ScheduleRule.h"

#include <QtTest>

// Each table row gives a moment, the task's settings and its last run, and expects both a verdict
// and the day of the month on which the run falls due.
class ScheduleRuleTest : public QObject
{
    Q_OBJECT

private slots:
    void decision_data();
    void decision();
};

// The verdict travels as an int, so the enum needs no metatype registration for the table.
void ScheduleRuleTest::decision_data()
{
    QTest::addColumn<QDateTime>("start");
    QTest::addColumn<int>("day");
    QTest::addColumn<int>("srez");
    QTest::addColumn<bool>("onePerMonth");
    QTest::addColumn<QDate>("lastDate");
    QTest::addColumn<int>("verdict");
    QTest::addColumn<int>("runDay");

    const auto at = [](int year, int month, int day, int hour) {
        return QDateTime(QDate(year, month, day), QTime(hour, 0));
    };
    // A valid date in a January long past, standing for a task that has not run yet.
    const QDate never(2000, 1, 1);
    // On the run day itself the limit is noon: 12:00 runs and 11:00, in the next row, is too
    // early.
    QTest::newRow("run day after noon") << at(2021, 7, 25, 12) << 25 << 0 << true << never << int(ScheduleDecision::Run)
                                        << 25;
    QTest::newRow("run day before noon") << at(2021, 7, 25, 11) << 25 << 0 << true << never
                                         << int(ScheduleDecision::TooEarly) << 25;
    // The day is compared before the hour, so 23:00 on the 24th does not count as past noon.
    QTest::newRow("day before") << at(2021, 7, 24, 23) << 25 << 0 << true << never << int(ScheduleDecision::TooEarly)
                                << 25;
    // The due day is day + srez: 25 + 2 = 27, so the 26th is too early.
    QTest::newRow("srez moves the day") << at(2021, 7, 26, 13) << 25 << 2 << true << never
                                        << int(ScheduleDecision::TooEarly) << 27;
    QTest::newRow("ran today") << at(2021, 7, 26, 13) << 25 << 0 << true << QDate(2021, 7, 26)
                               << int(ScheduleDecision::RanToday) << 25;
    // A last run on 2 July blocks the 26th although it came before the due day; only the month
    // counts.
    QTest::newRow("ran this month") << at(2021, 7, 26, 13) << 25 << 0 << true << QDate(2021, 7, 2)
                                    << int(ScheduleDecision::RanThisMonth) << 25;
    // The year must match too, or a run in July 2020 would block July 2021.
    QTest::newRow("same month of another year")
        << at(2021, 7, 26, 13) << 25 << 0 << true << QDate(2020, 7, 26) << int(ScheduleDecision::Run) << 25;
    // The default date is also in January, so comparing month numbers alone would stop this run.
    QTest::newRow("January after the default date")
        << at(2022, 1, 28, 13) << 25 << 0 << true << never << int(ScheduleDecision::Run) << 25;
    // Without onePerMonth even a run on the same day does not block another.
    QTest::newRow("several runs a month allowed")
        << at(2021, 7, 26, 13) << 25 << 0 << false << QDate(2021, 7, 26) << int(ScheduleDecision::Run) << 25;
    // An invalid last date counts as no earlier run.
    QTest::newRow("invalid last date") << at(2021, 7, 26, 13) << 25 << 0 << true << QDate()
                                       << int(ScheduleDecision::Run) << 25;
    // A run day past the month's end falls on its last day, so the task still runs.
    QTest::newRow("28 + 4 in July") << at(2021, 7, 31, 12) << 28 << 4 << true << never << int(ScheduleDecision::Run)
                                    << 31;
    // 28 + 4 = 32 is brought back to 28, and the noon limit then applies to that day.
    QTest::newRow("28 + 4 in February, before noon")
        << at(2021, 2, 28, 9) << 28 << 4 << true << never << int(ScheduleDecision::TooEarly) << 28;
    // 28 + 27 = 55 goes past two month ends, yet it becomes 29 and does not carry over into March.
    QTest::newRow("28 + 27 in a leap February")
        << at(2024, 2, 29, 15) << 28 << 27 << true << never << int(ScheduleDecision::Run) << 29;
}

void ScheduleRuleTest::decision()
{
    QFETCH(QDateTime, start);
    QFETCH(int, day);
    QFETCH(int, srez);
    QFETCH(bool, onePerMonth);
    QFETCH(QDate, lastDate);
    QFETCH(int, verdict);
    QFETCH(int, runDay);

    // The due day is checked for every verdict, including those that refuse the run.
    const ScheduleDecision decision = scheduleDecision(start, day, srez, onePerMonth, lastDate);
    QCOMPARE(int(decision.verdict), verdict);
    QCOMPARE(decision.runDay, runDay);
}

QTEST_GUILESS_MAIN(ScheduleRuleTest)
#include "tst_schedulerule.moc"
