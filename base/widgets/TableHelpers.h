#pragma once

#include <QList>
#include <QString>

class QTableWidget;

// QTableWidget helpers. All but findTextInTable and copyTableSelection accept a null table
// and then do nothing.
namespace vexa {

// Searches the cells after the current one, wrapping round to the top, for the text
// (ignoring case); hidden columns and cells without an item are skipped. The cell found
// becomes current.
bool findTextInTable(QTableWidget *table, const QString &text);
// Puts the selected items' texts on the clipboard: tabs within a row, line feeds between.
void copyTableSelection(QTableWidget *table);

// The indexes of the columns that are not hidden, left to right.
QList<int> shownColumns(const QTableWidget *table);

// Removes the row with its cell widgets and items; a row out of range does nothing.
void removeTableRow(QTableWidget *table, int row);
void clearTableRows(QTableWidget *table);
// Removes every row, every horizontal header item and every column.
void clearTable(QTableWidget *table);
// Fits columns and rows to their contents, then adds 8 pixels of width and 2 of height.
void resizeTableToContents(QTableWidget *table);
// The same for tables too long to measure every row (a city's 100,000 meters): columns
// fitted on Qt's sample of rows, and each row as high as the first row with as many text
// lines in its shown cells, so one row per number of lines is measured and none is cut.
void resizeTableToSample(QTableWidget *table);
// With other margins (the shared GUI helpers' fit adds 10 and 8).
void resizeTableToSample(QTableWidget *table, int columnMargin, int rowMargin);
// For tables with hundreds of columns (a year by day): each column fitted on its header,
// its first sampleRows rows and its last row only. Qt measures every row of a table that
// is not shown yet, which for 500 rows and 700 columns takes seconds.
void resizeWideTableToSample(QTableWidget *table, int sampleRows);
// The column takes the width the others leave in the view, its texts wrapped at word
// boundaries, and the rows grow to show them whole; they follow when the view's width
// changes. For a long text column, such as error flags, that would otherwise run past the
// view's edge. A column out of range does nothing.
void wrapColumnInView(QTableWidget *table, int column);
// Exchanges the cell widgets' values and the items of two rows; each row keeps its
// background.
void swapTableRows(QTableWidget *table, int rowA, int rowB);

} // namespace vexa
