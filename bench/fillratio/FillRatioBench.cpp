// The readings table and the address list form against a plain QTableWidget fill of the
// same cells, each side in a process of its own (a warm-up of each, then three rounds
// alternating which goes first; medians). Both sides of a pair start from the same parsed
// reply and do the same visible work: the same cell texts and backgrounds, the same spans,
// and column sizing by the same rule. What the plain side leaves out is said in the figure's
// name. Goal: each project fill within 1.2 times its plain fill.
//
// Run without arguments; "readings project" and the like run one side.

#include "measure/SideBySide.h"

#include "Form.h"

#include "frame/ReadingsFill.h"
#include "frame/ReadingsTable.h"
#include "frame/TableFill.h"
#include "metering/ValueTexts.h"
#include "widgets/TableHelpers.h"

#include <QApplication>
#include <QDate>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTableWidget>

#include <memory>

namespace {

using talvix::ReadingsTable;

constexpr int kRounds = 3;
// A year by day of an address with 500 meters, two per flat.
constexpr int kMeters = 500;
// kMeters has to stay a multiple of this. readingsReply() adds whole objects only, so 500 meters
// in twos give 250 objects, while 501 would yield 502 meters and the row checks of both fills
// would fail.
constexpr int kMetersPerObject = 2;
// Goes into each meter's "resCode" and straight into valueTextFromJson() in the plain fill, so
// both sides format values for the same resource.
constexpr int kResourceCode = 2;
constexpr int kSizingSampleRows = 100;
const QDate kStart(2023, 1, 1);
const QDate kEnd(2023, 12, 31);
// The address list: 100,000 addresses.
constexpr int kAddresses = 100000;

// The one source of the period count: readingsReply() makes one "valTable" entry per label and
// both fills take their period columns from it, so data and columns cannot drift apart.
QStringList labels()
{
    return talvix::periodLabels(talvix::PeriodKind::Period, kStart, kEnd);
}

// The reading is a running total, so "val" grows by exactly "ras" each day. For index 0 the
// consumptions run 0.125, 0.25, 0.375, 0.5 and repeat, and the readings start 100.125, 100.375,
// 100.75. Steps of 1/8 are exact in a double and fit three decimals, so no text is rounded.
QJsonObject meter(int index, int days)
{
    QJsonArray valTable;
    double reading = 100 + index;
    for (int day = 0; day < days; ++day) {
        const double consumption = 0.125 * (1 + (index + day) % 4);
        reading += consumption;
        // Each period is itself an array, here with a single record, which is why the plain fill
        // reads at(day) and then at(0). The numbers travel as strings.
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

// The reply's "data" as the transport hands it over: parsed from its bytes.
QJsonArray readingsReply()
{
    const int days = labels().size();
    QJsonArray objects;
    for (int first = 0; first < kMeters; first += kMetersPerObject) {
        QJsonArray devices;
        for (int index = first; index < first + kMetersPerObject; ++index)
            devices.append(meter(index, days));
        // Flats count from 1: meters 0 and 1 belong to flat 1, meters 498 and 499 to flat 250.
        // Each tenth flat gets objType 5 instead of 3, so 25 of the 250 objects go through the row
        // colour choice with the other type.
        const int flat = first / kMetersPerObject + 1;
        objects.append(QJsonObject{{QStringLiteral("objType"), flat % 10 ? 3 : 5},
                                   {QStringLiteral("abonentId"), 3000 + flat},
                                   {QStringLiteral("objectId"), 2000 + flat},
                                   {QStringLiteral("abonentInfo"), QStringLiteral("Абонент %1").arg(flat)},
                                   {QStringLiteral("obj"), QStringLiteral("кв. %1").arg(flat)},
                                   {QStringLiteral("devices"), devices}});
    }
    const QByteArray bytes = QJsonDocument(objects).toJson(QJsonDocument::Compact);
    return QJsonDocument::fromJson(bytes).array();
}

bool readingsProject(const QJsonArray& objects)
{
    QTableWidget table;
    // As the readings module fills it for one resource: whole period and residential sums.
    talvix::ReadingsFill::Options options;
    options.sumMode = true;
    // The row count is read only after a successful fill. This side must end with 501 rows, one
    // more than the meters, where the plain fill has 500.
    return talvix::ReadingsFill(&table, labels(), options).fill(objects) && table.rowCount() == kMeters + 1;
}

// The caller owns the item until it hands it to setItem(), which passes ownership to the table.
QTableWidgetItem* plainItem(const QString& text, const QBrush& colour)
{
    auto* item = new QTableWidgetItem(text);
    item->setBackground(colour);
    return item;
}

// The least code that shows the same cells: texts, row colours, hidden id columns,
// headers, subscriber spans and the same column sizing rule.
bool readingsPlain(const QJsonArray& objects)
{
    QTableWidget table;
    const QStringList periods = labels();
    const QString val = QStringLiteral("val");
    const QString ras = QStringLiteral("ras");
    table.setUpdatesEnabled(false);
    // Two columns per period, reading and consumption, after the fixed ones. readingColumn() and
    // consumptionColumn() must stay below this count, because QTableWidget drops an item set
    // outside its range.
    table.setColumnCount(ReadingsTable::FixedColumns + 2 * periods.size());
    QStringList headers = {QStringLiteral("Абонент"), QStringLiteral("Прибор учета")};
    // Header labels are matched by position, so the hidden columns need empty entries; without
    // them the period titles would slide left onto the hidden columns.
    for (int column = ReadingsTable::ObjectIdColumn; column < ReadingsTable::FixedColumns; ++column)
        headers << QString();
    for (const QString& label : periods)
        headers << label + QStringLiteral("\n(показания)") << label + QStringLiteral("\n(расход)");
    table.setHorizontalHeaderLabels(headers);
    for (int column = ReadingsTable::ObjectIdColumn; column < ReadingsTable::FixedColumns; ++column)
        table.setColumnHidden(column, true);
    // Set once and before any setItem(), since an item for a row that does not exist yet would not
    // be stored.
    table.setRowCount(kMeters);
    int row = 0;
    int stripe = 0;
    for (const QJsonValue& objectValue : objects) {
        const QJsonObject object = objectValue.toObject();
        // The stripe flips once per object, not per row, so the meters of one flat share a colour
        // and read as one block under their spanned subscriber cell.
        const QBrush colour(
            QColor::fromRgba(talvix::objectRowColour(object.value(QLatin1String("objType")).toInt(), stripe)));
        const QJsonArray devices = object.value(QLatin1String("devices")).toArray();
        for (const QJsonValue& deviceValue : devices) {
            const QJsonObject device = deviceValue.toObject();
            table.setVerticalHeaderItem(row, new QTableWidgetItem(object.value(QLatin1String("obj")).toString()));
            table.setItem(row, 0, plainItem(object.value(QLatin1String("abonentInfo")).toString(), colour));
            table.setItem(row, 1, plainItem(device.value(QLatin1String("info")).toString(), colour));
            // The hidden cells hold just their column number as filler: they are there so that
            // this side creates items for these columns too.
            for (int column = ReadingsTable::ObjectIdColumn; column < ReadingsTable::FixedColumns; ++column)
                table.setItem(row, column, new QTableWidgetItem(QString::number(column)));
            const QJsonArray valTable = device.value(QLatin1String("valTable")).toArray();
            for (int day = 0; day < periods.size(); ++day) {
                const QJsonObject record = valTable.at(day).toArray().at(0).toObject();
                table.setItem(row, ReadingsTable::readingColumn(day),
                              plainItem(talvix::valueTextFromJson(kResourceCode, record, val), colour));
                table.setItem(row, ReadingsTable::consumptionColumn(day),
                              plainItem(talvix::valueTextFromJson(kResourceCode, record, ras), colour));
            }
            ++row;
        }
        // The row counter already stands past the object's last meter, so the span starts
        // devices.size() rows back: after the first flat it is 2 and the span covers rows 0 and 1.
        // A single meter needs no span, and Qt warns about one of a single cell.
        if (devices.size() > 1)
            table.setSpan(row - devices.size(), 0, devices.size(), 1);
        stripe = 1 - stripe;
    }
    // Sizing measures cell contents, so it has to follow the fill; updates stay off until it is
    // done.
    vexa::resizeWideTableToSample(&table, kSizingSampleRows);
    table.setUpdatesEnabled(true);
    // Fails the side when the reply held another number of meters than the rows prepared for it.
    return row == kMeters;
}

QJsonArray addressReply()
{
    // The values vary by row: the address repeats only after 2,800 rows (400 houses, 7 blocks),
    // the latitude differs in each row by its sixth decimal, and two notes of three are empty. Row
    // 42 gets the "fias" text a1b2c3d4-000042-4f00-9000.
    QJsonArray rows;
    for (int row = 0; row < kAddresses; ++row)
        rows.append(QJsonObject{
            {"id", 1000000 + row},
            {"name", QStringLiteral("г. Тула, ул. Профсоюзная, д. %1, корп. %2").arg(row % 400).arg(row % 7)},
            {"postIndex", QString::number(300000 + row % 900)},
            {"coordLat", QString::number(54.1 + row * 1e-6, 'f', 6)},
            {"coordLong", QString::number(37.5 + row * 1e-6, 'f', 6)},
            {"timeShift", 180},
            {"note", row % 3 ? QString() : QStringLiteral("Два подъезда, тепловой пункт в подвале")},
            {"data",
             QJsonObject{{"fias", QStringLiteral("a1b2c3d4-%1-4f00-9000").arg(row, 6, 10, QLatin1Char('0'))}}}});
    return QJsonDocument::fromJson(QJsonDocument(rows).toJson(QJsonDocument::Compact)).array();
}

// The address list's Form with its fill reachable, without a session.
class ListBenchForm : public plug_addresses::Form
{
public:
    ListBenchForm()
        : Form(nullptr, nullptr)
    {
    }
    bool fill(const QJsonArray& rows)
    {
        // The header goes first, then the rows, the same order listPlain() follows.
        setTableHeader();
        return fillTable(rows);
    }
};

bool listProject(const QJsonArray& rows)
{
    // The form is built and destroyed inside the measured call, just as listPlain() does with its
    // table, so both sides carry the cost of freeing their cells.
    ListBenchForm form;
    return form.fill(rows);
}

// The same texts, stripes, alignments and read-only flags in plain items, sized by the
// same sampling rule.
bool listPlain(const QJsonArray& rows)
{
    QTableWidget table;
    const QStringList headers = {"Id", "Адрес", "Индекс", "Широта", "Долгота", "Часовой пояс", "Примечание", "ФИАС"};
    table.setColumnCount(headers.size());
    table.setHorizontalHeaderLabels(headers);
    table.setUpdatesEnabled(false);
    table.setRowCount(rows.size());
    const QBrush stripes[2] = {QBrush(Qt::white), QBrush(QColor(240, 240, 240))};
    for (int row = 0; row < rows.size(); ++row) {
        const QJsonObject record = rows.at(row).toObject();
        // The order must match the headers above, as the position in this list is the column
        // number.
        const QStringList texts = {QString::number(record.value("id").toInt()),
                                   record.value("name").toString(),
                                   record.value("postIndex").toString(),
                                   record.value("coordLat").toString(),
                                   record.value("coordLong").toString(),
                                   QString::number(record.value("timeShift").toInt()),
                                   record.value("note").toString(),
                                   record.value("data").toObject().value("fias").toString()};
        for (int column = 0; column < texts.size(); ++column) {
            auto* item = new QTableWidgetItem(texts.at(column));
            // Leaving out Qt::ItemIsEditable is what makes the cell read-only.
            item->setFlags(Qt::ItemIsSelectable | Qt::ItemIsEnabled);
            item->setBackground(stripes[row % 2]);
            // Columns 1 and 6, the address and the note, are long texts and go left; the others
            // are centred.
            item->setTextAlignment(column == 1 || column == 6 ? Qt::AlignLeft | Qt::AlignVCenter : Qt::AlignCenter);
            table.setItem(row, column, item);
        }
    }
    table.setUpdatesEnabled(true);
    vexa::resizeTableToSample(&table);
    return true;
}

// The reply is built and parsed before reportSide() receives the callable, so the callable holds
// the fill alone. A pair other than "readings" means the list, and a side other than "project"
// means the plain fill. The exit code is 0 when reportSide() reports success.
int runOneSide(const QString& pair, const QString& side)
{
    if (pair == QLatin1String("readings")) {
        const QJsonArray objects = readingsReply();
        return talvix::bench::reportSide(
                   [&] { return side == QLatin1String("project") ? readingsProject(objects) : readingsPlain(objects); })
                   ? 0
                   : 1;
    }
    const QJsonArray rows = addressReply();
    return talvix::bench::reportSide(
               [&] { return side == QLatin1String("project") ? listProject(rows) : listPlain(rows); })
               ? 0
               : 1;
}

// The two names in each brace are the arguments main() takes for a single side. The figures are
// used only after runPair() succeeds. The ratios are printed for the reader and not tested, so
// true means that both sides were measured, not that the 1.2 goal was met.
bool comparePair(const QString& pair, const QString& figure)
{
    using namespace talvix::bench;
    SideFigures project;
    SideFigures plain;
    if (!runPair({pair, QStringLiteral("project")}, {pair, QStringLiteral("plain")}, kRounds, &project, &plain))
        return false;
    printResult(figure + QStringLiteral(" time"), millisecondsText(project.milliseconds),
                millisecondsText(plain.milliseconds),
                QStringLiteral("≤ 1.2× (") + ratioText(project.milliseconds, plain.milliseconds) + QLatin1Char(')'));
    printResult(figure + QStringLiteral(" peak RSS"), megabytesText(project.peakMegabytes),
                megabytesText(plain.peakMegabytes),
                QStringLiteral("(") + ratioText(project.peakMegabytes, plain.peakMegabytes) + QLatin1Char(')'));
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    // Must come before the QApplication, which picks its platform plugin while it is constructed;
    // it replaces a value set by the caller.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    const QStringList arguments = application.arguments().mid(1);
    // Exactly two arguments select one side; with another number of them the program runs both
    // comparisons.
    if (arguments.size() == 2)
        return runOneSide(arguments.at(0), arguments.at(1));
    // A failed readings pair ends the run: the list pair is then skipped and the exit code is 1.
    const bool done =
        comparePair(QStringLiteral("readings"),
                    QStringLiteral("readings table fill, year by day, 500 meters (plain: no sums, no whole period)"))
        && comparePair(QStringLiteral("list"), QStringLiteral("address list fill, 100,000 rows"));
    return done ? 0 : 1;
}
