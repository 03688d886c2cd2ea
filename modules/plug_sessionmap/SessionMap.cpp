/*
 * Produces the HTML pieces of the session map, which the caller joins in order: title, tableStart,
 * then dayStart, the hour cells and dayEnd for each day, and tableEnd. page wraps the joined body
 * together with the style sheet for screen or paper. Colour is carried by class names and ids
 * alone, so those written into the cells and the legend must match the rules classSheet makes. No
 * state is kept between calls, so a piece left out leaves tags open.
 */
#include "SessionMap.h"

#include <QCoreApplication>

namespace plug_sessionmap {

namespace {

const char kContext[] = "plug_sessionmap::SessionMap";
const int kHours = 24;

// The base sheet with the font size and table border of the medium.
QString baseSheet(const char* size, const char* border)
{
    // arg replaces each occurrence of a marker: with 9pt and 1px, all the font sizes become 9pt
    // and the table border 1px.
    return QStringLiteral("* { background-color: #ffffff; color: #000000; font-family: Tahoma, Arial, Sans; "
                          "font-size: %1; }p { text-indent: 0; text-align: left; font-size: %1; }table { "
                          "text-align: center; vertical-align: middle; font-size: %1; border-width: %2; "
                          "border-color: #101010; border-style: solid; }td { text-align: center; vertical-align: "
                          "middle; font-size: %1; }th { background-color: #dedede; vertical-align: middle; "
                          "text-align: center; font-weight: bold; font-size: %1; }")
        .arg(QLatin1String(size), QLatin1String(border));
}

QString classSheet()
{
    struct CellClass
    {
        const char* name;
        const char* colour;
    };
    // hourCell joins green or yellow with a shade from 1 to 5, so those ten names must stay here;
    // red marks hours without a connection and grey the day labels.
    static const CellClass cells[] = {{"grey", "#dedede"},    {"green", "#a2e98d"},   {"green1", "#87e275"},
                                      {"green2", "#67bf60"},  {"green3", "#44993d"},  {"green4", "#337b2d"},
                                      {"green5", "#266022"},  {"yellow", "#ffc75a"},  {"yellow1", "#ecb64f"},
                                      {"yellow2", "#dda842"}, {"yellow3", "#d09642"}, {"yellow4", "#ba883f"},
                                      {"yellow5", "#ba793f"}, {"red", "#e23940"}};
    static const CellClass swatches[] = {{"rr", "#e23940"}, {"yy", "#ffc24c"}, {"gg", "#7ad37a"}};
    QString sheet;
    for (const CellClass& cell : cells) {
        const bool bold = QLatin1String(cell.name) == QLatin1String("grey");
        sheet += QStringLiteral("td.%1 { text-align: center; vertical-align: middle; background-color: %2;%3 }")
                     .arg(QLatin1String(cell.name), QLatin1String(cell.colour),
                          bold ? QStringLiteral(" font-weight: bold;") : QString());
    }
    for (const CellClass& swatch : swatches)
        sheet += QStringLiteral("#%1 { background-color: %2; }")
                     .arg(QLatin1String(swatch.name), QLatin1String(swatch.colour));
    return sheet;
}

// The shade of a count of sessions: 1 for up to 2, then 3 to 4, 5 to 9, 10 to 24, more.
int shade(qint64 sessions)
{
    // Each limit belongs to the lower shade: 9 sessions give 3 and 10 give 4. hourCell deals with
    // 0 itself before it calls this.
    if (sessions <= 2)
        return 1;
    if (sessions <= 4)
        return 2;
    if (sessions <= 9)
        return 3;
    if (sessions <= 24)
        return 4;
    return 5;
}

QString tr(const char* text)
{
    return QCoreApplication::translate(kContext, text);
}

} // namespace

QString SessionMap::screenStyleSheet()
{
    return baseSheet("9pt", "1px") + classSheet();
}

QString SessionMap::printStyleSheet()
{
    return baseSheet("8pt", "0.25em") + classSheet();
}

QString SessionMap::title(const QString& organisation, const QString& address, const QString& month)
{
    // The names and the month are escaped, so an ampersand or angle bracket in them shows as text
    // and does not break the markup.
    return QStringLiteral("<p><center><b>") + tr("Сеансы связи ") + organisation.toHtmlEscaped() + QStringLiteral(", ")
           + address.toHtmlEscaped() + QStringLiteral(", ") + month.toHtmlEscaped()
           + QStringLiteral("</b><br></center></p>");
}

QString SessionMap::tableStart()
{
    QString html = QStringLiteral("<table width=100% cellpadding=2 cellspacing=-1><thead><tr><th>") + tr("час&gt;")
                   + QStringLiteral("</th>");
    // 24 columns of 4% take 96% of the width, which leaves 4% for the day labels.
    for (int hour = 0; hour < kHours; ++hour)
        html += QStringLiteral("<th width=4%>%1</th>").arg(hour);
    return html + QStringLiteral("</tr></thead><tbody>");
}

QString SessionMap::dayStart(const QString& day)
{
    return QStringLiteral("<tr><td class='grey'>") + day.toHtmlEscaped() + QStringLiteral("</td>");
}

QString SessionMap::hourCell(qint64 sessions, qint64 interrupted, bool empty)
{
    // Without sessions the interrupted count is not looked at: empty gives a blank cell without a
    // colour, otherwise the hour turns red.
    if (sessions == 0)
        return empty ? QStringLiteral("<td>&nbsp;</td>") : QStringLiteral("<td class='red'>&nbsp;</td>");
    const bool whole = interrupted <= 0;
    // For example, 7 sessions with none interrupted give green3 and the text 7; 12 with 2
    // interrupted give yellow4 and 12/2; a single interrupted one gives yellow1 without a number.
    const QString cellClass =
        (whole ? QStringLiteral("green") : QStringLiteral("yellow")) + QString::number(shade(sessions));
    QString content = QStringLiteral("&nbsp;");
    if (sessions > 1)
        content = whole ? QString::number(sessions) : QStringLiteral("%1/%2").arg(sessions).arg(interrupted);
    return QStringLiteral("<td class='%1'>%2</td>").arg(cellClass, content);
}

QString SessionMap::dayEnd()
{
    return QStringLiteral("</tr>");
}

QString SessionMap::tableEnd()
{
    return QStringLiteral("</tbody></table>")
           + tr("<p style='text-align: left;'><span id='gg'>&nbsp;&nbsp;&nbsp;&nbsp;&nbsp;</span> - успешный сеанс "
                "(кол-во пакетов, если &gt; 1).&nbsp;&nbsp; <span id='yy'>&nbsp;&nbsp;&nbsp;&nbsp;&nbsp;</span> - "
                "прерван (кол-во общее/прерванных).&nbsp;&nbsp; <span id='rr'>&nbsp;&nbsp;&nbsp;&nbsp;&nbsp;</span> - "
                "нет связи.");
}

QString SessionMap::page(const QString& styleSheet, const QString& body)
{
    // The parts are joined with plus and not through arg, so per cent signs in the body, as in
    // width=4%, are left alone.
    return QStringLiteral(
               "<!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 4.0//EN\" \"http://www.w3.org/TR/REC-html40/strict.dtd\">"
               "<html><head><meta name=\"qrichtext\" content=\"1\" /><style type=\"text/css\">")
           + styleSheet + QStringLiteral("</style></head><body>") + body + QStringLiteral("</body></html>");
}

} // namespace plug_sessionmap
