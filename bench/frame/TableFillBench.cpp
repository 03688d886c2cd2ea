// A 100,000 x 10 list from the reply's text to a filled table: the frame's fill (typed,
// checked reads through the row reader, sorting off, updates suspended, row count set
// once, columns sized on Qt's sample of rows, sorting restored) against a plain fill of
// the same rows without checks, which ends in the same visible table: the same texts
// and titles, the same sizing, sorted the same way. Each side runs in processes of its
// own. Goals: under 1.5 s, within 1.2x the plain fill's time and 1.5x its heap peak.
#include "frame/TableFill.h"
#include "kit/SideBench.h"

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

QStringList titles()
{
    QStringList list;
    for (int column = 0; column < columnCount; ++column)
        list << QString::number(column);
    return list;
}

void plainFill()
{
    QTableWidget table;
    table.setColumnCount(columnCount);
    table.setHorizontalHeaderLabels(titles());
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
    table.setSortingEnabled(true);
    if (table.rowCount() != rowCount)
        bench::SideBench::fail(QStringLiteral("the plain fill lost rows"));
}

void frameFill()
{
    QTableWidget table;
    table.setSortingEnabled(true);
    talvix::setColumns(&table, titles());
    QString error;
    const bool filled = talvix::fillTableFromRows(
        &table, talvix::ReplyRows(parsedRows()),
        [&table](const talvix::ReplyRow &row, int tableRow) {
            table.setItem(tableRow, 0, talvix::newTableItem(row.text(nameField), {{Qt::UserRole, row.id(idField)}}));
            table.setItem(tableRow, 1, talvix::newTableItem(QString::number(row.integer(codeField, 0, 255))));
            for (int field = 0; field < columnCount - 2; ++field)
                table.setItem(tableRow, field + 2, talvix::newTableItem(row.text(textFields[field])));
        },
        &error);
    if (!filled || table.rowCount() != rowCount)
        bench::SideBench::fail(error);
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    bench::SideBench bench(QStringLiteral("frame"));
    bench.setPreparation([] { replyText(); });
    bench.addSide({QStringLiteral("plain"), plainFill});
    bench.addSide({QStringLiteral("frame"), frameFill});
    const QString title = QStringLiteral("Frame table fill 100,000 x 10 (reply to table): ");
    bench.addFillFigures(title, QStringLiteral("frame"), QStringLiteral("≤ 1.5 s"));
    return bench.run(argc, argv);
}
