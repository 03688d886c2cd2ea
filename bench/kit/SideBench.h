#pragma once

#include <QMap>
#include <QString>
#include <QStringList>
#include <QVector>

#include <functional>

namespace bench {

// A benchmark of sides (the project's code and the plain code it is measured against)
// that measures each side in a process of its own, so that no side runs on a heap or
// caches another one grew, and the order of the sides decides nothing.
//
// Run without arguments, the program starts itself once per side and round, the sides
// in turn and in reversed order every other round, and prints its figures as lines
//     RESULT<TAB>figure<TAB>project<TAB>anchor<TAB>goal
// (see bench/README.md) and what a plain side leaves out as NOTE<TAB>text. Run with
// "--side NAME" it is one such process: it prepares what all sides share, runs one
// repetition with the heap counted (which is also its warm-up), then the timed
// repetitions, and prints one line of its measures for the first process to read. A
// figure's time is the fastest repetition of all processes of its side (its processor
// time that same repetition's), its heap peak the highest.
class SideBench
{
public:
    enum class Quantity {
        Time,        // wall time of a repetition
        CpuTime,     // processor time (all threads) of the repetition whose wall time is taken
        HeapPeak,    // most heap in use above the start of the counted repetition
        Rate,        // work units per second of wall time
        TimePerUnit, // wall time per work unit
    };

    struct Side
    {
        Side(const QString& sideName, const std::function<void()>& work, double workUnits = 1,
             const QString& workUnitName = QString())
            : name(sideName)
            , repetition(work)
            , units(workUnits)
            , unitName(workUnitName)
        {
        }

        QString name;
        std::function<void()> repetition;
        // Work units one repetition does (records, MiB), for Rate and TimePerUnit.
        double units;
        QString unitName;
        // On the shared machine a whole process now and then runs some 1.7 times slower
        // (its processor time too), at random; five processes a side make it unlikely
        // that every one of a side's is such a slow one.
        int rounds = 5;
        // Timed repetitions after the counted one; 0: the counted one is also timed.
        int repetitions = 2;
        // Built once in the side's own processes before anything is measured: what only
        // this side needs (a large reply of its own), so the other sides do not build it.
        std::function<void()> prepare;
        // Around each repetition, neither timed nor counted: what the side needs made
        // fresh each time but is not part of the measured work (a form with its table).
        std::function<void()> setUp;
        std::function<void()> tearDown;
    };

    struct Figure
    {
        QString title;
        QString side;
        Quantity quantity;
        // No anchor side: the goal is absolute ("≤ 1.5 s"); "-": kept for the record.
        QString anchorSide;
        QString goal;
        Quantity anchorQuantity;
    };

    explicit SideBench(const QString& name);

    // Built in every side process before anything is measured; shared by all sides.
    void setPreparation(const std::function<void()>& prepare) { preparation = prepare; }
    void addSide(const Side& side);
    // project against anchor (both in the same quantity) with a goal on the ratio, or
    // an absolute goal with an empty anchor.
    void addFigure(const QString& title, Quantity quantity, const QString& side, const QString& anchorSide,
                   const QString& goal);
    // project's quantity against another quantity of the anchor side (the CSV export's
    // wall time against its processor time).
    void addFigure(const QString& title, Quantity quantity, const QString& side, Quantity anchorQuantity,
                   const QString& anchorSide, const QString& goal);
    // The three figures of a table fill against the side "plain": the side's time against
    // an absolute goal, and its time and heap peak within the project's fill goals.
    void addFillFigures(const QString& title, const QString& side, const QString& timeGoal);
    // Said in the output: what a plain side does not do that the project side does.
    void addNote(const QString& note) { notes.append(note); }

    int run(int argc, char** argv);

    // Lets a side fail its process with a reason (a refused fill, a failed export).
    static void fail(const QString& reason);

private:
    struct Measures
    {
        QVector<double> wall;
        QVector<double> cpu;
        QVector<double> heap;
    };

    int runSide(const QString& name);
    int runAll(const QString& program);
    bool runProcess(const QString& program, const Side& side);
    double value(const Side& side, Quantity quantity) const;
    QString text(const Side& side, Quantity quantity) const;
    const Side* findSide(const QString& name) const;

    QString benchName;
    std::function<void()> preparation;
    QVector<Side> sides;
    QVector<Figure> figures;
    QStringList notes;
    QMap<QString, Measures> measured;
};

} // namespace bench
