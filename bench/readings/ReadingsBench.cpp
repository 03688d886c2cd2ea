// The readings table for a full year by day (365 sub-periods) of an address with 500
// meters, from a canned "Get_PeriodValues" reply: JSON parse plus the module's own fill
// (ReadingsFill: texts, colours, whole-period totals, residential sums, sizing, merged
// subscriber cells), beside a plain fill of the same final texts and colours from the
// same parsed reply into plain QTableWidget items, in the same run. Targets: the
// module's path under 3 s and its peak memory within 1.5 times the plain path's.
// "peak_MB" is the heap a path holds beyond the reply bytes when its table is filled and
// the parsed reply is still alive.

#include "frame/ReadingsFill.h"

#include "frame/ReadingsTable.h"
#include "metering/ValueTexts.h"

#include <QApplication>
#include <QDate>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTableWidget>

#include <benchmark/benchmark.h>
#include <malloc.h>

#include <memory>

namespace {

constexpr int kMeters = 500;
constexpr int kMetersPerObject = 2;
constexpr int kResourceCode = 2;
const QDate kStart(2023, 1, 1);
const QDate kEnd(2023, 12, 31);

double heapMegabytes()
{
    const struct mallinfo2 info = mallinfo2();
    return double(info.uordblks + info.hblkhd) / (1024.0 * 1024.0);
}

QStringList labels()
{
    return talvix::periodLabels(talvix::PeriodKind::Period, kStart, kEnd);
}

QJsonObject meter(int index, int days)
{
    QJsonArray valTable;
    double reading = 100 + index;
    for (int day = 0; day < days; ++day) {
        const double consumption = 0.125 * (1 + (index + day) % 4);
        reading += consumption;
        valTable.append(QJsonArray{QJsonObject{{QStringLiteral("titleId"), 5},
                                               {QStringLiteral("edId"), 10},
                                               {QStringLiteral("prefixNum"), 0},
                                               {QStringLiteral("postfixNum"), 0},
                                               {QStringLiteral("val"), QString::number(reading, 'f', 3)},
                                               {QStringLiteral("ras"), QString::number(consumption, 'f', 3)}}});
    }
    return {{QStringLiteral("id"), 5000000 + index},
            {QStringLiteral("info"), QStringLiteral("Водосчетчик ВСХ-15\nЗаводской №: %1").arg(10000000 + index)},
            {QStringLiteral("titleId"), 5},
            {QStringLiteral("edId"), 10},
            {QStringLiteral("resCode"), kResourceCode},
            {QStringLiteral("valTable"), valTable}};
}

const QByteArray& reply()
{
    static const QByteArray bytes = [] {
        const int days = labels().size();
        QJsonArray objects;
        for (int first = 0; first < kMeters; first += kMetersPerObject) {
            QJsonArray devices;
            for (int index = first; index < first + kMetersPerObject; ++index)
                devices.append(meter(index, days));
            const int flat = first / kMetersPerObject + 1;
            objects.append(QJsonObject{{QStringLiteral("objType"), flat % 10 ? 3 : 5},
                                       {QStringLiteral("abonentId"), 3000 + flat},
                                       {QStringLiteral("objectId"), 2000 + flat},
                                       {QStringLiteral("abonentInfo"), QStringLiteral("Абонент %1").arg(flat)},
                                       {QStringLiteral("obj"), QStringLiteral("кв. %1").arg(flat)},
                                       {QStringLiteral("devices"), devices}});
        }
        const QJsonObject envelope = {
            {QStringLiteral("info"),
             QJsonObject{{QStringLiteral("resultType"), QStringLiteral("TABLE")}, {QStringLiteral("errorCode"), 0}}},
            {QStringLiteral("data"), objects}};
        return QJsonDocument(envelope).toJson(QJsonDocument::Compact);
    }();
    return bytes;
}

QJsonArray parsedObjects()
{
    return QJsonDocument::fromJson(reply()).object().value(QLatin1String("data")).toArray();
}

template <typename Fill> void measure(benchmark::State& state, Fill fill)
{
    reply();
    double peak = 0;
    for (auto _ : state) {
        const double before = heapMegabytes();
        auto table = std::make_unique<QTableWidget>();
        QJsonArray objects = parsedObjects();
        if (!fill(table.get(), objects) || table->rowCount() < kMeters)
            state.SkipWithError("the table was not filled");
        peak = heapMegabytes() - before;
        state.PauseTiming();
        objects = QJsonArray();
        table.reset();
        state.ResumeTiming();
    }
    state.counters["peak_MB"] = peak;
}

void moduleFill(benchmark::State& state)
{
    measure(state, [](QTableWidget* table, const QJsonArray& objects) {
        talvix::ReadingsFill::Options options;
        options.sumMode = true;
        return talvix::ReadingsFill(table, labels(), options).fill(objects);
    });
}

QTableWidgetItem* plainItem(const QString& text, const QBrush& colour)
{
    auto* item = new QTableWidgetItem(text);
    item->setBackground(colour);
    return item;
}

// The least code that shows the same texts and colours: the row count set once, one
// item per cell with its text and background, no sizing, totals or merging.
void plainFill(benchmark::State& state)
{
    measure(state, [](QTableWidget* table, const QJsonArray& objects) {
        const int days = labels().size();
        const QString val = QStringLiteral("val");
        const QString ras = QStringLiteral("ras");
        table->setUpdatesEnabled(false);
        table->setColumnCount(talvix::ReadingsTable::FixedColumns + 2 * days + 1);
        table->setRowCount(kMeters);
        int row = 0;
        int stripe = 0;
        for (const QJsonValue& objectValue : objects) {
            const QJsonObject object = objectValue.toObject();
            const QBrush colour(
                QColor::fromRgba(talvix::objectRowColour(object.value(QLatin1String("objType")).toInt(), stripe)));
            for (const QJsonValue& deviceValue : object.value(QLatin1String("devices")).toArray()) {
                const QJsonObject device = deviceValue.toObject();
                table->setItem(row, 0, plainItem(object.value(QLatin1String("abonentInfo")).toString(), colour));
                table->setItem(row, 1, plainItem(device.value(QLatin1String("info")).toString(), colour));
                const QJsonArray valTable = device.value(QLatin1String("valTable")).toArray();
                for (int day = 0; day < days; ++day) {
                    const QJsonObject record = valTable.at(day).toArray().at(0).toObject();
                    table->setItem(row, talvix::ReadingsTable::readingColumn(day),
                                   plainItem(talvix::valueTextFromJson(kResourceCode, record, val), colour));
                    table->setItem(row, talvix::ReadingsTable::consumptionColumn(day),
                                   plainItem(talvix::valueTextFromJson(kResourceCode, record, ras), colour));
                }
                ++row;
            }
            stripe = 1 - stripe;
        }
        table->setUpdatesEnabled(true);
        return true;
    });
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
