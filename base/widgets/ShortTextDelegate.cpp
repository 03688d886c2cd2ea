/*
 * Copies a text line by line, up to the limits, and puts the result into the style option from
 * which the base class paints and measures the cell.
 */
#include "widgets/ShortTextDelegate.h"

namespace vexa {

namespace {

const QChar kEllipsis(0x2026);
const QChar kLineFeed(QLatin1Char('\n'));

} // namespace

QString ShortTextDelegate::shownText(const QString& text)
{
    // Most cells are short: only a text that could exceed a limit is looked at line by line.
    if (text.size() <= kShownLineLength && text.count(kLineFeed) < kShownLines)
        return text;
    QString shown;
    int start = 0;
    for (int line = 0; line < kShownLines && start <= text.size(); ++line) {
        int end = text.indexOf(kLineFeed, start);
        if (end < 0)
            end = text.size();
        if (line > 0)
            shown += kLineFeed;
        shown += QStringView(text).mid(start, qMin(end - start, kShownLineLength));
        if (end - start > kShownLineLength)
            shown += kEllipsis;
        // Without a final line feed start ends one past size(), which stops the loop; after a
        // final line feed it equals size(), so the empty last line still counts.
        start = end + 1;
    }
    if (start <= text.size())
        shown += kLineFeed + QString(kEllipsis);
    return shown;
}

void ShortTextDelegate::initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const
{
    QStyledItemDelegate::initStyleOption(option, index);
    option->text = shownText(option->text);
}

} // namespace vexa
