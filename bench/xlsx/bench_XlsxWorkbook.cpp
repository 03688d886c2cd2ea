// Writes a 50,000 × 10 readings sheet (four texts, a date and five numbers a row)
// through vexa::XlsxWorkbook and through libxlsxwriter directly, each in both memory
// modes, and saves it. The class's cost over the library is the ratio of the two
// times of one mode. "held_MB" is the heap the filled workbook holds before saving, not
// a peak. All runs share one process, one benchmark's repetitions after the other's, so
// a later one may run on a heap an earlier one grew: a look at the class in detail; the
// workbook's goals are measured by bench_tableexport and bench_cronexport (bench/run.sh).

#include "xlsx/XlsxWorkbook.h"

#include <QDir>
#include <QFile>
#include <QVector>

#include <benchmark/benchmark.h>
#include <malloc.h>
#include <xlsxwriter.h>

namespace {

constexpr int rowCount = 50000;
constexpr int textColumns = 4;
constexpr int numberColumns = 5;
const QDate readingDate(2021, 7, 26);

struct Row
{
    QString texts[textColumns];
    QByteArray utf8[textColumns];
    double numbers[numberColumns];
};

const QVector<Row> &rows()
{
    static const QVector<Row> data = [] {
        QVector<Row> made(rowCount);
        for (int i = 0; i < rowCount; ++i) {
            Row &row = made[i];
            row.texts[0] = QStringLiteral("ул. Ленина, %1 кв. %2").arg(i / 100).arg(i % 100);
            row.texts[1] = QStringLiteral("Холодная вода");
            row.texts[2] = QStringLiteral("ЛС%1").arg(100000 + i);
            row.texts[3] = QString::number(70000000 + i);
            for (int t = 0; t < textColumns; ++t)
                row.utf8[t] = row.texts[t].toUtf8();
            for (int n = 0; n < numberColumns; ++n)
                row.numbers[n] = i * 1.5 + n * 0.125;
        }
        return made;
    }();
    return data;
}

QString outputPath()
{
    return QDir::temp().filePath(QStringLiteral("bench_xlsxworkbook.xlsx"));
}

// Heap in use, mapped blocks included.
double heldMegabytes()
{
    const struct mallinfo2 info = mallinfo2();
    return double(info.uordblks + info.hblkhd) / (1024 * 1024);
}

void finishRun(benchmark::State &state, double held)
{
    state.counters["held_MB"] = held;
    state.SetItemsProcessed(state.iterations() * rowCount * (textColumns + 1 + numberColumns));
    QFile::remove(outputPath());
}

void throughClass(benchmark::State &state)
{
    const auto mode = state.range(0) ? vexa::XlsxWorkbook::Mode::RowOrder : vexa::XlsxWorkbook::Mode::AnyOrder;
    const QVector<Row> &data = rows();
    vexa::XlsxFormat numberFormat;
    numberFormat.setNumberFormat(QStringLiteral("# ##0.###"));
    vexa::XlsxFormat dateFormat;
    dateFormat.setNumberFormat(QStringLiteral("dd.MM.yyyy"));
    double held = 0;
    for (auto _ : state) {
        const double before = heldMegabytes();
        vexa::XlsxWorkbook workbook(mode);
        workbook.addSheet(QStringLiteral("(1)Показания"));
        for (int i = 0; i < rowCount; ++i) {
            const Row &row = data.at(i);
            int column = 1;
            for (const QString &text : row.texts)
                workbook.writeString(i + 1, column++, text);
            workbook.writeDate(i + 1, column++, readingDate, dateFormat);
            for (double number : row.numbers)
                workbook.writeNumber(i + 1, column++, number, numberFormat);
        }
        held = heldMegabytes() - before;
        if (!workbook.save(outputPath()))
            state.SkipWithError(qPrintable(workbook.lastError()));
    }
    finishRun(state, held);
}

void directly(benchmark::State &state)
{
    const QVector<Row> &data = rows();
    const QByteArray path = QFile::encodeName(outputPath());
    const lxw_datetime date = {readingDate.year(), readingDate.month(), readingDate.day(), 0, 0, 0};
    double held = 0;
    for (auto _ : state) {
        const double before = heldMegabytes();
        lxw_workbook_options options = {};
        options.constant_memory = state.range(0) ? LXW_TRUE : LXW_FALSE;
        lxw_workbook *workbook = workbook_new_opt(path.constData(), &options);
        lxw_worksheet *sheet = workbook_add_worksheet(workbook, "(1)Показания");
        lxw_format *numberFormat = workbook_add_format(workbook);
        format_set_num_format(numberFormat, "# ##0.###");
        lxw_format *dateFormat = workbook_add_format(workbook);
        format_set_num_format(dateFormat, "dd.MM.yyyy");
        for (int i = 0; i < rowCount; ++i) {
            const Row &row = data.at(i);
            lxw_col_t column = 0;
            for (const QByteArray &text : row.utf8)
                worksheet_write_string(sheet, i, column++, text.constData(), nullptr);
            worksheet_write_datetime(sheet, i, column++, const_cast<lxw_datetime *>(&date), dateFormat);
            for (double number : row.numbers)
                worksheet_write_number(sheet, i, column++, number, numberFormat);
        }
        held = heldMegabytes() - before;
        if (workbook_close(workbook) != LXW_NO_ERROR)
            state.SkipWithError("workbook_close failed");
    }
    finishRun(state, held);
}

} // namespace

BENCHMARK(throughClass)->ArgName("row_order")->Arg(0)->Unit(benchmark::kMillisecond)->Iterations(3)->Repetitions(3);
BENCHMARK(directly)->ArgName("row_order")->Arg(0)->Unit(benchmark::kMillisecond)->Iterations(3)->Repetitions(3);
BENCHMARK(throughClass)->ArgName("row_order")->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(3)->Repetitions(3);
BENCHMARK(directly)->ArgName("row_order")->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(3)->Repetitions(3);

BENCHMARK_MAIN();
