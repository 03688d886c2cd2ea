/*
 * Adds and edits meters on one of two pages: a batch table with one device per row, or a pulse
 * counter with four channels. The isSalven flag read at opening selects the page, the address box
 * and the way of saving. loadData() reads addresses, models and objects before it fills a page,
 * because the page's boxes are built from them. New and stored devices share the same widgets, and
 * isNew() decides whether a record is requested and which command saves it. Channel widgets are
 * found by name and number, so the .ui names are part of the logic.
 */
#include "Form.h"

#include "ui_Form.h"

#include "frame/BatchTable.h"
#include "frame/BusyGuard.h"
#include "frame/Fillers.h"
#include "frame/OpeningParameters.h"
#include "gui/GuiHelpers.h"
#include "metering/DeviceListFile.h"
#include "reply/JsonNumbers.h"
#include "util/Conversions.h"
#include "widgets/Dialogs.h"
#include "widgets/ExSpinBox.h"
#include "widgets/TableHelpers.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QCursor>
#include <QDateEdit>
#include <QDoubleSpinBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLineEdit>
#include <QMenu>
#include <QSpinBox>
#include <QTableWidget>
#include <QToolButton>

namespace plug_meteredit {

namespace {

const char kScript[] = "client.cgi";
const char kDateFormat[] = "yyyy-MM-dd";
const QLatin1String kCompanyKey("CompanyId");

// The columns of the batch table.
enum Column {
    // The order must match the headings in loadDevices(). ManufColumn also has to stand directly
    // before ModelColumn, because fillModelCombo() finds the manufacturer one column to the left
    // of the model.
    ObjectColumn,
    DateColumn,
    DevTypeColumn,
    ManIdColumn,
    IdentNumColumn,
    VerColumn,
    SerialColumn,
    ManufColumn,
    ModelColumn,
    StatusColumn,
    KoefColumn,
    ColumnCount
};

const int kMaxIdentNum = 99999999;
const int kMaxVersion = 255;
const int kMaxSerialLength = 20;
const int kMaxKoef = 999999;
const int kManIdLength = 3;
// The digit count of kMaxIdentNum, so any IdentNum copied into the serial number fits this width.
const int kSerialWidth = 8;
// Channels are numbered from 0, so the widget names end in 0 to 3.
const int kChannels = 4;
const int kPulseCounterType = 25;
const char kDefaultManId[] = "UVB";

qint64 wholeNumber(const QJsonValue& value, qint64 fallback)
{
    return talvix::wholeNumber(value, fallback);
}

QDate dateOf(const QJsonValue& value)
{
    // A missing, non-text or unreadable date becomes today, so the date edits get a valid value in
    // every case.
    const QDate date = QDate::fromString(value.toString(), QLatin1String(kDateFormat));
    return date.isValid() ? date : QDate::currentDate();
}

bool hasData(const QComboBox* box)
{
    // An entry can be selected and still carry null data, so both conditions are tested before a
    // save relies on the value.
    return box->currentIndex() >= 0 && !box->currentData().isNull();
}

QString channelName(const char* prefix, int channel)
{
    // "comboBox_Obj_" and channel 2 give "comboBox_Obj_2", the object name in the .ui file.
    return QLatin1String(prefix) + QString::number(channel);
}

} // namespace

Form::Form(QWidget* parent, module::Interface* module)
    : BatchForm(parent, module)
    , ui(new Ui::Form)
{
    ui->setupUi(this);
    setEditorTitles(tr("Новые приборы учета"), tr("Редактирование прибора учета"));
    setUpBatch(ui->tableWidget_Result, ui->comboBox_Address, ui->spinBox_DevCount,
               {ui->action_All, ui->action_AllNext, ui->action_AllNextInc, ui->action_AllPrev, ui->action_AllPrevDec},
               ObjectColumn);
    batch()->setIncrementColumns({ObjectColumn, IdentNumColumn});
    batch()->setLeaderColumn(ModelColumn, ManufColumn);
    batch()->addColumnAction(SerialColumn, ui->action_IdentNum);
}

Form::~Form()
{
    delete ui;
}

bool Form::readParameters(talvix::OpeningParameters* reader)
{
    // Reading stops at the first id that fails, and isSalven is then not read at all.
    if (!reader->readId(kCompanyKey, &companyId) || !reader->readId(QStringLiteral("DeviceId"), &deviceId)
        || !reader->readId(QStringLiteral("AddressId"), &addressId))
        return false;
    isSalven = reader->flag(QStringLiteral("IsSalven"));
    return true;
}

QComboBox* Form::addressBox() const
{
    // The answer depends on isSalven, so it is valid only after readParameters() has succeeded.
    return isSalven ? ui->comboBox_SalvenAddress : ui->comboBox_Address;
}

bool Form::loadData()
{
    // Save stays disabled until every step below has succeeded, so a half-loaded form cannot be
    // saved with this button.
    ui->pushButton_Save->setEnabled(false);
    QString error;
    if (!talvix::fillAddressCombo(user(), transport(), companyId, addressBox(), &error, false))
        return fail(error);
    // The address is chosen before loadObjects(), which reads the objects of the address in this
    // box. An addressId of 0 or below keeps the box's own selection.
    if (addressId > 0)
        selectData(addressBox(), addressId);
    if (!catalogue.loadModels(transport()))
        return fail(catalogue.lastError());
    if (!loadObjects())
        return false;
    if (!(isSalven ? loadSalven() : loadDevices()))
        return false;
    ui->pushButton_Save->setEnabled(true);
    return true;
}

bool Form::loadObjects()
{
    // addressId is passed by pointer along with the box. loadDevice() compares the two to tell
    // whether the loaded objects belong to the address shown.
    return loadObjectsOf(addressBox(), &catalogue, companyId, &addressId);
}

// ---- The batch page ----

bool Form::loadDevices()
{
    ui->stackedWidget->setCurrentWidget(ui->page_Pribor);
    ui->spinBox_DevCount->setEnabled(false);
    ui->toolButton_OpenFile->setVisible(false);
    ui->label_Info->setText(isNew() ? QString() : tr("Идентификатор прибора в БД: ") + QString::number(deviceId));
    // A stored device is edited as one row. The count can be changed only for new devices, for
    // which the box is enabled below.
    ui->spinBox_DevCount->setValue(1);
    QJsonObject device;
    if (isNew()) {
        ui->spinBox_DevCount->setEnabled(true);
        // A list file describes new devices, so the button is hidden while a stored one is edited.
        ui->toolButton_OpenFile->setVisible(true);
    } else if (!loadDevice(&device)) {
        return false;
    }
    setHeaders({tr("Объект"), tr("Дата\nустановки"), tr("WMBus\nDevType"), tr("WMBus\nManId"), tr("WMBus\nIdentNum"),
                tr("WMBus\nVer"), tr("Заводской\nномер"), tr("Производитель"), tr("Модель"), tr("Статус"),
                tr("Коэф.\nтрансформации")});
    // The rows are created after loadDevice(), which may have replaced the objects that the new
    // object boxes are filled from, and before fillDeviceRow(), which writes into the widgets of
    // row 0.
    updateRows();
    if (!isNew())
        fillDeviceRow(device);
    vexa::resizeTableToContents(ui->tableWidget_Result);
    return true;
}

bool Form::loadDevice(QJsonObject* device)
{
    transport()->setCommand(QStringLiteral("Get_DeviceData"), false);
    transport()->addParamInt64(kCompanyKey, companyId);
    transport()->addParamInt64(QStringLiteral("Id"), deviceId);
    if (!readFirstRecord(device))
        return false;
    // The device's own address and its objects come first, so the row and the save never
    // carry an object of another address.
    if (device->contains(QLatin1String("addressId"))) {
        // Objects are read again only if the address differs. With objects loaded for address 5
        // and a device at 7, the box moves to 7 and loadObjects() runs; a device at 5 costs no
        // second request.
        const qint64 loadedAddress = addressId;
        selectData(ui->comboBox_Address, wholeNumber(device->value(QLatin1String("addressId")), 0));
        if (ui->comboBox_Address->currentData().toLongLong() != loadedAddress && !loadObjects())
            return false;
    }
    return true;
}

void Form::fillDeviceRow(const QJsonObject& device)
{
    // Absent numbers read as 0. For transKoef the spin box raises that to its minimum of 1, and
    // for status it means a ticked box.
    const auto number = [&device](const char* key) { return wholeNumber(device.value(QLatin1String(key)), 0); };
    selectData(cell<QComboBox>(0, ObjectColumn), number("objectId"));
    const QDate date =
        QDate::fromString(device.value(QLatin1String("dateInstall")).toString(), QLatin1String(kDateFormat));
    // With an unreadable date the row keeps the current date set by appendRow().
    if (date.isValid())
        cell<QDateEdit>(0, DateColumn)->setDate(date);
    selectData(cell<QComboBox>(0, DevTypeColumn), number("devType"));
    cell<QLineEdit>(0, ManIdColumn)->setText(recordText(device, QLatin1String("manId")));
    const QJsonValue identNum = device.value(QLatin1String("identNum"));
    // The server's identNum is accepted both as text and as a number; text goes through strToInt()
    // with 0 as its fallback.
    cell<QSpinBox>(0, IdentNumColumn)
        ->setValue(identNum.isString() ? vexa::strToInt(identNum.toString(), 0) : int(wholeNumber(identNum, 0)));
    cell<QSpinBox>(0, VerColumn)->setValue(int(number("ver")));
    cell<QLineEdit>(0, SerialColumn)->setText(recordText(device, QLatin1String("zavNum")));
    selectData(cell<QComboBox>(0, ManufColumn), number("manufId"));
    // The list is rebuilt here directly, because a combo box sends no change signal if the
    // selected index stays the same. The type and the manufacturer are set earlier since the list
    // is made from both, and the model can be selected only once the list exists.
    fillModelCombo(cell<QComboBox>(0, ModelColumn), -1);
    selectData(cell<QComboBox>(0, ModelColumn), number("modelId"));
    // The stored value is inverted: 0 is ticked, anything else is not. rowObject() writes it back
    // the same way, as 0 or 1.
    cell<QCheckBox>(0, StatusColumn)->setChecked(number("status") == 0);
    cell<QSpinBox>(0, KoefColumn)->setValue(int(number("transKoef")));
}

void Form::appendRow(int row)
{
    // Builds the widgets of one row with the defaults for a new device. fillDeviceRow() and
    // fillFileRow() later overwrite them through cell<>(), so the widget type placed in a column
    // must suit the type asked for there.
    placeCell(row, ObjectColumn, newObjectBox());

    auto* date = new QDateEdit(QDate::currentDate());
    date->setCalendarPopup(true);
    placeCell(row, DateColumn, date);

    auto* devType = new QComboBox;
    // Filled before the signal is connected, so filling does not call the slot while the row still
    // lacks its manufacturer and model boxes.
    talvix::fillDevTypeCombo(devType, -1);
    connect(devType, qOverload<int>(&QComboBox::currentIndexChanged), this, &Form::on_devTypeBox_currentIndexChanged);
    placeCell(row, DevTypeColumn, devType);

    auto* manId = new QLineEdit;
    manId->setMaxLength(kManIdLength);
    manId->setPlaceholderText(QStringLiteral("???"));
    placeCell(row, ManIdColumn, manId);

    auto* identNum = new vexa::ExSpinBox;
    identNum->setRange(0, kMaxIdentNum);
    identNum->setLeadingZero(true);
    placeCell(row, IdentNumColumn, identNum);

    auto* version = new QSpinBox;
    version->setRange(0, kMaxVersion);
    placeCell(row, VerColumn, version);

    auto* serial = new QLineEdit;
    serial->setMaxLength(kMaxSerialLength);
    serial->setPlaceholderText(tr("Заводской №"));
    placeCell(row, SerialColumn, serial);

    auto* manuf = new QComboBox;
    catalogue.fillManufCombo(manuf, -1);
    connect(manuf, qOverload<int>(&QComboBox::currentIndexChanged), this, &Form::on_manufBox_currentIndexChanged);
    placeCell(row, ManufColumn, manuf);

    placeCell(row, ModelColumn, new QComboBox);
    // The model box is placed first and filled afterwards: fillModelCombo() reads its "row" and
    // "col" properties and looks up the type and manufacturer boxes already standing in that row.
    fillModelCombo(cell<QComboBox>(row, ModelColumn), -1);

    auto* status = new QCheckBox(tr("Действующее"));
    status->setChecked(true);
    placeCell(row, StatusColumn, status);

    auto* koef = new QSpinBox;
    koef->setRange(1, kMaxKoef);
    placeCell(row, KoefColumn, koef);
}

void Form::fillModelCombo(QComboBox* box, int modelId)
{
    // A null box is accepted, so callers can pass the result of a lookup without testing it. The
    // properties of the box itself tell which manufacturer and type boxes belong to it.
    if (!box)
        return;
    QComboBox* manuf = nullptr;
    const QComboBox* devType = nullptr;
    talvix::ModelFilter filter = talvix::ModelFilter::Batch;
    if (isSalven) {
        bool read = false;
        const int channel = box->property("channel").toInt(&read);
        // The counter's own model box has no "channel" property, so toInt() clears read and the
        // counter's boxes are used. A channel's box has the property and leads to the boxes with
        // the same number.
        const bool counter = !read || channel < 0;
        manuf = counter ? ui->comboBox_SalvenManuf : channelBox("comboBox_Manuf_", channel);
        devType = counter ? ui->comboBox_SalvenDevType : channelBox("comboBox_DevType_", channel);
        filter = counter ? talvix::ModelFilter::None : talvix::ModelFilter::Channel;
    } else {
        const int row = box->property("row").toInt();
        // For a box in ModelColumn, 8, this gives 7, which is ManufColumn.
        manuf = cell<QComboBox>(row, box->property("col").toInt() - 1);
        devType = cell<QComboBox>(row, DevTypeColumn);
    }
    // Without a manufacturer box there is nothing to select models by, so the old entries are
    // removed instead of being left to look valid.
    if (!manuf) {
        box->clear();
        return;
    }
    catalogue.fillModelCombo(box, manuf->currentData().toInt(), quint8(devType ? devType->currentData().toInt() : 0),
                             filter, modelId);
}

quint8 Form::channelDevType(const QComboBox* box) const
{
    // The box must already carry its "channel" property: a missing one reads as 0 and would give
    // the type of channel 0. loadChannel() sets it as it looks up each widget.
    const QComboBox* devType = channelBox("comboBox_DevType_", box->property("channel").toInt());
    return quint8(devType ? devType->currentData().toInt() : 0);
}

void Form::fillTitleCombo(QComboBox* box, int titleId)
{
    // Null is accepted because loadChannel() passes its lookup result straight in.
    if (box)
        talvix::fillChannelTitleCombo(box, channelDevType(box), titleId);
}

void Form::fillUnitCombo(QComboBox* box, int unitId)
{
    if (box)
        talvix::fillChannelUnitCombo(box, channelDevType(box), unitId);
}

void Form::on_pushButton_Save_clicked()
{
    if (isSalven)
        saveSalven();
    else
        saveDevices();
}

void Form::on_manufBox_currentIndexChanged(int)
{
    bool ok = false;
    // ok becomes true only if the sender exists and has a readable "row" property, so a call from
    // elsewhere changes nothing.
    const int row = sender() ? sender()->property("row").toInt(&ok) : 0;
    if (ok)
        fillModelCombo(cell<QComboBox>(row, ModelColumn), -1);
}

void Form::on_devTypeBox_currentIndexChanged(int index)
{
    // A plain call leaves sender() unchanged, so the row is taken from the type box that sent the
    // signal. The model list depends on the type as well as on the manufacturer.
    on_manufBox_currentIndexChanged(index);
}

void Form::on_toolButton_OpenFile_clicked()
{
    const QString path = vexa::getOpenFileName(this, tr("Открыть файл со списком приборов учета"), QString(),
                                               tr("Файлы списков приборов ZRV (*.zrv);;Все файлы (*)"));
    if (path.isEmpty())
        return;
    talvix::DeviceListFile file(path);
    QVector<talvix::DeviceListLine> lines;
    const bool allRead = file.readLines(&lines);
    // There are two kinds of failure. If allLinesRead() is true, the error is shown and the table
    // is left alone; otherwise the lines that were read are loaded first and the error follows at
    // the end.
    if (!allRead && file.allLinesRead()) {
        vexa::showError(file.lastError(), messageParent());
        return;
    }
    // The row number is used as the index into lines, so the row count passed must be
    // lines.size(). The lambda refers to the local vector and must not be kept beyond this method.
    if (!replaceRows(path, tr("Загрузка списка приборов"), lines.size(),
                     [this, &lines](int row) { fillFileRow(row, lines.at(row)); }))
        return;
    ui->label_Info->setText(path);
    if (allRead)
        vexa::showInformation(tr("Список приборов загружен из файла."), messageParent());
    else
        vexa::showError(file.lastError(), messageParent());
}

void Form::fillFileRow(int row, const talvix::DeviceListLine& line)
{
    // Values that the line lacks leave the row's defaults in place. The manufacturer is the
    // exception: its text is written in any case, and the edit cuts it to three characters.
    if (line.hasType())
        selectData(cell<QComboBox>(row, DevTypeColumn), line.type);
    cell<QLineEdit>(row, ManIdColumn)->setText(line.manufacturer);
    if (line.hasIdentNum)
        cell<QSpinBox>(row, IdentNumColumn)->setValue(int(line.identNum));
    if (line.hasVersion())
        cell<QSpinBox>(row, VerColumn)->setValue(line.version);
    const QString serial = line.serialText();
    if (!serial.isEmpty())
        cell<QLineEdit>(row, SerialColumn)->setText(serial);
}

void Form::on_action_IdentNum_triggered()
{
    whileLoading([this] {
        for (int row = 0; row < ui->tableWidget_Result->rowCount(); ++row) {
            const int identNum = cell<QSpinBox>(row, IdentNumColumn)->value();
            // Overwrites the serial number of each row with its IdentNum, padded with zeros: 12345
            // becomes "00012345". An IdentNum of 0 gives eight zeros.
            cell<QLineEdit>(row, SerialColumn)
                ->setText(QString::number(identNum).rightJustified(kSerialWidth, QLatin1Char('0')));
        }
    });
}

bool Form::rowObject(int row, QJsonObject* device)
{
    const QString manId = cell<QLineEdit>(row, ManIdColumn)->text();
    // The edit limits the length to three characters but allows fewer, so short input has to be
    // caught here. Rows are counted from 1 in the message, hence row + 1.
    if (manId.size() != kManIdLength)
        return fail(tr("ManId указан неверно в строке ") + QString::number(row + 1));
    const QVariant model = cell<QComboBox>(row, ModelColumn)->currentData();
    bool modelRead = false;
    const int modelId = model.toInt(&modelRead);
    // An empty model box has null data, and ids below 1 are not taken for a model either. device
    // is left untouched on both failures.
    if (model.isNull() || !modelRead || modelId < 1)
        return fail(tr("Модель прибора указана неверно в строке ") + QString::number(row + 1));
    // An address may have no objects; the box is then empty and 0 is sent as the objectId.
    const auto* object = cell<QComboBox>(row, ObjectColumn);
    *device = QJsonObject{
        {QStringLiteral("objectId"), object->count() > 0 ? object->currentData().toLongLong() : 0},
        {QStringLiteral("dateInstall"), cell<QDateEdit>(row, DateColumn)->date().toString(QLatin1String(kDateFormat))},
        {QStringLiteral("devType"), cell<QComboBox>(row, DevTypeColumn)->currentData().toInt()},
        {QStringLiteral("manId"), manId},
        {QStringLiteral("identNum"), cell<QSpinBox>(row, IdentNumColumn)->value()},
        {QStringLiteral("ver"), cell<QSpinBox>(row, VerColumn)->value()},
        {QStringLiteral("zavNum"), cell<QLineEdit>(row, SerialColumn)->text()},
        {QStringLiteral("modelId"), modelId},
        {QStringLiteral("status"), cell<QCheckBox>(row, StatusColumn)->isChecked() ? 0 : 1},
        {QStringLiteral("transKoef"), cell<QSpinBox>(row, KoefColumn)->value()},
    };
    return true;
}

void Form::saveDevices()
{
    BatchSave save;
    save.question = isNew() ? tr("Добавить новые приборы в базу данных?") : tr("Сохранить изменения для прибора?");
    save.busyText = isNew() ? tr("Добавление новых приборов в БД...") : tr("Сохранение данных прибора в БД...");
    // New devices are sent with 0 in place of a record id, while a stored device is named by its
    // DeviceId.
    save.fields = isNew() ? saveFields(QStringLiteral("Add_Devices"), QString(), 0, companyId)
                          : saveFields(QStringLiteral("Upd_Device"), QStringLiteral("DeviceId"), deviceId, companyId);
    save.withReplyText = true;
    save.exportQuestion = tr("Сохранить список приборов в файл?");
    save.exportTitle = tr("Приборы учета");
    saveBatch(save);
}

// ---- The pulse-counter page ----

QComboBox* Form::channelBox(const char* prefix, int channel) const
{
    // The search is limited to the scroll area and gives null if no box has that name; callers
    // test for it.
    return ui->scrollArea->findChild<QComboBox*>(channelName(prefix, channel));
}

bool Form::loadSalven()
{
    ui->stackedWidget->setCurrentWidget(ui->page_Salven);
    ui->label_SalvenInfo->setText(isNew() ? QString() : tr("Идентификатор прибора в БД: ") + QString::number(deviceId));
    // The record stays empty for a new device, so the code below serves both cases: each field
    // then takes its fallback, such as kDefaultManId for the ManId, 25 for the type and today for
    // the date.
    QJsonObject record;
    if (!isNew()) {
        transport()->setCommand(QStringLiteral("Get_SalvenTable"), false);
        transport()->addParamInt64(QStringLiteral("Id"), deviceId);
        transport()->addParamInt64(kCompanyKey, companyId);
        transport()->addParamInt64(QStringLiteral("AddressId"), ui->comboBox_SalvenAddress->currentData().toLongLong());
        if (!readFirstRecord(&record))
            return false;
    }
    const auto number = [&record](const char* key, qint64 fallback) {
        return wholeNumber(record.value(QLatin1String(key)), fallback);
    };
    ui->lineEdit_SalvenManId->setText(recordText(record, QLatin1String("manId"), QLatin1String(kDefaultManId)));
    ui->spinBox_SalvenIdentNum->setValue(int(number("identNum", 0)));
    ui->spinBox_SalvenVer->setValue(int(number("ver", 0)));
    talvix::fillDevTypeCombo(ui->comboBox_SalvenDevType, int(number("devType", kPulseCounterType)));
    ui->lineEdit_SalvenZavNum->setText(recordText(record, QLatin1String("zavNum")));
    catalogue.fillManufCombo(ui->comboBox_SalvenManuf, int(number("manufId", -1)));
    // The model comes after the type and the manufacturer, because its list is made from what
    // those two boxes hold.
    fillModelCombo(ui->comboBox_SalvenModel, int(number("modelId", -1)));
    ui->dateEdit_Salven->setDate(dateOf(record.value(QLatin1String("dateProizv"))));
    for (int channel = 0; channel < kChannels; ++channel)
        loadChannel(channel, record);
    // A new address brings its own objects, so a save never sends objects of the old one.
    connect(ui->comboBox_SalvenAddress, qOverload<int>(&QComboBox::currentIndexChanged), this, [this] {
        // Changes made by the form itself while it loads must not start another request.
        if (isInitialising())
            return;
        talvix::BusyGuard busy(session(), tr("Чтение списка адресов..."));
        if (!loadObjects()) {
            // The busy notice is taken down before the message box opens, so it does not stay up
            // while the user reads the error.
            busy.hide();
            vexa::showError(lastErrorText(), messageParent());
        }
        // The object boxes are refilled after a failed read too, with -1 in place of a stored
        // object, so choices made under the previous address are not carried over.
        for (int channel = 0; channel < kChannels; ++channel) {
            if (QComboBox* object = channelBox("comboBox_Obj_", channel))
                catalogue.fillObjectCombo(object, -1);
        }
    });
    return true;
}

void Form::loadChannel(int channel, const QJsonObject& record)
{
    QJsonObject element;
    for (const QJsonValue& value : record.value(QLatin1String("channels")).toArray()) {
        // Channels are matched by their number, not by their place in the array, and the first
        // match wins. An element without a number reads as -1 and matches none.
        if (value.isObject() && wholeNumber(value.toObject().value(QLatin1String("channel")), -1) == channel) {
            element = value.toObject();
            break;
        }
    }
    auto* group = ui->scrollArea->findChild<QGroupBox*>(channelName("groupBox_Channel_", channel));
    if (!group)
        return;
    group->setProperty("channel", channel);
    const QJsonValue stored = element.value(QLatin1String("deviceId"));
    // The stored id travels with the group box: exchangeChannels() moves it and channelRecord()
    // sends it. For a new device it is 0, which channelRecord() leaves out.
    group->setProperty("deviceId", isNew() ? 0 : wholeNumber(stored, 0));
    if (auto* button = group->findChild<QToolButton*>(channelName("toolButton_Chan_", channel))) {
        button->setProperty("channel", channel);
        connect(button, &QToolButton::clicked, this, &Form::on_toolButton_Chan_clicked);
    }
    if (auto* action = findChild<QAction*>(channelName("action_Chan_", channel))) {
        // "changeto" is the fixed target of this action. The source channel is added under
        // "channel" whenever a channel's menu is opened.
        action->setProperty("changeto", channel);
        connect(action, &QAction::triggered, this, &Form::on_action_Chan_clicked);
    }
    const auto number = [&element](const char* key, qint64 fallback) {
        return wholeNumber(element.value(QLatin1String(key)), fallback);
    };
    // Title, unit, pulse weight and start value are taken from the first entry of data.imp. If it
    // is missing, pulse is empty and the fallbacks apply.
    const QJsonArray pulses = element.value(QLatin1String("data")).toObject().value(QLatin1String("imp")).toArray();
    const QJsonObject pulse = pulses.isEmpty() ? QJsonObject() : pulses.first().toObject();
    const auto real = [&pulse](const char* key, double fallback) {
        const QJsonValue value = pulse.value(QLatin1String(key));
        return value.isDouble() ? value.toDouble() : fallback;
    };
    // The first argument is a null pointer that only carries the widget type. A widget that is
    // found also gets its channel number, which the change slots and the fill methods read later.
    const auto field = [group, channel](auto* typed, const char* prefix) {
        auto* widget = group->findChild<std::remove_pointer_t<decltype(typed)>*>(channelName(prefix, channel));
        if (widget)
            widget->setProperty("channel", channel);
        return widget;
    };
    if (auto* edit = field((QLineEdit*)nullptr, "lineEdit_ManId_"))
        edit->setText(recordText(element, QLatin1String("manId"), QLatin1String(kDefaultManId)));
    if (auto* spin = field((QSpinBox*)nullptr, "spinBox_IdentNum_"))
        spin->setValue(int(number("identNum", 0)));
    if (auto* spin = field((QSpinBox*)nullptr, "spinBox_Ver_"))
        spin->setValue(int(number("ver", 0)));
    // The type box is tagged and filled before the model, title and unit boxes, because their
    // lists depend on the type it holds. Its signal is connected after filling, so the fill itself
    // does not call the slot.
    if (auto* box = field((QComboBox*)nullptr, "comboBox_DevType_")) {
        talvix::fillDevTypeCombo(box, int(number("devType", 0)));
        connect(box, qOverload<int>(&QComboBox::currentIndexChanged), this,
                &Form::on_comboBox_DevType_Channel_currentIndexChanged);
    }
    if (auto* edit = field((QLineEdit*)nullptr, "lineEdit_ZavNum_"))
        edit->setText(recordText(element, QLatin1String("zavNum")));
    if (auto* box = field((QComboBox*)nullptr, "comboBox_Manuf_")) {
        catalogue.fillManufCombo(box, int(number("manufId", -1)));
        connect(box, qOverload<int>(&QComboBox::currentIndexChanged), this,
                &Form::on_comboBox_Manuf_Channel_currentIndexChanged);
    }
    fillModelCombo(field((QComboBox*)nullptr, "comboBox_Model_"), int(number("modelId", -1)));
    if (auto* date = field((QDateEdit*)nullptr, "dateEdit_Install_"))
        date->setDate(dateOf(element.value(QLatin1String("dateInstall"))));
    if (auto* box = field((QComboBox*)nullptr, "comboBox_Obj_"))
        catalogue.fillObjectCombo(box, number("objId", -1));
    // A channel without a stored coefficient starts at 1, just as the pulse weight below starts at
    // 1.0.
    if (auto* spin = field((QSpinBox*)nullptr, "spinBox_Koef_"))
        spin->setValue(int(number("transKoef", 1)));
    fillTitleCombo(field((QComboBox*)nullptr, "comboBox_Title_"),
                   int(wholeNumber(pulse.value(QLatin1String("titleId")), -1)));
    fillUnitCombo(field((QComboBox*)nullptr, "comboBox_Ed_"), int(wholeNumber(pulse.value(QLatin1String("edId")), -1)));
    if (auto* spin = field((QDoubleSpinBox*)nullptr, "doubleSpinBox_Ves_"))
        spin->setValue(real("impW", 1.0));
    if (auto* spin = field((QDoubleSpinBox*)nullptr, "doubleSpinBox_Val_"))
        spin->setValue(real("startVal", 0.0));
    // A channel is ticked if the record had an element for it, so a new device opens with all
    // channels unticked.
    group->setChecked(!element.isEmpty());
}

void Form::on_comboBox_SalvenManuf_currentIndexChanged(int)
{
    // While the form fills itself, the model list is built explicitly with the stored model.
    // Rebuilding it from this slot as well would lose that choice.
    if (isInitialising())
        return;
    fillModelCombo(ui->comboBox_SalvenModel, -1);
}

void Form::on_comboBox_Manuf_Channel_currentIndexChanged(int)
{
    // The sender's "channel" property selects the model box to rebuild, so one slot serves the
    // manufacturer boxes of all channels.
    if (isInitialising() || !qobject_cast<QComboBox*>(sender()))
        return;
    fillModelCombo(channelBox("comboBox_Model_", sender()->property("channel").toInt()), -1);
}

void Form::on_comboBox_DevType_Channel_currentIndexChanged(int)
{
    if (isInitialising() || !qobject_cast<QComboBox*>(sender()))
        return;
    const int channel = sender()->property("channel").toInt();
    // The lists of models, titles and units all depend on the type, so each is rebuilt with -1 in
    // place of a stored choice. The manufacturer does not depend on it and stays as it is.
    fillModelCombo(channelBox("comboBox_Model_", channel), -1);
    fillTitleCombo(channelBox("comboBox_Title_", channel), -1);
    fillUnitCombo(channelBox("comboBox_Ed_", channel), -1);
}

void Form::on_toolButton_Chan_clicked()
{
    auto* button = qobject_cast<QToolButton*>(sender());
    if (!button)
        return;
    const int channel = button->property("channel").toInt();
    auto* menu = new QMenu;
    // popup() returns at once, so the menu has to live on the heap and remove itself.
    // deleteLater() waits for the event loop, which leaves time for the chosen action to be
    // delivered after the menu hides.
    connect(menu, &QMenu::aboutToHide, menu, &QObject::deleteLater);
    for (int other = 0; other < kChannels; ++other) {
        if (other == channel)
            continue;
        if (auto* action = findChild<QAction*>(channelName("action_Chan_", other))) {
            // The actions belong to the form and are shared by the menus of all channels, so the
            // source is written anew each time. Opened on channel 1, the menu offers 0, 2 and 3,
            // and picking 3 exchanges 1 with 3.
            action->setProperty("channel", channel);
            menu->addAction(action);
        }
    }
    menu->popup(QCursor::pos());
}

void Form::on_action_Chan_clicked()
{
    auto* action = qobject_cast<QAction*>(sender());
    if (!action)
        return;
    bool sourceRead = false;
    bool targetRead = false;
    const int source = action->property("channel").toInt(&sourceRead);
    const int target = action->property("changeto").toInt(&targetRead);
    // An action triggered before any menu was opened has no "channel" property, so sourceRead is
    // false and nothing is exchanged.
    if (!sourceRead || !targetRead || source < 0 || source >= kChannels || target < 0 || target >= kChannels
        || source == target)
        return;
    exchangeChannels(source, target);
}

namespace {

// The fourteen fields of a channel and the group that holds them.
struct ChannelWidgets
{
    QGroupBox* group = nullptr;
    QLineEdit* manId = nullptr;
    QSpinBox* identNum = nullptr;
    QSpinBox* ver = nullptr;
    QComboBox* devType = nullptr;
    QLineEdit* zavNum = nullptr;
    QComboBox* manuf = nullptr;
    QComboBox* model = nullptr;
    QDateEdit* date = nullptr;
    QComboBox* object = nullptr;
    QSpinBox* koef = nullptr;
    QComboBox* title = nullptr;
    QComboBox* unit = nullptr;
    QDoubleSpinBox* weight = nullptr;
    QDoubleSpinBox* start = nullptr;

    // True means that the group and all its fields were found. ChannelContent and
    // exchangeChannels() use the pointers without testing them, so find() must have succeeded
    // first.
    bool find(QWidget* area, int channel)
    {
        group = area->findChild<QGroupBox*>(channelName("groupBox_Channel_", channel));
        if (!group)
            return false;
        // The widget type to search for is deduced from the pointer being filled, so a widget with
        // the right name but another class counts as not found.
        const auto get = [this, channel](auto** widget, const char* prefix) {
            *widget = group->findChild<std::remove_pointer_t<std::remove_pointer_t<decltype(widget)>>*>(
                channelName(prefix, channel));
            return *widget != nullptr;
        };
        return get(&manId, "lineEdit_ManId_") && get(&identNum, "spinBox_IdentNum_") && get(&ver, "spinBox_Ver_")
               && get(&devType, "comboBox_DevType_") && get(&zavNum, "lineEdit_ZavNum_")
               && get(&manuf, "comboBox_Manuf_") && get(&model, "comboBox_Model_") && get(&date, "dateEdit_Install_")
               && get(&object, "comboBox_Obj_") && get(&koef, "spinBox_Koef_") && get(&title, "comboBox_Title_")
               && get(&unit, "comboBox_Ed_") && get(&weight, "doubleSpinBox_Ves_") && get(&start, "doubleSpinBox_Val_");
    }
};

// What a channel holds, to move it into another.
struct ChannelContent
{
    // The stored id is part of the content, so a device keeps its identity when it moves to
    // another channel.
    qint64 deviceId = 0;
    QString manId;
    int identNum = 0;
    int ver = 0;
    int devType = 0;
    QString zavNum;
    int manuf = 0;
    int model = 0;
    QDate date;
    qint64 object = 0;
    int koef = 1;
    int title = 0;
    int unit = 0;
    double weight = 0;
    double start = 0;
    bool ticked = false;

    // Copies values, not pointers, so the content outlives changes to the widgets. A combo box
    // with nothing selected is recorded as 0.
    explicit ChannelContent(const ChannelWidgets& w)
        : deviceId(w.group->property("deviceId").toLongLong())
        , manId(w.manId->text())
        , identNum(w.identNum->value())
        , ver(w.ver->value())
        , devType(w.devType->currentData().toInt())
        , zavNum(w.zavNum->text())
        , manuf(w.manuf->currentData().toInt())
        , model(w.model->currentData().toInt())
        , date(w.date->date())
        , object(w.object->currentData().toLongLong())
        , koef(w.koef->value())
        , title(w.title->currentData().toInt())
        , unit(w.unit->currentData().toInt())
        , weight(w.weight->value())
        , start(w.start->value())
        , ticked(w.group->isChecked())
    {
    }
};

} // namespace

void Form::exchangeChannels(int source, int target)
{
    ChannelWidgets from;
    ChannelWidgets to;
    // Both channels are checked before anything is written, so a missing widget cannot leave the
    // exchange half done.
    if (!from.find(ui->scrollArea, source) || !to.find(ui->scrollArea, target))
        return;
    // Keeps the change slots of the channel boxes from rebuilding lists while put() is setting
    // them.
    setInitialising(true);
    // Both contents are read before either channel is written; otherwise the second put() would
    // copy back what the first one had just stored.
    const ChannelContent moving(from);
    const ChannelContent staying(to);
    const auto put = [this](const ChannelWidgets& w, const ChannelContent& c) {
        w.manId->setText(c.manId);
        w.identNum->setValue(c.identNum);
        w.ver->setValue(c.ver);
        w.zavNum->setText(c.zavNum);
        w.date->setDate(c.date);
        w.koef->setValue(c.koef);
        w.weight->setValue(c.weight);
        w.start->setValue(c.start);
        selectData(w.devType, c.devType);
        selectData(w.manuf, c.manuf);
        // The slots are muted here, so the dependent lists are rebuilt by hand. Each list is
        // refilled after the type and manufacturer are set and before its own value is selected,
        // since the value may be absent from the old list.
        fillModelCombo(w.model, -1);
        selectData(w.model, c.model);
        selectData(w.object, c.object);
        fillTitleCombo(w.title, -1);
        selectData(w.title, c.title);
        fillUnitCombo(w.unit, -1);
        selectData(w.unit, c.unit);
        // If channel 0 holds stored device 41 and channel 2 holds none, the next save sends
        // deviceId 41 under channel 2 and no deviceId under channel 0.
        w.group->setProperty("deviceId", c.deviceId);
        w.group->setChecked(c.ticked);
    };
    put(to, moving);
    put(from, staying);
    setInitialising(false);
}

bool Form::channelRecord(int channel, QJsonObject* record)
{
    auto* group = ui->scrollArea->findChild<QGroupBox*>(channelName("groupBox_Channel_", channel));
    // An unticked channel is not an error: the record keeps just the "channel" number put there by
    // saveSalven(), and its fields are not checked.
    if (!group || !group->isChecked())
        return true;
    if (!isNew()) {
        bool read = false;
        const qint64 stored = group->property("deviceId").toLongLong(&read);
        // The id is sent only if it names a stored device. Without it the record carries no
        // deviceId, as for a channel newly ticked on a stored counter.
        if (read && stored >= 1)
            record->insert(QStringLiteral("deviceId"), stored);
    }
    const QString number = QString::number(channel);
    // Ends each message with the channel number, counted from 0 like the widget names. The checks
    // below stop at the first problem, so one message is reported at a time.
    const auto missing = [this, &number](const QString& text) { return fail(text + number); };
    const auto find = [group, channel](auto** widget, const char* prefix) {
        *widget = group->findChild<std::remove_pointer_t<std::remove_pointer_t<decltype(widget)>>*>(
            channelName(prefix, channel));
        return *widget != nullptr;
    };
    // There are two separate failures: lost is reported if the box is not on the form, wrong if it
    // has no usable selection.
    const auto list = [&](const char* prefix, const char* key, const QString& lost, const QString& wrong) {
        QComboBox* box = nullptr;
        if (!find(&box, prefix))
            return missing(lost);
        if (!hasData(box))
            return missing(wrong);
        record->insert(QLatin1String(key), box->currentData().toLongLong());
        return true;
    };
    // A spin box's value, whole or real after the box's type.
    const auto value = [&](auto* typed, const char* prefix, const char* key, const QString& lost) {
        // decltype gives a QSpinBox or QDoubleSpinBox pointer, so value() returns an int or a
        // double and the JSON number follows from that.
        decltype(typed) spin = nullptr;
        if (!find(&spin, prefix))
            return missing(lost);
        record->insert(QLatin1String(key), spin->value());
        return true;
    };
    QLineEdit* manId = nullptr;
    if (!find(&manId, "lineEdit_ManId_"))
        return missing(tr("Не удалось определить ManId для канала "));
    // The same rule as for the counter and the batch rows: exactly three characters.
    if (manId->text().size() != kManIdLength)
        return missing(tr("ManId указан неверно для канала "));
    record->insert(QStringLiteral("manId"), manId->text());
    if (!value((QSpinBox*)nullptr, "spinBox_IdentNum_", "identNum", tr("Не удалось определить IdentNum для канала "))
        || !value((QSpinBox*)nullptr, "spinBox_Ver_", "ver", tr("Не удалось определить Ver для канала "))
        || !list("comboBox_DevType_", "devType", tr("Не удалось определить DevType для канала "),
                 tr("DevType указан неверно для канала ")))
        return false;
    QLineEdit* zavNum = nullptr;
    if (!find(&zavNum, "lineEdit_ZavNum_"))
        return missing(tr("Не удалось определить заводской номер для канала "));
    record->insert(QStringLiteral("zavNum"), zavNum->text());
    if (!list("comboBox_Manuf_", "manufId", tr("Не удалось определить производителя для канала "),
              tr("Производитель указан неверно для канала "))
        || !list("comboBox_Model_", "modelId", tr("Не удалось определить модель для канала "),
                 tr("Модель указана неверно для канала ")))
        return false;
    QDateEdit* date = nullptr;
    if (!find(&date, "dateEdit_Install_"))
        return missing(tr("Не удалось определить дату установки для канала "));
    record->insert(QStringLiteral("dateInstall"), date->date().toString(QLatin1String(kDateFormat)));
    if (!list("comboBox_Obj_", "objId", tr("Не удалось определить объект для канала "),
              tr("Объект указан неверно для канала ")))
        return false;
    if (!value((QSpinBox*)nullptr, "spinBox_Koef_", "transKoef",
               tr("Не удалось определить коэффициент трансформации для канала "))
        || !list("comboBox_Title_", "titleId", tr("Не удалось определить тип измерения для канала "),
                 tr("Тип измерения указан неверно для канала "))
        || !list("comboBox_Ed_", "edId", tr("Не удалось определить единицу измерения для канала "),
                 tr("Единица измерения указана неверно для канала "))
        || !value((QDoubleSpinBox*)nullptr, "doubleSpinBox_Ves_", "impW",
                  tr("Не удалось определить вес импульса для канала "))
        || !value((QDoubleSpinBox*)nullptr, "doubleSpinBox_Val_", "startVal",
                  tr("Не удалось определить начальное значение для канала ")))
        return false;
    record->insert(QStringLiteral("postfixNum"), 0);
    return true;
}

QJsonObject Form::salvenRecord()
{
    // The command travels inside the document as "CMD", unlike the reads above, which name theirs
    // through setCommand(). saveSalven() adds the channels afterwards.
    QJsonObject request{
        {QStringLiteral("CMD"), isNew() ? QStringLiteral("Add_Salven") : QStringLiteral("Upd_Salven")},
        {kCompanyKey, companyId},
        {QStringLiteral("addressId"), ui->comboBox_SalvenAddress->currentData().toLongLong()},
        {QStringLiteral("manId"), ui->lineEdit_SalvenManId->text()},
        {QStringLiteral("identNum"), ui->spinBox_SalvenIdentNum->value()},
        {QStringLiteral("ver"), ui->spinBox_SalvenVer->value()},
        {QStringLiteral("devType"), ui->comboBox_SalvenDevType->currentData().toInt()},
        {QStringLiteral("zavNum"), ui->lineEdit_SalvenZavNum->text()},
        {QStringLiteral("dateProizv"), ui->dateEdit_Salven->date().toString(QLatin1String(kDateFormat))},
        {QStringLiteral("manufId"), ui->comboBox_SalvenManuf->currentData().toInt()},
        {QStringLiteral("modelId"), ui->comboBox_SalvenModel->currentData().toInt()},
    };
    // Only an update names its record; a new counter has no id to send.
    if (!isNew())
        request.insert(QStringLiteral("id"), deviceId);
    return request;
}

bool Form::saveSalven()
{
    QString check;
    bool anyTicked = false;
    // At least one channel must be ticked. The groups are scanned first, and the result is used as
    // the last of the checks below.
    for (int channel = 0; channel < kChannels; ++channel) {
        auto* group = ui->scrollArea->findChild<QGroupBox*>(channelName("groupBox_Channel_", channel));
        anyTicked = anyTicked || (group && group->isChecked());
    }
    // The counter's own fields are checked before the user is asked to confirm. The first failing
    // check supplies the message, so the order here is the order in which problems are reported.
    if (ui->lineEdit_SalvenManId->text().size() != kManIdLength)
        check = tr("ManId указан неверно.");
    else if (!hasData(ui->comboBox_SalvenDevType))
        check = tr("DevType указан неверно.");
    else if (!hasData(ui->comboBox_SalvenManuf))
        check = tr("Не указан производитель устройства.");
    else if (!hasData(ui->comboBox_SalvenModel))
        check = tr("Не указана модель устройства.");
    else if (!anyTicked)
        check = tr("Не указаны подключенные приборы.");
    if (!check.isEmpty()) {
        vexa::showError(check, messageParent());
        return false;
    }
    if (!vexa::showConfirmation(isNew() ? tr("Добавить новое устройство и приборы в базу данных?")
                                        : tr("Сохранить изменения для устройства и приборов?"),
                                messageParent()))
        return false;
    talvix::BusyGuard busy(session(), isNew() ? tr("Добавление нового устройства и приборов в БД...")
                                              : tr("Сохранение данных устройства и приборов в БД..."));
    QJsonArray channels;
    for (int channel = 0; channel < kChannels; ++channel) {
        // The number is written before channelRecord() is called, so all four channels appear in
        // the array, the unticked ones as a bare number.
        QJsonObject element{{QStringLiteral("channel"), channel}};
        if (!channelRecord(channel, &element)) {
            // An error in any channel ends the save before anything is sent. The busy notice is
            // hidden first, so the message is not shown together with it.
            busy.hide();
            vexa::showError(lastErrorText(), messageParent());
            return false;
        }
        channels.append(element);
    }
    QJsonObject request = salvenRecord();
    request.insert(QStringLiteral("channels"), channels);
    transport()->setResultType(base_transport::Interface::ResultOk);
    const bool sent =
        transport()->sendJson(base_transport::Interface::ResultOk, QJsonDocument(request), 0, QLatin1String(kScript));
    busy.hide();
    if (!sent) {
        QString message = transport()->errorString();
        // The server's own text, if there is one, goes on a new line below the transport error.
        // The form stays open, so the input is kept for another try.
        if (!transport()->replyText().isEmpty())
            message += QLatin1Char('\n') + transport()->replyText();
        vexa::showError(message, messageParent());
        return false;
    }
    vexa::showInformation(tr("Данные успешно сохранены."), messageParent());
    // The form closes only after the server has accepted the data and the user has seen the
    // confirmation.
    close();
    return true;
}

} // namespace plug_meteredit
