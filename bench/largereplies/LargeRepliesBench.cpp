// Large and hostile server replies against absolute goals on this machine, each figure a
// side of its own, run in processes of its own: a template report and a report sheet of
// 50,000 meters built from the reply's bytes and shown in the view (first paint) within
// 10 s and 1 GB of heap; the readings table filled from a 150 MB reply without taking
// gigabytes; a table with a 1 MB text cell sized and painted within a second. The reply's
// bytes are made before the measure, as the transport holds them; the heap peak is what
// the parse, the build and the view take above them.

#include "ElectricitySheets.h"
#include "ReportEngine.h"
#include "SheetContext.h"

#include "frame/ReadingsFill.h"
#include "frame/ReadingsTable.h"
#include "gui/ReportScreenPart.h"
#include "kit/SideBench.h"
#include "widgets/ShortTextDelegate.h"

#include <QApplication>
#include <QDate>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTableWidget>
#include <QTextEdit>

namespace {

constexpr int kMeters = 50000;
// Splits the 50,000 meters into 100 addresses. It has to divide kMeters evenly, as reportRows()
// fills whole addresses only.
constexpr int kMetersPerAddress = 500;
// The bytes of each side's reply, made in its own processes before the measure.
QByteArray g_reply;

// The bytes of a "TABLE" reply around the rows, as the server sends them.
QByteArray replyBytes(const QJsonArray& rows)
{
    const QJsonObject envelope = {
        {QStringLiteral("info"),
         QJsonObject{{QStringLiteral("resultType"), QStringLiteral("TABLE")}, {QStringLiteral("errorCode"), 0}}},
        {QStringLiteral("data"), rows}};
    // Compact leaves out indentation and line breaks, which would otherwise add to the size and
    // the parse time.
    return QJsonDocument(envelope).toJson(QJsonDocument::Compact);
}

// The reply's rows, parsed as the transport parses them.
QJsonArray parsedReply()
{
    // The sides call this inside their measured work, so the parse counts towards both time and
    // heap. Missing keys or broken JSON give an empty array here, not an error, so a bad reply has
    // to be noticed by the checks that follow.
    return QJsonDocument::fromJson(g_reply).object().value(QLatin1String("data")).toArray();
}

void require(bool done, const QString& what)
{
    // Ends the whole process on failure, so a side that did not do its work never reports a time
    // for it.
    if (!done)
        bench::SideBench::fail(what);
}

// Shows the report as the modules' views do, and paints its first screen.
bool showInView(const QString& html)
{
    // The view is local, so taking it down again is part of the measured repetition too.
    QTextEdit view;
    view.setReadOnly(true);
    view.resize(1200, 800);
    vexa::ReportScreenPart screen;
    screen.show(&view, html);
    view.show();
    // Lets the pending show and layout events run before the picture is taken.
    QApplication::processEvents();
    // grab() renders the widget into a pixmap, which makes the first paint happen within the
    // measure.
    return !view.grab().isNull();
}

QJsonObject valueRecord(const QString& value)
{
    // The value is sent as a string, while the ids and the two counts are numbers.
    return {{"edId", 10}, {"titleId", 5}, {"prefixNum", 0}, {"postfixNum", 0}, {"val", value}};
}

QJsonArray reportRows()
{
    QJsonArray addresses;
    for (int first = 0; first < kMeters; first += kMetersPerAddress) {
        QJsonArray objects;
        // Meter 1234 falls under first = 1000, so it gets house 2, flat 235 and zavNum "10001234".
        // Its two readings are 1334 and 1346.5, so each meter uses 12.5 over the month.
        for (int index = first; index < first + kMetersPerAddress; ++index) {
            const QJsonObject device{
                {"devType", 7},
                {"zavNum", QString::number(10000000 + index)},
                {"modelName", "ВСХ-15"},
                {"resCode", 2},
                {"devValues",
                 QJsonArray{QJsonObject{{"date", "2026-11-01 00:00:00"},
                                        {"values", QJsonArray{valueRecord(QString::number(100 + index))}}},
                            QJsonObject{{"date", "2026-11-30 00:00:00"},
                                        {"values", QJsonArray{valueRecord(QString::number(112.5 + index))}}}}}};
            objects.append(QJsonObject{{"obj", QStringLiteral("кв. %1").arg(index - first + 1)},
                                       {"objType", 3},
                                       {"abonentName", QStringLiteral("Абонент %1").arg(index)},
                                       {"devices", QJsonArray{device}}});
        }
        addresses.append(
            QJsonObject{{"name", QStringLiteral("г. Тула, ул. Ленина, д. %1").arg(first / kMetersPerAddress)},
                        {"objects", objects}});
    }
    return addresses;
}

// The demonstration template, read before the measure.
QJsonObject g_template;

void prepareTemplateReport()
{
    QFile file(QStringLiteral(TALVIX_DEMO_TEMPLATE));
    // Without the template there is nothing to build, so the process stops here with the file's
    // name in the message.
    require(file.open(QIODevice::ReadOnly), QStringLiteral("no template %1").arg(file.fileName()));
    // Parsed during preparation, so reading the template is not part of the measured work.
    g_template = QJsonDocument::fromJson(file.readAll()).object();
    g_reply = replyBytes(reportRows());
}

void templateReport()
{
    plug_reportview::ReportFilters filters;
    filters.organisation = QStringLiteral("ООО «Водоканал»");
    filters.address = QStringLiteral("г. Тула");
    // The period matches the two dates that reportRows() gives each meter, the 1st and the 30th of
    // November; change them together.
    filters.start = QDate(2026, 11, 1);
    filters.end = QDate(2026, 11, 30);
    // A fixed moment keeps the report the same on whatever day the benchmark runs.
    filters.now = QDateTime(QDate(2026, 12, 1), QTime(9, 0));
    // The parse, the build and the first paint all happen within this one statement, so the figure
    // covers the way from bytes to screen.
    require(showInView(plug_reportview::ReportEngine::build(g_template, filters, parsedReply())),
            QStringLiteral("the template report was not shown"));
}

QJsonArray sheetRows()
{
    QJsonArray premises;
    // Unlike reportRows(), the premises are one flat list without an address level, and each
    // device carries its start and end readings directly.
    for (int index = 0; index < kMeters; ++index) {
        const QJsonObject device{{"devType", 2},
                                 {"zavNum", QString::number(20000000 + index)},
                                 {"modelName", "Меркурий 201"},
                                 {"startDate", "2026-10-25"},
                                 {"endDate", "2026-11-24"},
                                 {"startValues", QJsonArray{valueRecord(QString::number(1000 + index))}},
                                 {"endValues", QJsonArray{valueRecord(QString::number(1150.75 + index))}}};
        premises.append(QJsonObject{
            {"obj", QStringLiteral("кв. %1").arg(index + 1)}, {"objType", 3}, {"devices", QJsonArray{device}}});
    }
    return premises;
}

void reportSheet()
{
    plug_reportsheets::SheetContext context;
    context.caption = QStringLiteral("за НОЯБРЬ 2026");
    context.organisation = QStringLiteral("ООО «Энергосбыт»");
    context.address = QStringLiteral("г. Тула, ул. Ленина, д. 5");
    context.now = QDateTime(QDate(2026, 12, 1), QTime(9, 0));
    QString html;
    int count = 0;
    // The conditions run in order: the sheet is shown only if it was rendered and the reported
    // count is the full 50,000. A sheet that lost meters would be quicker to show, so it must fail
    // and not pass as a good time. The rendered part is wrapped in html and body tags to make a
    // whole document for the view.
    require(plug_reportsheets::ElectricitySheets::render(context, parsedReply(), &html, &count) && count == kMeters
                && showInView(QStringLiteral("<html><body>") + html + QStringLiteral("</body></html>")),
            QStringLiteral("the report sheet was not shown"));
}

// A year by day of about 150 MB: 1,700 meters with three values a day.
QByteArray readingsReplyBytes()
{
    // The same period and dates are used in readingsTable(). The rows hold one valTable entry per
    // label, so the two calls have to stay alike for the columns to line up.
    const QStringList labels = talvix::periodLabels(talvix::PeriodKind::Period, QDate(2023, 1, 1), QDate(2023, 12, 31));
    QJsonArray objects;
    for (int index = 0; index < 1700; ++index) {
        QJsonArray valTable;
        // At one label a day there are 365 entries, which makes 1,700 × 365 × 3 = 1,861,500 value
        // records. At a little over 80 bytes each they account for about 150 MB.
        for (int day = 0; day < labels.size(); ++day) {
            QJsonArray values;
            for (int title = 0; title < 3; ++title)
                values.append(QJsonObject{{"titleId", 5 + title},
                                          {"edId", 10},
                                          {"prefixNum", 0},
                                          {"postfixNum", 0},
                                          {"val", QString::number(100 + index + day * 0.125, 'f', 3)},
                                          {"ras", QString::number(0.125, 'f', 3)}});
            valTable.append(values);
        }
        const QJsonObject device{{"id", 5000000 + index},
                                 {"info", QStringLiteral("Водосчетчик ВСХ-15\nЗаводской №: %1").arg(10000000 + index)},
                                 {"titleId", 5},
                                 {"edId", 10},
                                 {"resCode", 2},
                                 {"valTable", valTable}};
        objects.append(QJsonObject{{"objType", 3},
                                   {"abonentId", 3000 + index},
                                   {"objectId", 2000 + index},
                                   {"abonentInfo", QStringLiteral("Абонент %1").arg(index)},
                                   {"obj", QStringLiteral("кв. %1").arg(index)},
                                   {"devices", QJsonArray{device}}});
    }
    const QJsonObject envelope = {
        {QStringLiteral("info"),
         QJsonObject{{QStringLiteral("resultType"), QStringLiteral("TABLE")}, {QStringLiteral("errorCode"), 0}}},
        {QStringLiteral("data"), objects}};
    return QJsonDocument(envelope).toJson(QJsonDocument::Compact);
}

void readingsTable()
{
    // Held until the function returns, so the parsed reply and the filled table are in memory
    // together, and the heap peak includes both.
    const QJsonArray objects = parsedReply();
    QTableWidget table;
    talvix::ReadingsFill::Options options;
    options.sumMode = true;
    const QStringList labels = talvix::periodLabels(talvix::PeriodKind::Period, QDate(2023, 1, 1), QDate(2023, 12, 31));
    // A refused fill would leave the table without its data and the time meaningless, so it fails
    // the side.
    require(talvix::ReadingsFill(&table, labels, options).fill(objects),
            QStringLiteral("the readings were not filled"));
    table.resize(1200, 800);
    table.show();
    QApplication::processEvents();
    require(!table.grab().isNull(), QStringLiteral("the readings table was not painted"));
}

void bigCell()
{
    QTableWidget table(3, 2);
    // setItemDelegate() does not take ownership; the table is passed as the parent so that it
    // deletes the delegate.
    table.setItemDelegate(new vexa::ShortTextDelegate(&table));
    // 1 << 20 is 1,048,576 characters on a single line, the widest case for sizing a column.
    table.setItem(0, 0, new QTableWidgetItem(QString(1 << 20, QLatin1Char('x'))));
    // The opposite case: seven characters repeated 100,000 times give 700,000 characters in
    // 100,000 lines, which tries the row height.
    table.setItem(1, 0, new QTableWidgetItem(QStringLiteral("строка\n").repeated(100000)));
    table.setItem(2, 1, new QTableWidgetItem(QStringLiteral("обычный текст")));
    // Columns come first, because the height of wrapped text depends on the width its column has.
    table.resizeColumnsToContents();
    table.resizeRowsToContents();
    table.resize(1200, 800);
    table.show();
    QApplication::processEvents();
    // The length check makes sure that whatever shortening is done for display leaves the text
    // stored in the item whole.
    require(!table.grab().isNull() && table.item(0, 0)->text().size() == (1 << 20),
            QStringLiteral("the big cell was not painted whole"));
}

// A figure's side: one process a round, the counted repetition and one timed (these take
// seconds each, and an absolute goal has no other side to alternate with).
bench::SideBench::Side heavySide(const QString& name, const std::function<void()>& work,
                                 const std::function<void()>& prepare)
{
    bench::SideBench::Side side(name, work);
    side.prepare = prepare;
    // Together with the one timed repetition this gives four runs of the work per side, two of
    // them timed.
    side.rounds = 2;
    side.repetitions = 1;
    return side;
}

} // namespace

int main(int argc, char** argv)
{
    // Has to be set before the application object is made, since that is when Qt picks its
    // platform plugin. With "offscreen" the widgets are painted without a display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // Each side process runs main() as well, so it has this object before its widgets are made;
    // the parent's runAll() finds it and makes none of its own.
    QApplication application(argc, argv);
    using Quantity = bench::SideBench::Quantity;
    bench::SideBench bench(QStringLiteral("largereplies"));
    bench.addSide(heavySide(QStringLiteral("reportview"), templateReport, prepareTemplateReport));
    // The preparation runs only in this side's own processes, so the others never hold these
    // bytes.
    bench.addSide(heavySide(QStringLiteral("reportsheet"), reportSheet, [] { g_reply = replyBytes(sheetRows()); }));
    bench.addSide(heavySide(QStringLiteral("readings"), readingsTable, [] { g_reply = readingsReplyBytes(); }));
    // Light enough for the defaults of five rounds with two timed repetitions each, and it needs
    // no reply prepared.
    bench.addSide({QStringLiteral("bigcell"), bigCell});
    const QString tenSeconds = QStringLiteral("≤ 10 s");
    const QString oneGigabyte = QStringLiteral("≤ 1 GB");
    const QString viewTitle = QStringLiteral("Template report, 50,000 meters, build and show: ");
    // The empty QString in place of the anchor side is what makes a goal absolute; the anchor
    // column then shows "-".
    bench.addFigure(viewTitle + QStringLiteral("time"), Quantity::Time, QStringLiteral("reportview"), QString(),
                    tenSeconds);
    bench.addFigure(viewTitle + QStringLiteral("heap peak"), Quantity::HeapPeak, QStringLiteral("reportview"),
                    QString(), oneGigabyte);
    const QString sheetTitle = QStringLiteral("Report sheet, 50,000 meters, build and show: ");
    bench.addFigure(sheetTitle + QStringLiteral("time"), Quantity::Time, QStringLiteral("reportsheet"), QString(),
                    tenSeconds);
    bench.addFigure(sheetTitle + QStringLiteral("heap peak"), Quantity::HeapPeak, QStringLiteral("reportsheet"),
                    QString(), oneGigabyte);
    const QString readingsTitle = QStringLiteral("Readings table, 150 MB reply, fill and show: ");
    // The goal "-" means that this time is kept for the record without a limit, unlike the heap
    // peak that follows.
    bench.addFigure(readingsTitle + QStringLiteral("time"), Quantity::Time, QStringLiteral("readings"), QString(),
                    QStringLiteral("-"));
    bench.addFigure(readingsTitle + QStringLiteral("heap peak"), Quantity::HeapPeak, QStringLiteral("readings"),
                    QString(), QStringLiteral("≤ 2 GB"));
    bench.addFigure(QStringLiteral("Table with a 1 MB text cell, size and paint: time"), Quantity::Time,
                    QStringLiteral("bigcell"), QString(), QStringLiteral("≤ 1 s"));
    bench.addNote(QStringLiteral("the heap peaks are above the reply's bytes, which the transport holds before the "
                                 "parse (about 150 MB for the readings)"));
    // Comes after all sides and figures are added. In a side process this runs just the one named
    // side and prints its measures, without figures or notes.
    return bench.run(argc, argv);
}
