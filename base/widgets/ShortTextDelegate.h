#pragma once

#include <QStyledItemDelegate>

namespace vexa {

// Paints and measures each cell with its text cut to what a person reads on screen: at most
// kShownLines lines of at most kShownLineLength characters, "…" where something was left
// out. The model keeps the whole value, so copying, searching and exporting see all of it;
// only painting and sizing are spared a text of megabytes, whose layout would freeze the
// window for minutes.
class ShortTextDelegate : public QStyledItemDelegate
{
    Q_OBJECT

public:
    static constexpr int kShownLines = 40;
    static constexpr int kShownLineLength = 300;

    using QStyledItemDelegate::QStyledItemDelegate;

    // The text as a cell shows it; short texts come back as they are.
    static QString shownText(const QString& text);

protected:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override;
};

} // namespace vexa
