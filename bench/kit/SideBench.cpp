/*
 * Runs a benchmark as a parent process that starts the same program again for each side and round.
 * A child takes the runSide() path, measures its repetitions and prints one tab-separated SIDE
 * line. The parent, in runAll(), reads that line through runProcess(), gathers the numbers by side
 * name in the measured map and, after the last round, turns them into RESULT lines. Sides and
 * figures therefore have to be added before run(), and alike in parent and child, because the two
 * share nothing but the side's name and that line.
 */
#include "kit/SideBench.h"

#include "kit/HeapCounter.h"

#include <QCoreApplication>
#include <QProcess>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <memory>

namespace bench {

namespace {

const char kSideOption[] = "--side";
const char kSideLine[] = "SIDE";
const char kListSeparator = ',';
constexpr double kMebibyte = 1024.0 * 1024.0;
constexpr double kMega = 1e6;
constexpr double kMilli = 1e3;

double processorSeconds()
{
    timespec now = {};
    // This clock adds up the time of all threads, so a side working in parallel can show more
    // processor time than wall time.
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) * 1e-9;
}

// Times are taken from the fastest repetition, the one the rest of a shared machine
// disturbed least: it is what the work itself costs. Heap peaks barely vary; the
// highest is taken.
double fastest(const QVector<double>& values)
{
    return values.isEmpty() ? 0 : *std::min_element(values.cbegin(), values.cend());
}

// The processor time of the repetition with the least wall time, so that a wall time set
// beside a processor time compares one and the same repetition (the least processor time
// may come from another one, which the rest of the machine disturbed differently).
double processorTimeOfFastest(const QVector<double>& wall, const QVector<double>& cpu)
{
    if (wall.isEmpty() || wall.size() != cpu.size())
        return 0;
    // With wall times 1.2, 1.0, 1.1 and processor times 0.9, 0.95, 0.8 the result is 0.95, the
    // partner of 1.0, and not the smaller 0.8.
    return cpu.at(int(std::min_element(wall.cbegin(), wall.cend()) - wall.cbegin()));
}

double highest(const QVector<double>& values)
{
    return values.isEmpty() ? 0 : *std::max_element(values.cbegin(), values.cend());
}

QString joined(const QVector<double>& values)
{
    // QString::number writes a dot as the decimal point whatever the locale, so the comma is free
    // to separate the values and split() can read them back.
    QStringList texts;
    for (double value : values)
        texts << QString::number(value, 'g', 10);
    return texts.join(QLatin1Char(kListSeparator));
}

QVector<double> split(const QString& text)
{
    QVector<double> values;
    for (const QString& piece : text.split(QLatin1Char(kListSeparator), Qt::SkipEmptyParts))
        values << piece.toDouble();
    return values;
}

// Seconds as the log shows them.
QString shown(const QVector<double>& values)
{
    QStringList texts;
    for (double value : values)
        texts << QString::number(value, 'f', 3);
    return texts.join(QLatin1String(", "));
}

void printLine(const QStringList& fields)
{
    std::printf("%s\n", qUtf8Printable(fields.join(QLatin1Char('\t'))));
    // Flushed at once, so that the lines keep their order when the output goes to a pipe or a
    // file.
    std::fflush(stdout);
}

} // namespace

SideBench::SideBench(const QString& name)
    : benchName(name)
{
}

void SideBench::addSide(const Side& side)
{
    sides.append(side);
}

void SideBench::addFigure(const QString& title, Quantity quantity, const QString& side, const QString& anchorSide,
                          const QString& goal)
{
    figures.append({title, side, quantity, anchorSide, goal, quantity});
}

void SideBench::addFigure(const QString& title, Quantity quantity, const QString& side, Quantity anchorQuantity,
                          const QString& anchorSide, const QString& goal)
{
    figures.append({title, side, quantity, anchorSide, goal, anchorQuantity});
}

void SideBench::addFillFigures(const QString& title, const QString& side, const QString& timeGoal)
{
    const QString plain = QStringLiteral("plain");
    addFigure(title + QStringLiteral("time"), Quantity::Time, side, QString(), timeGoal);
    // This figure and the next are measured against a side named "plain"; unless the benchmark
    // adds one, both print as failed.
    addFigure(title + QStringLiteral("time beside plain fill"), Quantity::Time, side, plain, QStringLiteral("≤ 1.2×"));
    addFigure(title + QStringLiteral("heap peak beside plain fill"), Quantity::HeapPeak, side, plain,
              QStringLiteral("≤ 1.5×"));
}

void SideBench::fail(const QString& reason)
{
    std::fprintf(stderr, "side failed: %s\n", qUtf8Printable(reason));
    // The exit code is what tells the parent: runProcess() returns false and the side is listed as
    // failed.
    std::exit(EXIT_FAILURE);
}

int SideBench::run(int argc, char** argv)
{
    // The bound leaves room for the name after the option, so a "--side" that comes last is not
    // matched.
    for (int index = 1; index + 1 < argc; ++index) {
        if (qstrcmp(argv[index], kSideOption) == 0)
            return runSide(QString::fromLocal8Bit(argv[index + 1]));
    }
    return runAll(QString::fromLocal8Bit(argv[0]));
}

const SideBench::Side* SideBench::findSide(const QString& name) const
{
    for (const Side& side : sides) {
        if (side.name == name)
            return &side;
    }
    return nullptr;
}

int SideBench::runSide(const QString& name)
{
    const Side* side = findSide(name);
    if (!side)
        fail(QStringLiteral("no side %1").arg(name));
    if (preparation)
        preparation();
    if (side->prepare)
        side->prepare();
    double heap = 0;
    QVector<double> wall;
    QVector<double> cpu;
    // The bound is inclusive because repetition 0 is the counted one: with repetitions = 2 the
    // work runs three times and two of them are timed.
    for (int repetition = 0; repetition <= side->repetitions; ++repetition) {
        if (side->setUp)
            side->setUp();
        const bool counted = repetition == 0;
        const auto start = std::chrono::steady_clock::now();
        const double cpuStart = processorSeconds();
        if (counted) {
            // The counter lives only in this block, so the timed repetitions run with counting
            // off; its peak is read before it goes.
            const HeapCounter counter;
            side->repetition();
            heap = double(counter.peak());
        } else {
            side->repetition();
        }
        const double cpuSeconds = processorSeconds() - cpuStart;
        const double wallSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        if (!counted || side->repetitions == 0) {
            cpu << cpuSeconds;
            wall << wallSeconds;
        }
        if (side->tearDown)
            side->tearDown();
    }
    printLine({QLatin1String(kSideLine), joined(wall), joined(cpu), QString::number(heap, 'g', 12)});
    return EXIT_SUCCESS;
}

bool SideBench::runProcess(const QString& program, const Side& side)
{
    QProcess process;
    // A child's error output goes straight through, so the reason given to fail() is seen, while
    // its standard output stays captured for the parsing below.
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process.start(program, {QLatin1String(kSideOption), side.name});
    // The wait has no time limit, as a side may run long. It also returns false when the program
    // could not be started.
    if (!process.waitForFinished(-1) || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
        return false;
    for (const QByteArray& line : process.readAllStandardOutput().split('\n')) {
        const QStringList fields = QString::fromUtf8(line).split(QLatin1Char('\t'));
        // Anything else the side printed is passed over. A child that exits well but prints no
        // such line still counts as failed.
        if (fields.size() != 4 || fields.first() != QLatin1String(kSideLine))
            continue;
        Measures& measures = measured[side.name];
        // Appended, not replaced, so the figures draw on the repetitions of all rounds.
        measures.wall += split(fields.at(1));
        measures.cpu += split(fields.at(2));
        measures.heap << fields.at(3).toDouble();
        std::printf("%s\t%s: wall %s s, cpu %s s, heap peak %.1f MiB\n", qUtf8Printable(benchName),
                    qUtf8Printable(side.name), qUtf8Printable(shown(split(fields.at(1)))),
                    qUtf8Printable(shown(split(fields.at(2)))), fields.at(3).toDouble() / kMebibyte);
        std::fflush(stdout);
        return true;
    }
    return false;
}

int SideBench::runAll(const QString& program)
{
    std::unique_ptr<QCoreApplication> application;
    int argc = 1;
    char name[] = "bench";
    char* argv[] = {name, nullptr};
    // A program that has already made its own application object, such as one with widgets, keeps
    // it.
    if (!QCoreApplication::instance())
        application = std::make_unique<QCoreApplication>(argc, argv);
    QStringList failed;
    int rounds = 0;
    for (const Side& side : qAsConst(sides))
        rounds = std::max(rounds, side.rounds);
    for (int round = 0; round < rounds; ++round) {
        // A copy is reversed, so the order in which the sides were added stays intact for the next
        // round.
        QVector<Side> order = sides;
        if (round % 2)
            std::reverse(order.begin(), order.end());
        for (const Side& side : qAsConst(order)) {
            // A side with fewer rounds than the longest drops out early, and one that has failed
            // is not started again.
            if (round < side.rounds && !failed.contains(side.name) && !runProcess(program, side))
                failed << side.name;
        }
    }
    for (const Figure& figure : qAsConst(figures)) {
        const Side* side = findSide(figure.side);
        const Side* anchor = findSide(figure.anchorSide);
        const bool absolute = figure.anchorSide.isEmpty();
        // Worked out before any text is made, because side and anchor may be null here and are
        // dereferenced only when the figure is not broken. One failed anchor spoils both columns.
        const bool broken =
            !side || failed.contains(figure.side) || (!absolute && (!anchor || failed.contains(figure.anchorSide)));
        const QString project = broken ? QStringLiteral("failed") : text(*side, figure.quantity);
        const QString anchorText = absolute ? QStringLiteral("-")
                                   : broken ? QStringLiteral("failed")
                                            : text(*anchor, figure.anchorQuantity);
        printLine({QStringLiteral("RESULT"), figure.title, project, anchorText, figure.goal});
    }
    for (const QString& note : qAsConst(notes))
        printLine({QStringLiteral("NOTE"), benchName + QLatin1String(": ") + note});
    // Only failed sides change the exit code; the goals are printed as text and not compared with
    // the results.
    return failed.isEmpty() ? EXIT_SUCCESS : EXIT_FAILURE;
}

double SideBench::value(const Side& side, Quantity quantity) const
{
    // QMap::value() returns empty measures for a name it does not hold, without inserting one.
    const Measures measures = measured.value(side.name);
    switch (quantity) {
    case Quantity::Time:
        return fastest(measures.wall);
    case Quantity::CpuTime:
        return processorTimeOfFastest(measures.wall, measures.cpu);
    case Quantity::HeapPeak:
        return highest(measures.heap);
    case Quantity::Rate:
        // For example, 4,000,000 units in a fastest time of 2 s give 2,000,000 a second, which
        // text() shows as "2.00 M/s".
        return side.units / fastest(measures.wall);
    case Quantity::TimePerUnit:
        return fastest(measures.wall) / side.units;
    }
    return 0;
}

QString SideBench::text(const Side& side, Quantity quantity) const
{
    const double number = value(side, quantity);
    switch (quantity) {
    case Quantity::Time:
    case Quantity::CpuTime:
        return QString::number(number, 'f', 3) + QLatin1String(" s");
    case Quantity::HeapPeak:
        return QString::number(number / kMebibyte, 'f', 2) + QLatin1String(" MiB");
    case Quantity::Rate:
        return QString::number(number / kMega, 'f', 2) + QLatin1String(" M/s");
    case Quantity::TimePerUnit:
        return QString::number(number * kMilli, 'f', 2) + QLatin1String(" ms/") + side.unitName;
    }
    return QString();
}

} // namespace bench
