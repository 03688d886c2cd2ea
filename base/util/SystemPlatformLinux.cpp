#include "util/SystemPlatform.h"

#include <QFile>
#include <QVector>

#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

namespace vexa::platform {

namespace {

QByteArray readProcFile(const char *path)
{
    // /proc files report a size of 0, so read until the end rather than by size.
    QFile file(QString::fromLatin1(path));
    if (!file.open(QIODevice::ReadOnly))
        return QByteArray();
    return file.readAll();
}

// A "Name:   1234 kB" line of /proc/self/status in bytes; false when it is missing.
bool statusBytes(const QByteArray &status, const char *name, quint64 &bytes)
{
    const QByteArray key = QByteArray(name) + ':';
    for (const QByteArray &line : status.split('\n')) {
        if (!line.startsWith(key))
            continue;
        const QList<QByteArray> fields = line.mid(key.size()).simplified().split(' ');
        bool ok = false;
        const quint64 kib = fields.value(0).toULongLong(&ok);
        bytes = kib * 1024;
        return ok;
    }
    return false;
}

} // namespace

bool readSystemTimes(SystemTimes &times)
{
    // First line: "cpu user nice system idle iowait irq softirq steal guest guest_nice";
    // the guest times are already counted in user and nice.
    const QByteArray stat = readProcFile("/proc/stat");
    const QByteArray line = stat.left(stat.indexOf('\n')).simplified();
    const QList<QByteArray> fields = line.split(' ');
    if (fields.size() < 9 || fields.at(0) != "cpu")
        return false;
    QVector<quint64> ticks;
    for (int i = 1; i <= 8; ++i) {
        bool ok = false;
        ticks.append(fields.at(i).toULongLong(&ok));
        if (!ok)
            return false;
    }
    times.idle = ticks.at(3) + ticks.at(4);
    times.busy = 0;
    for (const quint64 t : ticks)
        times.busy += t;
    return true;
}

bool readMemoryCounters(MemoryCounters &counters)
{
    const QByteArray status = readProcFile("/proc/self/status");
    quint64 data = 0;
    quint64 stack = 0;
    MemoryCounters read;
    if (!statusBytes(status, "VmHWM", read.peakWorkingSetSize) || !statusBytes(status, "VmRSS", read.workingSetSize)
        || !statusBytes(status, "VmData", data) || !statusBytes(status, "VmStk", stack)
        || !statusBytes(status, "VmPeak", read.peakPagefileUsage))
        return false;
    // Private writable mappings are what the system commits for the process; it keeps
    // no peak of them, so the peak is that of the whole address space. No pool quotas
    // are charged to a process here: those counters stay 0.
    read.pagefileUsage = data + stack;

    // After the command name, which may hold blanks, in brackets: minflt and majflt
    // are the 8th and 10th fields.
    const QByteArray stat = readProcFile("/proc/self/stat");
    const int nameEnd = stat.lastIndexOf(')');
    if (nameEnd < 0)
        return false;
    const QList<QByteArray> fields = stat.mid(nameEnd + 1).simplified().split(' ');
    bool minorOk = false;
    bool majorOk = false;
    read.pageFaultCount = fields.value(7).toULongLong(&minorOk) + fields.value(9).toULongLong(&majorOk);
    if (!minorOk || !majorOk)
        return false;
    counters = read;
    return true;
}

QString osName()
{
    return QStringLiteral("Linux");
}

QString windowsVersion()
{
    return QString();
}

bool isWow64()
{
    return false;
}

QString commandProgram()
{
    return QStringLiteral("/bin/sh");
}

QStringList commandArguments(const QString &command)
{
    return {QStringLiteral("-c"), command};
}

QString powerOffProgram()
{
    return QStringLiteral("shutdown");
}

QStringList powerOffArguments()
{
    return {QStringLiteral("-P"), QStringLiteral("now")};
}

bool syncFileSystem(const QString &path)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool synced = ::syncfs(fd) == 0;
    ::close(fd);
    return synced;
}

bool renameOverwrite(const QString &source, const QString &target)
{
    return ::rename(QFile::encodeName(source).constData(), QFile::encodeName(target).constData()) == 0;
}

} // namespace vexa::platform
