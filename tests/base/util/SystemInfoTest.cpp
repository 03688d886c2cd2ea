/*
 * Checks calendar arithmetic, random seeds and passwords, shell commands, pauses, and the load and
 * memory figures of the process and system. The calendar, division, password and command tests run
 * from data tables, and date results are also held against QDate. The tests of seed, pause,
 * time-out, load and memory work with live values, so they allow slack where exact equality cannot
 * be expected. QtTest runs the slots in the order declared, which matters because the memory test
 * has to come before the load test with its threads.
 */
#include "util/SystemInfo.h"

#include <QDate>
#include <QElapsedTimer>
#include <QRegularExpression>
#include <QSet>
#include <QThread>
#include <QTimer>
#include <QtTest>

#include <vector>

using namespace vexa;

class SystemInfoTest : public QObject
{
    Q_OBJECT

signals:
    void queued();

private slots:
    void weekDay_data();
    void weekDay();
    void division_data();
    void division();
    void julian_data();
    void julian();
    void julianMatchesQDate();
    void seed();
    void password_data();
    void password();
    void passwordsDiffer();
    void systemFacts();
    void pauseKeepsEventsGoing();
    void command_data();
    void command();
    void commandTimeouts();
    // Before the processor test, whose finished threads give their stacks back late.
    void memoryFigures();
    void processorLoad();
};

void SystemInfoTest::weekDay_data()
{
    QTest::addColumn<int>("year");
    QTest::addColumn<int>("month");
    QTest::addColumn<int>("day");
    QTest::addColumn<int>("expected");

    QTest::newRow("tuesday") << 2024 << 3 << 5 << 2;
    QTest::newRow("sunday is 7") << 2024 << 3 << 10 << 7;
    // 1 January 2021 was a Friday. A formula that counts January and February as the end of the
    // year before must lower the year too.
    QTest::newRow("january uses year before") << 2021 << 1 << 1 << 5;
    QTest::newRow("february") << 2000 << 2 << 29 << 2;
    QTest::newRow("1753 first valid") << 1753 << 1 << 1 << 1;
    QTest::newRow("1752 rejected") << 1752 << 12 << 31 << -1;
    QTest::newRow("month 13") << 2024 << 13 << 1 << -1;
    QTest::newRow("month 0") << 2024 << 0 << 1 << -1;
    QTest::newRow("day 32") << 2024 << 1 << 32 << -1;
    QTest::newRow("day 0") << 2024 << 1 << 0 << -1;
    // Only the range 1-31 is checked, not the month's length: 29 February 2024 was a Thursday (4),
    // so day 31 counts two further to Saturday (6).
    QTest::newRow("31 february computed") << 2024 << 2 << 31 << 6;
}

void SystemInfoTest::weekDay()
{
    QFETCH(int, year);
    QFETCH(int, month);
    QFETCH(int, day);
    QFETCH(int, expected);
    QCOMPARE(dayOfWeek(year, month, day), expected);
    const QDate date(year, month, day);
    // The first condition skips the rejected rows, of which 31 December 1752 is a valid QDate; the
    // second skips 31 February, which QDate does not accept.
    if (expected > 0 && date.isValid())
        QCOMPARE(expected, date.dayOfWeek());
}

void SystemInfoTest::division_data()
{
    QTest::addColumn<qint64>("a");
    QTest::addColumn<int>("b");
    QTest::addColumn<qint64>("expected");

    QTest::newRow("positive") << qint64(7) << 2 << qint64(3);
    // C++ division cuts towards zero and gives -3 here; rounding down gives -4.
    QTest::newRow("negative rounds down") << qint64(-7) << 2 << qint64(-4);
    QTest::newRow("negative exact") << qint64(-8) << 4 << qint64(-2);
    QTest::newRow("minus one") << qint64(-1) << 400 << qint64(-1);
    QTest::newRow("zero") << qint64(0) << 5 << qint64(0);
    QTest::newRow("large") << qint64(-10000000000LL) << 3 << qint64(-3333333334LL);
}

void SystemInfoTest::division()
{
    QFETCH(qint64, a);
    QFETCH(int, b);
    QFETCH(qint64, expected);
    QCOMPARE(floorDiv(a, b), expected);
    // Values that fit also go through the int overload; -10000000000 does not fit and would be
    // cut.
    if (a >= INT_MIN && a <= INT_MAX)
        QCOMPARE(qint64(floorDiv(int(a), b)), expected);
}

void SystemInfoTest::julian_data()
{
    QTest::addColumn<int>("year");
    QTest::addColumn<int>("month");
    QTest::addColumn<int>("day");
    QTest::addColumn<qint64>("expected");
    QTest::addColumn<int>("weekDay");

    QTest::newRow("2000") << 2000 << 1 << 1 << qint64(2451545) << 6;
    // Years -1 and 0 give the same day. That year is a leap year: 1721426 - 1721060 = 366 days to
    // the start of year 1.
    QTest::newRow("-1 raised to 0") << -1 << 1 << 1 << qint64(1721060) << 6;
    QTest::newRow("0") << 0 << 1 << 1 << qint64(1721060) << 6;
    QTest::newRow("1") << 1 << 1 << 1 << qint64(1721426) << 1;
    QTest::newRow("day zero of the count") << -4714 << 11 << 24 << qint64(0) << 1;
    // Day 0 is a Monday, so the weekday is the count modulo 7 plus 1. For -1 the remainder must be
    // 6, giving Sunday (7); the C++ operator % would give -1 and so 0.
    QTest::newRow("before day zero") << -4714 << 11 << 23 << qint64(-1) << 7;
    QTest::newRow("week before day zero") << -4714 << 11 << 17 << qint64(-7) << 1;
}

void SystemInfoTest::julian()
{
    QFETCH(int, year);
    QFETCH(int, month);
    QFETCH(int, day);
    QFETCH(qint64, expected);
    QFETCH(int, weekDay);
    QCOMPARE(julianDay(year, month, day), expected);
    QCOMPARE(julianDayOfWeek(year, month, day), weekDay);
}

void SystemInfoTest::julianMatchesQDate()
{
    // Qt's proleptic Gregorian calendar has no year 0 either.
    for (int year = -5000; year <= 3000; year += 7) {
        if (year == 0)
            continue;
        for (int month = 1; month <= 12; ++month) {
            // year & 15 is 0-15 for negative years too, so the day runs from 1 to 16 and exists in
            // each month. For -5000 it is 8, giving day 9.
            const QDate date(year, month, 1 + (year & 15));
            QCOMPARE(julianDay(year, month, date.day()), date.toJulianDay());
            QCOMPARE(julianDayOfWeek(year, month, date.day()), date.dayOfWeek());
        }
    }
}

void SystemInfoTest::seed()
{
    const QDateTime fixed(QDate(2033, 3, 27), QTime(4, 10, 25, 666), Qt::LocalTime);
    // The seed is the time left until a fixed local moment, so it falls as the clock moves on. The
    // 5 seconds allow for the time between the two clock readings.
    const qint64 expected = QDateTime::currentDateTime().msecsTo(fixed);
    QVERIFY(qAbs(randomSeedMsecs() - expected) < 5000);
    // The low 31 bits of the same count: never negative, moving with the clock.
    const int s = randomSeed();
    QVERIFY(s >= 0);
    QVERIFY(qAbs(qint64(s) - (expected & 0x7FFFFFFF)) < 5000);
}

void SystemInfoTest::password_data()
{
    QTest::addColumn<int>("length");
    QTest::addColumn<bool>("digitsOnly");
    QTest::addColumn<int>("size");
    QTest::addColumn<int>("digits");

    // Passwords have at least 4 characters. The number of digits grows in steps: 3 up to length
    // 10, 4 from 11 to 14, and 5 for 15 and 20.
    QTest::newRow("6") << 6 << false << 6 << 3;
    QTest::newRow("2 raised to 4") << 2 << false << 4 << 3;
    QTest::newRow("negative raised to 4") << -3 << false << 4 << 3;
    QTest::newRow("10") << 10 << false << 10 << 3;
    QTest::newRow("11") << 11 << false << 11 << 4;
    QTest::newRow("12") << 12 << false << 12 << 4;
    QTest::newRow("14") << 14 << false << 14 << 4;
    QTest::newRow("15") << 15 << false << 15 << 5;
    QTest::newRow("20") << 20 << false << 20 << 5;
    QTest::newRow("digits only") << 5 << true << 5 << 5;
    QTest::newRow("digits only short") << 1 << true << 4 << 4;
}

void SystemInfoTest::password()
{
    QFETCH(int, length);
    QFETCH(bool, digitsOnly);
    QFETCH(int, size);
    QFETCH(int, digits);
    // The letters i, l and o are missing in both cases, while all ten digits are allowed.
    const QRegularExpression alphabet(QStringLiteral("^[0-9qwertyupasdfghjkzxcvbnmQWERTYUPASDFGHJKZXCVBNM]+$"));
    for (int round = 0; round < 200; ++round) {
        const QString password = randomPassword(length, digitsOnly);
        QCOMPARE(password.size(), size);
        QVERIFY2(alphabet.match(password).hasMatch(), qPrintable(password));
        int count = 0;
        for (const QChar c : password)
            count += c.isDigit() ? 1 : 0;
        QCOMPARE(count, digits);
    }
}

void SystemInfoTest::passwordsDiffer()
{
    QSet<QString> seen;
    bool upper = false;
    bool lower = false;
    for (int i = 0; i < 500; ++i) {
        const QString password = randomPassword(8, false);
        // The set drops repeats. A generator seeded afresh on each call from a clock in
        // milliseconds would repeat itself in this fast loop and leave fewer than 500.
        seen.insert(password);
        upper = upper || password != password.toLower();
        lower = lower || password != password.toUpper();
    }
    QCOMPARE(seen.size(), 500);
    QVERIFY(upper && lower);
}

void SystemInfoTest::systemFacts()
{
    QCOMPARE(osName(), QStringLiteral("Linux"));
    QCOMPARE(windowsVersion(), QString());
    QVERIFY(!isWow64());
    QCOMPARE(idealThreadCount(), QThread::idealThreadCount());
    QVERIFY(idealThreadCount() >= 1);
}

void SystemInfoTest::pauseKeepsEventsGoing()
{
    int delivered = 0;
    connect(
        this, &SystemInfoTest::queued, this, [&] { ++delivered; }, Qt::QueuedConnection);
    emit queued();
    // A queued signal waits in the event queue until events are processed, so nothing has arrived
    // yet.
    QCOMPARE(delivered, 0);
    // Even a pause with a negative length must process the waiting events once.
    pause(-5);
    QCOMPARE(delivered, 1);

    bool fired = false;
    QTimer::singleShot(10, this, [&] { fired = true; });
    QElapsedTimer clock;
    clock.start();
    pause(60);
    QVERIFY(fired);
    // Ten milliseconds of slack, since a timer may wake a little early.
    QVERIFY(clock.elapsed() >= 50);

    emit queued();
    pause(0);
    QCOMPARE(delivered, 2);
}

void SystemInfoTest::command_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<QString>("expected");

    QTest::newRow("trimmed output") << "echo '  ok  '"
                                    << "ok";
    QTest::newRow("utf-8") << "printf 'Привет\\n'"
                           << "Привет";
    QTest::newRow("cut at zero byte") << "printf 'ab\\000cd'"
                                      << "ab";
    QTest::newRow("error output ignored") << "echo out; echo err >&2"
                                          << "out";
    QTest::newRow("exit code ignored") << "echo done; exit 3"
                                       << "done";
    QTest::newRow("quotes and pipes") << "echo \"a b\" | tr a-z A-Z"
                                      << "A B";
}

void SystemInfoTest::command()
{
    QFETCH(QString, command);
    QFETCH(QString, expected);
    QString output;
    QVERIFY(runCommand(command, output, 5000));
    QCOMPARE(output, expected);
}

void SystemInfoTest::commandTimeouts()
{
    QString output;
    QElapsedTimer clock;
    clock.start();
    QVERIFY(!runCommand(QStringLiteral("sleep 5"), output, 300));
    QCOMPARE(output, QStringLiteral("Timeout wait for finished"));
    // Well under the 5 seconds of the sleep: the call must not wait for the command to end by
    // itself.
    QVERIFY(clock.elapsed() < 4000);

    // A time-out below 300 ms is raised to 300 ms.
    QVERIFY(runCommand(QStringLiteral("sleep 0.06; echo late"), output, 50));
    QCOMPARE(output, QStringLiteral("late"));
}

void SystemInfoTest::processorLoad()
{
    double values[16];
    // 9.0 is no valid load, so it shows which slots get written: the first gets the load, the
    // other 15 become 0. The caller's array needs room for all 16.
    std::fill(values, values + 16, 9.0);
    QCOMPARE(cpuLoad(values), 1);
    QVERIFY(values[0] >= 0.0 && values[0] <= 1.0);
    for (int i = 1; i < 16; ++i)
        QCOMPARE(values[i], 0.0);

    QVector<double> loads{5.0, 6.0};
    QVERIFY(cpuLoad(loads, 100));
    QCOMPARE(loads.size(), 1);
    QVERIFY2(loads.at(0) >= 0.0 && loads.at(0) <= 1.0, qPrintable(QString::number(loads.at(0))));

    // Keep every processor busy for a while: the load over that time is high.
    std::atomic<bool> stop{false};
    std::vector<QThread *> workers;
    for (int i = 0; i < QThread::idealThreadCount(); ++i) {
        workers.push_back(QThread::create([&stop] {
            volatile quint64 n = 0;
            while (!stop)
                n = n + 1;
        }));
        workers.back()->start();
    }
    QVERIFY(cpuLoad(loads, 250));
    // The flag must be set before wait(), or the threads never end. They hold a reference to it,
    // so they have to finish before it leaves scope, and deleting a QThread that still runs would
    // abort the program.
    stop = true;
    for (QThread *worker : workers) {
        worker->wait();
        delete worker;
    }
    QVERIFY2(loads.at(0) > 0.5 && loads.at(0) <= 1.0, qPrintable(QString::number(loads.at(0))));
}

void SystemInfoTest::memoryFigures()
{
    quint64 privateBytes = 0;
    quint64 workingSet = 0;
    QVERIFY(processMemory(privateBytes, workingSet));
    // The rough range of 1 MiB to 64 GiB catches a wrong unit: 20 MiB given in KiB would read
    // 20480 and fail.
    QVERIFY2(workingSet >= (1u << 20) && workingSet < (quint64(64) << 30), qPrintable(QString::number(workingSet)));
    QVERIFY2(privateBytes >= (1u << 16) && privateBytes < (quint64(64) << 30),
             qPrintable(QString::number(privateBytes)));

    // 64 MiB written to show up in both figures, in bytes.
    std::vector<char> block(64u << 20);
    // One write in each 4096-byte page makes the whole block resident.
    for (size_t i = 0; i < block.size(); i += 4096)
        block[i] = char(i);
    quint64 privateAfter = 0;
    quint64 workingAfter = 0;
    QVERIFY(processMemory(privateAfter, workingAfter));
    // Only 48 of the 64 MiB are asked for, as other memory may be given back between the two
    // readings.
    QVERIFY(workingAfter >= workingSet + (48u << 20));
    QVERIFY(privateAfter >= privateBytes + (48u << 20));

    double privateKiB = 0;
    double workingKiB = 0;
    QVERIFY(processMemoryKiB(privateKiB, workingKiB));
    // These figures come from a later reading, so they may differ by just under 4096 KiB, that is
    // 4 MiB.
    QVERIFY(qAbs(privateKiB - double(privateAfter) / 1024) < 4096);
    QVERIFY(qAbs(workingKiB - double(workingAfter) / 1024) < 4096);

    QString text = QStringLiteral("stale");
    QVERIFY(processMemoryText(text));
    const QRegularExpression shape(
        QStringLiteral("^PageFaultCount: (\\d+)\nPeakWorkingSetSize: (\\d+) B\nWorkingSetSize: (\\d+) B\n"
                       "QuotaPeakPagedPoolUsage: \\d+ B\nQuotaPagedPoolUsage: \\d+ B\n"
                       "QuotaPeakNonPagedPoolUsage: \\d+ B\nQuotaNonPagedPoolUsage: \\d+ B\n"
                       "PagefileUsage: (\\d+) B\nPeakPagefileUsage: (\\d+) B$"));
    const QRegularExpressionMatch match = shape.match(text);
    QVERIFY2(match.hasMatch(), qPrintable(text));
    QVERIFY(match.captured(1).toULongLong() > 1000); // touching 64 MiB faults in 16384 pages
    QVERIFY(match.captured(2).toULongLong() >= match.captured(3).toULongLong());
    // The text gives the peak before the current value for the working set but after it for the
    // page file, so the group numbers are the other way round here.
    QVERIFY(match.captured(5).toULongLong() >= match.captured(4).toULongLong());
    QVERIFY(block[4096] == char(4096));
}

QTEST_GUILESS_MAIN(SystemInfoTest)
#include "SystemInfoTest.moc"
