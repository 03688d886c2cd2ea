/*
 * Runs vexa::Log against real files in a temporary folder and checks the free functions that build
 * line prefixes, render log text as HTML and list log files. A typical test writes through a Log,
 * reads the file back with fileLines and compares by position: 14 characters of time, 6 of tag,
 * then the message. The Russian texts are part of what is checked, so rewording a banner or an
 * error in the log means changing it here too. One temporary folder serves the whole class, so
 * files left by one test are still there for the next. Qt Test runs initTestCase first and skips
 * the tests when it fails.
 */
#include "log/Log.h"
#include "log/LogFunctions.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

using vexa::Log;

namespace {

// The text has 25 characters, so 75 dashes are added to reach 100. The log has to pad its own
// banner to the same width for the comparisons to hold.
const QString StartBanner = QStringLiteral("----- Начало работы -----").leftJustified(100, QLatin1Char('-'));

// Gives the same empty list for a file that can't be opened and for one without content, so a test
// that must tell them apart has to check existence separately.
QStringList fileLines(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QStringList lines = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'));
    // A file ending in a line break splits into one extra empty piece, which is dropped here. Only
    // one is removed, so blank lines written on purpose stay countable. split gives at least one
    // element even for an empty file, so last() has something to return.
    if (lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

// Plain joining works because folder() ends with a slash, which namesTheFileInADatedFolder checks.
QString pathOf(const Log &log)
{
    return log.folder() + log.fileName();
}

} // namespace

class LogTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();

    void buildsLinePrefixes();
    void namesTheFileInADatedFolder();
    void countsNumbersDownAndNeverOverwrites();
    void writesLinesWithTimeAndTag();
    void takesUtcOrLocalTimesByTheStart_data();
    void takesUtcOrLocalTimesByTheStart();
    void writesBanners();
    void reportsOpeningAndWritingFailures();
    void stopsAfterAWriteError();

    void rendersLines_data();
    void rendersLines();
    void rendersEntriesAndFiles();
    void listsLogFiles();

private:
    QTemporaryDir m_dir;
};

void LogTest::initTestCase()
{
    QVERIFY(m_dir.isValid());
    // Local time has to run three hours ahead of UTC. On a machine set to UTC both clocks would
    // agree, and takesUtcOrLocalTimesByTheStart could not notice a log that uses the wrong one.
    if (qgetenv("TZ") != "Europe/Moscow")
        QFAIL("TZ must be Europe/Moscow (run through ctest)");
}

// Pins the layout that other tests cut by position: 14 characters for "[07:08:09.012]" and 6 for
// the tag with its space, 20 together.
void LogTest::buildsLinePrefixes()
{
    const QDateTime time(QDate(2024, 3, 5), QTime(7, 8, 9, 12));
    // The position in the list is the numeric value of the type, 0 to 6. Reordering the enum
    // without this list, or the other way round, fails the loop.
    const QStringList tags = {"[inf] ", "[wrn] ", "[err] ", "[<<<] ", "[>>>] ", "[txt] ", "[dbg] "};
    for (int kind = 0; kind < tags.size(); ++kind) {
        const QString prefix = vexa::logLinePrefix(vexa::LogType(kind), time);
        QCOMPARE(prefix, "[07:08:09.012]" + tags.at(kind));
        QCOMPARE(prefix.size(), 20);
    }
    // Values on either side of the known range give no prefix at all, not even the time. onLog
    // relies on this to write such text bare.
    QCOMPARE(vexa::logLinePrefix(vexa::LogType(7), time), QString());
    QCOMPARE(vexa::logLinePrefix(vexa::LogType(-1), time), QString());
}

void LogTest::namesTheFileInADatedFolder()
{
    const QString base = m_dir.filePath(QStringLiteral("logs"));
    const QDateTime local(QDate(2024, 3, 5), QTime(23, 59, 58, 7), Qt::LocalTime);
    // With false as the last argument the log is built without opening its file, which leaves room
    // to attach the spy before openFile is emitted. The folder is already known at this point.
    Log log(nullptr, local, base, false);
    QCOMPARE(log.folder(), base + "/2024/03/05/");
    QSignalSpy opened(&log, &Log::openFile);
    QVERIFY2(log.openLogFile(QString(), true), qPrintable(log.lastError()));
    // The name is hours, minutes, seconds, milliseconds and a two-digit number run together: 23 59
    // 58 007 99. An empty name passed to openLogFile selects this automatic naming.
    QCOMPARE(log.fileName(), QStringLiteral("23595800799.log"));
    QCOMPARE(opened.size(), 1);
    QCOMPARE(opened.at(0).at(0).toString(), base + "/2024/03/05/23595800799.log");
    QVERIFY(QFile::exists(pathOf(log)));

    // A UTC start names folder and file by its own fields, not by the local ones (+3 h).
    const QDateTime utc(QDate(2024, 12, 31), QTime(22, 30, 0), Qt::UTC);
    // The slash at the end of the base must not be doubled in the folder name.
    Log utcLog(nullptr, utc, base + "/", true);
    QCOMPARE(utcLog.folder(), base + "/2024/12/31/");
    QCOMPARE(utcLog.fileName(), QStringLiteral("22300000099.log"));

    // An empty base folder means the working folder; an invalid start the current time.
    const QString saved = QDir::currentPath();
    // The working folder is m_dir only while the constructor runs and is restored before folder()
    // is checked, so the log has to fix an absolute path at construction and not look it up later.
    QVERIFY(QDir::setCurrent(m_dir.path()));
    Log here(nullptr, QDateTime(), QString(), false);
    QVERIFY(QDir::setCurrent(saved));
    QCOMPARE(here.folder(), QDir(m_dir.path()).absolutePath() + QDate::currentDate().toString("/yyyy/MM/dd/"));
}

// All logs here share one start time, so the number at the end of the name is the sole difference.
// It begins at 99 and goes down to the first number no file has.
void LogTest::countsNumbersDownAndNeverOverwrites()
{
    const QDateTime start(QDate(2024, 3, 5), QTime(10, 0, 0));
    Log first(nullptr, start, m_dir.path(), true);
    QCOMPARE(first.fileName(), QStringLiteral("10000000099.log"));
    Log second(nullptr, start, m_dir.path(), true);
    QCOMPARE(second.fileName(), QStringLiteral("10000000098.log"));

    // A folder of a log's name does not take the number.
    QVERIFY(QDir().mkpath(second.folder() + "10000000097.log"));
    // Files 96 to 11 are taken by hand to save opening 86 logs. The four-digit field covers the
    // last two digits of the milliseconds and the number: "1000000" and "0096" make
    // 10000000096.log.
    for (int number = 96; number >= 11; --number) {
        QFile file(second.folder() + QStringLiteral("1000000%1.log").arg(number, 4, 10, QLatin1Char('0')));
        QVERIFY(file.open(QIODevice::WriteOnly));
    }
    // 99 and 98 exist as files, while 97 is a folder and so counts as free. The log picks it and
    // then fails to open it, which shows in lastError() and not in the name.
    Log third(nullptr, start, m_dir.path(), true);
    QCOMPARE(third.fileName(), QStringLiteral("10000000097.log"));
    QCOMPARE(third.lastError(), QStringLiteral("Не удалось создать лог-файл."));

    // The folder gives way to a real file of the same name. Now 99 down to 11 are taken without a
    // gap, and the next log has to land on 10.
    QVERIFY(QDir().rmdir(second.folder() + "10000000097.log"));
    QFile taken(second.folder() + "10000000097.log");
    QVERIFY(taken.open(QIODevice::WriteOnly));
    taken.close();
    Log fourth(nullptr, start, m_dir.path(), true);
    QCOMPARE(fourth.fileName(), QStringLiteral("10000000010.log"));

    // With 10 taken too the log takes the next free name instead of replacing one.
    QFile ten(second.folder() + "10000000010.log");
    // The fourth log is still open, but its banner can already be read from disk. The content is
    // kept to show that opening the fifth log did not truncate it.
    const QStringList before = fileLines(ten.fileName());
    Log fifth(nullptr, start, m_dir.path(), true);
    QCOMPARE(fifth.fileName(), QStringLiteral("10000000009.log"));
    QCOMPARE(fileLines(ten.fileName()), before);
}

// Sends entries of different shapes to one log and counts the lines: one banner from opening, two
// for the text with a line break, one bare, two for the text ending in a break and one for the
// null text, 7 in all. The debug entry adds nothing because the file was opened with the flag off.
void LogTest::writesLinesWithTimeAndTag()
{
    Log log(nullptr, QDateTime::currentDateTime(), m_dir.path(), false);
    QVERIFY(log.openLogFile(m_dir.filePath(QStringLiteral("lines/a.log")), false));
    QCOMPARE(log.folder(), m_dir.filePath(QStringLiteral("lines/")));
    log.onLog(vexa::LogDebug, QStringLiteral("hidden"));
    // Calling by name goes through the meta-object, so it works only while onLog is invokable with
    // exactly these argument types, as string-based connections need. A renamed parameter type
    // would still compile and fail here.
    QVERIFY(QMetaObject::invokeMethod(&log, "onLog", Q_ARG(vexa::LogType, vexa::LogWarning),
                                      Q_ARG(QString, QStringLiteral("первая\nвторая"))));
    log.onLog(vexa::LogType(9), QStringLiteral("abc"));
    log.onLog(vexa::LogError, QStringLiteral("конец\n"));
    log.onLog(vexa::LogInfo, QString());

    // Each entry is on disk when the call returns.
    const QStringList lines = fileLines(pathOf(log));
    QCOMPARE(lines.size(), 7);
    QCOMPARE(lines.at(0).mid(14), "[inf] " + StartBanner);
    // Both halves of one message carry the same time, so the clock is read once per entry and not
    // once per line.
    QCOMPARE(lines.at(1).left(14), lines.at(2).left(14));
    QCOMPARE(lines.at(1).mid(14), QStringLiteral("[wrn] первая"));
    QCOMPARE(lines.at(2).mid(14), QStringLiteral("[wrn] вторая"));
    QCOMPARE(lines.at(3), QStringLiteral("abc"));
    QCOMPARE(lines.at(4).mid(14), QStringLiteral("[err] конец"));
    // The break at the end of the error text yields a second line holding the prefix alone. It is
    // not trimmed away.
    QCOMPARE(lines.at(5).mid(14), QStringLiteral("[err] "));
    QCOMPARE(lines.at(6).mid(14), QStringLiteral("[inf] "));
    const QRegularExpression time(QStringLiteral("^\\[\\d\\d:\\d\\d:\\d\\d\\.\\d{3}\\]$"));
    QVERIFY(time.match(lines.at(1).left(14)).hasMatch());

    // Reopening after closing switches the debug flag; a second open fails and keeps the first.
    Log debug(nullptr, QDateTime::currentDateTime(), m_dir.path(), false);
    QVERIFY(debug.openLogFile(m_dir.filePath(QStringLiteral("lines/b.log")), true));
    QVERIFY(!debug.openLogFile(m_dir.filePath(QStringLiteral("lines/c.log")), true));
    QCOMPARE(debug.lastError(), QStringLiteral("Лог-файл уже открыт на запись."));
    // The check for an already open log comes before anything is created, so the refused name
    // leaves no file behind.
    QVERIFY(!QFile::exists(m_dir.filePath(QStringLiteral("lines/c.log"))));
    debug.onLog(vexa::LogDebug, QStringLiteral("shown"));
    QCOMPARE(fileLines(pathOf(debug)).last().mid(14), QStringLiteral("[dbg] shown"));
}

void LogTest::takesUtcOrLocalTimesByTheStart_data()
{
    QTest::addColumn<QDateTime>("start");
    QTest::addColumn<bool>("utc");
    QTest::newRow("utc") << QDateTime::currentDateTimeUtc() << true;
    // A start given as an offset of zero has to be treated like UTC and not like local time.
    QTest::newRow("zero offset") << QDateTime::currentDateTimeUtc().toOffsetFromUtc(0) << true;
    QTest::newRow("local +3") << QDateTime::currentDateTime() << false;
}

// Compares the time written in the line with the clock the start time calls for. Using the wrong
// clock would put them 3 hours, or 10800000 ms, apart, far beyond the minute allowed.
void LogTest::takesUtcOrLocalTimesByTheStart()
{
    QFETCH(QDateTime, start);
    QFETCH(bool, utc);
    Log log(nullptr, start, m_dir.path(), false);
    QVERIFY(log.openLogFile(m_dir.filePath(QStringLiteral("zone.log")), true));
    const QDateTime now = utc ? QDateTime::currentDateTimeUtc() : QDateTime::currentDateTime();
    log.onLog(vexa::LogInfo, QStringLiteral("x"));
    // Characters 1 to 12 are the time without its brackets. The last line is used because opening
    // the file writes a banner first.
    const QTime written = QTime::fromString(fileLines(pathOf(log)).last().mid(1, 12), QStringLiteral("HH:mm:ss.zzz"));
    QVERIFY(written.isValid());
    const int apart = qAbs(now.time().msecsTo(written));
    // Only times of day are compared, so an entry written just after midnight appears almost a day
    // off: 23:59:59.990 against 00:00:00.010 gives 86399980 ms, which the second condition
    // accepts.
    QVERIFY2(apart < 60000 || apart > 86400000 - 60000, qPrintable(written.toString()));
}

void LogTest::writesBanners()
{
    // A start 1234 ms in the past gives the running time in the end banner a known lower bound
    // without making the test wait.
    const QDateTime start = QDateTime::currentDateTime().addMSecs(-1234);
    // Allocated on the heap because the end banner and closeFile are expected from the destructor,
    // and both must be examined after it has run. The path is copied first, since the log can't be
    // asked afterwards.
    auto *log = new Log(nullptr, start, m_dir.path(), true);
    const QString path = pathOf(*log);
    QSignalSpy closed(log, &Log::closeFile);
    QVERIFY(log->writeStartBanner());
    delete log;
    QCOMPARE(closed.size(), 1);
    QCOMPARE(closed.at(0).at(0).toString(), path);

    const QStringList lines = fileLines(path);
    // One start banner comes from opening in the constructor, one from the explicit call, and the
    // end banner comes from the destructor.
    QCOMPARE(lines.size(), 3);
    QCOMPARE(lines.at(1).mid(14), "[inf] " + StartBanner);
    const QString end = lines.at(2).mid(20);
    // The trailing dashes vary with the number of digits in the running time, so the pattern
    // accepts any count and the total length of 100 is checked separately.
    const QRegularExpression pattern(QStringLiteral("^----- Окончание. Время работы: (\\d+) мсек. -----(-*)$"));
    const auto match = pattern.match(end);
    QVERIFY2(match.hasMatch(), qPrintable(end));
    QVERIFY(match.captured(1).toLongLong() >= 1234);
    QVERIFY(match.captured(1).toLongLong() < 60000);
    QCOMPARE(end.size(), 100);

    // The explicit end banner runs pending events first.
    Log open(nullptr, QDateTime::currentDateTime(), m_dir.path(), true);
    bool ran = false;
    // A zero timer fires only when the event loop is processed. As nothing else here runs events,
    // a true flag means writeEndBanner did it.
    QTimer::singleShot(0, [&ran] { ran = true; });
    QVERIFY(open.writeEndBanner());
    QVERIFY(ran);

    // A closed log writes no banner; its destructor emits nothing.
    auto *closedLog = new Log(nullptr, QDateTime::currentDateTime(), m_dir.path(), false);
    QSignalSpy none(closedLog, &Log::closeFile);
    QVERIFY(!closedLog->writeStartBanner());
    QVERIFY(!closedLog->writeEndBanner());
    QVERIFY(!closedLog->writeLine(vexa::LogInfo, QStringLiteral("x")));
    QCOMPARE(closedLog->lastError(), QStringLiteral("Лог-файл не открыт для записи."));
    delete closedLog;
    QCOMPARE(none.size(), 0);
}

// One log goes through three failures and then opens normally, so a failed attempt must not leave
// it in a state that blocks the next.
void LogTest::reportsOpeningAndWritingFailures()
{
    Log log(nullptr, QDateTime::currentDateTime(), m_dir.path(), false);
    // A name without a folder part is refused with the folder error and is not placed in the dated
    // folder.
    QVERIFY(!log.openLogFile(QStringLiteral("bare.log"), true));
    QCOMPARE(log.lastError(), QStringLiteral("Не удалось создать каталог для лог-файла."));

    // A plain file standing where a folder is needed makes creating the path fail, whatever rights
    // the user has.
    QFile blocker(m_dir.filePath(QStringLiteral("blocker")));
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    QVERIFY(!log.openLogFile(m_dir.filePath(QStringLiteral("blocker/sub/x.log")), true));
    QCOMPARE(log.lastError(), QStringLiteral("Не удалось создать каталог для лог-файла."));

    // Here the folder exists, but the name itself belongs to a folder, so the failure comes one
    // step later and has its own message.
    QVERIFY(QDir().mkpath(m_dir.filePath(QStringLiteral("adir/x.log"))));
    QVERIFY(!log.openLogFile(m_dir.filePath(QStringLiteral("adir/x.log")), true));
    QCOMPARE(log.lastError(), QStringLiteral("Не удалось создать лог-файл."));

    // A given name replaces the dated folder for later automatic names too.
    QVERIFY(log.openLogFile(m_dir.filePath(QStringLiteral("given/x.log")), true));
    QCOMPARE(log.folder(), m_dir.filePath(QStringLiteral("given/")));
}

// /dev/full can be opened, but writing to it fails for lack of space. So openFile is emitted
// first, the banner written on opening then fails, and the log closes itself and emits closeFile.
void LogTest::stopsAfterAWriteError()
{
    if (!QFile::exists(QStringLiteral("/dev/full")))
        QFAIL("/dev/full is needed to provoke a write error");
    Log log(nullptr, QDateTime::currentDateTime(), m_dir.path(), false);
    QSignalSpy opened(&log, &Log::openFile);
    QSignalSpy closed(&log, &Log::closeFile);
    QVERIFY(!log.openLogFile(QStringLiteral("/dev/full"), true));
    QCOMPARE(log.lastError(), QStringLiteral("Ошибка при записи в лог-файл."));
    QCOMPARE(opened.size(), 1);
    QCOMPARE(closed.size(), 1);
    QCOMPARE(closed.at(0).at(0).toString(), QStringLiteral("/dev/full"));
    // After the failure the log counts as closed, so later lines are refused with the "not open"
    // error and no further write is attempted.
    QVERIFY(!log.writeLine(vexa::LogInfo, QStringLiteral("dropped")));
    QCOMPARE(log.lastError(), QStringLiteral("Лог-файл не открыт для записи."));

    // The log may be opened again after the failure.
    QVERIFY(log.openLogFile(m_dir.filePath(QStringLiteral("after/x.log")), true));
    QVERIFY(log.writeLine(vexa::LogInfo, QStringLiteral("kept")));
}

// Mode 0 is plain text, 1 uses font tags and 2 uses styled spans. A line is cut into time, tag and
// message, each with its own colour, and the dark flag selects the other set of colours.
void LogTest::rendersLines_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<bool>("dark");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("html");

    const QString error = QStringLiteral("[10:00:00.000][err] a<b & \"c\"");
    QTest::newRow("span error light")
        << 2 << false << error
        << R"(<span style="color: #333333;">[10:00:00.000]</span><span style="color: #562873;">[err]</span>)"
           R"(<span style="color: #a50000;"><b><i> a&lt;b &amp; &quot;c&quot;</i></b></span><br>)";
    // Font mode passes the message through as it is, so markup inside it takes effect. Span mode,
    // in the row above, escapes it.
    QTest::newRow("font error dark, text unescaped")
        << 1 << true << error
        << R"(<font color="#929292">[10:00:00.000]</font><font color="#c88dee">[err]</font>)"
           R"(<font color="#ff4040"><b><i> a<b & "c"</i></b></font><br>)";
    // The tag is escaped in font mode as well, or "<<<" would break the markup.
    QTest::newRow("font received, tag escaped")
        << 1 << false << QStringLiteral("[10:00:00.000][<<<] <b>x</b>")
        << R"(<font color="#333333">[10:00:00.000]</font><font color="#562873">[&lt;&lt;&lt;]</font>)"
           R"(<font color="#003706"> <b>x</b></font><br>)";
    // Carriage returns at the end of the text are dropped, even several in a row.
    QTest::newRow("span warning dark")
        << 2 << true << QStringLiteral("[10:00:00.000][wrn] w\r\r")
        << R"(<span style="color: #929292;">[10:00:00.000]</span><span style="color: #c88dee;">[wrn]</span>)"
           R"(<span style="color: #ff9c54;"><i> w</i></span><br>)";
    QTest::newRow("plain keeps everything")
        << 0 << false << QStringLiteral("[10:00:00.000][dbg] <x>\nbare") << "[10:00:00.000][dbg] <x>\nbare\n";
    // With nothing after the 20 characters of prefix the line is not cut up. It is rendered whole
    // in the default colour.
    QTest::newRow("prefix of exactly 20 is text") << 2 << false << QStringLiteral("[10:00:00.000][inf] ")
                                                  << R"(<span style="color: #888888;">[10:00:00.000][inf] </span><br>)";
    // Tags are matched by case, so "[Inf]" is still cut out and coloured as a tag, but the message
    // gets the default colour.
    QTest::newRow("unknown tag")
        << 2 << false << QStringLiteral("[10:00:00.000][Inf] x")
        << R"(<span style="color: #333333;">[10:00:00.000]</span><span style="color: #562873;">[Inf]</span>)"
           R"(<span style="color: #888888;"> x</span><br>)";
    // An empty line becomes a space, or a non-breaking space in HTML, so it still takes up a row
    // on display.
    QTest::newRow("empty plain") << 0 << false << QString() << " \n";
    QTest::newRow("empty font") << 1 << false << QString() << R"(<font color="#888888">&nbsp;</font><br>)";
    QTest::newRow("empty span dark") << 2 << true << QString() << R"(<span style="color: #8f8f8f;">&nbsp;</span><br>)";
    // "[1:00:00.000 ]" is no well-formed time but has 14 characters, which is enough, since the
    // cut goes by position. The row also shows that several lines in one text are rendered one by
    // one.
    QTest::newRow("every kind dark")
        << 2 << true
        << QStringLiteral("[1:00:00.000 ][inf] a\n[1:00:00.000 ][>>>] b\n[1:00:00.000 ][txt] c\n[1:00:00.000 ][dbg] d")
        << R"(<span style="color: #929292;">[1:00:00.000 ]</span><span style="color: #c88dee;">[inf]</span><span style="color: #ffffff;"> a</span><br>)"
           R"(<span style="color: #929292;">[1:00:00.000 ]</span><span style="color: #c88dee;">[&gt;&gt;&gt;]</span><span style="color: #dd69bb;"> b</span><br>)"
           R"(<span style="color: #929292;">[1:00:00.000 ]</span><span style="color: #c88dee;">[txt]</span><span style="color: #d8d8d8;"> c</span><br>)"
           R"(<span style="color: #929292;">[1:00:00.000 ]</span><span style="color: #c88dee;">[dbg]</span><span style="color: #00ddc6;"> d</span><br>)";
}

void LogTest::rendersLines()
{
    QFETCH(int, mode);
    QFETCH(bool, dark);
    QFETCH(QString, text);
    QFETCH(QString, html);
    QCOMPARE(vexa::logLineToHtml(mode, text, dark), html);
}

void LogTest::rendersEntriesAndFiles()
{
    const QDateTime time(QDate(2024, 3, 5), QTime(1, 2, 3, 4));
    // Entries are joined by line breaks without one at the end, unlike logLineToHtml, which ends
    // its last line with a break too.
    QCOMPARE(vexa::logEntryToHtml(0, time, vexa::LogSent, QStringLiteral("a\nb"), false),
             QStringLiteral("[01:02:03.004][>>>] a\n[01:02:03.004][>>>] b"));
    QCOMPARE(vexa::logEntryToHtml(2, time, vexa::LogInfo, QStringLiteral("x"), false),
             QStringLiteral(
                 R"(<span style="color: #333333;">[01:02:03.004]</span><span style="color: #562873;">[inf]</span>)"
                 R"(<span style="color: #000000;"> x</span>)"));
    // A type without a tag gives no prefix, and the spaces around the text are kept.
    QCOMPARE(vexa::logEntryToHtml(1, time, vexa::LogType(8), QStringLiteral("  bare  "), false),
             QStringLiteral(R"(<font color="#888888">  bare  </font>)"));
    QVERIFY(vexa::logEntryToHtml(0, vexa::LogError, QStringLiteral("now"), false).startsWith(QLatin1Char('[')));

    Log log(nullptr, QDateTime::currentDateTime(), m_dir.path(), true);
    log.onLog(vexa::LogError, QStringLiteral("сбой"));
    QFile append(pathOf(log));
    QVERIFY(append.open(QIODevice::Append));
    // The length is given because the text holds a zero byte, at which a plain C string would end:
    // 4 + 1 + 6 + 2 = 13 bytes.
    append.write(QByteArray("zero\0hidden\r\n", 13));
    append.close();
    const QString plain = vexa::logFileToHtml(0, pathOf(log), false);
    const QStringList lines = plain.split(QLatin1Char('\n'));
    // The pieces are the banner, the error, "zero" cut at the zero byte, a space for the empty
    // text after the last line break, and the empty piece that split adds.
    QCOMPARE(lines.size(), 5);
    QVERIFY(lines.at(1).endsWith(QStringLiteral("[err] сбой")));
    QCOMPARE(lines.at(2), QStringLiteral("zero"));
    QCOMPARE(lines.at(3), QStringLiteral(" "));
    QVERIFY(vexa::logFileToHtml(2, pathOf(log), true).contains(QStringLiteral("<b><i> сбой</i></b>")));
    QCOMPARE(vexa::logFileToHtml(2, m_dir.filePath(QStringLiteral("missing.log")), false), QString());
}

// Only regular files ending in .log count. The folder, the .txt file and the symbolic link are
// placed there to be left out.
void LogTest::listsLogFiles()
{
    const QString base = m_dir.filePath(QStringLiteral("list"));
    const QString day = vexa::logDayFolder(base, QDate(2024, 3, 5));
    QCOMPARE(day, base + "/2024/03/05/");
    QVERIFY(QDir().mkpath(day + "folder.log"));
    for (const QString &name : {QStringLiteral("a.log"), QStringLiteral("b.log"), QStringLiteral("c.txt")}) {
        QFile file(day + name);
        QVERIFY(file.open(QIODevice::WriteOnly));
    }
    QVERIFY(QFile::link(day + "a.log", day + "link.log"));
    QStringList found = vexa::logFilesOfDay(base, QDate(2024, 3, 5));
    // Sorting keeps the comparison independent of the order in which the files are found.
    found.sort();
    QCOMPARE(found, (QStringList{"a.log", "b.log"}));
    QCOMPARE(vexa::logFilesOfDay(base + "/", QDate(2024, 3, 6)), QStringList());
    QCOMPARE(vexa::logFilesInDir(day).size(), 2);
}

// Creates a QCoreApplication without a GUI, which the zero timer in writesBanners needs in order
// to fire.
QTEST_GUILESS_MAIN(LogTest)
#include "LogTest.moc"
