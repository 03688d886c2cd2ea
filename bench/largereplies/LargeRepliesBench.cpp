// Large and hostile server replies, each figure in a process of its own, against absolute
// goals on this machine: a template report and a report sheet of 50,000 meters built from
// the parsed reply and shown in the view (first paint) within 10 s and 1 GB; the readings
// table filled from a 150 MB reply without taking gigabytes; a table with a 1 MB text cell
// painted and sized within a second. Memory is the process's resident high-water mark,
// the reply's own bytes included.
//
// Run without arguments; "reportview", "reportsheet", "readings" or "bigcell" runs one figure.

#include "measure/SideBySide.h"

#include "ElectricitySheets.h"
#include "ReportEngine.h"
#include "SheetContext.h"

#include "frame/ReadingsFill.h"
#include "frame/ReadingsTable.h"
#include "gui/ReportScreenPart.h"
#include "widgets/ShortTextDelegate.h"

#include <QApplication>
#include <QDate>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTableWidget>
#include <QTextEdit>

#include <cstdio>

namespace {

using talvix::bench::printResult;

constexpr int kMeters = 50000;
constexpr int kMetersPerAddress = 500;
const QString kTenSeconds = QStringLiteral("≤ 10 s");
const QString kOneGigabyte = QStringLiteral("≤ 1024 MB");

QString secondsText(double milliseconds)
{
    return QString::number(milliseconds / 1000.0, 'f', 2) + QStringLiteral(" s");
}

// The bytes of a "TABLE" reply around the rows, parsed as the transport parses them.
QJsonArray parsedReply(const QJsonArray& rows)
{
    const QJsonObject envelope = {
        {QStringLiteral("info"),
         QJsonObject{{QStringLiteral("resultType"), QStringLiteral("TABLE")}, {QStringLiteral("errorCode"), 0}}},
        {QStringLiteral("data"), rows}};
    const QByteArray bytes = QJsonDocument(envelope).toJson(QJsonDocument::Compact);
    return QJsonDocument::fromJson(bytes).object().value(QLatin1String("data")).toArray();
}

// Shows the report as the modules' views do, and paints its first screen.
bool showInView(const QString& html)
{
    QTextEdit view;
    view.setReadOnly(true);
    view.resize(1200, 800);
    vexa::ReportScreenPart screen;
    screen.show(&view, html);
    view.show();
    QApplication::processEvents();
    return !view.grab().isNull();
}

QJsonObject valueRecord(const QString& value)
{
    return {{"edId", 10}, {"titleId", 5}, {"prefixNum", 0}, {"postfixNum", 0}, {"val", value}};
}

QJsonArray reportRows()
{
    QJsonArray addresses;
    for (int first = 0; first < kMeters; first += kMetersPerAddress) {
        QJsonArray objects;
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

bool templateReport()
{
    QFile file(QStringLiteral(TALVIX_DEMO_TEMPLATE));
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QJsonObject reportTemplate = QJsonDocument::fromJson(file.readAll()).object();
    const QJsonArray rows = reportRows();
    return talvix::bench::reportSide([&] {
        plug_reportview::ReportFilters filters;
        filters.organisation = QStringLiteral("ООО «Водоканал»");
        filters.address = QStringLiteral("г. Тула");
        filters.start = QDate(2026, 11, 1);
        filters.end = QDate(2026, 11, 30);
        filters.now = QDateTime(QDate(2026, 12, 1), QTime(9, 0));
        return showInView(plug_reportview::ReportEngine::build(reportTemplate, filters, parsedReply(rows)));
    });
}

QJsonArray sheetRows()
{
    QJsonArray premises;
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

bool reportSheet()
{
    const QJsonArray rows = sheetRows();
    return talvix::bench::reportSide([&] {
        plug_reportsheets::SheetContext context;
        context.caption = QStringLiteral("за НОЯБРЬ 2026");
        context.organisation = QStringLiteral("ООО «Энергосбыт»");
        context.address = QStringLiteral("г. Тула, ул. Ленина, д. 5");
        context.now = QDateTime(QDate(2026, 12, 1), QTime(9, 0));
        QString html;
        int count = 0;
        return plug_reportsheets::ElectricitySheets::render(context, parsedReply(rows), &html, &count)
               && count == kMeters
               && showInView(QStringLiteral("<html><body>") + html + QStringLiteral("</body></html>"));
    });
}

// A year by day of about 150 MB: 1,700 meters with three values a day.
QByteArray readingsReplyBytes()
{
    const QStringList labels = talvix::periodLabels(talvix::PeriodKind::Period, QDate(2023, 1, 1), QDate(2023, 12, 31));
    QJsonArray objects;
    for (int index = 0; index < 1700; ++index) {
        QJsonArray valTable;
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

bool readingsTable()
{
    QByteArray bytes = readingsReplyBytes();
    std::fprintf(stderr, "readings reply: %.1f MB\n", bytes.size() / 1048576.0);
    return talvix::bench::reportSide([&] {
        const QJsonArray objects = QJsonDocument::fromJson(bytes).object().value(QLatin1String("data")).toArray();
        bytes.clear();
        QTableWidget table;
        talvix::ReadingsFill::Options options;
        options.sumMode = true;
        const QStringList labels =
            talvix::periodLabels(talvix::PeriodKind::Period, QDate(2023, 1, 1), QDate(2023, 12, 31));
        if (!talvix::ReadingsFill(&table, labels, options).fill(objects))
            return false;
        table.resize(1200, 800);
        table.show();
        QApplication::processEvents();
        return !table.grab().isNull();
    });
}

bool bigCell()
{
    return talvix::bench::reportSide([] {
        QTableWidget table(3, 2);
        table.setItemDelegate(new vexa::ShortTextDelegate(&table));
        table.setItem(0, 0, new QTableWidgetItem(QString(1 << 20, QLatin1Char('x'))));
        table.setItem(1, 0, new QTableWidgetItem(QStringLiteral("строка\n").repeated(100000)));
        table.setItem(2, 1, new QTableWidgetItem(QStringLiteral("обычный текст")));
        table.resizeColumnsToContents();
        table.resizeRowsToContents();
        table.resize(1200, 800);
        table.show();
        QApplication::processEvents();
        return !table.grab().isNull() && table.item(0, 0)->text().size() == (1 << 20);
    });
}

bool runFigure(const QString& name, const QString& figure, const QString& timeGoal, const QString& memoryGoal)
{
    talvix::bench::SideFigures figures;
    if (!talvix::bench::runSide({name}, &figures))
        return false;
    printResult(figure + QStringLiteral(" time"), secondsText(figures.milliseconds), QStringLiteral("-"), timeGoal);
    printResult(figure + QStringLiteral(" peak RSS"), talvix::bench::megabytesText(figures.peakMegabytes),
                QStringLiteral("-"), memoryGoal);
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    const QStringList arguments = application.arguments().mid(1);
    if (arguments.size() == 1) {
        const QString figure = arguments.first();
        const bool done = figure == QLatin1String("reportview")    ? templateReport()
                          : figure == QLatin1String("reportsheet") ? reportSheet()
                          : figure == QLatin1String("readings")    ? readingsTable()
                                                                   : bigCell();
        return done ? 0 : 1;
    }
    const bool done =
        runFigure(QStringLiteral("reportview"), QStringLiteral("template report, 50,000 meters, build and show"),
                  kTenSeconds, kOneGigabyte)
        && runFigure(QStringLiteral("reportsheet"), QStringLiteral("report sheet, 50,000 meters, build and show"),
                     kTenSeconds, kOneGigabyte)
        && runFigure(QStringLiteral("readings"), QStringLiteral("readings table, 150 MB reply, fill and show"),
                     QStringLiteral("-"), QStringLiteral("≤ 2048 MB"))
        && runFigure(QStringLiteral("bigcell"), QStringLiteral("table with a 1 MB text cell, size and paint"),
                     QStringLiteral("≤ 1 s"), QStringLiteral("-"));
    return done ? 0 : 1;
}
