// The meters list's table from a canned 100,000-row "Get_DeviceTable" reply: JSON parse
// plus the module's own fill code (MeterRows), beside a plain fill of the same parsed
// reply that ends in the same visible table: the same texts, titles, alignments, row
// stripes, read-only cells, hidden ResCode column, column widths and row heights. Each
// side runs in processes of its own. Goals: the module's path under 1.5 s, within 1.2x
// the plain fill's time and 1.5x its heap peak.

#include "MeterRows.h"
#include "kit/SideBench.h"

#include <QApplication>
#include <QHeaderView>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTableWidget>

namespace {

constexpr int kRows = 100000;
constexpr int kColumns = 8;
constexpr int kResCodeColumn = 7;
// The list's fit: margins added to the fitted widths and heights.
constexpr int kColumnMargin = 10;
constexpr int kRowMargin = 8;
const QBrush kFirstStripe(QColor(0xFF, 0xFF, 0xFF));
const QBrush kSecondStripe(QColor(0xF0, 0xF0, 0xF0));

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

void moduleFill()
{
    QTableWidget table;
    const QJsonArray rows = parsedRows();
    plug_meters::MeterRows meters(&table, false, true);
    meters.setupColumns();
    QString error;
    if (!meters.fill(rows, &error) || table.rowCount() != kRows)
        bench::SideBench::fail(error);
}

QTableWidgetItem* plainCell(const QString& text, int row, Qt::Alignment alignment)
{
    auto* item = new QTableWidgetItem(text);
    item->setFlags(Qt::ItemIsSelectable | Qt::ItemIsEnabled);
    item->setTextAlignment(alignment);
    item->setBackground(row % 2 ? kSecondStripe : kFirstStripe);
    return item;
}

// Plain items with the same look; every row of the sample has two text lines, so the
// first row's height serves them all.
void plainFill()
{
    QTableWidget table;
    const QJsonArray rows = parsedRows();
    table.setColumnCount(kColumns);
    table.setHorizontalHeaderLabels(
        {"Id", "Параметры\nWMBus", "Прибор\nучета", "Установка", "Абонент", "Поверка", "Информация", "ResCode"});
    for (int column = 0; column < kResCodeColumn; ++column)
        table.horizontalHeaderItem(column)->setTextAlignment(Qt::AlignCenter);
    table.setColumnHidden(kResCodeColumn, true);
    table.setUpdatesEnabled(false);
    table.setRowCount(rows.size());
    for (int row = 0; row < rows.size(); ++row) {
        const QJsonObject meter = rows.at(row).toObject();
        const qint64 id = meter.value(QLatin1String("id")).toVariant().toLongLong();
        auto* idCell = plainCell(QString::number(id), row, Qt::AlignCenter);
        idCell->setData(Qt::UserRole, id);
        idCell->setData(Qt::UserRole + 1, meter.value(QLatin1String("loraDataFormat")).toInt());
        idCell->setData(Qt::UserRole + 2, meter.value(QLatin1String("connectType")).toInt());
        table.setItem(row, 0, idCell);
        int column = 0;
        for (const char* name : {"wmbus", "devInfo", "install", "abonent", "poverka", "note"})
            table.setItem(
                row, ++column,
                plainCell(meter.value(QLatin1String(name)).toString(), row, Qt::AlignLeft | Qt::AlignVCenter));
        const int resCode = meter.value(QLatin1String("resCode")).toInt();
        auto* resCell = new QTableWidgetItem(QString::number(resCode));
        resCell->setData(Qt::UserRole, resCode);
        table.setItem(row, kResCodeColumn, resCell);
    }
    table.resizeColumnsToContents();
    table.resizeRowToContents(0);
    const int height = table.rowHeight(0) + kRowMargin;
    table.verticalHeader()->setDefaultSectionSize(height);
    for (int row = 0; row < table.rowCount(); ++row)
        table.setRowHeight(row, height);
    for (int column = 0; column < kColumns; ++column)
        table.setColumnWidth(column, table.columnWidth(column) + kColumnMargin);
    table.setUpdatesEnabled(true);
}

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    bench::SideBench bench(QStringLiteral("devicelists"));
    bench.setPreparation([] { reply(); });
    bench.addSide({QStringLiteral("plain"), plainFill});
    bench.addSide({QStringLiteral("module"), moduleFill});
    const QString title = QStringLiteral("Meters list 100,000 rows (reply to table): ");
    bench.addFillFigures(title, QStringLiteral("module"), QStringLiteral("≤ 1.5 s"));
    bench.addNote(QStringLiteral("the plain fill sizes every row from the first one (all rows have two lines) and "
                                 "leaves out the row reader's checks of each field"));
    return bench.run(argc, argv);
}
