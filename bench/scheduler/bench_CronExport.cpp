// The export writers on 1,000 addresses of 50 devices each, fed from canned replies: CSV
// files, and one XLSX workbook beside libxlsxwriter writing the same prepared cells
// directly (the ratio of the two XLSX times is the writers' cost over the library; the
// goal is at most 1.3). For the CSV files the wall time against the processor time shows
// what waiting for the disk adds: all files are synced with one wait, the goal is at
// most 1.5 times. The city run writes 10,000 addresses into one workbook with at most
// 1,024 open files; its time and heap peak are kept for the record. Each run is a
// process of its own, on replies and cells prepared before anything is measured.

#include "scheduler/ExportRow.h"
#include "scheduler/ExportWriters.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QVector>

#include "kit/SideBench.h"

#include <QCoreApplication>

#include <algorithm>
#include <sys/resource.h>
#include <xlsxwriter.h>

namespace {

// Builds one set of canned device replies and runs it three ways: into CSV files, into an XLSX
// workbook through the export writers, and into a workbook written with bare libxlsxwriter calls.
// The replies and the cells derived from them live in function-local statics, which the
// preparation step in main fills before a measured run starts, so the runs only read them. Each
// run makes its own temporary directory and drops it with its files on return. The writer runs
// share one outcome object across their calls and look at it once more at the end, where a failure
// ends in SideBench::fail. main registers the runs under short names, and the figures refer to
// them by those names.
constexpr int addressCount = 1000;
constexpr int deviceCount = 50;
constexpr int cityAddressCount = 10000;
const QDateTime startTime(QDate(2021, 7, 26), QTime(14, 5, 9));

struct Address
{
    QString name;
    QJsonArray rows;
    PreviousRows previous;
};

// One reply row. devId counts from 1 across all addresses: address 2, device 3 gives 2 * 50 + 3 +
// 1 = 104, and licNum ends in 100103. Every fifth device carries three values instead of one, the
// second and third being 60 and 40 percent of the first, so 100 gives "100.000", "60.000" and
// "40.000". Values are texts with three decimals, not JSON numbers.
QJsonObject device(int address, int device, double value, const QString &date)
{
    QJsonArray values{QJsonObject{{"postfixNum", 0}, {"val", QString::number(value, 'f', 3)}}};
    if (device % 5 == 0) {
        values.append(QJsonObject{{"postfixNum", 1}, {"val", QString::number(value * 0.6, 'f', 3)}});
        values.append(QJsonObject{{"postfixNum", 2}, {"val", QString::number(value * 0.4, 'f', 3)}});
    }
    return {{"devId", address * deviceCount + device + 1},
            {"resCode", device % 5 == 0 ? 4 : 2},
            {"licNum", QStringLiteral("ЛС%1").arg(100000 + address * deviceCount + device)},
            {"zavNum", QString::number(70000000 + device)},
            {"date", date},
            {"ed", device % 5 == 0 ? QStringLiteral("кВт·ч") : QStringLiteral("куб.м")},
            {"values", values}};
}

// Built on the first call and kept for the whole process, so callers may hold the reference. The
// first call has to come from the preparation, or the building would be counted in a run.
const QVector<Address> &addresses()
{
    static const QVector<Address> data = [] {
        QVector<Address> made(addressCount);
        for (int a = 0; a < addressCount; ++a) {
            // Address 123 becomes "12/3". The slash matters to code that turns names into file or
            // sheet names; the direct run replaces it.
            made[a].name = QStringLiteral("ул. Ленина, %1/%2").arg(a / 10).arg(a % 10);
            for (int d = 0; d < deviceCount; ++d) {
                // Address 2, device 3 reads 100 + 2 + 3.75 = 105.75 now and 98.25 a month earlier,
                // so each first value has grown by 7.5.
                const double value = 100 + a + d * 1.25;
                made[a].rows.append(device(a, d, value, QStringLiteral("2021-07-25")));
                // The key must equal the devId that device() writes into the row, because the
                // earlier reply is looked up by it.
                made[a].previous.insert(a * deviceCount + d + 1,
                                        device(a, d, value - 7.5, QStringLiteral("2021-06-25")));
            }
        }
        return made;
    }();
    return data;
}

// The column list shared by the writers and the direct run, so both produce the same columns in
// the same order. Numbers start at 1; libxlsxwriter counts from 0, hence the subtraction in
// xlsxDirectly.
QList<ExportColumn> columns()
{
    QList<ExportColumn> list;
    const char *keys[] = {"adr", "licNum",  "zavNum",  "date",  "val1", "val2",
                          "sum", "dateOld", "val1Old", "diff1", "ed"};
    int number = 0;
    for (const char *key : keys) {
        ExportColumn column;
        column.key = QLatin1String(key);
        column.name = column.key;
        column.width = 12;
        column.number = ++number;
        list.append(column);
    }
    return list;
}

// The settings common to both formats; only the directory and the format differ. CP1251 can hold
// the Cyrillic names and units of the canned data.
talvix::ExportTask task(const QString &dir, const QString &format)
{
    talvix::ExportTask made;
    // QTemporaryDir::path() has no trailing slash, so it is added here.
    made.dir = dir + QLatin1Char('/');
    made.fileformat = format;
    made.codepage = QStringLiteral("CP1251");
    made.columndelimiter = QLatin1Char('\t');
    made.precisedelimiter = QLatin1Char('.');
    made.dateformat = QStringLiteral("dd.MM.yyyy");
    made.endstring = QStringLiteral("#end");
    made.endlineformat = QStringLiteral("crlf");
    made.prefixfilename = QStringLiteral("export_");
    return made;
}

// Drops the writers' messages, so that printing them adds nothing to the times.
const ExportLog quiet = [](vexa::LogType, const QString &) {};

// Writes one file per address and commits them together after the loop. The commit belongs to the
// measured work, and the outcome is tested only after it, so it covers the writing as well as the
// commit.
void csvFiles()
{
    const QVector<Address> &data = addresses();
    const QList<ExportColumn> list = columns();
    QTemporaryDir dir;
    const talvix::ExportTask export_ = task(dir.path(), QStringLiteral("csv"));
    ExportTextWriter writer(export_, list, quiet);
    ExportOutcome outcome;
    for (const Address &address : data)
        writer.writeAddress(writer.fileName(startTime, address.name), address.name, address.rows, address.previous,
                            &outcome);
    writer.commit(&outcome);
    if (!outcome.success)
        bench::SideBench::fail(outcome.errorText);
}

// One workbook of the given number of addresses; past the 1,000 prepared ones their rows
// repeat under new names.
void writeWorkbook(int count)
{
    const QVector<Address> &data = addresses();
    const QList<ExportColumn> list = columns();
    QTemporaryDir dir;
    const talvix::ExportTask export_ = task(dir.path(), QStringLiteral("xlsx"));
    ExportXlsxWriter writer(export_, list, quiet);
    ExportOutcome outcome;
    // Positions count from 1 and the loop ends at the first failure. Position 1001 takes the rows
    // of index 0 again under the name "ул. Мира, 1001", so the city run needs no more prepared
    // data than the smaller one.
    for (int position = 1; position <= count && outcome.success; ++position) {
        const Address &address = data.at((position - 1) % data.size());
        const QString name = position <= data.size() ? address.name : QStringLiteral("ул. Мира, %1").arg(position);
        // Rows are written only when the sheet was added.
        if (writer.addSheet(position, name, &outcome))
            writer.writeAddress(name, address.rows, address.previous, &outcome);
    }
    writer.save(writer.fileName(startTime), &outcome);
    if (!outcome.success)
        bench::SideBench::fail(outcome.errorText);
}

void xlsxWorkbook()
{
    writeWorkbook(addressCount);
}

// A city: 10,000 addresses of 50 devices in one workbook, under the usual limit of 1,024
// open files.
void xlsxCityUnderFileLimit()
{
    rlimit limited = {};
    getrlimit(RLIMIT_NOFILE, &limited);
    // Only the soft limit is lowered, which needs no privileges. A limit of 65536 becomes 1024,
    // while one of 256 stays. It holds for the rest of the process and is not put back, so this
    // run must not share a process with others.
    limited.rlim_cur = std::min<rlim_t>(limited.rlim_cur, 1024);
    setrlimit(RLIMIT_NOFILE, &limited);
    writeWorkbook(cityAddressCount);
}

// The cells the value rules give, prepared outside the timing for the direct run.
struct Cell
{
    ExportCell::Kind kind;
    QByteArray text;
    double number = 0;
    lxw_datetime date = {};
};

// One entry per device, with the addresses one after another: device d of address a is at a * 50 +
// d. It calls addresses() on the way, so preparing the cells prepares the replies too.
const QVector<QVector<Cell>> &preparedCells()
{
    static const QVector<QVector<Cell>> cells = [] {
        QVector<QVector<Cell>> made;
        const QList<ExportColumn> list = columns();
        for (const Address &address : addresses()) {
            for (const QJsonValue &value : address.rows) {
                const QJsonObject row = value.toObject();
                // The row is paired with the earlier reply of the same device, and messages from
                // the rules are discarded.
                ExportRow rules(row, address.previous.value(row.value("devId").toInt()), address.name, false,
                                [](const QString &) {});
                QVector<Cell> line;
                for (const ExportColumn &column : list) {
                    ExportCell cell;
                    rules.cell(column, &cell);
                    Cell prepared{cell.kind, cell.text.toUtf8()};
                    // An empty text converts to 0, so the number alone cannot tell a missing
                    // reading from a real zero. The direct run checks the text for that.
                    if (cell.kind == ExportCell::Reading)
                        prepared.number = cell.text.toDouble();
                    if (cell.kind == ExportCell::Date)
                        prepared.date = {cell.date.year(), cell.date.month(), cell.date.day(), 0, 0, 0};
                    line.append(prepared);
                }
                made.append(line);
            }
        }
        return made;
    }();
    return cells;
}

// The reference for the XLSX writers: the same columns and cells with no rules applied.
void xlsxDirectly()
{
    const QVector<QVector<Cell>> &cells = preparedCells();
    const QVector<Address> &data = addresses();
    {
        QTemporaryDir dir;
        const QByteArray path = QFile::encodeName(dir.filePath(QStringLiteral("direct.xlsx")));
        QByteArray tmpdir = QFile::encodeName(dir.path());
        lxw_workbook_options options = {};
        // In constant-memory mode a row is flushed once a later one is begun, so the rows of a
        // sheet must be written from top to bottom. The flushed rows go to temporary files, which
        // tmpdir places in this run's own directory.
        options.constant_memory = LXW_TRUE;
        options.tmpdir = tmpdir.data();
        lxw_workbook *workbook = workbook_new_opt(path.constData(), &options);
        lxw_format *header = workbook_add_format(workbook);
        format_set_bold(header);
        format_set_font_size(header, 12);
        format_set_align(header, LXW_ALIGN_CENTER);
        // Horizontal and vertical alignment are separate settings, so this call does not undo the
        // one before it.
        format_set_align(header, LXW_ALIGN_VERTICAL_CENTER);
        format_set_text_wrap(header);
        lxw_format *number = workbook_add_format(workbook);
        format_set_num_format(number, "# ##0.###");
        lxw_format *date = workbook_add_format(workbook);
        format_set_num_format(date, "dd.MM.yyyy");
        const QList<ExportColumn> list = columns();
        int line = 0;
        for (int a = 0; a < data.size(); ++a) {
            // Excel allows at most 31 characters in a sheet name and no slash. Index 123 gives
            // "(124)ул. Ленина, 12_3"; the leading number keeps names distinct even after cutting.
            // The cut comes before the UTF-8 conversion, so it cannot split a character's bytes.
            const QByteArray name =
                QString(QStringLiteral("(%1)").arg(a + 1) + data.at(a).name).replace('/', '_').left(31).toUtf8();
            lxw_worksheet *sheet = workbook_add_worksheet(workbook, name.constData());
            worksheet_set_row(sheet, 0, 39.676, nullptr);
            for (const ExportColumn &column : list) {
                worksheet_write_string(sheet, 0, column.number - 1, column.name.toUtf8().constData(), header);
                worksheet_set_column(sheet, column.number - 1, column.number - 1, column.width, nullptr);
            }
            for (int d = 0; d < deviceCount; ++d, ++line) {
                lxw_col_t col = 0;
                for (const Cell &cell : cells.at(line)) {
                    // An empty reading falls through to the string branch, where libxlsxwriter
                    // writes nothing for an empty text without a format. The cell stays blank
                    // instead of showing 0.
                    if (cell.kind == ExportCell::Reading && !cell.text.isEmpty())
                        worksheet_write_number(sheet, d + 1, col, cell.number, number);
                    else if (cell.kind == ExportCell::Date)
                        worksheet_write_datetime(sheet, d + 1, col, const_cast<lxw_datetime *>(&cell.date), date);
                    else
                        worksheet_write_string(sheet, d + 1, col, cell.text.constData(), nullptr);
                    // Advances for blank cells too, or the later cells would slip to the left.
                    ++col;
                }
            }
        }
        // Closing writes the file and frees the workbook with its formats and sheets, so it has to
        // happen while the temporary directory still exists.
        if (workbook_close(workbook) != LXW_NO_ERROR)
            bench::SideBench::fail(QStringLiteral("workbook_close failed"));
    }
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication application(argc, argv);
    using Quantity = bench::SideBench::Quantity;
    bench::SideBench bench(QStringLiteral("scheduler"));
    // Fills both statics, the cells and the replies beneath them.
    bench.setPreparation([] { preparedCells(); });
    bench.addSide({QStringLiteral("csv"), csvFiles});
    bench.addSide({QStringLiteral("xlsx"), xlsxWorkbook});
    bench.addSide({QStringLiteral("direct"), xlsxDirectly});
    // Once, its one run both counted and timed.
    bench::SideBench::Side citySide(QStringLiteral("city"), xlsxCityUnderFileLimit);
    citySide.rounds = 1;
    citySide.repetitions = 0;
    bench.addSide(citySide);
    const QString title = QStringLiteral("Scheduler export 1,000 addresses x 50 devices");
    bench.addFigure(title + QStringLiteral(" to XLSX: time beside libxlsxwriter"), Quantity::Time,
                    QStringLiteral("xlsx"), QStringLiteral("direct"), QStringLiteral("≤ 1.3×"));
    bench.addFigure(title + QStringLiteral(" to XLSX: heap peak beside libxlsxwriter"), Quantity::HeapPeak,
                    QStringLiteral("xlsx"), QStringLiteral("direct"), QStringLiteral("-"));
    // Both sides are the same CSV run, taken once by wall time and once by processor time.
    bench.addFigure(title + QStringLiteral(" to CSV files: wall time beside processor time"), Quantity::Time,
                    QStringLiteral("csv"), Quantity::CpuTime, QStringLiteral("csv"), QStringLiteral("≤ 1.5×"));
    const QString city = QStringLiteral("Scheduler XLSX export of a city, 10,000 addresses under 1,024 open files: ");
    // The empty second name leaves this figure without a side to compare with.
    bench.addFigure(city + QStringLiteral("time"), Quantity::Time, QStringLiteral("city"), QString(),
                    QStringLiteral("-"));
    bench.addFigure(city + QStringLiteral("heap peak"), Quantity::HeapPeak, QStringLiteral("city"), QString(),
                    QStringLiteral("-"));
    bench.addNote(QStringLiteral("libxlsxwriter is handed cells the value rules prepared beforehand; the writers "
                                 "apply the rules themselves"));
    return bench.run(argc, argv);
}
