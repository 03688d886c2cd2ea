#pragma once

#include "widgets/TableHelpers.h"

#include <QString>
#include <QVariant>

class QTableView;
class QTableWidget;
class QToolButton;
class QWidget;

// The client's and the plug-ins' message boxes and small widget helpers. The message
// boxes take the text first and the parent (which may be null) second; they are answered
// by tests through widgets/Dialogs.h. The table text search and selection copy come from
// widgets/TableHelpers.h. The table and panel helpers expect existing widgets.
namespace vexa {

void showError(const QString &text, QWidget *parent);
void showInformation(const QString &text, QWidget *parent);
void showWarning(const QString &text, QWidget *parent);
// "Да" and "Отмена"; true only for "Да".
bool showConfirmation(const QString &text, QWidget *parent);
// Yes and No; true only for Yes.
bool showQuestion(const QString &text, QWidget *parent);

// Shows a hidden panel or hides a shown one; the button's arrow points up while the panel
// is shown and down while it is hidden.
void toggleExpand(QToolButton *button, QWidget *panel);

// Fits columns and rows to their contents, then adds 10 pixels of width and 8 of height:
// the fitting every form uses, for any table view (the toolkit's resizeTableToContents
// adds 8 and 2).
void fitTableToContents(QTableView *table);
// fitTableToContents for lists of any length. Up to 1,000 rows it is exactly that; beyond,
// measuring every row would take seconds: resizeTableToSample with the same margins.
void fitListToContents(QTableWidget *table);
// A negative row or one beyond the table means the last row; nothing without an item.
void setRowData(QTableWidget *table, int role, const QVariant &value, int row);
QVariant rowData(QTableWidget *table, int role, int row);
// Deletes every item and horizontal header item and sets rows and columns to 0.
void resetTable(QTableWidget *table);

// Opens the file with the desktop's default application for it.
bool openLocalFile(const QString &path);
// openLocalFile; when the system cannot open the file, an error box over parent names its
// full path, so the user can find it and open it by hand.
bool openLocalFileOrSay(const QString &path, QWidget *parent);

} // namespace vexa
