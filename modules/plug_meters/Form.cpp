/*
 * Runs a filter panel over a device table and acts on the selected row. Initialisation fills the
 * boxes and restores the saved choices, and then updateFilterState derives which controls are
 * enabled, so it has to come after fillFilters. A refresh turns the panel into a server request
 * and hands the reply to MeterRows, which leaves on the cells the data that the row buttons read
 * back through currentDevice. The salvenMode flag is shared by these steps: it selects the
 * command, the column layout, the delete command and whether the command menu is offered.
 */
#include "Form.h"
#include "ui_Form.h"

#include "MeterRows.h"

#include "frame/DevCmd.h"
#include "frame/Fillers.h"

#include "reply/AccountTypes.h"

#include <QCursor>
#include <QJsonObject>

namespace plug_meters {

namespace {

const char kScript[] = "client.cgi";
const char kCardModule[] = "plug_meterinfo";
const char kEditorModule[] = "plug_meteredit";
// The system-wide account types that may list devices not installed anywhere.
const ushort kLastNotInstalledAccount = 4;
// The resource box's item of resource code 0 ("Нет"), after "Все типы ресурсов".
const int kNoResourceIndex = 1;
// Below this the data format tells a device that is not ours to change.
const int kFirstOwnDataFormat = 100;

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

// The key is the form's state key plus the widget's object name, so renaming a widget in the form
// design loses its saved choice.
QVariant Form::savedValue(QWidget* widget, const QVariant& fallback) const
{
    return session()->value(stateKey() + widget->objectName(), fallback);
}

bool Form::initInterface(const QJsonObject&)
{
    devCmd = new talvix::DevCmd(this, session(), transport(), messageParent());
    setupTableColumns();
    const bool mayChange = user().userType <= talvix::kOrganisationOperatorAccount;
    ui->toolButton_ActExcel->setVisible(tableExport() != nullptr);
    ui->toolButton_NavCmd->setVisible(mayChange);
    ui->toolButton_NavShow->setVisible(session()->moduleExists(QLatin1String(kCardModule)));
    for (QToolButton* button : {ui->toolButton_NavAdd, ui->toolButton_NavEdit, ui->toolButton_NavDel})
        button->setVisible(mayChange);
    // The buttons start disabled because there is no row to act on yet; the row buttons come on
    // when a usable cell becomes current.
    for (QToolButton* button : {ui->toolButton_ActExcel, ui->toolButton_NavCmd, ui->toolButton_NavShow,
                                ui->toolButton_NavAdd, ui->toolButton_NavEdit, ui->toolButton_NavDel})
        button->setEnabled(false);
    if (!fillFilters())
        return false;
    // Needs the restored choices, so it follows fillFilters.
    updateFilterState();
    // Set up a second time because the saved kind is known only now: the first call ran before it
    // was restored, and the pulse counters need the other layout.
    setupTableColumns();
    return true;
}

bool Form::fillFilters()
{
    if (!fillResourceFilter())
        return false;
    talvix::fillObjectTypeFilterCombo(ui->comboBox_FilterObjType);
    bindFilter(ui->comboBox_FilterObjType);
    if (!bindOrganisationFilters(ui->comboBox_FilterCompany, ui->comboBox_FilterAddress))
        return false;
    ui->lineEdit_FilterObj->setText(savedValue(ui->lineEdit_FilterObj, QString()).toString());
    ui->checkBox_FilterObj->setChecked(savedValue(ui->checkBox_FilterObj, false).toBool());
    // The meter kind is the default. The next line moves the choice to the pulse counters if that
    // was saved.
    ui->radioButton_FilterDevPribor->setChecked(true);
    ui->radioButton_FilterDevSalven->setChecked(savedValue(ui->radioButton_FilterDevSalven, false).toBool());
    // Has to be set before restoreInstallState, which reads it to decide whether the not-installed
    // choice may be offered.
    salvenMode = ui->radioButton_FilterDevSalven->isChecked();
    restoreInstallState();
    for (QLineEdit* line : {ui->lineEdit_FilterWMBusNum, ui->lineEdit_FilterZavNum})
        line->setText(savedValue(line, QString()).toString());
    for (QCheckBox* box :
         {ui->checkBox_FilterWMBusNum, ui->checkBox_FilterZavNum, ui->checkBox_FilterManuf, ui->checkBox_FilterModel})
        box->setChecked(savedValue(box, false).toBool());
    QString error;
    if (!talvix::fillManufacturerCombo(transport(), ui->comboBox_FilterManuf, &error, false))
        return fail(error);
    // The model list depends on the manufacturer, so a change of manufacturer reloads it through
    // refillModels.
    bindFilter(
        ui->comboBox_FilterManuf, [this] { return refillModels(); }, tr("Обновление списка моделей..."));
    ui->comboBox_FilterModel->clear();
    // An entry without data means no manufacturer is chosen: the model box then stays empty and no
    // request is made for it.
    if (!ui->comboBox_FilterManuf->currentData().isNull() && !fillModels())
        return false;
    bindFilter(ui->comboBox_FilterModel);
    return true;
}

// Loads the models of the manufacturer now selected. The error text is passed to fail only when
// the load did not succeed, and the outcome becomes the result.
bool Form::fillModels()
{
    QString error;
    return talvix::fillModelCombo(transport(), ui->comboBox_FilterModel, &error,
                                  ui->comboBox_FilterManuf->currentData().toInt())
           || fail(error);
}

// After a change of manufacturer: its models, and the model filter offered only for a
// ticked manufacturer filter with a real manufacturer.
bool Form::refillModels()
{
    if (!fillModels())
        return false;
    offerModelFilter(ui->checkBox_FilterManuf->isChecked() && ui->comboBox_FilterManuf->currentData().toInt() > 0);
    return true;
}

// Only system-wide account types up to 4 list meters that are not installed, and never
// in the pulse-counter kind.
void Form::restoreInstallState()
{
    // Lower type numbers carry the wider rights: type 4 may choose the not-installed list, while
    // type 5 is held to installed meters.
    const bool mayListNotInstalled = user().userType <= kLastNotInstalledAccount && !salvenMode;
    ui->radioButton_FilterNotInstall->setEnabled(mayListNotInstalled);
    // A saved not-installed choice is passed over while it is not permitted, and installed is the
    // default when nothing is saved.
    const bool installed = !mayListNotInstalled || savedValue(ui->radioButton_FilterInstall, true).toBool();
    (installed ? ui->radioButton_FilterInstall : ui->radioButton_FilterNotInstall)->setChecked(true);
}

// Runs while initialising: what the kind sets is no choice of the user's to save.
void Form::updateFilterState()
{
    salvenMode = ui->radioButton_FilterDevSalven->isChecked();
    if (salvenMode) {
        // Pulse counters are listed as installed and without a resource, so both controls are set
        // to that and locked.
        ui->radioButton_FilterInstall->setChecked(true);
        ui->radioButton_FilterNotInstall->setEnabled(false);
        ui->comboBox_FilterRes->setCurrentIndex(kNoResourceIndex);
        ui->comboBox_FilterRes->setEnabled(false);
    } else {
        // The meter kind comes back to the saved choices, or to the defaults where none is saved.
        restoreInstallState();
        ui->comboBox_FilterRes->setEnabled(true);
        // The pulse-counter kind leaves this box on item 1. Going back to item 0 first makes "all
        // types" the result when there is no saved choice to restore.
        ui->comboBox_FilterRes->setCurrentIndex(0);
        session()->restoreComboBox(ui->comboBox_FilterRes, stateKey());
    }
    showUpdateHint();
    updateManufacturerState();
    ui->lineEdit_FilterWMBusNum->setEnabled(ui->checkBox_FilterWMBusNum->isChecked());
    ui->lineEdit_FilterZavNum->setEnabled(ui->checkBox_FilterZavNum->isChecked());
    // Comes after the install buttons have been set above, because the place filters follow them.
    updateInstalledFilters();
}

// The place filters apply to installed meters only.
void Form::updateInstalledFilters()
{
    const bool installed = ui->radioButton_FilterInstall->isChecked();
    for (QWidget* widget : std::initializer_list<QWidget*>{ui->comboBox_FilterCompany, ui->comboBox_FilterAddress,
                                                           ui->checkBox_FilterObj, ui->comboBox_FilterObjType})
        widget->setEnabled(installed);
    // The loop above must run first: the text field follows both the tick and the enabled state
    // that the loop has just given the box.
    ui->lineEdit_FilterObj->setEnabled(ui->checkBox_FilterObj->isChecked() && ui->checkBox_FilterObj->isEnabled());
}

void Form::updateManufacturerState()
{
    ui->comboBox_FilterManuf->setEnabled(ui->checkBox_FilterManuf->isChecked());
    offerModelFilter(ui->checkBox_FilterManuf->isChecked() && !ui->comboBox_FilterManuf->currentData().isNull());
}

void Form::offerModelFilter(bool offered)
{
    // The tick itself is left alone when the offer is withdrawn, so it is still there when the
    // offer returns. For that reason addFilterParams tests this flag together with the tick.
    modelFilterOffered = offered;
    ui->checkBox_FilterModel->setEnabled(offered);
    ui->comboBox_FilterModel->setEnabled(offered && ui->checkBox_FilterModel->isChecked());
}

void Form::setupTableColumns()
{
    // The MeterRows object is a short-lived helper: what it sets up stays in the table, and
    // updateTable creates another one with the same arguments to fill it.
    MeterRows(ui->tableWidget_Result, salvenMode, isSystemRole()).setupColumns();
}

bool Form::updateTable()
{
    // Read again from the button so that the columns, the command and the filling below agree on
    // one kind.
    salvenMode = ui->radioButton_FilterDevSalven->isChecked();
    setupTableColumns();
    // Switched off before the request, so a refresh that fails leaves no button enabled by the
    // earlier selection.
    for (QToolButton* button : {ui->toolButton_ActExcel, ui->toolButton_NavShow, ui->toolButton_NavCmd,
                                ui->toolButton_NavAdd, ui->toolButton_NavEdit, ui->toolButton_NavDel})
        button->setEnabled(false);
    // The test of the kind comes first, so a pulse-counter query is treated as one for installed
    // devices whatever the button shows.
    const bool notInstalled = !salvenMode && ui->radioButton_FilterNotInstall->isChecked();
    bool addressOk = true;
    // An entry whose data is no number clears addressOk, which tells it apart from a real address
    // value of 0.
    const qint64 address = ui->comboBox_FilterAddress->currentData().toLongLong(&addressOk);
    // A not-installed query sends no address, so it needs none.
    if (!notInstalled && !addressOk)
        return fail(tr("Не удалось определить параметры адреса."));
    base_transport::Interface* transport = this->transport();
    transport->setCommand(salvenMode ? QStringLiteral("Get_SalvenTable") : QStringLiteral("Get_DeviceTable"), false);
    if (notInstalled) {
        transport->addParamInt(QStringLiteral("NotInstall"), 1);
    } else {
        transport->addParamInt64(QStringLiteral("CompanyId"), companyId());
        transport->addParamInt64(QStringLiteral("AddressId"), address);
        if (ui->checkBox_FilterObj->isChecked() && !ui->lineEdit_FilterObj->text().isEmpty())
            transport->addParamString(QStringLiteral("Obj"), ui->lineEdit_FilterObj->text().trimmed());
        // An entry without data stands for all object types and sends no parameter.
        if (!ui->comboBox_FilterObjType->currentData().isNull())
            transport->addParamInt(QStringLiteral("ObjType"), ui->comboBox_FilterObjType->currentData().toInt());
    }
    addFilterParams();
    if (!transport->sendRequest(base_transport::Interface::ResultTable, 0, QLatin1String(kScript)))
        return fail(transport->errorString());
    QString error;
    // A malformed row fails the refresh even though the rows before it stay in the table, and
    // showLoaded is then skipped.
    if (!MeterRows(ui->tableWidget_Result, salvenMode, isSystemRole()).fill(transport->replyData(), &error))
        return fail(error);
    showLoaded();
    return true;
}

namespace {

// A chosen catalogue id: null data, data that is no number and negative ids are no filter.
bool catalogueId(const QComboBox* combo, int* id)
{
    const QVariant data = combo->currentData();
    bool ok = false;
    *id = data.toInt(&ok);
    // Zero is accepted as an id: 0 passes, -1 does not. The output is written even when the result
    // is false, so callers use it only after true.
    return !data.isNull() && ok && *id >= 0;
}

} // namespace

// The filters after the organisation's: resource, numbers, manufacturer and model.
void Form::addFilterParams()
{
    base_transport::Interface* transport = this->transport();
    // For pulse counters the box is locked on the "no resource" item, which is a display state and
    // must not be sent as a filter.
    if (!salvenMode && !ui->comboBox_FilterRes->currentData().isNull())
        transport->addParamInt(QStringLiteral("ResCode"), ui->comboBox_FilterRes->currentData().toInt());
    // The numbers are trimmed before the empty test, so a field holding only spaces adds no
    // filter.
    const QString identNum = ui->lineEdit_FilterWMBusNum->text().trimmed();
    if (ui->checkBox_FilterWMBusNum->isChecked() && !identNum.isEmpty())
        transport->addParamString(QStringLiteral("IdentNum"), identNum);
    const QString zavNum = ui->lineEdit_FilterZavNum->text().trimmed();
    if (ui->checkBox_FilterZavNum->isChecked() && !zavNum.isEmpty())
        transport->addParamString(QStringLiteral("ZavNum"), zavNum);
    int id = 0;
    if (ui->checkBox_FilterManuf->isChecked() && catalogueId(ui->comboBox_FilterManuf, &id))
        transport->addParamInt(QStringLiteral("ManufId"), id);
    // The tick alone is not enough, since it survives while the model filter is not offered.
    if (modelFilterOffered && ui->checkBox_FilterModel->isChecked() && catalogueId(ui->comboBox_FilterModel, &id))
        transport->addParamInt(QStringLiteral("ModelId"), id);
}

// The common gate of the row buttons: it supplies both their enabled state and the cell they read.
// The table owns the returned item, so it should not be kept across a refresh.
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
    // Format 100 and above passes. Format 0 passes with connection type 0 and is refused with type
    // 1; format 5 is refused with either.
    if (format < kFirstOwnDataFormat && (format != 0 || idCell->data(MeterRows::ConnectTypeRole).toInt() != 0))
        return nullptr;
    return idCell;
}

void Form::on_tableWidget_Result_currentCellChanged(int, int, int, int)
{
    // Also runs when the table loses its current cell; currentDevice then gives null and the
    // buttons go off.
    const bool usable = currentDevice() != nullptr;
    for (QToolButton* button : {ui->toolButton_NavShow, ui->toolButton_NavEdit, ui->toolButton_NavDel})
        button->setEnabled(usable);
    ui->toolButton_NavCmd->setEnabled(usable && !salvenMode);
}

// The part of the parameters that the device card and the editor have in common. Callers add
// DeviceId for an existing device or New for a fresh one.
QJsonObject Form::cardParameters() const
{
    return {{QStringLiteral("CompanyId"), companyId()},
            {QStringLiteral("AddressId"), addressId()},
            {QStringLiteral("IsSalven"), salvenMode}};
}

void Form::on_toolButton_NavShow_clicked()
{
    // Checked again at the click, because the selection or the table may have changed since the
    // button was enabled. Without a usable device the button just goes off.
    const QTableWidgetItem* device = currentDevice();
    if (!device) {
        ui->toolButton_NavShow->setEnabled(false);
        return;
    }
    QJsonObject parameters = cardParameters();
    parameters.insert(QStringLiteral("DeviceId"), device->text().toLongLong());
    session()->callModule(QLatin1String(kCardModule), parameters);
}

void Form::on_toolButton_NavAdd_clicked()
{
    // Adding needs no selected row, so currentDevice is not consulted here.
    QJsonObject parameters = cardParameters();
    parameters.insert(QStringLiteral("New"), true);
    session()->callModule(QLatin1String(kEditorModule), parameters);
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
    session()->callModule(QLatin1String(kEditorModule), parameters);
}

void Form::on_toolButton_NavDel_clicked()
{
    const QTableWidgetItem* device = currentDevice();
    if (!device) {
        ui->toolButton_NavDel->setEnabled(false);
        return;
    }
    // Copied out of the cell, so that the callback below does not depend on the table item still
    // existing.
    const QString id = device->text();
    // The command has to match the kind of device. This slot does not remove the row itself, which
    // is why the closing message asks for a refresh.
    deleteOnServer(
        tr("Удалить выбранное устройство из БД?"), tr("Удаление устройства..."),
        salvenMode ? QStringLiteral("Del_Salven") : QStringLiteral("Del_Device"),
        [this, id] {
            transport()->addParamInt64(QStringLiteral("CompanyId"), companyId());
            transport()->addParamString(QStringLiteral("Id"), id);
        },
        tr("Устройство удалено. Обновите таблицу."));
}

void Form::on_toolButton_NavCmd_clicked()
{
    const QTableWidgetItem* device = salvenMode ? nullptr : currentDevice();
    if (!device) {
        ui->toolButton_NavCmd->setEnabled(false);
        return;
    }
    // The resource code is kept as a number in the cell's user data, in the column that exists in
    // the meter layout alone. A missing cell gives code 0.
    const QTableWidgetItem* resCode = ui->tableWidget_Result->item(device->row(), MeterRows::ResCodeColumn);
    devCmd->showMenu(companyId(), device->data(MeterRows::IdRole).toLongLong(),
                     resCode ? resCode->data(Qt::UserRole).toInt() : 0, QCursor::pos());
}

void Form::on_radioButton_FilterInstall_toggled(bool)
{
    // Choosing the not-installed button unchecks this one, so this single slot serves changes in
    // both directions.
    if (keepFilterChoice(ui->radioButton_FilterInstall, ui->radioButton_FilterInstall->isChecked()))
        updateInstalledFilters();
}

void Form::on_checkBox_FilterWMBusNum_toggled(bool checked)
{
    if (keepFilterChoice(ui->checkBox_FilterWMBusNum, checked))
        ui->lineEdit_FilterWMBusNum->setEnabled(checked);
}

void Form::on_checkBox_FilterZavNum_toggled(bool checked)
{
    if (keepFilterChoice(ui->checkBox_FilterZavNum, checked))
        ui->lineEdit_FilterZavNum->setEnabled(checked);
}

void Form::on_lineEdit_FilterWMBusNum_editingFinished()
{
    // Stored when editing ends rather than at each keystroke. The text is kept as typed; trimming
    // happens when the request is built.
    keepFilterChoice(ui->lineEdit_FilterWMBusNum, ui->lineEdit_FilterWMBusNum->text());
}

void Form::on_lineEdit_FilterZavNum_editingFinished()
{
    keepFilterChoice(ui->lineEdit_FilterZavNum, ui->lineEdit_FilterZavNum->text());
}

void Form::on_checkBox_FilterManuf_toggled(bool checked)
{
    // The model filter hangs on this tick too, so the whole manufacturer state is worked out
    // again, not just the box beside it.
    if (keepFilterChoice(ui->checkBox_FilterManuf, checked))
        updateManufacturerState();
}

void Form::on_checkBox_FilterModel_toggled(bool checked)
{
    // The box opens only when the filter is both ticked and offered for the current manufacturer.
    if (keepFilterChoice(ui->checkBox_FilterModel, checked))
        ui->comboBox_FilterModel->setEnabled(checked && modelFilterOffered);
}

void Form::on_lineEdit_FilterObj_editingFinished()
{
    keepFilterChoice(ui->lineEdit_FilterObj, ui->lineEdit_FilterObj->text());
}

void Form::on_checkBox_FilterObj_toggled(bool checked)
{
    if (keepFilterChoice(ui->checkBox_FilterObj, checked))
        ui->lineEdit_FilterObj->setEnabled(checked);
}

void Form::on_radioButton_FilterDevSalven_toggled(bool)
{
    // Restoring the saved kind also toggles this button; fillFilters and updateFilterState then do
    // the work themselves.
    if (isInitialising())
        return;
    saveChoice(ui->radioButton_FilterDevSalven, ui->radioButton_FilterDevSalven->isChecked());
    // The flag marks the changes made by updateFilterState as not the user's. Storing the forced
    // install and resource values would overwrite the saved choices that are needed when the meter
    // kind comes back.
    setInitialising(true);
    updateFilterState();
    setInitialising(false);
}

} // namespace plug_meters
