#include "Form.h"
#include "ui_Form.h"

#include "MeterRows.h"

#include "frame/DevCmd.h"
#include "frame/Fillers.h"

#include "gui/GuiHelpers.h"

#include <QCursor>
#include <QJsonObject>

namespace {

const char kScript[] = "client.cgi";
const char kCardModule[] = "plug_meterinfo";
const char kEditorModule[] = "plug_meteredit";
// Account types that may change devices, and the system-wide ones that may list
// devices not installed anywhere.
const ushort kLastChangingAccount = 130;
const ushort kLastSystemAccount = 128;
const ushort kLastNotInstalledAccount = 4;
// The resource box's item of resource code 0 ("Нет"), after "Все типы ресурсов".
const int kNoResourceIndex = 1;
// Below this the data format tells a device that is not ours to change.
const int kFirstOwnDataFormat = 100;

} // namespace

Form::Form(QWidget* parent, module::Interface* module)
    : FormFrame(parent, module)
    , ui(new Ui::Form)
{
    ui->setupUi(this);
}

Form::~Form()
{
    delete ui;
}

bool Form::isSystemRole() const
{
    return user.userType <= kLastSystemAccount;
}

void Form::saveCombo(QComboBox* combo)
{
    session->saveComboBox(combo, stateKey);
}

void Form::saveValue(QWidget* widget, const QVariant& value)
{
    session->setValue(stateKey + widget->objectName(), value);
}

bool Form::initInterface(const QJsonObject&)
{
    devCmd = new talvix::DevCmd(this, session, transport, parentWidget);
    setupTableColumns();
    const bool mayChange = user.userType <= kLastChangingAccount;
    ui->toolButton_ActExcel->setVisible(tableExport != nullptr);
    ui->toolButton_NavCmd->setVisible(mayChange);
    ui->toolButton_NavShow->setVisible(session->moduleExists(QLatin1String(kCardModule)));
    for (QToolButton* button : {ui->toolButton_NavAdd, ui->toolButton_NavEdit, ui->toolButton_NavDel})
        button->setVisible(mayChange);
    for (QToolButton* button : {ui->toolButton_ActExcel, ui->toolButton_NavCmd, ui->toolButton_NavShow,
                                ui->toolButton_NavAdd, ui->toolButton_NavEdit, ui->toolButton_NavDel})
        button->setEnabled(false);
    if (!fillFilters())
        return false;
    updateFilterState();
    setupTableColumns();
    return true;
}

bool Form::fillFilters()
{
    if (!talvix::fillResourceCombo(ui->comboBox_FilterRes, &lastError, true))
        return false;
    session->restoreComboBox(ui->comboBox_FilterRes, stateKey);
    talvix::fillObjectTypeFilterCombo(ui->comboBox_FilterObjType);
    session->restoreComboBox(ui->comboBox_FilterObjType, stateKey);
    if (!talvix::fillCompanyCombo(user, company, transport, ui->comboBox_FilterCompany, &lastError))
        return false;
    if (ui->comboBox_FilterCompany->currentData().isNull()) {
        lastError = tr("Не удалось определить организацию.");
        return false;
    }
    session->restoreComboBox(ui->comboBox_FilterCompany, stateKey);
    if (!talvix::fillAddressCombo(user, transport, companyId(), ui->comboBox_FilterAddress, &lastError, false))
        return false;
    session->restoreComboBox(ui->comboBox_FilterAddress, stateKey);
    ui->lineEdit_FilterObj->setText(session->value(stateKey + ui->lineEdit_FilterObj->objectName(), QString()).toString());
    ui->checkBox_FilterObj->setChecked(session->value(stateKey + ui->checkBox_FilterObj->objectName(), false).toBool());
    ui->radioButton_FilterDevPribor->setChecked(true);
    ui->radioButton_FilterDevSalven->setChecked(
        session->value(stateKey + ui->radioButton_FilterDevSalven->objectName(), false).toBool());
    salvenMode = ui->radioButton_FilterDevSalven->isChecked();
    restoreInstallState();
    for (QLineEdit* line : {ui->lineEdit_FilterWMBusNum, ui->lineEdit_FilterZavNum})
        line->setText(session->value(stateKey + line->objectName(), QString()).toString());
    for (QCheckBox* box : {ui->checkBox_FilterWMBusNum, ui->checkBox_FilterZavNum, ui->checkBox_FilterManuf,
                           ui->checkBox_FilterModel})
        box->setChecked(session->value(stateKey + box->objectName(), false).toBool());
    if (!talvix::fillManufacturerCombo(transport, ui->comboBox_FilterManuf, &lastError, false))
        return false;
    session->restoreComboBox(ui->comboBox_FilterManuf, stateKey);
    ui->comboBox_FilterModel->clear();
    if (!ui->comboBox_FilterManuf->currentData().isNull()) {
        if (!fillModels())
            return false;
        session->restoreComboBox(ui->comboBox_FilterModel, stateKey);
    }
    return true;
}

bool Form::fillModels()
{
    return talvix::fillModelCombo(transport, ui->comboBox_FilterModel, &lastError,
                                  ui->comboBox_FilterManuf->currentData().toInt());
}

// Only system-wide account types up to 4 list meters that are not installed, and never
// in the pulse-counter kind.
void Form::restoreInstallState()
{
    const bool mayListNotInstalled = user.userType <= kLastNotInstalledAccount && !salvenMode;
    ui->radioButton_FilterNotInstall->setEnabled(mayListNotInstalled);
    const bool installed = !mayListNotInstalled
        || session->value(stateKey + ui->radioButton_FilterInstall->objectName(), true).toBool();
    (installed ? ui->radioButton_FilterInstall : ui->radioButton_FilterNotInstall)->setChecked(true);
}

void Form::updateFilterState()
{
    salvenMode = ui->radioButton_FilterDevSalven->isChecked();
    if (salvenMode) {
        ui->radioButton_FilterInstall->setChecked(true);
        ui->radioButton_FilterNotInstall->setEnabled(false);
        ui->comboBox_FilterRes->setCurrentIndex(kNoResourceIndex);
        ui->comboBox_FilterRes->setEnabled(false);
    } else {
        ui->radioButton_FilterNotInstall->setEnabled(user.userType <= kLastNotInstalledAccount);
        ui->comboBox_FilterRes->setEnabled(true);
        session->restoreComboBox(ui->comboBox_FilterRes, stateKey);
    }
    showUpdateHint();
    updateManufacturerState();
    ui->lineEdit_FilterWMBusNum->setEnabled(ui->checkBox_FilterWMBusNum->isChecked());
    ui->lineEdit_FilterZavNum->setEnabled(ui->checkBox_FilterZavNum->isChecked());
    const bool installed = ui->radioButton_FilterInstall->isChecked();
    for (QWidget* widget : std::initializer_list<QWidget*>{ui->comboBox_FilterCompany, ui->comboBox_FilterAddress,
                                                           ui->checkBox_FilterObj, ui->comboBox_FilterObjType})
        widget->setEnabled(installed);
    ui->lineEdit_FilterObj->setEnabled(ui->checkBox_FilterObj->isChecked() && ui->checkBox_FilterObj->isEnabled());
}

void Form::updateManufacturerState()
{
    ui->comboBox_FilterManuf->setEnabled(ui->checkBox_FilterManuf->isChecked());
    ui->checkBox_FilterModel->setEnabled(ui->comboBox_FilterManuf->isEnabled()
                                         && !ui->comboBox_FilterManuf->currentData().isNull());
    ui->comboBox_FilterModel->setEnabled(ui->checkBox_FilterModel->isChecked() && ui->checkBox_FilterModel->isEnabled());
}

void Form::setupTableColumns()
{
    MeterRows(ui->tableWidget_Result, salvenMode, isSystemRole()).setupColumns();
}

qint64 Form::companyId() const
{
    return ui->comboBox_FilterCompany->currentData().toLongLong();
}

qint64 Form::addressId() const
{
    return ui->comboBox_FilterAddress->currentData().toLongLong();
}

bool Form::updateTable()
{
    salvenMode = ui->radioButton_FilterDevSalven->isChecked();
    setupTableColumns();
    for (QToolButton* button : {ui->toolButton_ActExcel, ui->toolButton_NavShow, ui->toolButton_NavCmd,
                                ui->toolButton_NavAdd, ui->toolButton_NavEdit, ui->toolButton_NavDel})
        button->setEnabled(false);
    const bool notInstalled = !salvenMode && ui->radioButton_FilterNotInstall->isChecked();
    bool addressOk = true;
    const qint64 address = ui->comboBox_FilterAddress->currentData().toLongLong(&addressOk);
    // A not-installed query sends no address, so it needs none.
    if (!notInstalled && !addressOk) {
        lastError = tr("Не удалось определить параметры адреса.");
        return false;
    }
    transport->setCommand(salvenMode ? QStringLiteral("Get_SalvenTable") : QStringLiteral("Get_DeviceTable"), false);
    if (notInstalled) {
        transport->addParamInt(QStringLiteral("NotInstall"), 1);
    } else {
        transport->addParamInt64(QStringLiteral("CompanyId"), companyId());
        transport->addParamInt64(QStringLiteral("AddressId"), address);
        if (ui->checkBox_FilterObj->isChecked() && !ui->lineEdit_FilterObj->text().isEmpty())
            transport->addParamString(QStringLiteral("Obj"), ui->lineEdit_FilterObj->text().trimmed());
        if (!ui->comboBox_FilterObjType->currentData().isNull())
            transport->addParamInt(QStringLiteral("ObjType"), ui->comboBox_FilterObjType->currentData().toInt());
    }
    addFilterParams();
    if (!transport->sendRequest(base_transport::Interface::ResultTable, 0, QLatin1String(kScript))) {
        lastError = transport->errorString();
        return false;
    }
    if (!MeterRows(ui->tableWidget_Result, salvenMode, isSystemRole()).fill(transport->replyData(), &lastError))
        return false;
    vexa::fitTableToContents(ui->tableWidget_Result);
    ui->label_ActCount->setText(tr("Всего записей: ") + QString::number(ui->tableWidget_Result->rowCount()));
    ui->toolButton_ActExcel->setEnabled(true);
    ui->toolButton_NavAdd->setEnabled(true);
    return true;
}

namespace {

// A chosen catalogue id: null data, data that is no number and negative ids are no filter.
bool catalogueId(const QComboBox* combo, int* id)
{
    const QVariant data = combo->currentData();
    bool ok = false;
    *id = data.toInt(&ok);
    return !data.isNull() && ok && *id >= 0;
}

} // namespace

// The filters after the organisation's: resource, numbers, manufacturer and model.
void Form::addFilterParams()
{
    if (!salvenMode && !ui->comboBox_FilterRes->currentData().isNull())
        transport->addParamInt(QStringLiteral("ResCode"), ui->comboBox_FilterRes->currentData().toInt());
    const QString identNum = ui->lineEdit_FilterWMBusNum->text().trimmed();
    if (ui->checkBox_FilterWMBusNum->isChecked() && !identNum.isEmpty())
        transport->addParamString(QStringLiteral("IdentNum"), identNum);
    const QString zavNum = ui->lineEdit_FilterZavNum->text().trimmed();
    if (ui->checkBox_FilterZavNum->isChecked() && !zavNum.isEmpty())
        transport->addParamString(QStringLiteral("ZavNum"), zavNum);
    int id = 0;
    if (ui->checkBox_FilterManuf->isChecked() && catalogueId(ui->comboBox_FilterManuf, &id))
        transport->addParamInt(QStringLiteral("ManufId"), id);
    if (ui->checkBox_FilterModel->isEnabled() && ui->checkBox_FilterModel->isChecked()
        && catalogueId(ui->comboBox_FilterModel, &id))
        transport->addParamInt(QStringLiteral("ModelId"), id);
}

void Form::keyPressEvent(QKeyEvent* event)
{
    copyTableOnKey(ui->tableWidget_Result, event);
}

void Form::on_toolButton_Expand_clicked()
{
    vexa::toggleExpand(ui->toolButton_Expand, ui->widget_FilterBody);
}

void Form::on_toolButton_ActUpdate_clicked()
{
    refreshTable(tr("Запрос таблицы устройств..."));
}

void Form::on_toolButton_ActExcel_clicked()
{
    exportTable(ui->tableWidget_Result, tr("Приборы учета"),
                tr("Организация: ") + ui->comboBox_FilterCompany->currentText() + QLatin1Char('\n') + tr("Адрес: ")
                    + ui->comboBox_FilterAddress->currentText());
}

void Form::on_toolButton_ActSearch_clicked()
{
    searchTable(ui->tableWidget_Result, ui->lineEdit_ActSearch->text());
}

void Form::on_lineEdit_ActSearch_returnPressed()
{
    ui->toolButton_ActSearch->click();
}

QTableWidgetItem* Form::currentDevice() const
{
    const QTableWidget* table = ui->tableWidget_Result;
    if (table->rowCount() < 1 || table->currentRow() < 0 || table->currentColumn() < 0)
        return nullptr;
    QTableWidgetItem* idCell = table->item(table->currentRow(), MeterRows::IdColumn);
    if (!idCell || idCell->text().isEmpty())
        return nullptr;
    // Devices of other data formats below the own ones, and devices reached through
    // another device, are changed where they belong.
    const int format = idCell->data(MeterRows::DataFormatRole).toInt();
    if (format < kFirstOwnDataFormat && (format != 0 || idCell->data(MeterRows::ConnectTypeRole).toInt() != 0))
        return nullptr;
    return idCell;
}

void Form::on_tableWidget_Result_currentCellChanged(int, int, int, int)
{
    const bool usable = currentDevice() != nullptr;
    for (QToolButton* button : {ui->toolButton_NavShow, ui->toolButton_NavEdit, ui->toolButton_NavDel})
        button->setEnabled(usable);
    ui->toolButton_NavCmd->setEnabled(usable && !salvenMode);
}

QJsonObject Form::cardParameters() const
{
    return {{QStringLiteral("CompanyId"), companyId()},
            {QStringLiteral("AddressId"), addressId()},
            {QStringLiteral("IsSalven"), salvenMode}};
}

void Form::on_toolButton_NavShow_clicked()
{
    const QTableWidgetItem* device = currentDevice();
    if (!device) {
        ui->toolButton_NavShow->setEnabled(false);
        return;
    }
    QJsonObject parameters = cardParameters();
    parameters.insert(QStringLiteral("DeviceId"), device->text().toLongLong());
    session->callModule(QLatin1String(kCardModule), parameters);
}

void Form::on_toolButton_NavAdd_clicked()
{
    QJsonObject parameters = cardParameters();
    parameters.insert(QStringLiteral("New"), true);
    session->callModule(QLatin1String(kEditorModule), parameters);
}

void Form::on_toolButton_NavEdit_clicked()
{
    const QTableWidgetItem* device = currentDevice();
    if (!device) {
        ui->toolButton_NavEdit->setEnabled(false);
        return;
    }
    QJsonObject parameters = cardParameters();
    parameters.insert(QStringLiteral("DeviceId"), device->text().toLongLong());
    session->callModule(QLatin1String(kEditorModule), parameters);
}

void Form::on_toolButton_NavDel_clicked()
{
    const QTableWidgetItem* device = currentDevice();
    if (!device) {
        ui->toolButton_NavDel->setEnabled(false);
        return;
    }
    if (!vexa::showConfirmation(tr("Удалить выбранное устройство из БД?"), parentWidget))
        return;
    session->showBusy(tr("Удаление устройства..."));
    transport->setCommand(salvenMode ? QStringLiteral("Del_Salven") : QStringLiteral("Del_Device"), false);
    transport->addParamInt64(QStringLiteral("CompanyId"), companyId());
    transport->addParamString(QStringLiteral("Id"), device->text());
    const bool deleted = transport->sendRequest(base_transport::Interface::ResultOk, 0, QLatin1String(kScript));
    session->hideBusy();
    if (!deleted) {
        vexa::showError(transport->errorString(), parentWidget);
        return;
    }
    vexa::showInformation(tr("Устройство удалено. Обновите таблицу."), parentWidget);
    showUpdateHint();
}

void Form::on_toolButton_NavCmd_clicked()
{
    const QTableWidgetItem* device = salvenMode ? nullptr : currentDevice();
    if (!device) {
        ui->toolButton_NavCmd->setEnabled(false);
        return;
    }
    const QTableWidgetItem* resCode = ui->tableWidget_Result->item(device->row(), MeterRows::ResCodeColumn);
    devCmd->showMenu(companyId(), device->data(MeterRows::IdRole).toLongLong(),
                     resCode ? resCode->data(Qt::UserRole).toInt() : 0, QCursor::pos());
}

void Form::on_radioButton_FilterInstall_toggled(bool)
{
    if (initialising)
        return;
    saveValue(ui->radioButton_FilterInstall, ui->radioButton_FilterInstall->isChecked());
    const bool installed = ui->radioButton_FilterInstall->isChecked();
    for (QWidget* widget : std::initializer_list<QWidget*>{ui->comboBox_FilterCompany, ui->comboBox_FilterAddress,
                                                           ui->checkBox_FilterObj, ui->comboBox_FilterObjType})
        widget->setEnabled(installed);
    ui->lineEdit_FilterObj->setEnabled(ui->checkBox_FilterObj->isEnabled() && ui->checkBox_FilterObj->isChecked());
    showUpdateHint();
}

void Form::on_comboBox_FilterAddress_currentIndexChanged(int)
{
    if (initialising)
        return;
    saveCombo(ui->comboBox_FilterAddress);
    showUpdateHint();
}

void Form::on_comboBox_FilterRes_currentIndexChanged(int)
{
    if (initialising)
        return;
    saveCombo(ui->comboBox_FilterRes);
    showUpdateHint();
}

void Form::on_checkBox_FilterWMBusNum_toggled(bool checked)
{
    if (initialising)
        return;
    saveValue(ui->checkBox_FilterWMBusNum, checked);
    ui->lineEdit_FilterWMBusNum->setEnabled(checked);
    showUpdateHint();
}

void Form::on_checkBox_FilterZavNum_toggled(bool checked)
{
    if (initialising)
        return;
    saveValue(ui->checkBox_FilterZavNum, checked);
    ui->lineEdit_FilterZavNum->setEnabled(checked);
    showUpdateHint();
}

void Form::on_lineEdit_FilterWMBusNum_editingFinished()
{
    if (initialising)
        return;
    saveValue(ui->lineEdit_FilterWMBusNum, ui->lineEdit_FilterWMBusNum->text());
    showUpdateHint();
}

void Form::on_lineEdit_FilterZavNum_editingFinished()
{
    if (initialising)
        return;
    saveValue(ui->lineEdit_FilterZavNum, ui->lineEdit_FilterZavNum->text());
    showUpdateHint();
}

void Form::on_checkBox_FilterManuf_toggled(bool checked)
{
    if (initialising)
        return;
    saveValue(ui->checkBox_FilterManuf, checked);
    initialising = true;
    updateManufacturerState();
    initialising = false;
    showUpdateHint();
}

void Form::on_checkBox_FilterModel_toggled(bool checked)
{
    if (initialising)
        return;
    saveValue(ui->checkBox_FilterModel, checked);
    initialising = true;
    ui->comboBox_FilterModel->setEnabled(checked && ui->checkBox_FilterModel->isEnabled());
    initialising = false;
    showUpdateHint();
}

void Form::on_comboBox_FilterManuf_currentIndexChanged(int index)
{
    if (initialising)
        return;
    initialising = true;
    session->showBusy(tr("Обновление списка моделей..."));
    saveCombo(ui->comboBox_FilterManuf);
    showUpdateHint();
    const int manufacturer = ui->comboBox_FilterManuf->itemData(index).toInt();
    const bool filled = talvix::fillModelCombo(transport, ui->comboBox_FilterModel, &lastError, manufacturer);
    if (filled) {
        ui->checkBox_FilterModel->setEnabled(ui->checkBox_FilterManuf->isChecked() && manufacturer > 0);
        ui->comboBox_FilterModel->setEnabled(ui->checkBox_FilterModel->isChecked()
                                             && ui->checkBox_FilterModel->isEnabled());
    }
    initialising = false;
    session->hideBusy();
    if (!filled)
        vexa::showError(lastError, parentWidget);
}

void Form::on_comboBox_FilterModel_currentIndexChanged(int)
{
    if (initialising)
        return;
    saveCombo(ui->comboBox_FilterModel);
    showUpdateHint();
}

void Form::on_lineEdit_FilterObj_editingFinished()
{
    if (initialising)
        return;
    saveValue(ui->lineEdit_FilterObj, ui->lineEdit_FilterObj->text());
    showUpdateHint();
}

void Form::on_checkBox_FilterObj_toggled(bool checked)
{
    if (initialising)
        return;
    saveValue(ui->checkBox_FilterObj, checked);
    ui->lineEdit_FilterObj->setEnabled(checked);
    showUpdateHint();
}

void Form::on_comboBox_FilterCompany_currentIndexChanged(int)
{
    if (initialising)
        return;
    session->showBusy(tr("Обновление списка адресов..."));
    saveCombo(ui->comboBox_FilterCompany);
    initialising = true;
    showUpdateHint();
    const bool filled =
        talvix::fillAddressCombo(user, transport, companyId(), ui->comboBox_FilterAddress, &lastError, false);
    initialising = false;
    session->hideBusy();
    if (!filled)
        vexa::showError(lastError, parentWidget);
}

void Form::on_radioButton_FilterDevSalven_toggled(bool)
{
    if (initialising)
        return;
    saveValue(ui->radioButton_FilterDevSalven, ui->radioButton_FilterDevSalven->isChecked());
    initialising = true;
    updateFilterState();
    initialising = false;
}

void Form::on_comboBox_FilterObjType_currentIndexChanged(int)
{
    if (initialising)
        return;
    saveCombo(ui->comboBox_FilterObjType);
    showUpdateHint();
}
