/*
 * Shows the server's temporary device table with four optional filters, each a check box with a
 * partner widget holding its value. Initialisation restores both from the session; later changes
 * are saved at once but only raise the update hint, and the request itself is made by updateTable
 * from the widgets' current state. Columns and rows are left to StagingRows, which works directly
 * on the form's table widget.
 */
#include "Form.h"
#include "ui_Form.h"

#include "StagingRows.h"

#include "frame/Fillers.h"

namespace plug_staging {

namespace {

const char kScript[] = "client.cgi";

} // namespace

Form::Form(QWidget* parent, module::Interface* module)
    : FormFrame(parent, module)
    , ui(new Ui::Form)
{
    ui->setupUi(this);
    setUpdateBusyText(tr("Запрос таблицы..."));
    enableCopyKeys();
}

Form::~Form()
{
    delete ui;
}

// The partner is enabled here explicitly because the toggled slot does nothing while the form
// initialises, and setChecked emits no signal when the state stays the same.
void Form::restoreFilter(QCheckBox* box, QWidget* partner)
{
    box->setChecked(session()->value(stateKey() + box->objectName(), false).toBool());
    partner->setEnabled(box->isChecked());
}

bool Form::initInterface(const QJsonObject&)
{
    setupTableColumns();
    ui->toolButton_ActExcel->setVisible(tableExport() != nullptr);
    ui->toolButton_ActExcel->setEnabled(false);
    ui->toolButton_NavEdit->setEnabled(false);
    ui->toolButton_NavDel->setEnabled(false);
    ui->toolButton_NavAdd->setEnabled(true);
    ui->frame_Navigator->hide();
    // The values are restored even for filters that are switched off, so ticking a box later
    // brings back the text last entered.
    for (QLineEdit* line : {ui->lineEdit_FilterManId, ui->lineEdit_FilterIdentNum})
        line->setText(session()->value(stateKey() + line->objectName(), QString()).toString());
    restoreFilter(ui->checkBox_FilterManId, ui->lineEdit_FilterManId);
    restoreFilter(ui->checkBox_FilterIdentNum, ui->lineEdit_FilterIdentNum);
    ui->spinBox_FilterVer->setValue(session()->value(stateKey() + ui->spinBox_FilterVer->objectName(), 0).toInt());
    restoreFilter(ui->checkBox_FilterVer, ui->spinBox_FilterVer);
    QString error;
    // A failure ends initialisation here, before the device type filter is bound and restored.
    if (!talvix::fillDeviceTypeCombo(ui->comboBox_FilterDevType, &error, false))
        return fail(error);
    bindFilter(ui->comboBox_FilterDevType);
    restoreFilter(ui->checkBox_FilterDevType, ui->comboBox_FilterDevType);
    return true;
}

// StagingRows holds nothing but the table pointer, so a temporary one for each call is enough.
void Form::setupTableColumns()
{
    StagingRows(ui->tableWidget_Result).setupColumns();
}

bool Form::updateTable()
{
    setupTableColumns();
    // Switched off before the request, so after a failure they stay off. Success turns on only
    // export and add; edit and delete follow the current cell.
    for (QToolButton* button :
         {ui->toolButton_ActExcel, ui->toolButton_NavAdd, ui->toolButton_NavEdit, ui->toolButton_NavDel})
        button->setEnabled(false);
    // No organisation: the temporary table is the server's own.
    base_transport::Interface* transport = this->transport();
    transport->setCommand(QStringLiteral("Get_TmpDevTable"), false);
    // A parameter is sent only when its box is ticked. With only the version ticked and set to 5,
    // the request carries Ver = 5 and none of the other three, whatever their widgets hold.
    if (ui->checkBox_FilterManId->isChecked())
        transport->addParamString(QStringLiteral("ManId"), ui->lineEdit_FilterManId->text());
    if (ui->checkBox_FilterIdentNum->isChecked())
        transport->addParamString(QStringLiteral("IdentNum"), ui->lineEdit_FilterIdentNum->text());
    if (ui->checkBox_FilterDevType->isChecked())
        transport->addParamInt(QStringLiteral("DevType"), ui->comboBox_FilterDevType->currentData().toInt());
    if (ui->checkBox_FilterVer->isChecked())
        transport->addParamInt(QStringLiteral("Ver"), ui->spinBox_FilterVer->value());
    if (!transport->sendRequest(base_transport::Interface::ResultTable, 0, QLatin1String(kScript)))
        return fail(transport->errorString());
    QString error;
    // A malformed row leaves the rows before it in the table, but returning here keeps the export
    // button disabled and the record count unchanged.
    if (!StagingRows(ui->tableWidget_Result).fill(transport->replyData(), &error))
        return fail(error);
    ui->label_ActCount->setText(tr("Всего записей: ") + QString::number(ui->tableWidget_Result->rowCount()));
    ui->toolButton_ActExcel->setEnabled(true);
    ui->toolButton_NavAdd->setEnabled(true);
    return true;
}

void Form::on_toolButton_ActExcel_clicked()
{
    exportTable(ui->tableWidget_Result, tr("Временная таблица"), QString());
}

void Form::on_tableWidget_Result_currentCellChanged(int currentRow, int currentColumn, int, int)
{
    const QTableWidget* table = ui->tableWidget_Result;
    // Qt reports -1 for row and column when there is no current cell, as after the table is
    // emptied; the item may also be null. Both cases, and an empty first column, disable the two
    // buttons.
    const QTableWidgetItem* first =
        table->rowCount() > 0 && currentRow >= 0 && currentColumn >= 0 ? table->item(currentRow, 0) : nullptr;
    const bool usable = first && !first->text().isEmpty();
    ui->toolButton_NavEdit->setEnabled(usable);
    ui->toolButton_NavDel->setEnabled(usable);
}

// The list is read-only: its navigator is hidden and its buttons do nothing.
void Form::on_toolButton_NavAdd_clicked()
{
}

void Form::on_toolButton_NavEdit_clicked()
{
}

void Form::on_toolButton_NavDel_clicked()
{
}

// Shared by the four check boxes. The box's state is saved and the hint shown, but no request is
// made, so the table keeps the old filter's rows until the next update.
void Form::toggleFilter(QCheckBox* box, QWidget* partner, bool checked)
{
    if (isInitialising())
        return;
    saveChoice(box, checked);
    partner->setEnabled(checked);
    showUpdateHint();
}

void Form::on_checkBox_FilterManId_toggled(bool checked)
{
    toggleFilter(ui->checkBox_FilterManId, ui->lineEdit_FilterManId, checked);
}

void Form::on_checkBox_FilterIdentNum_toggled(bool checked)
{
    toggleFilter(ui->checkBox_FilterIdentNum, ui->lineEdit_FilterIdentNum, checked);
}

void Form::on_checkBox_FilterDevType_toggled(bool checked)
{
    toggleFilter(ui->checkBox_FilterDevType, ui->comboBox_FilterDevType, checked);
}

void Form::on_checkBox_FilterVer_toggled(bool checked)
{
    toggleFilter(ui->checkBox_FilterVer, ui->spinBox_FilterVer, checked);
}

// editingFinished comes on Enter or when the focus leaves, so the text is saved once an edit is
// complete and not at each key.
void Form::on_lineEdit_FilterManId_editingFinished()
{
    if (isInitialising())
        return;
    saveChoice(ui->lineEdit_FilterManId, ui->lineEdit_FilterManId->text());
    showUpdateHint();
}

void Form::on_lineEdit_FilterIdentNum_editingFinished()
{
    if (isInitialising())
        return;
    saveChoice(ui->lineEdit_FilterIdentNum, ui->lineEdit_FilterIdentNum->text());
    showUpdateHint();
}

// Unlike the line edits, this reacts to each change of the value; the check keeps the restored
// value from being saved again during initialisation.
void Form::on_spinBox_FilterVer_valueChanged(int value)
{
    if (isInitialising())
        return;
    saveChoice(ui->spinBox_FilterVer, value);
    showUpdateHint();
}

} // namespace plug_staging
