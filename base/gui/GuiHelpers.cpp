/*
 * Gathers message boxes, table helpers and file opening for forms. The boxes all go through
 * execMessageBox(), which answers with the position of the pressed button in the list given.
 * Per-row data is kept on the item in column 0, so setRowData() and rowData() work only for rows
 * that have one.
 */
#include "gui/GuiHelpers.h"

#include "widgets/Dialogs.h"

#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QHeaderView>
#include <QTableWidget>
#include <QToolButton>
#include <QUrl>

namespace vexa {

namespace {

const int FitColumnMargin = 10;
const int FitRowMargin = 8;
// Lists up to this long are fitted row by row.
const int ExactFitRows = 1000;

const MessageBoxButton OkButton{QMessageBox::Ok, QString()};

} // namespace

void showError(const QString &text, QWidget *parent)
{
    execMessageBox(QMessageBox::Critical, parent, QObject::tr("Ошибка"), text, {OkButton});
}

void showInformation(const QString &text, QWidget *parent)
{
    execMessageBox(QMessageBox::Information, parent, QObject::tr("Информация"), text, {OkButton});
}

void showWarning(const QString &text, QWidget *parent)
{
    execMessageBox(QMessageBox::Warning, parent, QObject::tr("Внимание"), text, {OkButton});
}

bool showConfirmation(const QString &text, QWidget *parent)
{
    // Position of the accepting button in the list below; reordering the buttons would turn the
    // answer round.
    const int yes = 0;
    return execMessageBox(QMessageBox::Question, parent, QObject::tr("Подтверждение"), text,
                          {{QMessageBox::NoButton, QObject::tr("Да")}, {QMessageBox::NoButton, QObject::tr("Отмена")}},
                          yes)
           == yes;
}

bool showQuestion(const QString &text, QWidget *parent)
{
    const int yes = 0;
    return execMessageBox(QMessageBox::Question, parent, QObject::tr("Вопрос"), text,
                          {{QMessageBox::Yes, QString()}, {QMessageBox::No, QString()}})
           == yes;
}

void toggleExpand(QToolButton *button, QWidget *panel)
{
    // isHidden, not isVisible: the panel's own state, also while its window is not shown.
    panel->setVisible(panel->isHidden());
    // Read again after the change, so the arrow follows the new state.
    button->setArrowType(panel->isHidden() ? Qt::DownArrow : Qt::UpArrow);
}

// Margins do not pile up over repeated calls, because sizes are first reset to the contents: a
// column needing 80 pixels gets 90 each time.
void fitTableToContents(QTableView *table)
{
    table->resizeColumnsToContents();
    table->resizeRowsToContents();
    for (int column = 0; column < table->horizontalHeader()->count(); ++column)
        table->setColumnWidth(column, table->columnWidth(column) + FitColumnMargin);
    for (int row = 0; row < table->verticalHeader()->count(); ++row)
        table->setRowHeight(row, table->rowHeight(row) + FitRowMargin);
}

void fitListToContents(QTableWidget *table)
{
    if (table->rowCount() <= ExactFitRows)
        fitTableToContents(table);
    else
        resizeTableToSample(table, FitColumnMargin, FitRowMargin);
}

void setRowData(QTableWidget *table, int role, const QVariant &value, int row)
{
    // In an empty table this gives row -1, for which item() returns null, so nothing is stored.
    if (row < 0 || row >= table->rowCount())
        row = table->rowCount() - 1;
    if (QTableWidgetItem *item = table->item(row, 0))
        item->setData(role, value);
}

// Does not fall back to the last row as setRowData() does: a row out of range gives an invalid
// QVariant.
QVariant rowData(QTableWidget *table, int role, int row)
{
    if (row < 0 || row >= table->rowCount())
        return QVariant();
    const QTableWidgetItem *item = table->item(row, 0);
    return item ? item->data(role) : QVariant();
}

void resetTable(QTableWidget *table)
{
    for (int row = 0; row < table->rowCount(); ++row) {
        for (int column = 0; column < table->columnCount(); ++column)
            delete table->takeItem(row, column);
    }
    table->setRowCount(0);
    // Must run before the column count drops to 0, since the loop counts on the sections still
    // being there.
    for (int section = 0; section < table->horizontalHeader()->count(); ++section)
        delete table->takeHorizontalHeaderItem(section);
    table->setColumnCount(0);
}

bool openLocalFile(const QString &path)
{
    // fromLocalFile() keeps characters such as # part of the path instead of reading them as URL
    // syntax. True means the desktop took the request, not that the program managed to show the
    // file.
    return QDesktopServices::openUrl(QUrl::fromLocalFile(path));
}

bool openLocalFileOrSay(const QString &path, QWidget *parent)
{
    if (openLocalFile(path))
        return true;
    showError(QObject::tr("Не удалось открыть файл %1: в системе нет программы для файлов этого типа.")
                  .arg(QDir::toNativeSeparators(QFileInfo(path).absoluteFilePath())),
              parent);
    return false;
}

} // namespace vexa
