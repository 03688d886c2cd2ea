// The list frame filling the address list's table with 100,000 rows from a canned reply
// (the table's header and fill, the form built and removed outside the measure), beside a
// plain QTableWidget fill that ends in the same visible table: the same texts, titles,
// alignments, row stripes, read-only cells, hidden Id column, column widths and row
// heights. Each side runs in processes of its own. Goals: under 1.5 s, within 1.2x the
// plain fill's time and 1.5x its heap peak.

#include "Form.h"
#include "kit/SideBench.h"

#include <QApplication>
#include <QHeaderView>
#include <QJsonArray>
#include <QJsonObject>
#include <QTableWidget>

#include <memory>

namespace {

constexpr int kRows = 100000;
constexpr int kColumns = 8;
// The list's fit: margins added to the fitted widths and heights.
constexpr int kColumnMargin = 8;
constexpr int kRowMargin = 2;
const QBrush kEvenRow(Qt::white);
const QBrush kOddRow(QColor(240, 240, 240));
const bool kLeftAligned[kColumns] = {false, true, false, false, false, false, true, false};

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

std::unique_ptr<BenchForm> form;
std::unique_ptr<QTableWidget> table;

void listFormFill()
{
    if (!form->fill(reply()))
        bench::SideBench::fail(QStringLiteral("the list refused the reply"));
}

QTableWidgetItem* plainCell(const QString& text, int row, int column)
{
    auto* item = new QTableWidgetItem(text);
    item->setFlags(Qt::ItemIsSelectable | Qt::ItemIsEnabled);
    item->setBackground(row % 2 ? kOddRow : kEvenRow);
    item->setTextAlignment(kLeftAligned[column] ? Qt::AlignLeft | Qt::AlignVCenter : Qt::AlignCenter);
    return item;
}

// Every row of the sample has one text line, so the first row's height serves them all.
void plainTableFill()
{
    const QJsonArray& rows = reply();
    table->setColumnCount(kColumns);
    table->setHorizontalHeaderLabels(
        {"Id", "Адрес", "Индекс", "Широта", "Долгота", "Смещение времени\nот UTC, мин.", "Информация", "Код ФИАС"});
    for (int column = 0; column < kColumns; ++column)
        table->horizontalHeaderItem(column)->setTextAlignment(Qt::AlignCenter);
    table->setColumnHidden(0, true);
    table->setUpdatesEnabled(false);
    table->setRowCount(rows.size());
    for (int row = 0; row < rows.size(); ++row) {
        const QJsonObject record = rows.at(row).toObject();
        const qint64 id = record.value("id").toVariant().toLongLong();
        const int timeShift = record.value("timeShift").toInt();
        const QString texts[kColumns] = {QString::number(id),
                                         record.value("name").toString(),
                                         record.value("postIndex").toString(),
                                         record.value("coordLat").toString(),
                                         record.value("coordLong").toString(),
                                         QString::number(timeShift),
                                         record.value("note").toString(),
                                         record.value("data").toObject().value("fias").toString()};
        for (int column = 0; column < kColumns; ++column)
            table->setItem(row, column, plainCell(texts[column], row, column));
        table->item(row, 0)->setData(Qt::UserRole, id);
        table->item(row, 5)->setData(Qt::UserRole, timeShift);
    }
    table->setUpdatesEnabled(true);
    table->resizeColumnsToContents();
    table->resizeRowToContents(0);
    const int height = table->rowHeight(0) + kRowMargin;
    table->verticalHeader()->setDefaultSectionSize(height);
    for (int row = 0; row < table->rowCount(); ++row)
        table->setRowHeight(row, height);
    for (int column = 0; column < kColumns; ++column)
        table->setColumnWidth(column, table->columnWidth(column) + kColumnMargin);
}

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    bench::SideBench bench(QStringLiteral("listform"));
    bench.setPreparation([] { reply(); });
    bench::SideBench::Side plain(QStringLiteral("plain"), plainTableFill);
    plain.setUp = [] { table = std::make_unique<QTableWidget>(); };
    plain.tearDown = [] { table.reset(); };
    bench::SideBench::Side listForm(QStringLiteral("listform"), listFormFill);
    listForm.setUp = [] { form = std::make_unique<BenchForm>(); };
    listForm.tearDown = [] { form.reset(); };
    bench.addSide(plain);
    bench.addSide(listForm);
    const QString title = QStringLiteral("Address list form 100,000 rows: ");
    bench.addFillFigures(title, QStringLiteral("listform"), QStringLiteral("≤ 1.5 s"));
    bench.addNote(QStringLiteral("the plain fill sizes every row from the first one (all rows have one line) and "
                                 "leaves out the list's check of each record's id"));
    return bench.run(argc, argv);
}
