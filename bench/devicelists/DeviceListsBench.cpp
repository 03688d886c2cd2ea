// The meters list's table from a canned 100,000-row "Get_DeviceTable" reply: JSON parse
// plus the module's own fill code (MeterRows), beside a plain fill of the same cell texts
// from the same parsed reply into plain QTableWidget items, in the same run. Targets: the
// module's path under 1.5 s and its peak memory within 1.5 times the plain path's.
// "peak_MB" is the heap a path holds beyond the reply bytes when its table is filled and
// the parsed reply is still alive (the transport keeps it until the next request).

#include "MeterRows.h"

#include <QApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTableWidget>

#include <benchmark/benchmark.h>
#include <malloc.h>

#include <memory>

namespace {

constexpr int kRows = 100000;
constexpr int kColumns = 8;

double heapMegabytes()
{
    const struct mallinfo2 info = mallinfo2();
    return double(info.uordblks + info.hblkhd) / (1024.0 * 1024.0);
}

QJsonObject meter(int index)
{
    const int flat = index % 200 + 1;
    const QString address = QStringLiteral("г. Тула, ул. Ленина, д. %1, кв. %2").arg(index / 200 + 1).arg(flat);
    return {{QStringLiteral("id"), 5000000 + index},
            {QStringLiteral("resCode"), 2 + index % 5},
            {QStringLiteral("loraDataFormat"), 0},
            {QStringLiteral("connectType"), 0},
            {QStringLiteral("wmbus"), QStringLiteral("ManId: BMT\nIdentNum: %1").arg(10000000 + index)},
            {QStringLiteral("devInfo"), QStringLiteral("Водосчетчик ВСХ-15\nЗаводской №: %1").arg(10000000 + index)},
            {QStringLiteral("install"), address},
            {QStringLiteral("abonent"), QStringLiteral("Абонент %1").arg(index)},
            {QStringLiteral("poverka"), QStringLiteral("2027-03-01")},
            {QStringLiteral("note"), index % 10 ? QString() : QStringLiteral("Общедомовой")}};
}

const QByteArray& reply()
{
    static const QByteArray bytes = [] {
        QJsonArray rows;
        for (int index = 0; index < kRows; ++index)
            rows.append(meter(index));
        const QJsonObject envelope = {
            {QStringLiteral("info"),
             QJsonObject{{QStringLiteral("resultType"), QStringLiteral("TABLE")}, {QStringLiteral("errorCode"), 0}}},
            {QStringLiteral("data"), rows}};
        return QJsonDocument(envelope).toJson(QJsonDocument::Compact);
    }();
    return bytes;
}

QJsonArray parsedRows()
{
    return QJsonDocument::fromJson(reply()).object().value(QLatin1String("data")).toArray();
}

void moduleFill(benchmark::State& state)
{
    reply();
    double peak = 0;
    for (auto _ : state) {
        const double before = heapMegabytes();
        auto table = std::make_unique<QTableWidget>();
        QJsonArray rows = parsedRows();
        plug_meters::MeterRows meters(table.get(), false, true);
        meters.setupColumns();
        QString error;
        if (!meters.fill(rows, &error) || table->rowCount() != kRows)
            state.SkipWithError("the module refused the reply");
        peak = heapMegabytes() - before;
        state.PauseTiming();
        rows = QJsonArray();
        table.reset();
        state.ResumeTiming();
    }
    state.counters["peak_MB"] = peak;
}

// The least code that shows the same texts: plain items, no data roles, no look.
void plainFill(benchmark::State& state)
{
    reply();
    double peak = 0;
    for (auto _ : state) {
        const double before = heapMegabytes();
        auto table = std::make_unique<QTableWidget>();
        QJsonArray rows = parsedRows();
        table->setUpdatesEnabled(false);
        table->setColumnCount(kColumns);
        table->setRowCount(rows.size());
        for (int row = 0; row < rows.size(); ++row) {
            const QJsonObject meter = rows.at(row).toObject();
            int column = 0;
            table->setItem(row, column++,
                           new QTableWidgetItem(QString::number(meter.value(QLatin1String("id")).toInt())));
            for (const char* name : {"wmbus", "devInfo", "install", "abonent", "poverka", "note"})
                table->setItem(row, column++, new QTableWidgetItem(meter.value(QLatin1String(name)).toString()));
            table->setItem(row, column,
                           new QTableWidgetItem(QString::number(meter.value(QLatin1String("resCode")).toInt())));
        }
        table->setUpdatesEnabled(true);
        peak = heapMegabytes() - before;
        state.PauseTiming();
        rows = QJsonArray();
        table.reset();
        state.ResumeTiming();
    }
    state.counters["peak_MB"] = peak;
}

} // namespace

BENCHMARK(plainFill)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(moduleFill)->Unit(benchmark::kMillisecond)->Iterations(3);

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
