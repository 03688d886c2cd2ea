#pragma once

#include <QString>
#include <QVector>

// Calendar arithmetic, random passwords, facts about the system and the process, a
// wait that keeps the event loop running, and running a command line.
namespace vexa {

// 1 = Monday ... 7 = Sunday; -1 for years up to 1752, months outside 1-12 and days
// outside 1-31 (the day is not checked against the month's length).
int dayOfWeek(int year, int month, int day);
// The quotient taken towards minus infinity (for b > 0).
qint64 floorDiv(qint64 a, int b);
int floorDiv(int a, int b);
// Julian Day Number of a proleptic Gregorian date; negative years count before the
// common era, without a year 0.
qint64 julianDay(int year, int month, int day);
int julianDayOfWeek(int year, int month, int day);

qint64 randomSeedMsecs();
int randomSeed();
// At least four characters: letters with 3 digits (4 from length 11, 5 from 15) at
// random places, or digits only. Drawn from the system's secure random source.
QString randomPassword(int length, bool digitsOnly);

QString osName();
// Short name of the running Windows version; empty on other systems.
QString windowsVersion();
// True for a 32-bit process on 64-bit Windows.
bool isWow64();
int idealThreadCount();

// Waits while the thread's events go on; callers must expect re-entry.
void pause(int milliseconds);
// Runs the command line through the system's command processor and captures its
// standard output (trimmed). The time-out, clamped to 300..300000 ms, applies to the
// start and to the end separately.
bool runCommand(const QString &command, QString &output, int timeout);

// Processor load (0..1) since the previous call, in values[0]; the rest are 0.
// Returns the number of values filled. Its previous figures are process-wide.
int cpuLoad(double values[16]);
// The same into the vector; with a wait, the load over that wait.
bool cpuLoad(QVector<double> &loads, quint8 wait);

// Private (committed) bytes and working set of this process.
bool processMemory(quint64 &privateBytes, quint64 &workingSet);
bool processMemoryKiB(double &privateKiB, double &workingSetKiB);
bool processMemoryText(QString &text);

} // namespace vexa
