// Exports a 100,000 x 10 table widget (five text and five number columns) through the
// built base_tableexport module, the way a list exports it, beside libxlsxwriter writing
// the same title, header, cells, formats, row heights and column widths directly in its
// constant-memory mode. Each export runs in processes of its own, on the same table
// built before anything is measured. The XLSX goal: the module within 1.3x the direct
// time and 1.5x its heap peak (the most heap in use above the filled table during one
// export). The other three formats are timed for the record.

#include "iface/BaseTableexportInterface.h"
#include "iface/PluginFile.h"
#include "kit/SideBench.h"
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

#include <xlsxwriter.h>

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

// One export through the module with the file dialog (and the CSV dialog) answered.
void throughModule(const char* fileName, const QString& filter)
{
    Fixture& data = fixture();
    if (!data.module)
        bench::SideBench::fail(data.loader.errorString());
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
    QString written;
    if (!data.module->exportTable(&data.table, QStringLiteral("Показания"), QString(), &written))
        bench::SideBench::fail(data.module->lastError());
    QFile::remove(target);
}

// The same title, header row, cells, formats, row heights and column widths, written
// straight into libxlsxwriter.
void libxlsxwriterDirectly()
{
    Fixture& data = fixture();
    const QByteArray path = QFile::encodeName(data.path("direct.xlsx"));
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
            worksheet_write_string(sheet, target, column, data.utf8.at(row * textColumns + column).constData(), left);
        for (int column = 0; column < numberColumns; ++column)
            worksheet_write_number(sheet, target, textColumns + column, data.numbers.at(row * numberColumns + column),
                                   right);
    }
    for (lxw_col_t column = 0; column < columnCount; ++column)
        worksheet_set_column(sheet, column, column, 14, nullptr);
    if (workbook_close(workbook) != LXW_NO_ERROR)
        bench::SideBench::fail(QStringLiteral("workbook_close failed"));
    QFile::remove(QFile::decodeName(path));
}

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    using Quantity = bench::SideBench::Quantity;
    bench::SideBench bench(QStringLiteral("tableexport"));
    bench.setPreparation([] { fixture(); });
    bench.addSide({QStringLiteral("direct"), libxlsxwriterDirectly});
    bench.addSide(
        {QStringLiteral("xlsx"), [] { throughModule("module.xlsx", QStringLiteral("Microsoft Excel (*.xlsx)")); }});
    // The other formats, for the record: fewer runs.
    const std::pair<const char*, const char*> others[] = {{"xml", "(*.xml)"}, {"csv", "(*.csv)"}, {"html", "(*.html)"}};
    for (const auto& format : others) {
        bench::SideBench::Side side(QLatin1String(format.first), [format] {
            throughModule(qPrintable(QStringLiteral("module.") + QLatin1String(format.first)),
                          QLatin1String(format.second));
        });
        side.rounds = 2;
        side.repetitions = 1;
        bench.addSide(side);
    }
    const QString title = QStringLiteral("Table export 100,000 x 10 to XLSX: ");
    bench.addFigure(title + QStringLiteral("time beside libxlsxwriter"), Quantity::Time, QStringLiteral("xlsx"),
                    QStringLiteral("direct"), QStringLiteral("≤ 1.3×"));
    bench.addFigure(title + QStringLiteral("heap peak beside libxlsxwriter"), Quantity::HeapPeak,
                    QStringLiteral("xlsx"), QStringLiteral("direct"), QStringLiteral("≤ 1.5×"));
    for (const auto& format : others)
        bench.addFigure(
            QStringLiteral("Table export 100,000 x 10 to %1: time").arg(QString::fromLatin1(format.first).toUpper()),
            Quantity::Time, QLatin1String(format.first), QString(), QStringLiteral("-"));
    bench.addNote(QStringLiteral("libxlsxwriter is handed the cells ready as UTF-8 and numbers; the module reads "
                                 "them from the table's items"));
    return bench.run(argc, argv);
}
