/*
 * Edits one LoRa device as a list of rows, where each list item carries its channel's JSON under
 * Qt::UserRole and a single panel of widgets shows one row at a time. loadData builds the rows,
 * showChannel copies a row's JSON into the panel, storeChannel copies the panel back, and
 * saveRequest gathers the rows into the request. Panel edits reach a row only through
 * storeChannel, so it has to run before rows are read, moved or rebuilt. The shared flag
 * suppressed holds the change handlers back while code itself alters the widgets; it starts true
 * and loadData clears it as its last step but one.
 */
#include "Form.h"

#include "ui_Form.h"

#include "frame/BusyGuard.h"
#include "frame/Fillers.h"
#include "frame/OpeningParameters.h"
#include "metering/CaptionTables.h"
#include "metering/Dictionaries.h"
#include "reply/JsonNumbers.h"
#include "gui/GuiHelpers.h"

#include <QDate>
#include <QJsonArray>
#include <QJsonDocument>
#include <QRegularExpressionValidator>

namespace plug_loraedit {

namespace {

const char kScript[] = "client.cgi";
// Used both to parse a stored date and to write one, so the two directions cannot drift apart.
const QString kDateFormat = QStringLiteral("yyyy-MM-dd");
const QString kChannelPrefix = QStringLiteral("Канал ");
// True marks a hub row. hasHubRow looks at item 0 alone, so the mark has a meaning only on the
// first row.
const int kHubRole = Qt::UserRole + 2;
// Set on a hub row: how many channels lie below it, which is also the zero-based number the next
// added channel gets.
const int kCountRole = Qt::UserRole + 3;
// Marks the object item kept for the shown channel only.
const int kKeptObjectRole = Qt::UserRole + 1;
const Qt::ItemFlags kRowFlags = Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable;
// A channel number past this is no channel of a real device; rows follow the numbers.
const int kMaxChannel = 63;
// Largest device type that survives the cast to quint8; 300, for one, would turn into 44.
const int kMaxByte = 0xFF;

// Formats whose first row can be a hub kept apart from the channels: saveRequest sends that row
// under "Hub" and numbers the channels from the row after it.
bool isHubFormat(int format)
{
    return format == 2 || format == 3 || format == 5;
}

// Format 7 shares the layout with a special first row, but that row is the heat meter itself, so
// saveRequest sends it as channel 0 and not as a hub.
bool hasHubOrHeat(int format)
{
    return isHubFormat(format) || format == 7;
}

// Formats with exactly one channel: updateControls turns the row operations off for them, and
// switching to one keeps just the channel shown. A format in none of these three groups gets a
// plain list of channels that can be added, moved and removed.
bool isSingleDevice(int format)
{
    return format == 1 || format == 4 || format == 6 || format == 8 || format == 9;
}

// Narrows to int, so ids that need 64 bits, such as objectId, are read with talvix::wholeNumber
// directly.
int number(const QJsonValue& value, int fallback)
{
    return int(talvix::wholeNumber(value, fallback));
}

// A null item gives an empty object, so callers may pass list->item(i) for a row that does not
// exist.
QJsonObject channelOf(const QListWidgetItem* item)
{
    return item ? item->data(Qt::UserRole).toJsonObject() : QJsonObject();
}

// Tells whether a model's resource code suits the device type. A code not listed, 0 included,
// suits nothing here; where a model without a code is acceptable, fillChannelModels tests for that
// before it calls this.
bool fitsResource(int resCode, quint8 devType)
{
    switch (resCode) {
    case 4:
        return talvix::isElectricityDevice(devType);
    case 6:
        return talvix::isHeatDevice(devType);
    case 5:
        return talvix::isGasDevice(devType);
    // Two codes share one test: a water device accepts models of either.
    case 2:
    case 3:
        return talvix::isWaterDevice(devType);
    default:
        return false;
    }
}

// An id the box lacks falls back to the first item, and an empty box stays without a choice. Where
// a stored id must survive, keepStoredChoice has to follow.
void selectData(QComboBox* box, const QVariant& data)
{
    const int index = box->findData(data);
    box->setCurrentIndex(index >= 0 ? index : 0);
}

// A stored choice that the box does not offer stays as one more item, current, so that a
// channel nobody changed is saved back as it was (ids below 1 are no choice).
void keepStoredChoice(QComboBox* box, int id, const QString& name)
{
    // The search also keeps a choice already on offer from being added twice.
    if (id <= 0 || box->findData(id) >= 0)
        return;
    // Without a name the number stands in for it: id 42 is shown as "42".
    box->addItem(name.isEmpty() ? QString::number(id) : name, id);
    box->setCurrentIndex(box->count() - 1);
}

} // namespace

Form::Form(QWidget* parent, module::Interface* module)
    : EditorForm(parent, module)
    , ui(new Ui::Form)
{
    // setupUi also connects the on_<object>_<signal> slots by name. There are no connect calls to
    // fail at build time, so renaming a widget or a slot silently cuts the link.
    ui->setupUi(this);
    setEditorTitles(tr("Новый прибор учета LoRa"), tr("Редактирование прибора учета LoRa"));
}

Form::~Form()
{
    // Frees the structure of pointers alone; the widgets are children of the form and go with it.
    delete ui;
}

// The company and address ids are required, DevEUI is optional.
bool Form::readParameters(talvix::OpeningParameters* reader)
{
    if (!reader->readId(QStringLiteral("CompanyId"), &companyId)
        || !reader->readId(QStringLiteral("AddressId"), &addressId))
        return false;
    if (reader->contains(QStringLiteral("DevEUI"))) {
        // Kept apart from the field, which the user may edit: the save request finds the stored
        // device by this value and sends the field's text as the new one.
        openingDevEui = reader->text(QStringLiteral("DevEUI"));
        ui->lineEdit_Deveui->setText(openingDevEui);
    }
    return true;
}

// Each step feeds the next: the address picks the objects, and the format and the model catalogue
// decide what the channel panel offers. A step that fails returns with suppressed still set and
// Save still disabled.
bool Form::loadData()
{
    ui->pushButton_Save->setEnabled(false);
    // Restricts the characters to hex digits. The length is checked in updateControls, which wants
    // 16 of them, the eight bytes of a DevEUI.
    ui->lineEdit_Deveui->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[A-Fa-f0-9]+")), ui->lineEdit_Deveui));
    ui->spinBox_IdentNum_0->setLeadingZero(true);
    QString error;
    if (!talvix::fillAddressCombo(user(), transport(), companyId, ui->comboBox_Address, &error, false))
        return fail(error);
    // An address missing from the list leaves the box on its own choice; loadObjects then takes
    // addressId from the box, so the two agree again.
    if (addressId > 0) {
        const int index = ui->comboBox_Address->findData(addressId);
        if (index >= 0)
            ui->comboBox_Address->setCurrentIndex(index);
    }
    // Has to follow the address selection, because loadObjects reads the address from the box.
    if (!loadObjects() || !loadModelCatalogue())
        return false;
    if (!talvix::fillDataFormatCombo(ui->comboBox_DataFormat, &error))
        return fail(error);
    if (isNew()) {
        // A new device starts with one checked row without data, for which showChannel fills in
        // the defaults.
        appendRow(kChannelPrefix + QLatin1Char('1'), QJsonObject(), true);
    } else {
        transport()->setCommand(QStringLiteral("Get_LoRaDevice"), false);
        transport()->addParamString(QStringLiteral("DevEUI"), openingDevEui);
        transport()->addParamInt64(QStringLiteral("CompanyId"), companyId);
        if (!transport()->sendRequest(base_transport::Interface::ResultTable, 0, QLatin1String(kScript)))
            return fail(transport()->errorString());
        const QJsonArray data = transport()->replyData();
        // A reply without one device object would open an empty editor whose save wipes
        // the device's channels.
        if (data.size() != 1 || !data.first().isObject())
            return fail(tr("Неверный формат данных."));
        const QJsonObject device = data.first().toObject();
        // A missing format reads as 0, which belongs to none of the format groups and so is laid
        // out as a plain list.
        const int format = number(device.value(QLatin1String("loraDataFormat")), 0);
        if (!buildLoadedRows(format, device.value(QLatin1String("channels")).toArray(),
                             device.value(QLatin1String("hub"))))
            return fail(tr("Неверный формат данных."));
        int index = ui->comboBox_DataFormat->findData(format);
        if (index < 0) {
            // A format the list does not offer stays the device's own and is saved as it is.
            ui->comboBox_DataFormat->addItem(talvix::dataFormatName(unsigned(format)), format);
            index = ui->comboBox_DataFormat->count() - 1;
        }
        // The handler is held by suppressed here; otherwise it would run rebuildForFormat over the
        // rows just loaded.
        ui->comboBox_DataFormat->setCurrentIndex(index);
    }
    if (ui->listWidget_Channels->count() > 0)
        ui->listWidget_Channels->setCurrentRow(0);
    // Called by hand, since the row change above was held back too. It needs the format box set,
    // because the models on offer depend on it.
    showChannel();
    // Cleared before updateControls, which reads the flag and would otherwise leave Save and the
    // panels disabled.
    suppressed = false;
    updateControls();
    return true;
}

// Lays out the rows of a stored device. Hub and heat formats get an optional hub row and then at
// least minRows rows; other formats get rows placed by channel number. False means a channel
// number outside 0 to kMaxChannel, which is tested for the plain layout only.
bool Form::buildLoadedRows(int format, const QJsonArray& channels, const QJsonValue& hub)
{
    const talvix::ChannelTitle entry = talvix::channelTitles.value(format);
    if (hasHubOrHeat(format)) {
        // With minRows 4 and two channels in the reply, four rows appear, the last two blank and
        // unchecked.
        const int count = qMax(entry.minRows, int(channels.size()));
        if (hub.isObject() && !hub.toObject().isEmpty()) {
            QListWidgetItem* item = appendRow(entry.deviceTitle, hub.toObject(), false);
            // A null check state takes the check box away, so the hub cannot be switched off.
            item->setData(Qt::CheckStateRole, QVariant());
            item->setData(kHubRole, true);
            // With four channel rows the next one added gets number 4 and is captioned as the
            // fifth.
            item->setData(kCountRole, count);
        }
        for (int i = 0; i < count; ++i) {
            const QJsonValue element = i < channels.size() ? channels.at(i) : QJsonValue();
            // An element that is no object still takes a row, so the elements after it keep their
            // positions, from which saveRequest derives the channel numbers.
            if (!element.isObject()) {
                appendRow(entry.channelTitle + QString::number(i + 1), QJsonObject(), false);
                continue;
            }
            const QJsonObject channel = element.toObject();
            // The first element of the heat format is the meter itself: it has the device title
            // and no check box, and saveRequest reports it as enabled regardless.
            if (format == 7 && i == 0) {
                appendRow(entry.deviceTitle, channel, false)->setData(Qt::CheckStateRole, QVariant());
                continue;
            }
            appendRow(entry.channelTitle + QString::number(number(channel.value(QLatin1String("channel")), 0) + 1),
                      channel, true);
        }
        return true;
    }
    for (const QJsonValue& element : channels) {
        const QJsonObject channel = element.toObject();
        const qint64 n = talvix::wholeNumber(channel.value(QLatin1String("channel")), 0);
        // Checked before the loop below, which would otherwise add a row for every number up to a
        // wild value.
        if (n < 0 || n > kMaxChannel)
            return false;
        // Fills the gaps in the numbering. Channels 0 and 3 give four rows: the first and fourth
        // hold the data, the second and third are blank and unchecked.
        while (ui->listWidget_Channels->count() < n)
            appendRow(kChannelPrefix + QString::number(ui->listWidget_Channels->count() + 1), QJsonObject(), false);
        appendRow(kChannelPrefix + QString::number(ui->listWidget_Channels->count() + 1), channel, true);
    }
    return true;
}

// Takes the address from the box and brings addressId in line with it; a box without a choice
// gives 0.
bool Form::loadObjects()
{
    const QVariant address = ui->comboBox_Address->currentData();
    addressId = address.isNull() ? 0 : address.toLongLong();
    const bool loaded = catalogue.loadObjects(transport(), addressId, companyId);
    // Runs after a failed load as well, so the box follows the catalogue and does not keep the
    // list of the former address.
    catalogue.fillObjectCombo(ui->comboBox_Object, 0);
    return loaded || fail(catalogue.lastError());
}

bool Form::loadModelCatalogue()
{
    return catalogue.loadModels(transport()) || fail(catalogue.lastError());
}

// Adds the row at the end. The list owns the item from then on, and the pointer is returned so
// that callers can alter the row further, as the hub and heat meter rows need.
QListWidgetItem* Form::appendRow(const QString& text, const QJsonObject& channel, bool checked)
{
    auto* item = new QListWidgetItem(text);
    item->setFlags(kRowFlags);
    item->setCheckState(checked ? Qt::Checked : Qt::Unchecked);
    item->setData(Qt::UserRole, channel);
    item->setData(kHubRole, false);
    ui->listWidget_Channels->addItem(item);
    return item;
}

// An empty list has no item 0 and so counts as having no hub.
bool Form::hasHubRow() const
{
    const QListWidgetItem* first = ui->listWidget_Channels->item(0);
    return first && first->data(kHubRole).toBool();
}

// The check with which Add, Del, Copy and exchangeWith refuse to act on the hub.
bool Form::onHubRow() const
{
    return hasHubRow() && ui->listWidget_Channels->currentRow() == 0;
}

int Form::currentFormat() const
{
    return ui->comboBox_DataFormat->currentData().toInt();
}

int Form::currentDevType() const
{
    return ui->comboBox_DevType_0->currentData().toInt();
}

// Not a plain getter: under a hub row it hands out the stored count and raises it, so it must be
// called once for each row added. Without a hub it is the row count, so it must be called before
// the row is appended. A hub count of 4 returns 4 and leaves 5.
int Form::nextChannelNumber()
{
    if (!hasHubRow())
        return ui->listWidget_Channels->count();
    QListWidgetItem* hub = ui->listWidget_Channels->item(0);
    const int n = hub->data(kCountRole).toInt();
    hub->setData(kCountRole, n + 1);
    return n;
}

// Derives titles, visibility and enabled states from the format, the current row and suppressed.
// It alters no channel data, so it can run after any change, but only once suppressed has its
// final value.
void Form::updateControls()
{
    const int format = currentFormat();
    const talvix::ChannelTitle entry = talvix::channelTitles.value(format);
    const int row = ui->listWidget_Channels->currentRow();
    const int rows = ui->listWidget_Channels->count();
    ui->pushButton_Save->setEnabled(!suppressed && ui->lineEdit_Deveui->text().size() == 16);
    // The heat format has a fixed set of rows, so the row operations are hidden altogether. Row 0
    // is the meter, and row 1 is the first channel below it.
    if (format == 7) {
        ui->canalButton->hide();
        ui->groupBox_Channels->setEnabled(true);
        ui->groupBox_Channel->setEnabled(true);
        ui->groupBox_Channel->setTitle(row != 0 ? entry.channelTitle + QString::number(row) : entry.deviceTitle);
        ui->widget_ForImpulse->setVisible(row != 0);
        return;
    }
    ui->canalButton->show();
    const bool operations = !isSingleDevice(format);
    if (!operations) {
        ui->widget_ForImpulse->hide();
    } else if (onHubRow()) {
        ui->groupBox_Channel->setTitle(entry.deviceTitle);
        ui->widget_ForImpulse->hide();
    } else {
        ui->groupBox_Channel->setTitle(entry.channelTitle + QLatin1Char(' ') + QString::number(row));
        ui->widget_ForImpulse->show();
    }
    const bool valid = row >= 0 && row < rows;
    ui->toolButton_Add->setEnabled(operations);
    // The last remaining row cannot be deleted.
    ui->toolButton_Del->setEnabled(valid && operations && rows > 1);
    ui->toolButton_Copy->setEnabled(valid && operations);
    // Row 1 under a hub row cannot go up: the hub's data never becomes a channel.
    ui->toolButton_Up->setEnabled(row > 0 && operations && !(row == 1 && hasHubRow()));
    ui->toolButton_Down->setEnabled(operations && row < rows - 1);
    ui->groupBox_Channels->setEnabled(operations && !suppressed);
    // A panel without a row to show would store into nothing.
    ui->groupBox_Channel->setEnabled(!suppressed && valid);
}

// Loads the current row into the panel. The order matters: the device type and manufacturer boxes
// are filled before the models, titles and units, whose lists are built from what those boxes
// show.
bool Form::showChannel()
{
    const int row = ui->listWidget_Channels->currentRow();
    // Remembers which row the panel holds. storeChannel writes to this row, not to the list's
    // current one, which may already have moved on.
    ui->groupBox_Channel->setProperty("channel", row);
    // Without a row the property is -1, so a later storeChannel finds no item and writes nothing.
    if (row < 0) {
        ui->groupBox_Channel->setEnabled(false);
        return true;
    }
    ui->groupBox_Channel->setEnabled(true);
    const QJsonObject channel = channelOf(ui->listWidget_Channels->item(row));
    ui->lineEdit_ManId_0->setText(recordText(channel, QLatin1String("manId"), QStringLiteral("UVB")));
    ui->spinBox_IdentNum_0->setValue(number(channel.value(QLatin1String("identNum")), 0));
    ui->spinBox_Ver_0->setValue(number(channel.value(QLatin1String("ver")), 0));
    const int devType = number(channel.value(QLatin1String("devType")), 0);
    talvix::fillDevTypeCombo(ui->comboBox_DevType_0, devType);
    // A type above one byte has no name to look up, so keepStoredChoice shows its number instead.
    keepStoredChoice(ui->comboBox_DevType_0, devType,
                     devType <= kMaxByte ? talvix::devTypeText(quint8(devType)) : QString());
    ui->lineEdit_ZavNum_0->setText(recordText(channel, QLatin1String("zavNum")));
    // The fallback of -1 stands for no stored id: keepStoredChoice ignores it, so no extra item
    // appears.
    fillChannelManufs(ui->comboBox_Manuf_0, number(channel.value(QLatin1String("manufId")), -1));
    fillChannelModels(ui->comboBox_Model_0, number(channel.value(QLatin1String("modelId")), -1));
    showInstallDate(channel.value(QLatin1String("dateInstall")));
    ui->spinBox_Koef_0->setValue(number(channel.value(QLatin1String("transKoef")), 1));
    fillChannelTitles(ui->comboBox_Title_0, number(channel.value(QLatin1String("titleId")), -1));
    fillChannelUnits(ui->comboBox_Ed_0, number(channel.value(QLatin1String("edId")), -1));
    ui->doubleSpinBox_Ves_0->setValue(channel.value(QLatin1String("impW")).toDouble(1.0));
    ui->doubleSpinBox_Val_0->setValue(channel.value(QLatin1String("startVal")).toDouble(0.0));
    showChannelObject(talvix::wholeNumber(channel.value(QLatin1String("objectId")), -1));
    ui->lineEdit_Note->setText(recordText(channel, QLatin1String("note")));
    return true;
}

// Writes the panel into the row it was loaded from. It starts from the row's existing object and
// replaces just the panel's own fields, so other keys, such as "id", survive an edit.
void Form::storeChannel()
{
    const int row = ui->groupBox_Channel->property("channel").toInt();
    QListWidgetItem* item = ui->listWidget_Channels->item(row);
    // Reached when the panel holds no row.
    if (!item)
        return;
    // A box without a choice is stored as 0.
    const auto dataOf = [](const QComboBox* box) { return box->currentIndex() < 0 ? 0 : box->currentData().toInt(); };
    QJsonObject channel = channelOf(item);
    channel.insert(QStringLiteral("manId"), ui->lineEdit_ManId_0->text());
    channel.insert(QStringLiteral("identNum"), ui->spinBox_IdentNum_0->value());
    channel.insert(QStringLiteral("ver"), ui->spinBox_Ver_0->value());
    channel.insert(QStringLiteral("devType"), dataOf(ui->comboBox_DevType_0));
    channel.insert(QStringLiteral("zavNum"), ui->lineEdit_ZavNum_0->text());
    // A stored date nobody changed goes back as it was, even one that is no date.
    if (installDateChanged || !channel.contains(QLatin1String("dateInstall")))
        channel.insert(QStringLiteral("dateInstall"), ui->dateEdit_Install_0->date().toString(kDateFormat));
    channel.insert(QStringLiteral("transKoef"), ui->spinBox_Koef_0->value());
    channel.insert(QStringLiteral("manufId"), dataOf(ui->comboBox_Manuf_0));
    channel.insert(QStringLiteral("modelId"), dataOf(ui->comboBox_Model_0));
    channel.insert(QStringLiteral("titleId"), dataOf(ui->comboBox_Title_0));
    channel.insert(QStringLiteral("edId"), dataOf(ui->comboBox_Ed_0));
    channel.insert(QStringLiteral("impW"), ui->doubleSpinBox_Ves_0->value());
    channel.insert(QStringLiteral("startVal"), ui->doubleSpinBox_Val_0->value());
    channel.insert(QStringLiteral("objectId"),
                   ui->comboBox_Object->currentIndex() < 0 ? 0 : ui->comboBox_Object->currentData().toLongLong());
    channel.insert(QStringLiteral("note"), ui->lineEdit_Note->text());
    item->setData(Qt::UserRole, channel);
}

void Form::showInstallDate(const QJsonValue& stored)
{
    // Each channel shows its own date; one without a date of its own shows today's.
    const QDate date = QDate::fromString(stored.toString(), kDateFormat);
    ui->dateEdit_Install_0->setDate(date.isValid() ? date : QDate::currentDate());
    // Must come after setDate, which itself fires the dateChanged handler and would mark the date
    // as edited.
    installDateChanged = false;
}

// Does not look at suppressed, so it also fires for dates set by code; showInstallDate resets the
// flag for that reason.
void Form::on_dateEdit_Install_0_dateChanged(const QDate&)
{
    installDateChanged = true;
}

void Form::showChannelObject(qint64 objectId)
{
    QComboBox* box = ui->comboBox_Object;
    // Dropped before the search, so that the former channel's extra item cannot be found as a
    // match.
    dropKeptObject();
    const int index = box->findData(objectId);
    if (index >= 0) {
        box->setCurrentIndex(index);
        return;
    }
    // An object the address does not list stays as one more item, current, so that the
    // channel is saved back under it (ids below 1 are no object: the current one stays).
    if (objectId <= 0)
        return;
    box->addItem(QString::number(objectId), objectId);
    box->setItemData(box->count() - 1, true, kKeptObjectRole);
    box->setCurrentIndex(box->count() - 1);
}

// Removes the item that showChannelObject added for an object outside the address. There is at
// most one, because the old one is dropped before another is added.
void Form::dropKeptObject()
{
    // The kept object is the shown channel's alone: another channel never takes it over.
    QComboBox* box = ui->comboBox_Object;
    const int kept = box->findData(true, kKeptObjectRole);
    if (kept < 0)
        return;
    // Noted before the removal, which shifts the box's current index.
    const bool wasCurrent = box->currentIndex() == kept;
    box->removeItem(kept);
    if (wasCurrent)
        box->setCurrentIndex(box->count() > 0 ? 0 : -1);
}

// Passes no name, so a manufacturer missing from the catalogue is shown by its id.
void Form::fillChannelManufs(QComboBox* box, int manufId)
{
    catalogue.fillManufCombo(box, manufId);
    keepStoredChoice(box, manufId, QString());
}

// Offers the models that suit the shown row. Plain and single formats take the chosen
// manufacturer's models of the same format whose resource code is absent, 0 or fits the device
// type. In hub and heat formats a hub row takes that manufacturer's models of the format, the rows
// below it take those fitting the device type whatever their format, and a first row that is no
// hub takes every model of every manufacturer.
void Form::fillChannelModels(QComboBox* box, int modelId)
{
    // Read from the box, so fillChannelManufs has to run first.
    const int manufId = ui->comboBox_Manuf_0->currentData().toInt();
    const quint8 devType = quint8(currentDevType());
    const int format = currentFormat();
    const int row = ui->listWidget_Channels->currentRow();
    const bool hub = hasHubRow();
    box->clear();
    for (const QJsonValue& value : catalogue.models()) {
        const QJsonObject manufacturer = value.toObject();
        const bool ownManuf = number(manufacturer.value(QLatin1String("manufId")), -1) == manufId;
        if (!hasHubOrHeat(format) && !ownManuf)
            continue;
        for (const QJsonValue& entry : manufacturer.value(QLatin1String("models")).toArray()) {
            const QJsonObject model = entry.toObject();
            const int modelFormat = number(model.value(QLatin1String("loraDataFormat")), 0);
            const QJsonValue resValue = model.value(QLatin1String("resCode"));
            const int resCode = number(resValue, 0);
            bool offered;
            if (!hasHubOrHeat(format))
                offered =
                    modelFormat == format && (resValue.isUndefined() || resCode == 0 || fitsResource(resCode, devType));
            else if (row == 0 && !hub)
                offered = true;
            else if (row == 0)
                offered = modelFormat == format && ownManuf;
            else
                offered = ownManuf && fitsResource(resCode, devType);
            if (offered)
                box->addItem(model.value(QLatin1String("modelName")).toString(),
                             number(model.value(QLatin1String("modelId")), 0));
        }
        // Other manufacturers were skipped above, so the one just handled was the chosen one and
        // the search can end.
        if (!hasHubOrHeat(format))
            break;
    }
    selectData(box, modelId);
    // The stored model may have been filtered out above, so its name is looked up in the whole
    // catalogue.
    keepStoredChoice(box, modelId, modelName(modelId));
}

QString Form::modelName(int modelId) const
{
    for (const QJsonValue& manufacturer : catalogue.models()) {
        for (const QJsonValue& model : manufacturer.toObject().value(QLatin1String("models")).toArray()) {
            if (number(model.toObject().value(QLatin1String("modelId")), 0) == modelId)
                return model.toObject().value(QLatin1String("modelName")).toString();
        }
    }
    return QString();
}

void Form::fillChannelTitles(QComboBox* box, int titleId)
{
    talvix::fillChannelTitleCombo(box, quint8(currentDevType()), titleId);
    // The cast turns -1 into 65535, which does no harm: keepStoredChoice returns on ids below 1
    // before it uses the name.
    keepStoredChoice(box, titleId, talvix::valueTitleName(quint16(titleId)));
}

void Form::fillChannelUnits(QComboBox* box, int unitId)
{
    talvix::fillChannelUnitCombo(box, quint8(currentDevType()), unitId);
    keepStoredChoice(box, unitId, talvix::unitName(quint16(unitId)));
}

// Runs one refill and then updates the controls. The boxes being refilled fire their own change
// signals, which return at once under suppressed, so each caller must refill everything that
// depends on its box and not count on a chain of handlers.
template <typename Refill> void Form::refillDependents(Refill refill)
{
    if (suppressed)
        return;
    suppressed = true;
    refill();
    suppressed = false;
    updateControls();
}

// The former model, title and unit may not suit the new type, so -1 is passed and the old choices
// are not kept as extra items.
void Form::on_comboBox_DevType_0_currentIndexChanged(int)
{
    refillDependents([this] {
        fillChannelModels(ui->comboBox_Model_0, -1);
        fillChannelTitles(ui->comboBox_Title_0, -1);
        fillChannelUnits(ui->comboBox_Ed_0, -1);
    });
}

void Form::on_comboBox_Manuf_0_currentIndexChanged(int index)
{
    // The same lists depend on the manufacturer; the index passed on is not used.
    on_comboBox_DevType_0_currentIndexChanged(index);
}

void Form::on_comboBox_Model_0_currentIndexChanged(int)
{
    refillDependents([this] {
        fillChannelTitles(ui->comboBox_Title_0, -1);
        fillChannelUnits(ui->comboBox_Ed_0, -1);
    });
}

void Form::on_comboBox_Title_0_currentIndexChanged(int)
{
    refillDependents([this] { fillChannelUnits(ui->comboBox_Ed_0, -1); });
}

// The list has already moved when this runs, while the panel still shows the old row. Storing
// first saves the old row's edits through the remembered row number; showing first would overwrite
// them.
void Form::on_listWidget_Channels_currentRowChanged(int)
{
    if (suppressed)
        return;
    suppressed = true;
    storeChannel();
    showChannel();
    suppressed = false;
    updateControls();
}

void Form::on_toolButton_Add_clicked()
{
    storeChannel();
    if (onHubRow())
        return;
    // Taken before the row is appended: a plain list of three rows gives 3, and the caption says
    // 4.
    const int n = nextChannelNumber();
    QListWidgetItem* item = appendRow(kChannelPrefix + QString::number(n + 1), QJsonObject(), false);
    // The first row of an empty list is a channel to fill in, so it starts checked.
    if (ui->listWidget_Channels->count() == 1)
        item->setCheckState(Qt::Checked);
    ui->listWidget_Channels->setCurrentRow(ui->listWidget_Channels->count() - 1);
    showChannel();
    updateControls();
}

void Form::on_toolButton_Del_clicked()
{
    suppressed = true;
    storeChannel();
    QListWidget* list = ui->listWidget_Channels;
    if (!onHubRow() && list->currentRow() >= 0) {
        // Only the data moves up; the captions stay in place, so the numbering has no gap.
        // Deleting the second of three rows puts the third one's data into the second and then
        // removes the last item.
        for (int k = list->currentRow(); k < list->count() - 1; ++k)
            list->item(k)->setData(Qt::UserRole, list->item(k + 1)->data(Qt::UserRole));
        // takeItem hands the item back to the caller, who has to delete it.
        delete list->takeItem(list->count() - 1);
        if (hasHubRow()) {
            // Lowered along with the rows, so the next Add continues from the last number left.
            list->item(0)->setData(kCountRole, list->item(0)->data(kCountRole).toInt() - 1);
            // Goes to the first channel below the hub. With none left no row is current, and
            // showChannel disables the panel.
            list->setCurrentRow(list->count() > 1 ? 1 : -1);
        } else {
            list->setCurrentRow(0);
        }
        showChannel();
    }
    suppressed = false;
    updateControls();
}

void Form::on_toolButton_Copy_clicked()
{
    suppressed = true;
    // Stored first, so the copy includes what was just typed in the panel.
    storeChannel();
    if (!onHubRow() && ui->listWidget_Channels->currentItem()) {
        QJsonObject copy = channelOf(ui->listWidget_Channels->currentItem());
        // The id belongs to the source channel; without this two rows would carry the same one.
        copy.remove(QStringLiteral("id"));
        const int n = nextChannelNumber();
        appendRow(kChannelPrefix + QString::number(n + 1), copy, true);
        ui->listWidget_Channels->setCurrentRow(ui->listWidget_Channels->count() - 1);
        // The row change was held by suppressed, so the panel is loaded here.
        showChannel();
    }
    suppressed = false;
    updateControls();
}

// Swaps the data of two rows and lets the selection follow it, while the captions stay where they
// are. A row before the first or past the last gives a null target, and nothing is swapped.
void Form::exchangeWith(int other)
{
    suppressed = true;
    storeChannel();
    QListWidget* list = ui->listWidget_Channels;
    QListWidgetItem* current = list->currentItem();
    QListWidgetItem* target = list->item(other);
    if (!onHubRow() && current && target) {
        const QVariant data = current->data(Qt::UserRole);
        current->setData(Qt::UserRole, target->data(Qt::UserRole));
        target->setData(Qt::UserRole, data);
        list->setCurrentRow(other);
        showChannel();
    }
    suppressed = false;
    updateControls();
}

void Form::on_toolButton_Up_clicked()
{
    // The hub's data stays on the hub row.
    if (ui->listWidget_Channels->currentRow() == 1 && hasHubRow())
        return;
    exchangeWith(ui->listWidget_Channels->currentRow() - 1);
}

void Form::on_toolButton_Down_clicked()
{
    exchangeWith(ui->listWidget_Channels->currentRow() + 1);
}

// The box already holds the new format when this runs. The panel is stored first, because the
// rebuild works from the list items alone.
void Form::on_comboBox_DataFormat_currentIndexChanged(int)
{
    if (suppressed)
        return;
    suppressed = true;
    storeChannel();
    rebuildForFormat(currentFormat());
    showChannel();
    suppressed = false;
    updateControls();
}

// Refits the rows to a new format. Hub and heat formats keep the existing rows below a special
// first row; other formats rebuild the list from copies of the data.
void Form::rebuildForFormat(int format)
{
    QListWidget* list = ui->listWidget_Channels;
    const talvix::ChannelTitle entry = talvix::channelTitles.value(format);
    if (hasHubOrHeat(format)) {
        // An existing hub row is reused: the device keeps one hub.
        if (!hasHubRow()) {
            auto* hub = new QListWidgetItem;
            // The new first row starts with a copy of the old first row's data, which itself moves
            // down to row 1.
            hub->setData(Qt::UserRole, channelOf(list->item(0)));
            list->insertItem(0, hub);
        }
        // A hub format keeps its minimum of channel rows below the hub, as a loaded device
        // has them (a lone hub row would take no Add); the heat format's first row is the
        // heat meter itself.
        const int rows = qMax(int(list->count()), isHubFormat(format) ? entry.minRows + 1 : entry.minRows);
        // With minRows 4, a hub format chosen for a one-row list has two rows after the insert and
        // grows to five: the hub and four channels, so the count stored below is 4.
        while (list->count() < rows)
            appendRow(QString(), QJsonObject(), false);
        QListWidgetItem* hub = list->item(0);
        hub->setFlags(kRowFlags);
        hub->setText(entry.deviceTitle);
        hub->setData(kHubRole, true);
        // The count and every caption follow the rows, so that Add and Copy go on from the
        // last number and each row is saved under the channel its caption names.
        hub->setData(kCountRole, rows - 1);
        for (int i = 1; i < rows; ++i) {
            QListWidgetItem* row = list->item(i);
            // Rows from maxRows on stay in the list but cannot be selected or checked.
            row->setFlags(i < entry.maxRows ? kRowFlags : Qt::NoItemFlags);
            row->setText(entry.channelTitle + QString::number(i));
            row->setData(kHubRole, false);
            // A heat meter row loaded without a check box can end up here when a new first row
            // pushes it down; as a channel it needs a box again.
            if (row->data(Qt::CheckStateRole).isNull())
                row->setCheckState(Qt::Unchecked);
        }
        list->setCurrentRow(0);
        return;
    }
    // Holds copies, because clear() below deletes the items with their data.
    QList<QJsonObject> channels;
    if (isSingleDevice(format)) {
        // A single device keeps the channel shown in the panel. If the panel held no row, this
        // gives one blank channel.
        channels << channelOf(list->item(ui->groupBox_Channel->property("channel").toInt()));
    } else {
        for (int i = 0; i < list->count(); ++i)
            channels << channelOf(list->item(i));
    }
    list->clear();
    for (const QJsonObject& channel : channels)
        appendRow(kChannelPrefix + QString::number(list->count() + 1), channel, true);
    list->setCurrentRow(0);
}

// Reads the rows and not the panel, so storeChannel must have run before. The request's own
// ObjectId is the exception: it comes straight from the object box.
QJsonObject Form::saveRequest() const
{
    const int format = currentFormat();
    QListWidget* list = ui->listWidget_Channels;
    QJsonObject request{
        {QStringLiteral("CMD"), isNew() ? QStringLiteral("Add_LoRaDevice") : QStringLiteral("Upd_LoRaDevice")},
        {QStringLiteral("CompanyId"), companyId},
        {QStringLiteral("ObjectId"),
         ui->comboBox_Object->currentIndex() < 0 ? 0 : ui->comboBox_Object->currentData().toLongLong()},
        {QStringLiteral("DevEUI"), isNew() ? ui->lineEdit_Deveui->text() : openingDevEui},
        {QStringLiteral("LoRaDataFormat"), format}};
    if (!isNew())
        request.insert(QStringLiteral("NewDevEUI"), ui->lineEdit_Deveui->text());
    const bool hub = isHubFormat(format) && hasHubRow();
    QJsonArray channels;
    for (int i = hub ? 1 : 0; i < list->count(); ++i) {
        QJsonObject channel = channelOf(list->item(i));
        // The position decides the number, replacing a loaded one. Below a hub, row 1 becomes
        // channel 0; without a hub, row 0 does.
        channel.insert(QStringLiteral("channel"), hub ? i - 1 : i);
        const bool checked = list->item(i)->checkState() == Qt::Checked;
        // The heat meter has no check box to read, so it is set as enabled outright.
        channel.insert(QStringLiteral("enabled"), (format == 7 && i == 0) || checked);
        channels.append(channel);
    }
    request.insert(QStringLiteral("Channels"), channels);
    if (hub) {
        QJsonObject hubData = channelOf(list->item(0));
        hubData.insert(QStringLiteral("enabled"), true);
        request.insert(QStringLiteral("Hub"), hubData);
    }
    return request;
}

// Sends the whole device after a confirmation. The form closes only on success, so after an error
// the edits are still there for another try.
void Form::on_pushButton_Save_clicked()
{
    storeChannel();
    if (!vexa::showConfirmation(isNew() ? tr("Добавить новое устройство в базу данных?")
                                        : tr("Сохранить изменения для устройства?"),
                                messageParent()))
        return;
    talvix::BusyGuard busy(session(), isNew() ? tr("Добавление нового устройства в БД...")
                                              : tr("Сохранение данных устройства в БД..."));
    transport()->setResultType(base_transport::Interface::ResultOk);
    const bool sent = transport()->sendJson(base_transport::Interface::ResultOk, QJsonDocument(saveRequest()), 0,
                                            QLatin1String(kScript));
    // Hidden before a message box appears, as the guard would otherwise last until the end of the
    // method.
    busy.hide();
    if (!sent) {
        QString message = transport()->errorString();
        // The reply's own text, if there is one, goes on a second line under the transport's
        // error.
        if (!transport()->replyText().isEmpty())
            message += QLatin1Char('\n') + transport()->replyText();
        vexa::showError(message, messageParent());
        return;
    }
    vexa::showInformation(tr("Данные успешно сохранены."), messageParent());
    close();
}

void Form::on_pushButton_Cancel_clicked()
{
    close();
}

void Form::on_comboBox_Address_currentIndexChanged(int)
{
    if (suppressed)
        return;
    // Done before the object box is refilled, or the shown channel's choice of object would be
    // lost.
    storeChannel();
    talvix::BusyGuard busy(session(), tr("Чтение списка адресов..."));
    suppressed = true;
    const bool loaded = loadObjects();
    if (!loaded) {
        busy.hide();
        vexa::showError(lastErrorText(), messageParent());
    }
    suppressed = false;
}

// Checks the length again at each edit, so Save follows the text. Held during loading, since
// loadData updates the controls itself at the end.
void Form::on_lineEdit_Deveui_textChanged(const QString&)
{
    if (!suppressed)
        updateControls();
}

} // namespace plug_loraedit
