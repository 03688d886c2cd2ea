#pragma once

#include <QString>
#include <QStringList>

// What the system helpers need of the operating system, one source file per system.
namespace vexa::platform {

// Processor time since the system started, in the system's own ticks.
struct SystemTimes
{
    quint64 idle = 0;
    quint64 busy = 0; // all time, idle included
};

// The process's memory counters under the names of the memory text.
struct MemoryCounters
{
    quint64 pageFaultCount = 0;
    quint64 peakWorkingSetSize = 0;
    quint64 workingSetSize = 0;
    quint64 quotaPeakPagedPoolUsage = 0;
    quint64 quotaPagedPoolUsage = 0;
    quint64 quotaPeakNonPagedPoolUsage = 0;
    quint64 quotaNonPagedPoolUsage = 0;
    quint64 pagefileUsage = 0;
    quint64 peakPagefileUsage = 0;
};

bool readSystemTimes(SystemTimes &times);
bool readMemoryCounters(MemoryCounters &counters);
QString osName();
QString windowsVersion();
bool isWow64();
// The command processor and its arguments for one command line.
QString commandProgram();
QStringList commandArguments(const QString &command);
// The system's ordinary power-off command, started at once.
QString powerOffProgram();
QStringList powerOffArguments();
// Puts everything written to the file system that holds the path on the disk, with one
// wait; false when that cannot be done.
bool syncFileSystem(const QString &path);
// Renames source to target in one step, replacing an existing target (as QSaveFile
// commits): either target is the new file afterwards or it is untouched.
bool renameOverwrite(const QString &source, const QString &target);

} // namespace vexa::platform
