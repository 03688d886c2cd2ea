/*
 * Lists the LoRa meters that match the chosen organisation, address, resource and DevEUI. Opening
 * restores the saved DevEUI filter; updateTable() builds a request from the filter widgets and
 * passes the reply to LoraRows, which lays out the table. The DevEUI of the current row is the key
 * for both editing and deleting. Neither action reloads the table here, so the rows stay as last
 * read until the next updateTable().
 */
#include "Form.h"
#include "ui_Form.h"

#include "LoraRows.h"

#include "reply/AccountTypes.h"

#include <QJsonObject>
#include <QRegularExpressionValidator>

namespace plug_lorameters {

namespace {

const char kScript[] = "client.cgi";
const char kEditorModule[] = "plug_loraedit";
const char kDevEuiPattern[] = "[A-Fa-f0-9]+";

} // namespace

Form::Form(QWidget* parent, module::Interface* module)
    : DeviceListForm(parent, module)
    , ui(new Ui::Form)
{
    ui->setupUi(this);
}

Form::~Form()
{
    delete ui;
}

bool Form::initInterface(const QJsonObject&)
{
    // Headings go in before the filters are read, so an opening that fails there still shows them.
    setupTableColumns();
    // The edit is the validator's parent, so both are destroyed together.
    ui->lineEdit_FilterDevEui->setValidator(new QRegularExpressionValidator(
        QRegularExpression(QLatin1String(kDevEuiPattern), QRegularExpression::CaseInsensitiveOption),
        ui->lineEdit_FilterDevEui));
    ui->toolButton_ActExcel->setVisible(tableExport() != nullptr);
    for (QToolButton* button :
         {ui->toolButton_ActExcel, ui->toolButton_NavAdd, ui->toolButton_NavEdit, ui->toolButton_NavDel})
        button->setEnabled(false);
    // Smaller userType values pass, up to and including kOrganisationOperatorAccount. Other
    // accounts get the list without the three editing buttons.
    for (QToolButton* button : {ui->toolButton_NavAdd, ui->toolButton_NavEdit, ui->toolButton_NavDel})
        button->setVisible(user().userType <= talvix::kOrganisationOperatorAccount);
    if (!fillFilters())
        return false;
    updateFilterState();
    setupTableColumns();
    return true;
}

bool Form::fillFilters()
{
    if (!fillResourceFilter() || !bindOrganisationFilters(ui->comboBox_FilterCompany, ui->comboBox_FilterAddress))
        return false;
    // Values are stored under stateKey() plus the widget's object name, so renaming a widget in
    // the .ui file loses its saved value. With nothing stored the text is empty and the box
    // unticked.
    ui->lineEdit_FilterDevEui->setText(
        session()->value(stateKey() + ui->lineEdit_FilterDevEui->objectName(), QString()).toString());
    ui->checkBox_FilterDevEui->setChecked(
        session()->value(stateKey() + ui->checkBox_FilterDevEui->objectName(), false).toBool());
    return true;
}

void Form::updateFilterState()
{
    ui->lineEdit_FilterDevEui->setEnabled(ui->checkBox_FilterDevEui->isChecked());
}

void Form::setupTableColumns()
{
    LoraRows(ui->tableWidget_Result, isSystemRole()).setupColumns();
}

bool Form::updateTable()
{
    setupTableColumns();
    for (QToolButton* button :
         {ui->toolButton_ActExcel, ui->toolButton_NavAdd, ui->toolButton_NavEdit, ui->toolButton_NavDel})
        button->setEnabled(false);
    bool addressOk = false;
    // With no address selected currentData() is an invalid QVariant, the conversion clears
    // addressOk, and the method stops before any request is built.
    const qint64 address = ui->comboBox_FilterAddress->currentData().toLongLong(&addressOk);
    if (!addressOk)
        return fail(tr("Не удалось определить параметры адреса."));
    base_transport::Interface* transport = this->transport();
    transport->setCommand(QStringLiteral("Get_LoRaTable"), false);
    transport->addParamInt64(QStringLiteral("CompanyId"), companyId());
    transport->addParamInt64(QStringLiteral("AddressId"), address);
    // A resource entry with null data means no restriction, so ResCode is left out rather than
    // sent as 0.
    if (!ui->comboBox_FilterRes->currentData().isNull())
        transport->addParamInt(QStringLiteral("ResCode"), ui->comboBox_FilterRes->currentData().toInt());
    // The validator accepts both letter cases but the request carries capitals: "0a1b" is sent as
    // "0A1B". A ticked box with an empty text adds no filter.
    const QString devEui = ui->lineEdit_FilterDevEui->text().trimmed().toUpper();
    if (ui->checkBox_FilterDevEui->isChecked() && !devEui.isEmpty())
        transport->addParamString(QStringLiteral("DevEUI"), devEui);
    if (!transport->sendRequest(base_transport::Interface::ResultTable, 0, QLatin1String(kScript)))
        return fail(transport->errorString());
    QString error;
    // fill() can fail after writing the rows ahead of a malformed device. showLoaded() is then
    // skipped, though those rows stay in the table.
    if (!LoraRows(ui->tableWidget_Result, isSystemRole()).fill(transport->replyData(), &error))
        return fail(error);
    showLoaded();
    return true;
}

void Form::on_toolButton_ActExcel_clicked()
{
    exportTable(ui->tableWidget_Result, tr("Приборы учета LoRa"), exportHeader());
}

void Form::on_tableWidget_Result_currentCellChanged(int currentRow, int currentColumn, int, int)
{
    const QTableWidget* table = ui->tableWidget_Result;
    // Row and column are -1 when the table loses its current cell. The Id cell exists in every
    // filled row even where its column is hidden, so the test works for all account types.
    const QTableWidgetItem* id = table->rowCount() > 0 && currentRow >= 0 && currentColumn >= 0
                                     ? table->item(currentRow, LoraRows::IdColumn)
                                     : nullptr;
    const bool usable = id && !id->text().isEmpty();
    ui->toolButton_NavEdit->setEnabled(usable);
    ui->toolButton_NavDel->setEnabled(usable);
}

QString Form::currentDevEui() const
{
    // LoraRows puts a DevEUI item in each row, also in those covered by a span, so any channel row
    // of a device gives its DevEUI. With no current row item() returns null.
    const QTableWidgetItem* devEui =
        ui->tableWidget_Result->item(ui->tableWidget_Result->currentRow(), LoraRows::DevEuiColumn);
    return devEui ? devEui->text() : QString();
}

QJsonObject Form::editorParameters() const
{
    return {{QStringLiteral("CompanyId"), companyId()}, {QStringLiteral("AddressId"), addressId()}};
}

void Form::on_toolButton_NavAdd_clicked()
{
    QJsonObject parameters = editorParameters();
    parameters.insert(QStringLiteral("New"), true);
    session()->callModule(QLatin1String(kEditorModule), parameters);
    showUpdateHint();
}

void Form::on_toolButton_NavEdit_clicked()
{
    const QString devEui = currentDevEui();
    if (devEui.isEmpty()) {
        ui->toolButton_NavEdit->setEnabled(false);
        return;
    }
    QJsonObject parameters = editorParameters();
    parameters.insert(QStringLiteral("DevEUI"), devEui);
    session()->callModule(QLatin1String(kEditorModule), parameters);
    showUpdateHint();
}

void Form::on_toolButton_NavDel_clicked()
{
    const QString devEui = currentDevEui();
    if (devEui.isEmpty()) {
        ui->toolButton_NavDel->setEnabled(false);
        return;
    }
    // The request names the device, not the channel, so it does not matter which of the device's
    // rows is current.
    deleteOnServer(
        tr("Удалить выбранное устройство из БД?"), tr("Удаление устройства..."), QStringLiteral("Del_LoRaDevice"),
        [this, devEui] {
            // devEui is captured by value, so the request keeps the device picked at the click
            // even if the current row changes before this runs.
            transport()->addParamInt64(QStringLiteral("CompanyId"), companyId());
            transport()->addParamString(QStringLiteral("DevEUI"), devEui);
        },
        tr("Устройство удалено. Обновите таблицу."));
}

void Form::on_checkBox_FilterDevEui_toggled(bool checked)
{
    // The edit follows the tick only if keepFilterChoice() returns true.
    if (keepFilterChoice(ui->checkBox_FilterDevEui, checked))
        ui->lineEdit_FilterDevEui->setEnabled(checked);
}

void Form::on_lineEdit_FilterDevEui_editingFinished()
{
    keepFilterChoice(ui->lineEdit_FilterDevEui, ui->lineEdit_FilterDevEui->text());
}

} // namespace plug_lorameters
