/*
 * Lets a list add and edit its records in a dialog made by the derived class. Add and edit both
 * end in runEditor, which gets the dialog from newEditor, runs it and reloads the table if it was
 * accepted; an edit first has to pass mayEditRow. Errors travel through the form's last error text
 * and are shown here.
 */
#include "frame/listform/DialogListForm.h"

#include "frame/BusyGuard.h"
#include "gui/GuiHelpers.h"
#include "widgets/Dialogs.h"

#include <QDialog>
#include <QTableWidget>
#include <QToolButton>

namespace talvix {

DialogListForm::DialogListForm(QWidget* parent, module::Interface* module)
    : ListForm(parent, module)
{
    setMalformedRecordText(tr("Неверный формат данных"));
    // A row whose id is 0 is no stored record: editing it would add one, deleting it would
    // name none.
    requireStoredIds();
    enableCopyKeys();
}

bool DialogListForm::initInterface(const QJsonObject& parameters)
{
    // The base must run first, because it disables the add button along with the others that wait
    // for a load.
    if (!ListForm::initInterface(parameters))
        return false;
    // Nothing has to be loaded before adding: the dialog asks for the whole record.
    if (QToolButton* add = findChild<QToolButton*>(QStringLiteral("toolButton_NavAdd")))
        add->setEnabled(true);
    return true;
}

bool DialogListForm::mayEditRow(int)
{
    return true;
}

void DialogListForm::addRecord()
{
    runEditor(0, -1);
}

void DialogListForm::editRecord(qint64 id)
{
    if (checkCurrentRow())
        runEditor(id, resultTable()->currentRow());
}

bool DialogListForm::checkCurrentRow()
{
    // Clears an older error, so that a refusal that sets no text shows no box instead of a stale
    // message.
    setLastError(QString());
    if (mayEditRow(resultTable()->currentRow()))
        return true;
    if (!lastErrorText().isEmpty())
        vexa::showError(lastErrorText(), messageParent());
    return false;
}

void DialogListForm::runEditor(qint64 id, int row)
{
    // The busy text covers only the making of the editor; it is hidden before the dialog or the
    // error box opens.
    BusyGuard busy(session(), editorBusyText);
    const std::unique_ptr<QDialog> editor = newEditor(id, row);
    busy.hide();
    if (!editor) {
        vexa::showError(lastErrorText(), messageParent());
        return;
    }
    if (vexa::execDialog(editor.get()) == QDialog::Accepted)
        on_toolButton_ActUpdate_clicked();
}

ListDelete DialogListForm::sharedRecordDelete(const QString& command, const QString& question,
                                              const QString& busyText) const
{
    ListDelete request;
    request.command = command;
    request.idKey = QStringLiteral("Id");
    request.question = question;
    request.busyText = busyText;
    request.doneText = tr("Данные удалены.");
    // Makes deleteRecord send the id stored in the cell's data and skip its check of the shown
    // text.
    request.idAsNumber = true;
    request.withCompany = false;
    request.reloadAfter = true;
    request.askWithoutParent = true;
    return request;
}

QString DialogListForm::cellText(int row, int column) const
{
    // Row -1, as for a new record, gives an empty text; any other row must hold an item in that
    // column.
    return row < 0 ? QString() : resultTable()->item(row, column)->text();
}

QString DialogListForm::currentText(int column) const
{
    return cellText(resultTable()->currentRow(), column);
}

} // namespace talvix
