/*
 * Builds the HTML fragments of the report sheets and holds the number rules behind them. A reading
 * goes from mainReading through consumption to formatNumber or formatComputed for its cell, while
 * summand gives the figure that enters a total. Nothing is kept between calls, so the order of a
 * sheet's parts rests with the caller. The text cells escape their input; titles, header rows and
 * number cells insert it as it stands.
 */
#include "SheetCells.h"

#include "metering/MainValues.h"
#include "metering/ValueTexts.h"
#include "util/Conversions.h"

#include <QDateTime>
#include <QJsonObject>
#include <QStringList>

namespace plug_reportsheets {

namespace {

const QString emptyCell = QStringLiteral("<td>&nbsp;</td>");

// The first cell brings the opening of the table row with it, and the row is closed here.
QString signatureRow(const QString& firstCell, int year)
{
    return firstCell + "<td width=20% style='vertical-align: top;'>\"____\"__________" + QString::number(year)
           + "г.</td><td width=25% style='vertical-align: top;'><center>_______________________________<br>"
             "Должность, подпись</center></td><td width=20% style='vertical-align: top;'><center>"
             "(__________________)<br>Расшифровка</center></td><td>&nbsp;</td></tr>";
}

} // namespace

QString SheetCells::formatNumber(const QString& text, int decimals)
{
    bool ok = false;
    const double value = vexa::strToDouble(text, &ok);
    if (!ok)
        return QString();
    const QString fixed = QString::number(value, 'f', decimals);
    // A value that is not a number must leave the cell empty instead of printing the word.
    if (fixed.toLower() == QLatin1String("nan"))
        return QString();
    int separator = fixed.indexOf('.');
    if (separator < 0)
        separator = fixed.indexOf(',');
    // With 0 decimals there is no separator, and the digits go out as they are.
    if (separator <= 0)
        return fixed;
    // The text "12.5" with 3 decimals becomes 12.500 above, is cut at index 2 and leaves as
    // 12,500.
    return fixed.left(separator) + ',' + fixed.mid(separator + 1).leftJustified(decimals, '0');
}

QString SheetCells::formatComputed(double value, int decimals)
{
    // For 3 decimals, 1.237 is first cut to 1.24 and then shown as 1,240.
    return formatNumber(vexa::doubleToStr(value, 2), decimals);
}

double SheetCells::summand(double value, int decimals)
{
    // Adding rounded figures keeps a total equal to the sum of its printed rows: 1.004 twice
    // enters as 1.00 twice and gives 2.00, where the raw sum 2.008 would show as 2.01.
    return vexa::strToDouble(vexa::doubleToStr(value, decimals));
}

QString SheetCells::mainReading(quint8 deviceType, const QJsonArray& values)
{
    // The array order decides: the first match ends the search, and later main readings are
    // ignored.
    for (const QJsonValue& value : values) {
        const talvix::ValueRecord record = talvix::valueRecordFromJson(value.toObject());
        if (talvix::isMainValueAt(deviceType, record, record.prefixNum, record.postfixNum, false))
            return record.val;
    }
    return QString();
}

std::optional<double> SheetCells::consumption(const QString& startReading, const QString& endReading)
{
    bool startOk = false;
    const double start = vexa::strToDouble(startReading, &startOk);
    // No value is not the same as 0: the water sheets leave the cell empty and add nothing to the
    // total.
    if (!startOk)
        return std::nullopt;
    bool endOk = false;
    const double end = vexa::strToDouble(endReading, &endOk);
    // From 100 to 112.5 gives 12.5, while an end reading of 0 gives 0 and not -100.
    return endOk && end > 0 ? end - start : 0.0;
}

QString SheetCells::displayDate(const QString& text)
{
    // The whole text must fit the pattern, so a time with seconds counts as unreadable.
    const QDateTime moment = QDateTime::fromString(text, QStringLiteral("yyyy-MM-dd HH:mm"));
    return moment.isValid() ? moment.toString(QStringLiteral("dd.MM.yyyy")) : QString();
}

QString SheetCells::title(const QString& text)
{
    return "<p><center><b>" + text + "</b></center></p>";
}

QString SheetCells::headerTable(const QVector<QPair<QString, QString>>& rows)
{
    // Each entry holds the label, the cell break and the value; the joining text below closes one
    // table row and opens the next, so only the first label cell carries the width.
    QStringList cells;
    for (const auto& row : rows)
        cells << row.first + "</td><td>" + row.second;
    return "<table width=100% border=0><tr><td width=150 style='vertical-align: top;'>"
           + cells.join(QStringLiteral("</td></tr><tr><td>")) + "</td></tr></table>";
}

QString SheetCells::reportTableStart()
{
    return QStringLiteral("<table id='rep' class='report' width=100% cellpadding=3 cellspacing=-1>"
                          "<thead style='background-color: #dedede;'>");
}

QString SheetCells::headerCell(const QString& text, const QString& attributes)
{
    return (attributes.isEmpty() ? QStringLiteral("<th>") : "<th " + attributes + ">") + "<center>" + text
           + "</center></th>";
}

QString SheetCells::reportBodyStart()
{
    return QStringLiteral("</thead><tbody>");
}

QString SheetCells::reportTableEnd()
{
    return QStringLiteral("</tbody></table>");
}

QString SheetCells::boldNumberCell(const QString& number)
{
    return "<td style='text-align: right;'><b>" + number + "</b></td>";
}

QString SheetCells::textCell(const QString& text)
{
    return text.isEmpty() ? emptyCell : "<td>" + vexa::htmlEscape(text) + "</td>";
}

QString SheetCells::centredCell(const QString& text)
{
    return text.isEmpty() ? emptyCell : "<td><center>" + vexa::htmlEscape(text) + "</center></td>";
}

QString SheetCells::numberCell(const QString& number)
{
    return number.isEmpty() ? emptyCell : "<td style='text-align: right;'>" + number + "</td>";
}

QString SheetCells::spacer()
{
    return QStringLiteral("<p style='font-size: 6px;'>&nbsp;<br></p>");
}

QString SheetCells::blankSignatureTable(int year)
{
    // Only the upper row sets the width of the first column; the lower one follows it.
    return "<table border=0 width=100%>"
           + signatureRow("<tr><td width=18% style='vertical-align: top;'>Ответственный представитель</td>", year)
           + signatureRow("<tr><td style='vertical-align: top;'>Отчет принял</td>", year) + "</table>";
}

} // namespace plug_reportsheets
