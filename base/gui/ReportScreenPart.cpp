/*
 * Limits how many table rows of a report are laid out on screen while keeping the full text for
 * other output. show() stores the text and whether it was cut; whole() later uses both to return
 * either the view's document or a freshly filled one.
 */
#include "gui/ReportScreenPart.h"

#include <QObject>
#include <QTextDocument>
#include <QTextEdit>

namespace vexa {

namespace {

// The position of the first row tag ("<tr>", "<TR ...>") at or after from; -1 when none.
int rowTagAt(const QString& html, int from)
{
    for (int at = html.indexOf(QLatin1String("<tr"), from, Qt::CaseInsensitive); at >= 0;
         at = html.indexOf(QLatin1String("<tr"), at + 1, Qt::CaseInsensitive)) {
        // The next character must end the tag name, so "<track>" is not taken for a row.
        const int next = at + 3;
        if (next < html.size() && (html.at(next) == QLatin1Char('>') || html.at(next).isSpace()))
            return at;
    }
    return -1;
}

} // namespace

int ReportScreenPart::cutPosition(const QString& html)
{
    int at = -1;
    // Runs kShownRows + 1 times, so with 2000 shown rows it ends at the start of row 2001.
    for (int row = 0; row <= kShownRows; ++row) {
        at = rowTagAt(html, at + 1);
        if (at < 0)
            return -1;
    }
    return at;
}

QString ReportScreenPart::screenText(const QString& html)
{
    const int at = cutPosition(html);
    if (at < 0)
        return html;
    return html.left(at) + QLatin1String("</table><p><b>")
           + QObject::tr("На экране показаны первые %1 строк отчета. В предварительный просмотр, на печать и в файл "
                         "отчет выводится полностью.")
                 .arg(kShownRows)
           + QLatin1String("</b></p>");
}

void ReportScreenPart::show(QTextEdit* view, const QString& text)
{
    html = text;
    cut = cutPosition(text) >= 0;
    view->setHtml(screenText(text));
}

const QTextDocument& ReportScreenPart::whole(const QTextEdit* view, QTextDocument* wholeReport) const
{
    if (!cut)
        return *view->document();
    // Font and style sheet must be in place before setHtml(), since a default style sheet affects
    // only HTML set after it.
    wholeReport->setDefaultFont(view->document()->defaultFont());
    wholeReport->setDefaultStyleSheet(view->document()->defaultStyleSheet());
    wholeReport->setDocumentMargin(view->document()->documentMargin());
    wholeReport->setHtml(html);
    return *wholeReport;
}

} // namespace vexa
