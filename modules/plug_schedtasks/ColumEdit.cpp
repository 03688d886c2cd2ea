/*
 * Edits one export column and sends the result out by a signal. Both public constructors go
 * through the private one, which loads the kinds; they then show a column and set ready. From then
 * on, choosing another kind replaces the name, width and value with that kind's defaults.
 */
#include "ColumEdit.h"
#include "ui_ColumEdit.h"

#include "tasks/ExportFieldTable.h"

namespace plug_schedtasks {

namespace {

const char kConstCode[] = "Const";

} // namespace

ColumEdit::ColumEdit(bool hide, QWidget* parent)
    : QDialog(parent)
    , ui(new Ui::ColumEdit)
    , hideLength(hide)
{
    ui->setupUi(this);
    for (const talvix::ExportField& field : talvix::exportFieldTable()) {
        // kinds and the combo items are filled in the same order, so a combo index is also an
        // index into kinds.
        kinds.append({field.code, field.caption, field.caption, field.width, field.value});
        ui->columnType->addItem(field.caption);
    }
}

ColumEdit::ColumEdit(const task::TiteColumn* column, bool hide, QWidget* parent)
    : ColumEdit(hide, parent)
{
    showColumn(*column);
    ready = true;
}

ColumEdit::ColumEdit(int position, bool hide, QWidget* parent)
    : ColumEdit(hide, parent)
{
    showColumn(kinds.at(position >= 0 && position < kinds.size() ? position : kinds.size() - 1));
    ready = true;
}

ColumEdit::~ColumEdit()
{
    delete ui;
}

void ColumEdit::showColumn(const task::TiteColumn& column)
{
    ui->widget_value->hide();
    // ready is still false here, so this selection does not overwrite the column's own name, width
    // and value with defaults.
    const int index = ui->columnType->findText(column.caption, Qt::MatchExactly);
    if (index >= 0)
        ui->columnType->setCurrentIndex(index);
    ui->columName->setText(column.name);
    ui->columLength->setValue(column.width);
    ui->columValue->setText(column.value);
    chosenCode = column.code;
    ui->widget_length->setHidden(hideLength);
    showValueRow();
}

void ColumEdit::showValueRow()
{
    ui->widget_value->setVisible(chosenCode == QLatin1String(kConstCode));
}

void ColumEdit::on_columnType_currentIndexChanged(int index)
{
    if (!ready || index < 0 || index >= kinds.size())
        return;
    const task::TiteColumn& kind = kinds.at(index);
    ui->widget_value->hide();
    ui->columName->setText(kind.name);
    ui->columLength->setValue(kind.width);
    ui->columValue->setText(kind.value);
    chosenCode = kind.code;
    showValueRow();
}

void ColumEdit::on_buttonBox_accepted()
{
    // The column lives on the stack, so a receiver has to copy it during the signal.
    task::TiteColumn column{chosenCode, ui->columnType->currentText(), ui->columName->text(), ui->columLength->value(),
                            ui->columValue->text()};
    emit valueChanged(&column);
    accept();
}

void ColumEdit::on_buttonBox_rejected()
{
    reject();
}

} // namespace plug_schedtasks
