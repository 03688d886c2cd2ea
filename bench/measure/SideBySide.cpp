/*
 * Runs each measured side as a fresh start of this executable and passes the figures back as one
 * tab-separated line on standard output. The child times its callback and prints the elapsed time
 * with its memory peak; the parent finds that line by its tag and field count. For a pair, both
 * sides run once unrecorded, then in alternating rounds whose samples are reduced to medians. A
 * failed run ends the pair at once, leaving the caller's results unwritten.
 */
#include "measure/SideBySide.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTextStream>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace talvix::bench {

namespace {

// Written by reportSide and matched by runSide, so the tag and the three-field layout must change
// in both together.
const char kSideTag[] = "SIDE";
const int kSideTimeoutMs = 30 * 60 * 1000;

double median(std::vector<double> values)
{
    // With an even count the upper of the two middle values is taken: four samples give index 2,
    // the third smallest. No samples give 0.
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values.at(values.size() / 2);
}

} // namespace

double peakResidentMegabytes()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : status.readAll().split('\n')) {
        // The label's six characters are cut off, then the first word of the rest is the number in
        // kB; 204800 kB becomes 200 MB.
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').first().toDouble() / 1024.0;
    }
    return 0;
}

void printResult(const QString& figure, const QString& project, const QString& anchor, const QString& goal)
{
    std::printf("RESULT\t%s\t%s\t%s\t%s\n", qPrintable(figure), qPrintable(project), qPrintable(anchor),
                qPrintable(goal));
    std::fflush(stdout);
}

bool reportSide(const std::function<bool()>& run)
{
    QElapsedTimer timer;
    timer.start();
    const bool done = run();
    // The clock is read before the peak is looked up, so reading /proc adds nothing to the time.
    const double elapsed = double(timer.nsecsElapsed()) / 1e6;
    if (!done) {
        std::fprintf(stderr, "the run failed\n");
        return false;
    }
    std::printf("%s\t%.1f\t%.1f\n", kSideTag, elapsed, peakResidentMegabytes());
    std::fflush(stdout);
    return true;
}

bool runSide(const QStringList& arguments, SideFigures* figures)
{
    QProcess child;
    // Only standard error is passed through; standard output stays captured for the search below.
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.start(QCoreApplication::applicationFilePath(), arguments);
    if (!child.waitForFinished(kSideTimeoutMs) || child.exitCode() != 0)
        return false;
    for (const QByteArray& line : child.readAllStandardOutput().split('\n')) {
        const QList<QByteArray> fields = line.split('\t');
        if (fields.size() == 3 && fields.first() == kSideTag) {
            figures->milliseconds = fields.at(1).toDouble();
            figures->peakMegabytes = fields.at(2).toDouble();
            return true;
        }
    }
    return false;
}

bool runPair(const QStringList& project, const QStringList& anchor, int rounds, SideFigures* projectFigures,
             SideFigures* anchorFigures)
{
    SideFigures figures;
    if (!runSide(project, &figures) || !runSide(anchor, &figures))
        return false;
    std::vector<double> projectTimes, projectPeaks, anchorTimes, anchorPeaks;
    for (int round = 0; round < rounds; ++round) {
        const bool projectFirst = round % 2 == 0;
        for (int turn = 0; turn < 2; ++turn) {
            // Even rounds give project then anchor, odd rounds anchor then project, so drift
            // within a round does not always favour the same side.
            const bool projectTurn = (turn == 0) == projectFirst;
            if (!runSide(projectTurn ? project : anchor, &figures))
                return false;
            (projectTurn ? projectTimes : anchorTimes).push_back(figures.milliseconds);
            (projectTurn ? projectPeaks : anchorPeaks).push_back(figures.peakMegabytes);
        }
    }
    *projectFigures = {median(projectTimes), median(projectPeaks)};
    *anchorFigures = {median(anchorTimes), median(anchorPeaks)};
    return true;
}

QString ratioText(double project, double anchor)
{
    return anchor > 0 ? QString::number(project / anchor, 'f', 2) + QChar(0x00D7) : QStringLiteral("-");
}

QString millisecondsText(double milliseconds)
{
    return QString::number(milliseconds, 'f', 0) + QStringLiteral(" ms");
}

QString megabytesText(double megabytes)
{
    return QString::number(megabytes, 'f', 1) + QStringLiteral(" MB");
}

} // namespace talvix::bench
