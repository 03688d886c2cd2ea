#pragma once

#include "frame/listform/ListForm.h"

#include <memory>

class QDialog;

namespace talvix {

// A list whose records are added and edited in a dialog of the module itself (the meter
// models, the manufacturers, the organisations, the users) rather than in an editor module.
// Only stored records (ids of 1 or more) are shown, edited or deleted, and a new record
// can be added as soon as the filters are set. See frame/README.md, "A list module".
class DialogListForm : public ListForm
{
    Q_OBJECT

public:
    DialogListForm(QWidget* parent, module::Interface* module);

protected:
    // The member's editor of the record (id 0 and row -1: a new one; else the table row it
    // shows), made under the editor's busy text; null, with the error set by fail(), when
    // it cannot be prepared.
    virtual std::unique_ptr<QDialog> newEditor(qint64 id, int row) = 0;
    // Whether the record of the row may be edited; false, with the error to show set by
    // fail() (an empty one shows nothing). The default allows every row.
    virtual bool mayEditRow(int row);

    bool initInterface(const QJsonObject& parameters) override;
    void addRecord() override;
    void editRecord(qint64 id) override;

    void setEditorBusyText(const QString& text) { editorBusyText = text; }
    // The delete of a record shared by every organisation: its id as "Id", a 64-bit number,
    // asked without a parent window; "Данные удалены." and a reload after it.
    ListDelete sharedRecordDelete(const QString& command, const QString& question, const QString& busyText) const;
    // The text of the row's cell; empty without a row (a new record's editor).
    QString cellText(int row, int column) const;
    QString currentText(int column) const;
    // False, with mayEditRow's refusal shown, when the current row may not be edited.
    bool checkCurrentRow();

private:
    // Runs the editor under the busy text; reloads the table after a save.
    void runEditor(qint64 id, int row);

    QString editorBusyText;
};

} // namespace talvix
