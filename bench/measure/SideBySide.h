#pragma once

#include <QString>
#include <QStringList>

#include <functional>

// What the side-by-side benchmarks share: every measured side runs in a process of its own
// (this same program started again with the side's name), so neither side inherits the heap
// or caches the other grew, and memory is the process's resident high-water mark.
namespace talvix::bench {

struct SideFigures
{
    double milliseconds = 0;
    double peakMegabytes = 0;
};

// The resident set high-water mark of this process (VmHWM), in MB.
double peakResidentMegabytes();

// One result line: "RESULT<tab>figure<tab>project<tab>anchor<tab>goal"; the anchor is "-" for
// an absolute goal.
void printResult(const QString& figure, const QString& project, const QString& anchor, const QString& goal);

// In a side's own process: prints "SIDE<tab>ms<tab>peak MB" after timing run; false when the
// run reported a failure.
bool reportSide(const std::function<bool()>& run);

// Starts this program with the arguments and reads the SIDE line it prints; false (with the
// child's output on stderr) when it fails.
bool runSide(const QStringList& arguments, SideFigures* figures);

// A warm-up run of each side, then rounds alternating which side goes first; the medians
// of the rounds.
bool runPair(const QStringList& project, const QStringList& anchor, int rounds, SideFigures* projectFigures,
             SideFigures* anchorFigures);

// "1.23×" of project against anchor, and "123 ms" / "45.6 MB".
QString ratioText(double project, double anchor);
QString millisecondsText(double milliseconds);
QString megabytesText(double megabytes);

} // namespace talvix::bench
