/*
 * Adds premises to an address or edits a stored one, with a separate group of widgets for each
 * mode. readParameters takes the ids, loadData hides the other mode's group and prepares its own,
 * and the Save handler confirms, builds the request and sends it. isNew() picks the branch at each
 * of these steps after the ids are read, so a change to one mode usually touches several methods.
 * The ids have to be read before loadData, because prepareUpdate sends them.
 */
#include "Form.h"

#include "ui_Form.h"

#include "frame/BusyGuard.h"
#include "frame/Fillers.h"
#include "frame/ObjectSeries.h"
#include "frame/OpeningParameters.h"
#include "gui/GuiHelpers.h"
#include "metering/Dictionaries.h"
#include "reply/JsonNumbers.h"

#include <QComboBox>
#include <QLineEdit>

namespace plug_premiseedit {

namespace {

const char kScript[] = "client.cgi";
const QLatin1String kCompanyKey("CompanyId");
const QLatin1String kAddressKey("AddressId");
const QLatin1String kObjectKey("ObjectId");
// The apartment-block type is not offered for a premise.
const int kUnofferedType = 2;

// The first item whose data is the value becomes current; without one the box stays.
void selectData(QComboBox* box, int value)
{
    const int index = box->findData(value);
    if (index >= 0)
        box->setCurrentIndex(index);
}

} // namespace

Form::Form(QWidget* parent, module::Interface* module)
    : EditorForm(parent, module)
    , ui(new Ui::Form)
{
    ui->setupUi(this);
}

Form::~Form()
{
    delete ui;
}

bool Form::readParameters(talvix::OpeningParameters* reader)
{
    // Reading stops at the first id that fails, and the later fields then keep their previous
    // values.
    return reader->readId(kCompanyKey, &companyId) && reader->readId(kAddressKey, &addressId)
           && reader->readId(kObjectKey, &objectId);
}

bool Form::loadData()
{
    // Save stays disabled when the preparation fails; updateSaveButton decides about it only once
    // the fields are filled.
    ui->pushButton_Save->setEnabled(false);
    if (!(isNew() ? prepareNew() : prepareUpdate()))
        return false;
    updateSaveButton();
    return true;
}

bool Form::prepareNew()
{
    ui->widget_Upd->hide();
    QString error;
    if (!talvix::fillObjectTypeSelectCombo(ui->comboBox_NewObjType, &error, false))
        return fail(error);
    ui->spinBox_NewCount->setValue(1);
    ui->spinBox_NewStartNum->setValue(1);
    ui->lineEdit_NewPrefix->clear();
    ui->lineEdit_NewObj->clear();
    // Set directly because the count slot returns early during initialisation, and setValue(1)
    // emits no signal when the box already holds 1.
    setSeriesRowsShown(false);
    return true;
}

bool Form::prepareUpdate()
{
    ui->widget_New->hide();
    QString error;
    if (!talvix::fillObjectTypeSelectCombo(ui->comboBox_UpdObjType, &error, false))
        return fail(error);
    transport()->setCommand(QStringLiteral("Get_ObjectTable"), false);
    transport()->addParamInt64(kAddressKey, addressId);
    transport()->addParamInt64(kCompanyKey, companyId);
    transport()->addParamInt64(kObjectKey, objectId);
    QJsonObject record;
    if (!readFirstRecord(&record, tr("Объект не найден в БД.")))
        return false;
    ui->lineEdit_UpdObj->setText(recordText(record, QLatin1String("obj")));
    const int type = int(talvix::wholeNumber(record.value(QLatin1String("objType")), 0));
    // A type the box does not offer is kept as an extra item, so an unchanged save
    // sends the object's own type back instead of the first one.
    if (type == kUnofferedType && ui->comboBox_UpdObjType->findData(type) < 0)
        ui->comboBox_UpdObjType->addItem(talvix::objectTypeName(quint16(type)), type);
    selectData(ui->comboBox_UpdObjType, type);
    return true;
}

// Start number and prefix belong to a series, the name to a single object, so exactly one of the
// two sets is shown. The Save rule reads the hidden state of the name field, so the button has to
// be refreshed after each call.
void Form::setSeriesRowsShown(bool series)
{
    ui->label_NewStartNum->setVisible(series);
    ui->spinBox_NewStartNum->setVisible(series);
    ui->label_NewPrefix->setVisible(series);
    ui->lineEdit_NewPrefix->setVisible(series);
    ui->label_NewObj->setVisible(!series);
    ui->lineEdit_NewObj->setVisible(!series);
}

void Form::updateSaveButton()
{
    if (!isNew()) {
        // A stored object always needs a name, and one made of spaces counts as empty.
        ui->pushButton_Save->setEnabled(!ui->lineEdit_UpdObj->text().trimmed().isEmpty());
        return;
    }
    // A series needs no name; isHidden, not isVisible, so that the rule holds before the
    // Form is shown.
    ui->pushButton_Save->setEnabled(ui->lineEdit_NewObj->isHidden()
                                    || !ui->lineEdit_NewObj->text().trimmed().isEmpty());
}

void Form::on_pushButton_Cancel_clicked()
{
    close();
}

void Form::on_lineEdit_NewObj_textChanged(const QString&)
{
    updateSaveButton();
}

void Form::on_lineEdit_UpdObj_textChanged(const QString&)
{
    updateSaveButton();
}

void Form::on_spinBox_NewCount_valueChanged(int count)
{
    // During initialisation loadData sets the rows and the button itself.
    if (isInitialising())
        return;
    // The rows come first because updateSaveButton depends on them. With a count of 3 the name
    // field is hidden and Save is enabled without a name; back at 1 the name is required again.
    setSeriesRowsShown(count > 1);
    updateSaveButton();
}

// Builds the request only; the Save handler sends it.
void Form::addSaveParameters()
{
    if (!isNew()) {
        transport()->setCommand(QStringLiteral("Upd_Object"), false);
        transport()->addParamInt64(kAddressKey, addressId);
        transport()->addParamInt64(kCompanyKey, companyId);
        transport()->addParamInt64(kObjectKey, objectId);
        // The type is the item's data, not its index, so the extra item added by prepareUpdate
        // sends its own type, 2.
        transport()->addParamInt(QStringLiteral("ObjType"), ui->comboBox_UpdObjType->currentData().toInt());
        transport()->addParamString(QStringLiteral("Obj"), ui->lineEdit_UpdObj->text().trimmed());
        return;
    }
    transport()->setCommand(QStringLiteral("Add_Object"), false);
    transport()->addParamInt64(kCompanyKey, companyId);
    transport()->addParamInt64(kAddressKey, addressId);
    transport()->addParamInt(QStringLiteral("ObjType"), ui->comboBox_NewObjType->currentData().toInt());
    const int count = ui->spinBox_NewCount->value();
    // A single object goes out under its trimmed name. Any other count goes out as a series of
    // count, start number and prefix, and the prefix is passed on as typed, spaces included.
    if (count == 1) {
        transport()->addParamString(QStringLiteral("Obj"), ui->lineEdit_NewObj->text().trimmed());
        return;
    }
    talvix::addObjectSeries(transport(), count, ui->spinBox_NewStartNum->value(), ui->lineEdit_NewPrefix->text());
}

void Form::on_pushButton_Save_clicked()
{
    // Declining returns before anything is built or sent, and the form stays open.
    if (!vexa::showConfirmation(isNew() ? tr("Добавить новый объект в базу данных?")
                                        : tr("Сохранить изменения для объекта?"),
                                messageParent()))
        return;
    talvix::BusyGuard busy(session(),
                           isNew() ? tr("Добавление нового объекта в БД...") : tr("Сохранение данных объекта в БД..."));
    addSaveParameters();
    const bool sent = transport()->sendRequest(base_transport::Interface::ResultOk, 0, QLatin1String(kScript));
    if (!sent) {
        // The transport's error text is stored first, since lastErrorText() is what the message
        // shows.
        setLastError(transport()->errorString());
        // The guard object lives until the function returns, so the busy text is hidden explicitly
        // before the message box opens.
        busy.hide();
        vexa::showError(lastErrorText(), nullptr);
        return;
    }
    busy.hide();
    vexa::showInformation(tr("Данные успешно сохранены. Обновите таблицу."), messageParent());
    // Reached only after a successful send; a failed one leaves the form open with its input. The
    // list is not reloaded from here, which is why the message asks the user to refresh the table.
    close();
}

} // namespace plug_premiseedit
