/*
 * Edits one meter model, new or existing, in a modal form and stores it on the server. init must
 * run first: it keeps the session and transport, fills the combo boxes, shows the model's values
 * and then lets the change slots act. On OK the fields are checked, a manufacturer typed by hand
 * is stored to get its id, and the model is sent with that id. Item 0 of the manufacturer box
 * stands for such a new manufacturer, which is why several methods test for index 0.
 */
#include "DialogModel.h"

#include "ui_DialogModel.h"

#include "frame/BusyGuard.h"
#include "frame/Fillers.h"
#include "gui/GuiHelpers.h"
#include "iface/BaseSessionInterface.h"
#include "iface/BaseTransportInterface.h"
#include "reply/JsonNumbers.h"

namespace plug_meterkinds {

namespace {

const char kScript[] = "client.cgi";

// Makes the first item from index 1 on holding the code current; item 0 stays otherwise.
void selectCode(QComboBox* combo, qint64 code)
{
    for (int index = 1; index < combo->count(); ++index) {
        const QVariant data = combo->itemData(index);
        // A null QVariant converts to 0, so without the null test an item that has no data would
        // match code 0.
        if (!data.isNull() && data.toLongLong() == code) {
            combo->setCurrentIndex(index);
            return;
        }
    }
}

} // namespace

DialogModel::DialogModel(QWidget* parent)
    : QDialog(parent)
    , ui(new Ui::DialogModel)
{
    ui->setupUi(this);
}

DialogModel::~DialogModel()
{
    delete ui;
}

bool DialogModel::init(base_session::Interface* sessionInterface, base_transport::Interface* transportInterface,
                       qint64 id, qint64 manufId, const QString& name, quint16 resCode, int interval,
                       const QJsonObject& data)
{
    session = sessionInterface;
    transport = transportInterface;
    modelId = id;
    if (!fillChoices())
        return false;
    // The presence of the key decides, not its value: a model with format 0 still gets the box
    // ticked.
    ui->checkBox_LoRa->setChecked(data.contains(QLatin1String("loraDataFormat")));
    if (modelId < 1)
        ui->label_Title->setText(tr("Новая модель прибора"));
    else
        showModel(manufId, name, resCode, interval, data);
    // The enabled states are set by hand here because the manufacturer and interval slots do
    // nothing while initialising is set, and a box that keeps its state sends no toggled signal.
    ui->lineEdit_ManufName->setEnabled(ui->comboBox_Manuf->currentIndex() == 0);
    ui->spinBox_PovInterval->setEnabled(ui->checkBox_Pov->isChecked());
    ui->comboBox_LoRa->setEnabled(ui->checkBox_LoRa->isChecked());
    initialising = false;
    return true;
}

bool DialogModel::fillChoices()
{
    QComboBox* manufacturers = ui->comboBox_Manuf;
    if (!talvix::fillManufacturerCombo(transport, manufacturers, &m_lastError, true))
        return false;
    // Renames the item the filler put first, so this has to come after the fill. Index 0 is then
    // made current, and showModel moves away from it only when it finds a matching code.
    manufacturers->setItemText(0, tr("<Новый производитель>"));
    manufacturers->setCurrentIndex(0);
    if (!talvix::fillResourceCombo(ui->comboBox_Res, &m_lastError, false))
        return false;
    ui->comboBox_Res->setItemText(0, tr("<Не задан>"));
    ui->comboBox_Res->setCurrentIndex(0);
    if (!talvix::fillLoraDataFormatCombo(ui->comboBox_LoRa, &m_lastError))
        return false;
    ui->comboBox_LoRa->setCurrentIndex(0);
    return true;
}

void DialogModel::showModel(qint64 manufId, const QString& name, quint16 resCode, int interval, const QJsonObject& data)
{
    ui->label_Title->setText(tr("Редактирование модели прибора"));
    // An id below 1, or one not in the list, leaves item 0 current, so init enables the name field
    // as for a new manufacturer.
    if (manufId >= 1)
        selectCode(ui->comboBox_Manuf, manufId);
    if (resCode != 0)
        selectCode(ui->comboBox_Res, resCode);
    selectCode(ui->comboBox_LoRa, data.value(QLatin1String("loraDataFormat")).toInt());
    ui->lineEdit_Name->setText(name);
    // An interval of 0 means none: the box is cleared and the spin box keeps its value. With 4,
    // the box is ticked and the spin box shows 4.
    ui->checkBox_Pov->setChecked(interval > 0);
    if (interval > 0)
        ui->spinBox_PovInterval->setValue(interval);
}

void DialogModel::on_pushButton_Cancel_clicked()
{
    reject();
}

void DialogModel::on_comboBox_Manuf_currentIndexChanged(int index)
{
    if (!initialising)
        ui->lineEdit_ManufName->setEnabled(index == 0);
}

void DialogModel::on_checkBox_Pov_toggled(bool checked)
{
    if (!initialising)
        ui->spinBox_PovInterval->setEnabled(checked);
}

void DialogModel::on_checkBox_LoRa_toggled(bool checked)
{
    // Needs no initialising test: init sets the same state again from the check box at its end.
    ui->comboBox_LoRa->setEnabled(checked);
}

void DialogModel::on_pushButton_OK_clicked()
{
    const QString name = ui->lineEdit_Name->text().trimmed();
    if (name.isEmpty()) {
        vexa::showError(tr("Не указано название модели."), this);
        return;
    }
    QComboBox* manufacturers = ui->comboBox_Manuf;
    const bool newManufacturer = manufacturers->currentIndex() == 0;
    const QString manufName = ui->lineEdit_ManufName->text().trimmed();
    if (newManufacturer && manufName.isEmpty()) {
        vexa::showError(tr("Не указано название производителя."), this);
        return;
    }
    // Created after both input checks, so their messages appear without the busy state. It is
    // hidden by hand before each later message for the same reason.
    talvix::BusyGuard busy(session, tr("Сохранение данных..."));
    qint64 manufId = manufacturers->currentData().toLongLong();
    // The manufacturer goes first because the model record refers to it by id. For a new one,
    // addManufacturer overwrites the id read from item 0; if it fails, no model is sent.
    if (newManufacturer && !addManufacturer(manufName, &manufId)) {
        busy.hide();
        vexa::showError(m_lastError, this);
        return;
    }
    const bool saved = saveModel(name, manufId);
    busy.hide();
    if (!saved) {
        // saveModel leaves its error in the transport, while addManufacturer copies its own to
        // m_lastError.
        vexa::showError(transport->errorString(), this);
        return;
    }
    vexa::showInformation(tr("Данные о модели прибора успешно сохранены."), this);
    accept();
}

bool DialogModel::addManufacturer(const QString& manufName, qint64* id)
{
    transport->setCommand(QStringLiteral("Add_Manuf"), false);
    transport->addParamString(QStringLiteral("Name"), manufName);
    if (!transport->sendRequest(base_transport::Interface::ResultOk, 0, QLatin1String(kScript))) {
        m_lastError = transport->errorString();
        return false;
    }
    if (!talvix::readIdentifier(QJsonValue(transport->replyId()), id) || *id < 1) {
        m_lastError = tr("Не удалось получить идентификатор добавленой записи.");
        return false;
    }
    // The manufacturer is stored now: a retry of the model must not add it a second time.
    ui->comboBox_Manuf->addItem(manufName, *id);
    // With 5 items before, the new one gets index 5. The change slot then disables the name field,
    // and the next OK sees a nonzero index and takes the id from the item.
    ui->comboBox_Manuf->setCurrentIndex(ui->comboBox_Manuf->count() - 1);
    return true;
}

bool DialogModel::saveModel(const QString& name, qint64 manufId)
{
    // An id below 1 marks a new model, as in init; only an update sends the Id.
    if (modelId < 1) {
        transport->setCommand(QStringLiteral("Add_Model"), false);
    } else {
        transport->setCommand(QStringLiteral("Upd_Model"), false);
        transport->addParamInt64(QStringLiteral("Id"), modelId);
    }
    transport->addParamString(QStringLiteral("Name"), name);
    transport->addParamInt64(QStringLiteral("ManufId"), manufId);
    transport->addParamInt(QStringLiteral("ResCode"), ui->comboBox_Res->currentData().toInt());
    // An unticked box is sent as 0, which showModel reads back as no interval.
    transport->addParamInt(QStringLiteral("PovInterval"),
                           ui->checkBox_Pov->isChecked() ? ui->spinBox_PovInterval->value() : 0);
    // The format is left out altogether when the box is clear, matching init, which ticks the box
    // by the key's presence.
    if (ui->checkBox_LoRa->isChecked())
        transport->addParamInt(QStringLiteral("LoRaDataFormat"), ui->comboBox_LoRa->currentData().toInt());
    return transport->sendRequest(base_transport::Interface::ResultOk, 0, QLatin1String(kScript));
}

} // namespace plug_meterkinds
