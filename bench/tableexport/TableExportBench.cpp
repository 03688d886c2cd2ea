// Exports a 100,000 × 10 table widget (five text and five number columns) through the
// built base_tableexport module, the way a list exports it, and writes the same cells
// with libxlsxwriter directly in its constant-memory mode, back to back in one run. The
// XLSX goal: the module within 1.3× the direct time and within 1.5× its peak memory.
// "peak_MB" is the most heap in use above the filled table during one export. The other three formats are timed for the record.

#include "iface/BaseTableexportInterface.h"
#include "iface/PluginFile.h"
#include "widgets/DialogResponder.h"

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QHeaderView>
#include <QPluginLoader>
#include <QPushButton>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QVector>

#include <benchmark/benchmark.h>
#include <xlsxwriter.h>

#include <malloc.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <thread>

namespace {

constexpr int rowCount = 100000;
constexpr int textColumns = 5;
constexpr int numberColumns = 5;
constexpr int columnCount = textColumns + numberColumns;

QString cellText(int row, int column)
{
    switch (column) {
    case 0:
        return QStringLiteral("ул. Ленина, %1 кв. %2").arg(row / 100).arg(row % 100);
    case 1:
        return QStringLiteral("Холодная вода");
    case 2:
        return QStringLiteral("ЛС%1").arg(100000 + row);
    case 3:
        return QString::number(70000000 + row).rightJustified(10, QLatin1Char('0'));
    case 4:
        return QStringLiteral("26.07.2021");
    default:
        return QString::number(row * 1.5 + column * 0.125, 'f', 3);
    }
}

struct Fixture
{
    QTemporaryDir dir;
    QTableWidget table{rowCount, columnCount};
    QVector<QByteArray> utf8; // the text columns, row by row
    QVector<double> numbers;  // the number columns, row by row
    QPluginLoader loader;
    base_tableexport::Interface* module = nullptr;

    Fixture()
    {
        table.setUpdatesEnabled(false);
        for (int column = 0; column < columnCount; ++column)
            table.setHorizontalHeaderItem(column, new QTableWidgetItem(QStringLiteral("Колонка %1").arg(column + 1)));
        for (int row = 0; row < rowCount; ++row) {
            for (int column = 0; column < columnCount; ++column) {
                const QString text = cellText(row, column);
                auto* item = new QTableWidgetItem(text);
                if (column >= textColumns) {
                    item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
                    numbers.append(text.toDouble());
                } else {
                    utf8.append(text.toUtf8());
                }
                table.setItem(row, column, item);
            }
        }
        table.verticalHeader()->hide();
        loader.setFileName(QStringLiteral(TALVIX_BINARY_DIR "/bin/modules/")
                           + talvix::pluginFileName(QStringLiteral("base_tableexport")));
        module = qobject_cast<base_tableexport::Interface*>(loader.instance());
        if (module)
            module->init(nullptr, nullptr);
    }

    QString path(const char* name) const { return dir.filePath(QLatin1String(name)); }
};

Fixture& fixture()
{
    static Fixture made;
    return made;
}

double heapMegabytes()
{
    const struct mallinfo2 info = mallinfo2();
    return double(info.uordblks + info.hblkhd) / (1024 * 1024);
}

// The most heap in use above the level at its start, sampled every millisecond while it
// lives; libxlsxwriter's buffers live far longer than that.
class HeapPeak
{
public:
    HeapPeak()
        : baseline(heapMegabytes())
        , sampler([this] {
            while (!done) {
                peak = std::max(peak.load(), heapMegabytes());
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
        })
    {
    }

    double stop()
    {
        done = true;
        sampler.join();
        return std::max(peak.load(), heapMegabytes()) - baseline;
    }

private:
    const double baseline;
    std::atomic<bool> done{false};
    std::atomic<double> peak{0};
    std::thread sampler;
};

void finish(benchmark::State& state, double peak)
{
    state.counters["peak_MB"] = peak;
    state.SetItemsProcessed(state.iterations() * rowCount * columnCount);
}

// One export through the module with the file dialog (and the CSV dialog) answered.
void throughModule(benchmark::State& state, const char* fileName, const QString& filter)
{
    Fixture& data = fixture();
    if (!data.module) {
        state.SkipWithError(qPrintable(data.loader.errorString()));
        return;
    }
    vexa::DialogResponder responder;
    const QString target = data.path(fileName);
    responder.setFileDialogAnswer([&](vexa::FileDialogRequest& request) {
        request.selectedFilter = filter;
        return target;
    });
    responder.setDialogAnswer([](QDialog* dialog) {
        dialog->findChild<QPushButton*>(QStringLiteral("pushButton"))->click();
        return dialog->result();
    });
    double peak = 0;
    for (auto _ : state) {
        HeapPeak heap;
        QString written;
        if (!data.module->exportTable(&data.table, QStringLiteral("Показания"), QString(), &written))
            state.SkipWithError(qPrintable(data.module->lastError()));
        peak = heap.stop();
    }
    QFile::remove(target);
    finish(state, peak);
}

void moduleXlsx(benchmark::State& state)
{
    throughModule(state, "module.xlsx", QStringLiteral("Microsoft Excel (*.xlsx)"));
}

void moduleXml(benchmark::State& state)
{
    throughModule(state, "module.xml", QStringLiteral("(*.xml)"));
}

void moduleCsv(benchmark::State& state)
{
    throughModule(state, "module.csv", QStringLiteral("(*.csv)"));
}

void moduleHtml(benchmark::State& state)
{
    throughModule(state, "module.html", QStringLiteral("(*.html)"));
}

// The same title, header row, cells, formats, row heights and column widths, written
// straight into libxlsxwriter.
void libxlsxwriterDirectly(benchmark::State& state)
{
    Fixture& data = fixture();
    const QByteArray path = QFile::encodeName(data.path("direct.xlsx"));
    double peak = 0;
    for (auto _ : state) {
        HeapPeak heap;
        lxw_workbook_options options = {};
        options.constant_memory = LXW_TRUE;
        lxw_workbook* workbook = workbook_new_opt(path.constData(), &options);
        lxw_worksheet* sheet = workbook_add_worksheet(workbook, "Показания");
        lxw_format* title = workbook_add_format(workbook);
        format_set_bold(title);
        lxw_format* header = workbook_add_format(workbook);
        format_set_bold(header);
        format_set_border(header, LXW_BORDER_THIN);
        lxw_format* left = workbook_add_format(workbook);
        format_set_border(left, LXW_BORDER_THIN);
        format_set_text_wrap(left);
        lxw_format* right = workbook_add_format(workbook);
        format_set_border(right, LXW_BORDER_THIN);
        format_set_align(right, LXW_ALIGN_RIGHT);
        worksheet_merge_range(sheet, 0, 0, 0, 4, "Показания", title);
        worksheet_set_row(sheet, 1, 25, nullptr);
        for (lxw_col_t column = 0; column < columnCount; ++column)
            worksheet_write_string(sheet, 1, column, "Колонка", header);
        for (int row = 0; row < rowCount; ++row) {
            const lxw_row_t target = row + 2;
            worksheet_set_row(sheet, target, 25, nullptr);
            for (int column = 0; column < textColumns; ++column)
                worksheet_write_string(sheet, target, column, data.utf8.at(row * textColumns + column).constData(),
                                       left);
            for (int column = 0; column < numberColumns; ++column)
                worksheet_write_number(sheet, target, textColumns + column,
                                       data.numbers.at(row * numberColumns + column), right);
        }
        for (lxw_col_t column = 0; column < columnCount; ++column)
            worksheet_set_column(sheet, column, column, 14, nullptr);
        if (workbook_close(workbook) != LXW_NO_ERROR)
            state.SkipWithError("workbook_close failed");
        peak = heap.stop();
    }
    QFile::remove(QFile::decodeName(path));
    finish(state, peak);
}

} // namespace

// The pair runs back to back in each repetition, so both see the same state of a shared machine.
BENCHMARK(libxlsxwriterDirectly)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(3);
BENCHMARK(moduleXlsx)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(3);
BENCHMARK(moduleXml)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(2);
BENCHMARK(moduleCsv)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(2);
BENCHMARK(moduleHtml)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(2);

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    fixture();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
