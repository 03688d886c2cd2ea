/*
 * Draws the sheet of one heat computer as HTML: title, device header, one table row per reply row
 * and a totals row. The value records of a row are matched to the sheet's columns by a rule table,
 * with second-choice codes when the first ones are absent. While the rows are drawn in order, a
 * shared state gathers the first and last reading of counters and the running averages of the
 * other columns, and the totals row is written from it afterwards. Data row, totals row and table
 * header lay out the same columns for a kind and have to be changed together.
 */
#include "HeatSheet.h"

#include "SheetCells.h"

#include "util/Conversions.h"

#include <QDateTime>
#include <QJsonObject>
#include <QStringList>

#include <vector>

namespace plug_reportsheets {

namespace {

using C = SheetCells;

// Wildcard for a rule's postfixNum. It is distinct from 0, which is a real value to match and also
// what a record without postfixNum reads as.
constexpr int kAnyPipe = -1;

// Indexes the rule table, the row texts and the state arrays, so the order must equal that of the
// rows in rule(); ColumnCount stays last as their size.
enum Column { T1, T2, Outside, P1, P2, M1, M2, M3, Q, V, ColumnCount };

struct Match
{
    int titleId;
    int postfixNum;
};

// How one column finds its value: records of the fallback list count only when no record of the
// main list has a text.
struct ColumnRule
{
    std::vector<Match> main;
    std::vector<Match> fallback;
    bool counter; // filled from `rashod`, with a first and last `val` reading
    int decimals;
};

const ColumnRule& rule(int column)
{
    // In the order of Column. For example T1 takes a record with titleId 30 and postfixNum 1, or
    // failing that 17 and 1, while P1 takes titleId 51 with whatever postfixNum. Q and V have no
    // second choice and stay empty without their main record.
    static const ColumnRule rules[ColumnCount] = {
        {{{30, 1}}, {{17, 1}}, false, 2},
        {{{31, 1}}, {{17, 2}}, false, 2},
        {{{13, kAnyPipe}}, {{36, kAnyPipe}, {17, 3}}, false, 2},
        {{{51, kAnyPipe}}, {{14, 1}}, false, 3},
        {{{52, kAnyPipe}}, {{14, 2}}, false, 3},
        {{{53, kAnyPipe}}, {{46, 1}}, true, 3},
        {{{54, kAnyPipe}}, {{46, 2}}, true, 3},
        {{{46, 0}}, {{46, 3}}, true, 3},
        {{{4, 0}}, {}, true, 3},
        {{{28, kAnyPipe}}, {}, true, 3},
    };
    return rules[column];
}

bool matches(const std::vector<Match>& list, const QJsonObject& record)
{
    // toInt() gives 0 for a missing or non-numeric field, so a record of titleId 46 without
    // postfixNum matches {46, 0} and lands in M3.
    const int titleId = record.value(QLatin1String("titleId")).toInt();
    const int postfixNum = record.value(QLatin1String("postfixNum")).toInt();
    for (const Match& match : list) {
        if (match.titleId == titleId && (match.postfixNum == kAnyPipe || match.postfixNum == postfixNum))
            return true;
    }
    return false;
}

// The first record of the list with a source text; empty when none.
QJsonObject firstRecord(const std::vector<Match>& list, bool counter, const QJsonArray& values)
{
    // A counter is judged by its consumption text, another column by its reading. toString()
    // yields an empty text for a JSON number, so only values sent as strings are accepted.
    const QLatin1String source = counter ? QLatin1String("rashod") : QLatin1String("val");
    for (const QJsonValue& value : values) {
        const QJsonObject record = value.toObject();
        if (matches(list, record) && !record.value(source).toString().isEmpty())
            return record;
    }
    return QJsonObject();
}

// The first and last reading of a counter over the sheet: the last comes from a later row
// than the first, so a counter of one row has no difference.
struct CounterPair
{
    QString first;
    int firstRow = -1;
    QString last;

    void take(const QString& reading, int row)
    {
        // Called at most once per row and column, in rising row order, so each later call
        // overwrites the last reading and the final one stands. Readings 100, 104.2 and 109.5 in
        // rows 0 to 2 leave 100 and 109.5, a difference of 9.5.
        if (firstRow < 0) {
            first = reading;
            firstRow = row;
        } else if (row > firstRow) {
            last = reading;
        }
    }
    QString difference() const
    {
        // The text stays empty unless both readings parse, so a half-read counter shows no number.
        bool firstOk = false;
        bool lastOk = false;
        const double start = vexa::strToDouble(first, &firstOk);
        const double end = vexa::strToDouble(last, &lastOk);
        return firstOk && lastOk ? C::formatComputed(end - start, 3) : QString();
    }
};

// Mean over the texts that parse: 70, an unreadable text and 72 give 71, as the unreadable one
// raises neither sum nor count.
struct Average
{
    double sum = 0;
    int count = 0;

    void add(const QString& text)
    {
        bool ok = false;
        const double value = vexa::strToDouble(text, &ok);
        if (ok) {
            sum += value;
            ++count;
        }
    }
    QString text(int decimals) const
    {
        return count == 0 ? QStringLiteral("&nbsp;") : C::formatComputed(sum / count, decimals);
    }
};

// Filled by rowValues() and read by totalsRow(). Each column uses just one of its two slots,
// chosen by its rule's counter flag.
struct SheetState
{
    CounterPair counters[ColumnCount];
    Average averages[ColumnCount];
    int rowCount = 0;
};

bool isValidRow(const QJsonValue& row)
{
    const QJsonObject json = row.toObject();
    // Only the presence of the date is tested; one that cannot be parsed still passes and becomes
    // an empty time text in interval().
    if (!row.isObject() || !json.contains(QLatin1String("date")) || !json.value(QLatin1String("values")).isArray())
        return false;
    for (const QJsonValue& value : json.value(QLatin1String("values")).toArray()) {
        if (!value.isObject())
            return false;
    }
    return true;
}

// The shown texts of one row's columns; counters and averages take their part.
QVector<QString> rowValues(const QJsonArray& values, int row, SheetState* state)
{
    QVector<QString> texts(ColumnCount);
    for (int column = 0; column < ColumnCount; ++column) {
        const ColumnRule& columnRule = rule(column);
        // The main list is tried against the whole row before the fallback, so a main record wins
        // even when it comes later in the reply.
        QJsonObject record = firstRecord(columnRule.main, columnRule.counter, values);
        if (record.isEmpty())
            record = firstRecord(columnRule.fallback, columnRule.counter, values);
        if (record.isEmpty())
            continue;
        // A counter shows the row's consumption but hands its reading to the pair; its total is
        // thus last reading minus first, not the sum of the cells above.
        if (columnRule.counter) {
            texts[column] = record.value(QLatin1String("rashod")).toString();
            state->counters[column].take(record.value(QLatin1String("val")).toString(), row);
        } else {
            texts[column] = record.value(QLatin1String("val")).toString();
            state->averages[column].add(texts[column]);
        }
    }
    return texts;
}

QString interval(const QJsonObject& row)
{
    const QDate date = QDate::fromString(row.value(QLatin1String("date")).toString(), QStringLiteral("yyyy-MM-dd"));
    if (!date.isValid())
        return QString();
    // A row without a time in HH:mm form counts as midnight: 2024-03-05 alone is shown as
    // 05.03.2024 00:00.
    QTime time = QTime::fromString(row.value(QLatin1String("time")).toString(), QStringLiteral("HH:mm"));
    if (!time.isValid())
        time = QTime(0, 0);
    return QDateTime(date, time).toString(QStringLiteral("dd.MM.yyyy HH:mm"));
}

QString value(const QVector<QString>& texts, int column)
{
    return C::numberCell(C::formatNumber(texts[column], rule(column).decimals));
}

QString dataRow(int kind, const QString& when, const QString& hours, const QVector<QString>& t)
{
    const QString empty = C::textCell(QString());
    const QString start = C::centredCell(when);
    // Kinds 7, 8 and the default have 5, 10 and 15 cells. totalsRow() and tableHeader() must give
    // the same number in the same order, or values slide under wrong headings. Cells fed by no
    // column are written empty to hold their place.
    switch (kind) {
    case 7:
        return "<tr>" + start + C::centredCell(hours) + value(t, V) + value(t, P1) + empty + "</tr>";
    case 8:
        return "<tr>" + start + C::centredCell("-") + C::centredCell(hours) + value(t, T1) + value(t, P1) + value(t, M1)
               + value(t, M3) + value(t, Q) + empty + empty + "</tr>";
    default:
        return "<tr>" + start + C::centredCell(hours) + value(t, Outside) + empty + value(t, T1) + value(t, P1)
               + value(t, M1) + value(t, T2) + value(t, P2) + value(t, M2) + empty + empty + value(t, M3) + value(t, Q)
               + empty + "</tr>";
    }
}

QString unitCell(const QString& value, const QString& unit)
{
    // The value goes in as HTML, so callers can pass a non-breaking space entity themselves; an
    // empty counter difference is replaced by one here.
    return "<td style='vertical-align: top; text-align: right;'><b>" + (value.isEmpty() ? "&nbsp;" : value) + "<br>"
           + unit + "</b></td>";
}

QString totalsRow(int kind, const QString& hours, const SheetState& s)
{
    // Counter columns must go through total and the others through average; the wrong one reads a
    // slot that was never filled and yields no number.
    auto total = [&s](int column) { return s.counters[column].difference(); };
    auto average = [&s](int column) { return s.averages[column].text(rule(column).decimals); };
    if (kind == 7)
        return "<tr><td><center><b>ИТОГО</b></center></td><td><center><b>" + hours + "</b></center></td>"
               + C::boldNumberCell(total(V)) + C::boldNumberCell(average(P1)) + "<td>&nbsp;</td></tr>";
    const QString label = "<tr><td style='vertical-align: top;'><center><b>ИТОГО</b></center></td>";
    const QString hoursCell = "<td style='vertical-align: top;'><center><b>" + hours + "<br>ч</b></center></td>";
    if (kind == 8)
        return label + "<td style='vertical-align: top;'><center><b>*</b></center></td>" + hoursCell
               + unitCell(average(T1), "°C") + unitCell(average(P1), "кг/см2") + unitCell(total(M1), "т")
               + unitCell(total(M3), "т") + unitCell(total(Q), "Гкал") + unitCell("&nbsp;", "°C")
               + unitCell("&nbsp;", "кг/см2") + "</tr>";
    const QString empty = "<td style='vertical-align: top;'>&nbsp;</td>";
    return label + hoursCell + unitCell(average(Outside), "°C") + unitCell("&nbsp;", "°C") + unitCell(average(T1), "°C")
           + unitCell(average(P1), "кг/см2") + unitCell(total(M1), "т") + unitCell(average(T2), "°C")
           + unitCell(average(P2), "кг/см2") + unitCell(total(M2), "т") + empty + empty + unitCell(total(M3), "т")
           + unitCell(total(Q), "Гкал") + empty + "</tr>";
}

QString tableHeader(int kind)
{
    if (kind == 7) {
        QString numbers;
        for (int column = 1; column <= 5; ++column)
            numbers += C::headerCell(QString::number(column));
        return "<tr>" + C::headerCell("Сутки", "width=20%") + C::headerCell("Время раб., час", "width=10%")
               + C::headerCell("V1, м3") + C::headerCell("P1, кг\\см2")
               + C::headerCell("Размер некачественного предоставления коммунальной услуги по давлению", "width=20%")
               + "</tr><tr>" + numbers + "</tr>";
    }
    if (kind == 8) {
        // One width per column. The numbering row takes its length from this list, so it must keep
        // the 10 entries that match the cells dataRow() writes for kind 8.
        const QStringList widths = {"width=18%", "",          "width=8%",  "width=10%", "width=10%",
                                    "width=10%", "width=10%", "width=10%", "width=9%",  "width=9%"};
        QString numbers;
        for (int column = 0; column < widths.size(); ++column)
            numbers += C::headerCell(QString::number(column + 1), widths.at(column));
        return "<tr>" + C::headerCell("Сутки,час", "rowspan=2") + C::headerCell("НС", "rowspan=2")
               + C::headerCell("Время счета Ти", "rowspan=2") + C::headerCell("подающий труб.", "colspan=3")
               + C::headerCell("М3", "rowspan=2") + C::headerCell("Тепло Q", "rowspan=2")
               + C::headerCell("Размер некачественного предоставления коммунальной услуги по ГВС", "colspan=2")
               + "</tr><tr>" + C::headerCell("t1 теплоносителя") + C::headerCell("P1 факт.") + C::headerCell("M1")
               + C::headerCell("t1 теплоносит") + C::headerCell("P1 факт.") + "</tr><tr>" + numbers + "</tr>";
    }
    // Second header row: these six cells fill the two headings of colspan 3, while the nine other
    // headings reach down through rowspan 2, which makes the 15 columns.
    QString pipes;
    for (const char* name : {"t1", "P1", "M1", "t2", "P2", "M2"})
        pipes += C::headerCell(name, "width=7%");
    return "<tr>" + C::headerCell("Сутки, час", "width=13% rowspan=2") + C::headerCell("Время счета Ти", "rowspan=2")
           + C::headerCell("Тепература наружного воздуха", "width=6% rowspan=2")
           + C::headerCell("Температура теплоносителя по графику", "width=6% rowspan=2")
           + C::headerCell("подающий труб.", "colspan=3") + C::headerCell("обратный труб.", "colspan=3")
           + C::headerCell("Размер некачественного предоставления коммунальной услуги по давлению",
                           "width=6% rowspan=2")
           + C::headerCell("Размер некачественного предоставления коммунальной услуги по отоплению",
                           "width=6% rowspan=2")
           + C::headerCell("M3", "width=7% rowspan=2") + C::headerCell("Тепло Q", "width=7% rowspan=2")
           + C::headerCell("Объем тепловой энергии с учетом некачественного предоставления коммунальной услуги",
                           "width=6% rowspan=2")
           + "</tr><tr>" + pipes + "</tr>";
}

QString title(const SheetContext& context)
{
    // Hourly outranks month mode, so an hourly report over a month is titled as hourly.
    const QString period = context.hourly ? "Почасовой отчет" : context.monthMode ? "Месячный отчет" : "Отчет";
    const QString phrase = context.kind == 7 ? " о потреблении ХОЛОДНОЙ воды по ОДПУ "
                           : context.kind == 8 ? " о потреблении теплоносителя на приготовление ГОРЯЧЕЙ ВОДЫ "
                                               : " о потреблении ТЕПЛОВОЙ энергии из водяной системы ";
    return C::title(period + phrase + context.caption);
}

QString headerBlock(const SheetContext& context)
{
    const SiteSettings& site = context.site;
    const HeatSheetHeader& h = context.kind == 7   ? site.heatHeaderColdWater
                               : context.kind == 8 ? site.heatHeaderHotWater
                                                   : site.heatHeaderHeat;
    // Settings texts are inserted into HTML, where an unescaped ampersand or angle bracket would
    // be read as markup.
    auto e = [](const QString& text) { return vexa::htmlEscape(text); };
    QStringList lines = {
        "Тепловычислитель " + e(h.computerModel) + "; Сетевой номер NT=" + e(h.networkNumber)
            + "; идентификатор ИД=" + e(h.computerId),
        "Канал " + e(h.channel) + "; Схема учета СП=" + e(h.meteringScheme) + "; Код абонента " + e(h.subscriberCode),
        QStringLiteral("Потребитель:") + (context.kind == 8 ? "" : " ") + e(h.consumer) + "  Адрес: " + e(h.address),
        "Телефон:__________ Договор: " + e(h.contract),
        "Источник теплоты:_______________ Магистраль:_______Тепловая камера:____"};
    if (context.kind == 7)
        lines << "Договорной расход, м3/ч: G1=_________; G2=____________; G3= ____________"
              << "Максимальный расход, м3/ч: G1=_________; G2=____________; G3= ____________"
              << "Минимальный расход, м3/ч: G1=_________; G2=____________; G3= ____________";
    else
        lines << "Договорной расход, т/сут: на циркуляцию _________ на ГВС___________"
              << "Договорная температура холодной воды источника подпитки: tхв=_____°C"
              << "Наибольший измеряемый расход, т/сут:  М1=_______ М2=_______  М3=_______"
              << "Наименьший измеряемый расход, т/сут: М1=_______ М2=_______  М3=_______";
    return "<table width=100% border=0><tr><td>Отчет сформирован " + context.now.toString("dd.MM.yy")
           + "<br>Дата и время печати " + context.now.toString("dd.MM.yy HH:mm:ss") + "<br>" + lines.join("<br>")
           + "<br></td></tr></table>";
}

} // namespace

bool HeatSheet::render(const SheetContext& context, const QJsonArray& rows, QString* html)
{
    // Each row stands for one hour or one day. The totals multiply this by the row count, whatever
    // the dates: 30 daily rows give 720 hours, 30 hourly ones give 30.
    const int hoursPerRow = context.hourly ? 1 : 24;
    const QString hours = QString::number(hoursPerRow);
    *html += title(context) + headerBlock(context) + C::reportTableStart() + tableHeader(context.kind)
             + C::reportBodyStart();
    SheetState state;
    // An empty reply is no fault: it yields a sheet without data rows, with 0 hours and no totals.
    for (int index = 0; index < rows.size(); ++index) {
        // Rows are checked as they are drawn, so a bad one returns false with the header and the
        // earlier rows already appended to the output. The caller must not show it then.
        if (!isValidRow(rows.at(index)))
            return false;
        const QJsonObject row = rows.at(index).toObject();
        const QVector<QString> texts = rowValues(row.value(QLatin1String("values")).toArray(), index, &state);
        *html += dataRow(context.kind, interval(row), hours, texts);
    }
    *html += totalsRow(context.kind, QString::number(hoursPerRow * rows.size()), state) + C::reportTableEnd()
             + "<p style='text-align: left;'><br>Ответственный за учет: ___________________________<br><br>"
               "Дата_____________</p>";
    return true;
}

} // namespace plug_reportsheets
