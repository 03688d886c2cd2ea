// The list frame filling the address list's table with 100,000 rows from a canned reply,
// beside a plain QTableWidget fill of the same cell texts in the same run. "held_MB" is
// the heap the filled table holds; the target is under 1.5 s and within 1.5 times the
// plain fill's memory.

#include "Form.h"

#include <QApplication>
#include <QHeaderView>
#include <QJsonArray>
#include <QJsonObject>
#include <QTableWidget>

#include <benchmark/benchmark.h>
#include <malloc.h>

#include <memory>

namespace {

constexpr int kRows = 100000;
constexpr int kColumns = 8;

const QJsonArray& reply()
{
    static const QJsonArray rows = [] {
        QJsonArray out;
        for (int row = 0; row < kRows; ++row)
            out.append(QJsonObject{
                {"id", 1000000 + row},
                {"name", QStringLiteral("г. Тула, ул. Профсоюзная, д. %1, корп. %2").arg(row % 400).arg(row % 7)},
                {"postIndex", QString::number(300000 + row % 900)},
                {"coordLat", QString::number(54.1 + row * 1e-6, 'f', 6)},
                {"coordLong", QString::number(37.5 + row * 1e-6, 'f', 6)},
                {"timeShift", 180},
                {"note", row % 3 ? QString() : QStringLiteral("Два подъезда, тепловой пункт в подвале")},
                {"data",
                 QJsonObject{{"fias", QStringLiteral("a1b2c3d4-%1-4f00-9000").arg(row, 6, 10, QLatin1Char('0'))}}}});
        return out;
    }();
    return rows;
}

// The address list's Form with its fill reachable.
class BenchForm : public plug_addresses::Form
{
public:
    BenchForm()
        : Form(nullptr, nullptr)
    {
    }
    bool fill(const QJsonArray& rows)
    {
        setTableHeader();
        return fillTable(rows);
    }
};

double heldMegabytes()
{
    const struct mallinfo2 info = mallinfo2();
    return double(info.uordblks + info.hblkhd) / (1024 * 1024);
}

// The texts of the plain fill's cells, as the list shows them.
QStringList cellTexts(const QJsonObject& record)
{
    return {QString::number(record.value("id").toInt()),
            record.value("name").toString(),
            record.value("postIndex").toString(),
            record.value("coordLat").toString(),
            record.value("coordLong").toString(),
            QString::number(record.value("timeShift").toInt()),
            record.value("note").toString(),
            record.value("data").toObject().value("fias").toString()};
}

void listFormFill(benchmark::State& state)
{
    const QJsonArray& rows = reply();
    double held = 0;
    for (auto _ : state) {
        const double before = heldMegabytes();
        auto form = std::make_unique<BenchForm>();
        if (!form->fill(rows))
            state.SkipWithError("fill failed");
        held = heldMegabytes() - before;
    }
    state.counters["held_MB"] = held;
    state.SetItemsProcessed(state.iterations() * kRows);
}

void plainTableFill(benchmark::State& state)
{
    const QJsonArray& rows = reply();
    double held = 0;
    for (auto _ : state) {
        const double before = heldMegabytes();
        auto table = std::make_unique<QTableWidget>();
        table->setColumnCount(kColumns);
        table->setUpdatesEnabled(false);
        table->setRowCount(rows.size());
        for (int row = 0; row < rows.size(); ++row) {
            const QStringList texts = cellTexts(rows.at(row).toObject());
            for (int column = 0; column < kColumns; ++column)
                table->setItem(row, column, new QTableWidgetItem(texts.at(column)));
        }
        table->setUpdatesEnabled(true);
        table->resizeColumnsToContents();
        held = heldMegabytes() - before;
    }
    state.counters["held_MB"] = held;
    state.SetItemsProcessed(state.iterations() * kRows);
}

} // namespace

BENCHMARK(listFormFill)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(plainTableFill)->Unit(benchmark::kMillisecond)->Iterations(3);

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    reply();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
