#pragma once

#include <QString>

class QTextDocument;
class QTextEdit;

namespace vexa {

// What the on-screen view of an HTML report shows. Laying out a table of 50,000 rows in a
// text view takes minutes and gigabytes, so the view shows a report of more than
// kShownRows table rows cut before the next row, its table closed, with a line saying so;
// the preview, the printer and the saved files get the whole report.
class ReportScreenPart
{
public:
    static constexpr int kShownRows = 2000;

    // Shows html in view, cut when it is that long.
    void show(QTextEdit* view, const QString& html);
    // Whether the view shows less than the whole report.
    bool isCut() const { return cut; }
    // The whole report laid out as the view lays it out: the view's own document when it
    // shows all of it, otherwise wholeReport filled from the whole text.
    const QTextDocument& whole(const QTextEdit* view, QTextDocument* wholeReport) const;

    // The html cut before its row kShownRows + 1 with the line saying so; html itself
    // when it has no more rows.
    static QString screenText(const QString& html);

private:
    // Where row kShownRows + 1 starts; -1 when the report has no more rows.
    static int cutPosition(const QString& html);

    QString html;
    bool cut = false;
};

} // namespace vexa
