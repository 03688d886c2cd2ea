// A 100,000 x 10 list from the reply's text to a filled table: the frame's fill (typed,
// checked reads through the row reader, sorting off, updates suspended, row count set
// once, columns sized on a sample) against a plain fill of the same rows without checks,
// so the cost of the checks shows as the distance to the baseline. Target: under 1.5 s.
#include "frame/TableFill.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTableWidget>

namespace {

constexpr int rowCount = 100000;
constexpr int columnCount = 10;
const QLatin1String idField("id");
const QLatin1String nameField("name");
const QLatin1String codeField("resCode");
const QLatin1String textFields[columnCount - 2] = {
    QLatin1String("serial"), QLatin1String("address"), QLatin1String("model"), QLatin1String("maker"),
    QLatin1String("state"),  QLatin1String("date"),    QLatin1String("phone"), QLatin1String("note")};

const QByteArray &replyText()
{
    static const QByteArray text = [] {
        QJsonArray rows;
        for (int row = 0; row < rowCount; ++row) {
            QJsonObject object{{idField, double(0x100000000LL + row)},
                               {nameField, QStringLiteral("Счетчик %1").arg(row)},
                               {codeField, row % 8}};
            for (const QLatin1String &field : textFields)
                object.insert(field, QStringLiteral("%1 %2").arg(field).arg(row));
            rows.append(object);
        }
        return QJsonDocument(QJsonObject{{QStringLiteral("data"), rows}}).toJson(QJsonDocument::Compact);
    }();
    return text;
}

QJsonArray parsedRows()
{
    return QJsonDocument::fromJson(replyText()).object().value(QLatin1String("data")).toArray();
}

void BM_PlainFill(benchmark::State &state)
{
    for (auto _ : state) {
        QTableWidget table;
        table.setColumnCount(columnCount);
        const QJsonArray rows = parsedRows();
        table.setUpdatesEnabled(false);
        table.setRowCount(rows.size());
        for (int row = 0; row < rows.size(); ++row) {
            const QJsonObject object = rows.at(row).toObject();
            auto *name = new QTableWidgetItem(object.value(nameField).toString());
            name->setData(Qt::UserRole, qint64(object.value(idField).toDouble()));
            table.setItem(row, 0, name);
            table.setItem(row, 1, new QTableWidgetItem(QString::number(object.value(codeField).toInt())));
            for (int field = 0; field < columnCount - 2; ++field)
                table.setItem(row, field + 2, new QTableWidgetItem(object.value(textFields[field]).toString()));
        }
        table.resizeColumnsToContents();
        table.setUpdatesEnabled(true);
        benchmark::DoNotOptimize(table.rowCount());
    }
}

void BM_FrameFill(benchmark::State &state)
{
    for (auto _ : state) {
        QTableWidget table;
        table.setSortingEnabled(true);
        QStringList titles;
        for (int column = 0; column < columnCount; ++column)
            titles << QString::number(column);
        talvix::setColumns(&table, titles);
        QString error;
        const bool filled = talvix::fillTableFromRows(
            &table, talvix::ReplyRows(parsedRows()),
            [&table](const talvix::ReplyRow &row, int tableRow) {
                table.setItem(tableRow, 0,
                              talvix::newTableItem(row.text(nameField), {{Qt::UserRole, row.id(idField)}}));
                table.setItem(tableRow, 1, talvix::newTableItem(QString::number(row.integer(codeField, 0, 255))));
                for (int field = 0; field < columnCount - 2; ++field)
                    table.setItem(tableRow, field + 2, talvix::newTableItem(row.text(textFields[field])));
            },
            &error);
        if (!filled)
            state.SkipWithError(qPrintable(error));
        benchmark::DoNotOptimize(table.rowCount());
    }
}

} // namespace

BENCHMARK(BM_PlainFill)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_FrameFill)->Unit(benchmark::kMillisecond)->Iterations(3);

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
