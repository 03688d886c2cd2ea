/*
 * Gathers small system helpers: weekday and Julian day arithmetic, random seeds and passwords,
 * waiting, running a command, and CPU and memory figures. What depends on the operating system
 * comes from the platform functions, and the code here turns their raw counters into loads, KiB or
 * text. The CPU figures are differences between calls, so cpuLoad keeps the previous counters in
 * process-wide atomics. The other functions keep no changing state of their own.
 */
#include "util/SystemInfo.h"

#include "util/SystemPlatform.h"

#include <QDateTime>
#include <QEventLoop>
#include <QProcess>
#include <QRandomGenerator>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <atomic>

namespace vexa {

namespace {

const QString digitAlphabet = QStringLiteral("0123456789");
// Without i, l and o, which are easily taken for 1 and 0.
const QString letterAlphabet = QStringLiteral("qwertyupasdfghjkzxcvbnm");
// This has to stay above the 3 digits wanted for short passwords, or the loop that places digits
// would run out of letters and not end.
constexpr int minimumPasswordLength = 4;
constexpr int minimumCommandTimeout = 300;
constexpr int maximumCommandTimeout = 300000;
constexpr int cpuValueCount = 16;

// The previous call's figures of cpuLoad, shared by the whole process.
std::atomic<quint64> previousIdle{0};
std::atomic<quint64> previousBusy{0};

// A draw below bound from the system's secure source: passwords must not be predictable.
int draw(int bound)
{
    return int(QRandomGenerator::system()->bounded(quint32(bound)));
}

int passwordDigitCount(int length)
{
    if (length <= 10)
        return 3;
    return length <= 14 ? 4 : 5;
}

} // namespace

int dayOfWeek(int year, int month, int day)
{
    static const int monthOffsets[12] = {0, 3, 2, 5, 0, 3, 5, 1, 4, 6, 2, 4};
    if (year <= 1752 || month < 1 || month > 12 || day < 1 || day > 31)
        return -1;
    // January and February count as months of the year before, which puts the leap day at the end
    // of the year. For 1 January 2024, y is 2023 and the sum 0 + 2023 + 505 - 20 + 5 + 1 = 2514
    // leaves 1, a Monday; remainder 0 is Sunday, returned as 7.
    const int y = month < 3 ? year - 1 : year;
    const int r = (monthOffsets[month - 1] + y + y / 4 - y / 100 + y / 400 + day) % 7;
    return r == 0 ? 7 : r;
}

qint64 floorDiv(qint64 a, int b)
{
    // Division in C++ rounds towards zero; the shift makes negative values round down instead, so
    // -1 by 12 gives -1, not 0. The divisor must be positive.
    return a < 0 ? (a - (b - 1)) / b : a / b;
}

int floorDiv(int a, int b)
{
    return a < 0 ? (a - (b - 1)) / b : a / b;
}

qint64 julianDay(int year, int month, int day)
{
    // There is no year 0 in this count: year -1 becomes 0, so leap years fall right in the
    // formula.
    if (year < 0)
        ++year;
    // The year is made to start in March: a is 1 for January and February, otherwise 0, and m runs
    // from 0 (March) to 11 (February). For 1 January 2000, a = 1, y = 6799 and m = 10, with 306
    // days before the month, giving 2451545.
    const int a = floorDiv(14 - month, 12);
    const qint64 y = qint64(year) + 4800 - a;
    const int m = month + 12 * a - 3;
    return day + floorDiv(153 * m + 2, 5) + 365 * y + floorDiv(y, 4) - floorDiv(y, 100) + floorDiv(y, 400) - 32045;
}

int julianDayOfWeek(int year, int month, int day)
{
    const qint64 jd = julianDay(year, month, day);
    // Day 0 is a Monday, returned as 1; 2451545 leaves 5 and gives 6, Saturday. A negative
    // remainder is zero or below in C++, so the second form counts back from 7: day -1 gives 7 and
    // day -7 gives 1.
    return jd >= 0 ? int(jd % 7) + 1 : int((jd + 1) % 7) + 7;
}

qint64 randomSeedMsecs()
{
    static const QDateTime fixedMoment(QDate(2033, 3, 27), QTime(4, 10, 25, 666), Qt::LocalTime);
    // The value shrinks as the clock advances and turns negative after the fixed moment.
    return QDateTime::currentDateTime().msecsTo(fixedMoment);
}

int randomSeed()
{
    // The mask keeps the low 31 bits, so the seed is not negative even when the difference is.
    return int(randomSeedMsecs() & 0x7FFFFFFF);
}

QString randomPassword(int length, bool digitsOnly)
{
    const int n = qMax(length, minimumPasswordLength);
    QString password;
    password.reserve(n);
    if (digitsOnly) {
        for (int i = 0; i < n; ++i)
            password.append(digitAlphabet.at(draw(digitAlphabet.size())));
        return password;
    }
    for (int i = 0; i < n; ++i) {
        const QChar letter = letterAlphabet.at(draw(letterAlphabet.size()));
        // About one letter in three becomes upper case.
        password.append(draw(3) == 0 ? letter.toUpper() : letter);
    }
    for (int placed = 0, wanted = passwordDigitCount(length); placed < wanted;) {
        const int at = draw(n);
        // A position already holding a digit is drawn again, so exactly the wanted number of
        // letters is replaced: 3 up to length 10, 4 up to 14, 5 beyond.
        if (password.at(at).isDigit())
            continue;
        password[at] = digitAlphabet.at(draw(digitAlphabet.size()));
        ++placed;
    }
    return password;
}

QString osName()
{
    return platform::osName();
}

QString windowsVersion()
{
    return platform::windowsVersion();
}

bool isWow64()
{
    return platform::isWow64();
}

int idealThreadCount()
{
    return QThread::idealThreadCount();
}

void pause(int milliseconds)
{
    QTimer timer;
    timer.setSingleShot(true);
    timer.setInterval(milliseconds < 0 ? 1 : milliseconds);
    QEventLoop loop;
    QObject::connect(&timer, &QTimer::timeout, &loop, &QEventLoop::quit);
    timer.start();
    // The nested loop keeps handling events, user input included, so other slots may run before
    // this returns. Callers must expect their own state to change meanwhile.
    loop.exec(QEventLoop::AllEvents);
}

bool runCommand(const QString &command, QString &output, int timeout)
{
    // The limit applies to starting and finishing separately: a timeout of 0 becomes 300 ms, and
    // the call may take about 600.
    const int wait = qBound(minimumCommandTimeout, timeout, maximumCommandTimeout);
    QProcess process;
    process.start(platform::commandProgram(), platform::commandArguments(command));
    if (!process.waitForStarted(wait)) {
        output = QStringLiteral("Timeout wait for started");
        return false;
    }
    // On a timeout the QProcess destructor kills the process that is still running. True means
    // only that the command ended; its exit code is not looked at.
    if (!process.waitForFinished(wait)) {
        output = QStringLiteral("Timeout wait for finished");
        return false;
    }
    const QByteArray bytes = process.readAllStandardOutput();
    // The output is cut at the first NUL byte before decoding.
    output = QString::fromUtf8(bytes.constData(), int(qstrnlen(bytes.constData(), uint(bytes.size())))).trimmed();
    return true;
}

int cpuLoad(double values[16])
{
    std::fill(values, values + cpuValueCount, 0.0);
    platform::SystemTimes times;
    if (!platform::readSystemTimes(times)) {
        values[0] = -1;
        return 1;
    }
    const quint64 idle = previousIdle.exchange(times.idle);
    const quint64 busy = previousBusy.exchange(times.busy);
    const quint64 busyDelta = times.busy - busy;
    // The busy counter is treated as a total that includes idle time: idle up by 75 and busy by
    // 100 gives 1 - 0.75 = 0.25. The first call compares with zeros, so it covers the whole time
    // counted so far. An unchanged busy counter yields 1.0 instead of a division by zero.
    values[0] = busyDelta == 0 ? 1.0 : 1.0 - double(times.idle - idle) / double(busyDelta);
    return 1;
}

bool cpuLoad(QVector<double> &loads, quint8 wait)
{
    loads.clear();
    double values[cpuValueCount];
    int count = cpuLoad(values);
    // The first reading only sets the starting point, and the second covers the pause in
    // milliseconds. With wait 0 the figure spans the time since the last call from anywhere in the
    // process. Unreadable counters show up as -1 in loads, not as a false result.
    if (wait != 0) {
        pause(wait);
        count = cpuLoad(values);
    }
    for (int i = 0; i < count; ++i)
        loads.append(values[i]);
    return true;
}

bool processMemory(quint64 &privateBytes, quint64 &workingSet)
{
    platform::MemoryCounters counters;
    if (!platform::readMemoryCounters(counters))
        return false;
    privateBytes = counters.pagefileUsage;
    workingSet = counters.workingSetSize;
    return true;
}

bool processMemoryKiB(double &privateKiB, double &workingSetKiB)
{
    quint64 privateBytes = 0;
    quint64 workingSet = 0;
    if (!processMemory(privateBytes, workingSet))
        return false;
    privateKiB = double(privateBytes) / 1024;
    workingSetKiB = double(workingSet) / 1024;
    return true;
}

bool processMemoryText(QString &text)
{
    text.clear();
    platform::MemoryCounters c;
    if (!platform::readMemoryCounters(c))
        return false;
    // Chained arg() calls fill the lowest remaining marker, so their order must follow %1 to %9.
    text = QStringLiteral("PageFaultCount: %1\nPeakWorkingSetSize: %2 B\nWorkingSetSize: %3 B\n"
                          "QuotaPeakPagedPoolUsage: %4 B\nQuotaPagedPoolUsage: %5 B\n"
                          "QuotaPeakNonPagedPoolUsage: %6 B\nQuotaNonPagedPoolUsage: %7 B\n"
                          "PagefileUsage: %8 B\nPeakPagefileUsage: %9 B")
               .arg(c.pageFaultCount)
               .arg(c.peakWorkingSetSize)
               .arg(c.workingSetSize)
               .arg(c.quotaPeakPagedPoolUsage)
               .arg(c.quotaPagedPoolUsage)
               .arg(c.quotaPeakNonPagedPoolUsage)
               .arg(c.quotaNonPagedPoolUsage)
               .arg(c.pagefileUsage)
               .arg(c.peakPagefileUsage);
    return true;
}

} // namespace vexa
