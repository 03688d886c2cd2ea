/*
 * Requests a list of devices for the chosen organisation, address and resource, and shows it in
 * one of two table layouts. With an address the reply is a list of objects that each hold devices;
 * without one it is a flat list of devices, and fillDevice serves both by taking a first column. A
 * refresh counts the usable rows, sizes and fills the table, and then reports a structural fault
 * if the count met one. The layout in use is kept in byAddressLayout for the selection handlers,
 * and the last column holds the device id and resource code that the navigation buttons rely on.
 */
#include "Form.h"
#include "ui_Form.h"

#include "frame/BusyGuard.h"
#include "frame/DevCmd.h"
#include "frame/Fillers.h"
#include "frame/TableFill.h"

#include "gui/GuiHelpers.h"
#include "metering/DeviceListFile.h"
#include "metering/Dictionaries.h"
#include "reply/ReplyRow.h"
#include "util/Conversions.h"
#include "widgets/Dialogs.h"
#include "widgets/CellPainter.h"
#include "widgets/TableHelpers.h"

#include <QCursor>
#include <QDate>
#include <QDateTime>

#include <climits>

#include <memory>

namespace plug_meterstatus {

namespace {

const char kScript[] = "client.cgi";
const char kCommand[] = "Get_DeviceList";
const char kReadingsModule[] = "plug_meterreadings";
const char kTechDataModule[] = "plug_techdata";
const char kDateFormat[] = "yyyy-MM-dd";
const char kExportDateFormat[] = "dd.MM.yyyy HH:mm";
// The limits are inclusive and nested: type 128 passes all three tests, 129 still passes for
// technical data, 130 for commands alone, and 131 for none.
const ushort kLastSystemAccount = 128;
const ushort kLastTechDataAccount = 129;
const ushort kLastCommandAccount = 130;
// The caption of the previous flags: the days the server looks back, per resource choice.
const int kFlagDaysOneResource = 45;
const int kFlagDaysAllResources = 10;
// Indexed by the row's stripe, 0 or 1, so it has to keep two entries.
const QRgb kFlagColours[] = {0xFFFFCCCC, 0xFFFFBBBB};

// The columns of one device, from the device column on; the layout by address puts the
// subscriber before them and the object's hidden identifiers between them and the id.
enum DeviceColumn { Device, Details, ReadingDate, RecordDate, Values, Flags, PreviousFlags, DeviceColumns };
const int kByAddressHidden = 3;
const int kWithoutAddressColumns = DeviceColumns + 1;
// One subscriber column, 7 device columns, 3 hidden identifiers and the device id make 12,
// numbered 0 to 11.
const int kByAddressColumns = 1 + DeviceColumns + kByAddressHidden + 1;

const Qt::Alignment kLeft = Qt::AlignLeft | Qt::AlignVCenter;

// An object's reference to another record as its hidden cell keeps it: empty for "none".
QString referenceText(const talvix::ReplyRow& row, const char* field)
{
    // A reference of 0 means there is none and becomes an empty text rather than "0".
    const qint64 id = row.reference(QLatin1String(field));
    return id == 0 ? QString() : QString::number(id);
}

} // namespace

Form::Form(QWidget* parent, module::Interface* module)
    : FormFrame(parent, module)
    , ui(new Ui::Form)
{
    ui->setupUi(this);
    setUpdateBusyText(tr("Запрос таблицы состояний приборов учета..."));
    enableCopyKeys();
}

Form::~Form()
{
    // The pointer is null until initInterface has run, and deleting null does nothing.
    delete devCmd;
    delete ui;
}

bool Form::isSystemRole() const
{
    return user().userType <= kLastSystemAccount;
}

bool Form::initInterface(const QJsonObject&)
{
    devCmd = new talvix::DevCmd(this, session(), transport(), messageParent());
    const ushort account = user().userType;
    ui->toolButton_NavElOff->setVisible(account <= kLastCommandAccount);
    ui->comboBox_FilterAddress->clear();
    ui->comboBox_FilterRes->clear();
    vexa::clearTable(ui->tableWidget_Result);
    ui->toolButton_ActExcel->setVisible(tableExport() != nullptr);
    // Export and saving stay off until a refresh has put rows into the table.
    ui->toolButton_ActExcel->setEnabled(false);
    ui->toolButton_Save->setEnabled(false);
    ui->toolButton_NavShowDev->setVisible(session()->moduleExists(QLatin1String(kReadingsModule)));
    ui->toolButton_NavTechnical->setVisible(session()->moduleExists(QLatin1String(kTechDataModule))
                                            && account <= kLastTechDataAccount);
    setNavigationEnabled(false);

    QString error;
    if (!talvix::fillResourceCombo(ui->comboBox_FilterRes, &error, true))
        return fail(error);
    bindFilter(ui->comboBox_FilterRes);
    talvix::fillObjectTypeFilterCombo(ui->comboBox_FilterObjType);
    bindFilter(ui->comboBox_FilterObjType);
    // Setting the tick fires its toggled slot, which returns early while the form is initialising
    // and so does not write the value back.
    ui->checkBox_TransKoef->setChecked(
        session()->value(stateKey() + ui->checkBox_TransKoef->objectName(), false).toBool());
    // The organisation has to be filled before the addresses, because fillAddresses reads the
    // current one.
    if (!talvix::fillCompanyCombo(user(), company(), transport(), ui->comboBox_FilterCompany, &error))
        return fail(error);
    bindFilter(
        ui->comboBox_FilterCompany, [this] { return fillAddresses(); }, tr("Обновление списка адресов..."));
    // The binding above answers later changes of organisation; the first address list is loaded
    // here.
    if (!fillAddresses())
        return false;
    bindFilter(ui->comboBox_FilterAddress);
    return true;
}

// The organisation's addresses; system roles get a first entry without data that selects
// the devices not installed at any address.
bool Form::fillAddresses()
{
    // Also catches an empty organisation box, whose current data is null.
    if (ui->comboBox_FilterCompany->currentData().isNull())
        return fail(tr("Не удалось определить организацию."));
    QString error;
    if (!talvix::fillAddressCombo(user(), transport(), companyId(), ui->comboBox_FilterAddress, &error, isSystemRole()))
        return fail(error);
    // The helper has put the entry without data first, so item 0 can be renamed. The count is
    // tested in case the list came back empty.
    if (isSystemRole() && ui->comboBox_FilterAddress->count() > 0)
        ui->comboBox_FilterAddress->setItemText(0, tr("Без адреса (не установленные)"));
    return true;
}

qint64 Form::companyId() const
{
    // Zero stands for no selected organisation.
    return ui->comboBox_FilterCompany->currentIndex() < 0 ? 0 : ui->comboBox_FilterCompany->currentData().toLongLong();
}

void Form::showUpdateHint()
{
    FormFrame::showUpdateHint();
    // exportHeader quotes the filter boxes as they stand, so after a change it would describe
    // other filters than those the rows were loaded with. The next successful refresh with rows
    // enables the button again.
    ui->toolButton_ActExcel->setEnabled(false);
}

void Form::on_checkBox_TransKoef_toggled(bool checked)
{
    if (isInitialising())
        return;
    session()->setValue(stateKey() + ui->checkBox_TransKoef->objectName(), checked);
    showUpdateHint();
}

void Form::setNavigationEnabled(bool enabled)
{
    for (QToolButton* button : {ui->toolButton_NavShowDev, ui->toolButton_NavElOff, ui->toolButton_NavTechnical})
        button->setEnabled(enabled);
}

// Sets the command and its parameters but sends nothing; updateTable does that afterwards. Filters
// whose entry has no data are left out of the request.
void Form::sendFilters(bool byAddress)
{
    transport()->setCommand(QLatin1String(kCommand), true);
    // Other accounts send no organisation id with this command.
    if (isSystemRole())
        transport()->addParamInt64(QStringLiteral("CompanyId"), companyId());
    // The caller derives the flag from the address entry: one without data asks for devices that
    // have no address, through NotAddress.
    if (byAddress)
        transport()->addParamInt64(QStringLiteral("AddressId"), ui->comboBox_FilterAddress->currentData().toLongLong());
    else
        transport()->addParamInt(QStringLiteral("NotAddress"), 1);
    if (!ui->comboBox_FilterRes->currentData().isNull())
        transport()->addParamInt(QStringLiteral("ResCode"), ui->comboBox_FilterRes->currentData().toInt());
    if (!ui->comboBox_FilterObjType->currentData().isNull())
        transport()->addParamInt(QStringLiteral("ObjType"), ui->comboBox_FilterObjType->currentData().toInt());
    if (ui->checkBox_TransKoef->isChecked())
        transport()->addParamInt(QStringLiteral("TransKoef"), 1);
}

void Form::setLayoutColumns(bool byAddress)
{
    // The caption has to state the span that applies to the request: 10 days for all resources, 45
    // days once one resource is chosen.
    const int flagDays = ui->comboBox_FilterRes->currentData().isNull() ? kFlagDaysAllResources : kFlagDaysOneResource;
    QStringList titles;
    if (byAddress)
        titles << tr("Абонент");
    // These seven titles follow the order of DeviceColumn, which fillDevice uses as offsets.
    titles << tr("Прибор учета") << tr("Дополнительные\nсведения") << tr("Дата снятия\nпоказаний")
           << tr("Дата записи\nпоказаний в БД") << tr("Показания") << tr("Флаги ошибок")
           << tr("Предыдущие флаги\n(последние за ") + QString::number(flagDays) + tr(" дней)");
    if (byAddress)
        titles << QStringLiteral("ObjectId") << QStringLiteral("ObjType") << QStringLiteral("AbonentId");
    titles << QStringLiteral("DeviceId");
    QTableWidget* table = ui->tableWidget_Result;
    talvix::setColumns(table, titles);
    const int first = byAddress ? 1 : 0;
    for (int column = 0; column < table->columnCount(); ++column) {
        table->horizontalHeaderItem(column)->setTextAlignment(Qt::AlignCenter);
        // Hides what follows the device columns: 8 to 11 by address (1 + 7 = 8), or just column 7
        // without an address.
        table->setColumnHidden(column, column >= first + DeviceColumns);
    }
    // Comes after the loop, which has just made this column visible. The previous flags are shown
    // to system roles.
    table->setColumnHidden(first + PreviousFlags, !isSystemRole());
}

bool Form::updateTable()
{
    QTableWidget* table = ui->tableWidget_Result;
    // An empty box is an error, whereas an entry without data is a valid choice for devices that
    // are not installed.
    if (ui->comboBox_FilterAddress->count() == 0)
        return fail(tr("Не указан адрес."));
    // The old rows and the buttons go before the request, so a failure does not leave earlier data
    // that looks current.
    vexa::clearTable(table);
    ui->toolButton_ActExcel->setEnabled(false);
    ui->toolButton_Save->setEnabled(false);
    setNavigationEnabled(false);
    const bool byAddress = !ui->comboBox_FilterAddress->currentData().isNull();
    sendFilters(byAddress);
    if (!transport()->sendRequest(base_transport::Interface::ResultTable, 0, QLatin1String(kScript)))
        return fail(transport()->errorString());
    const QJsonArray elements = transport()->replyData();
    // Recorded together with the columns and not read from the address box later, since the box
    // may change while the table still has this layout.
    byAddressLayout = byAddress;
    setLayoutColumns(byAddress);
    QString structureError;
    // Counts the rows ahead of the first malformed element. For two good devices followed by a bad
    // one it gives 2 and sets the error text.
    const int rows = countRows(elements, byAddress, &structureError);
    int devices = 0;
    if (!fillRows(elements, byAddress, rows, &devices))
        return false;
    // Reported after the filling, so the well-formed rows ahead of the fault stay visible. The
    // total, the export and the saving are not offered for such a partial list.
    if (!structureError.isEmpty())
        return fail(structureError);
    ui->label_ActCount->setText(tr("Всего приборов учета: ") + QString::number(devices));
    vexa::resizeTableToContents(table);
    // The bound works out as 12 - 1 - 3 = 8, the number of columns ahead of the object's hidden
    // identifiers.
    if (byAddress)
        talvix::mergeRuns(table, 0, kByAddressColumns - 1 - kByAddressHidden);
    // An empty reply is a success, but there is nothing to export or save.
    const bool filled = table->rowCount() > 0;
    ui->toolButton_ActExcel->setEnabled(filled);
    ui->toolButton_Save->setEnabled(filled);
    return true;
}

// One row stands for one device in either layout, so an object with an empty device list adds
// none. On a fault the count so far is returned and the error is set; otherwise the error is left
// untouched.
int Form::countRows(const QJsonArray& elements, bool byAddress, QString* error) const
{
    const QString malformed = tr("Неверный формат данных.");
    int rows = 0;
    for (const QJsonValue& element : elements) {
        if (!element.isObject()) {
            *error = malformed;
            return rows;
        }
        if (!byAddress) {
            ++rows;
            continue;
        }
        const QJsonValue devices = element.toObject().value(QStringLiteral("devices"));
        if (!devices.isArray()) {
            *error = malformed;
            return rows;
        }
        for (const QJsonValue& device : devices.toArray()) {
            if (!device.isObject()) {
                *error = malformed;
                return rows;
            }
            ++rows;
        }
    }
    return rows;
}

bool Form::fillRows(const QJsonArray& elements, bool byAddress, int rows, int* devices)
{
    QTableWidget* table = ui->tableWidget_Result;
    talvix::TableFillScope scope(table);
    table->setRowCount(rows);
    // The records read in this run share one error object. That is why a fault in the object's own
    // fields can be reported through the device further down.
    const auto error = std::make_shared<talvix::ReplyRow::Error>();
    int row = 0;
    // The row limit stops the reading at the malformed element that countRows met, and keeps the
    // cells inside the size set above.
    for (int index = 0; index < elements.size() && row < rows; ++index) {
        // The shade follows the reply element and not the table row, so the devices of one object
        // share it.
        const int stripe = index % 2;
        const talvix::ReplyRow element(elements.at(index), index, error);
        if (!byAddress) {
            if (!fillDevice(row, 0, element, stripe)) {
                // Cuts off the failed row and the blank ones after it: a failure at row 5 leaves
                // rows 0 to 4.
                table->setRowCount(row);
                return fail(element.errorText());
            }
            *devices += isCounted(element) ? 1 : 0;
            ++row;
            continue;
        }
        const QJsonArray deviceRecords = element.array(QLatin1String("devices"));
        const QString header = element.text(QLatin1String("obj"));
        // The order must match the ObjectId, ObjType and AbonentId titles in setLayoutColumns.
        const QStringList objectIds = {
            referenceText(element, "objectId"),
            QString::number(element.optionalInteger(QLatin1String("objType"), INT_MIN, INT_MAX, 0)),
            referenceText(element, "abonentId")};
        for (int k = 0; k < deviceRecords.size() && row < rows; ++k, ++row) {
            // A device's fault names the reply's row, the object it belongs to.
            const talvix::ReplyRow device(deviceRecords.at(k), index, error);
            auto* headerItem = new QTableWidgetItem(header);
            headerItem->setTextAlignment(Qt::AlignCenter);
            table->setVerticalHeaderItem(row, headerItem);
            setCell(row, 0, element.text(QLatin1String("abonentInfo")), stripe, kLeft);
            // The object's fields were read before this loop, but a fault in them is noticed here,
            // together with the device's own.
            if (!fillDevice(row, 1, device, stripe) || !element.ok()) {
                table->setRowCount(row);
                return fail(device.errorText());
            }
            // Fills columns 8, 9 and 10. Column 11, the device id, has already been written by
            // fillDevice.
            for (int h = 0; h < kByAddressHidden; ++h)
                table->setItem(row, 1 + DeviceColumns + h, talvix::newTableItem(objectIds.at(h)));
            *devices += isCounted(device) ? 1 : 0;
        }
    }
    return true;
}

// A device with an empty info is shown but not counted; the cell reads info the same way.
bool Form::isCounted(const talvix::ReplyRow& device)
{
    return !device.text(QLatin1String("info")).isEmpty();
}

// Fills the device's columns from firstColumn on and its id into the row's last column.
bool Form::fillDevice(int row, int firstColumn, const talvix::ReplyRow& device, int stripe)
{
    QTableWidget* table = ui->tableWidget_Result;
    const qint64 id = device.id(QLatin1String("id"));
    const int resourceCode = int(device.optionalInteger(QLatin1String("resCode"), INT_MIN, INT_MAX, 0));
    // The value is limited to the 16-bit range before the cast, so the conversion drops nothing.
    const quint16 status = quint16(device.optionalInteger(QLatin1String("status"), 0, USHRT_MAX, 0));
    // The id and the numeric fields are checked before the first cell is made, so a refused device
    // leaves none of its cells behind.
    if (!device.ok())
        return false;
    auto* deviceCell = talvix::newListCell(device.text(QLatin1String("info")), stripe, kLeft);
    // This hidden text is what the save button writes to the file for the row.
    deviceCell->setData(Qt::UserRole, device.text(QLatin1String("devstr")));
    table->setItem(row, firstColumn + Device, deviceCell);
    setCell(row, firstColumn + Details,
            tr("Идентификатор в БД:\n") + QString::number(id) + QLatin1Char('\n') + tr("Текущий статус:\n")
                + talvix::deviceStateName(status),
            stripe, kLeft);
    setCell(row, firstColumn + ReadingDate, device.text(QLatin1String("dateVal")), stripe, Qt::AlignCenter);
    setCell(row, firstColumn + RecordDate, device.text(QLatin1String("dateRec")), stripe, Qt::AlignCenter);
    setCell(row, firstColumn + Values, device.text(QLatin1String("values")), stripe, kLeft);
    for (int column : {int(Flags), int(PreviousFlags)}) {
        const QString flags = device.text(QLatin1String(column == Flags ? "flags" : "lastFlags"));
        // An empty flag field gets an ordinary cell, so the warning colour marks only devices that
        // report something.
        if (flags.isEmpty()) {
            setCell(row, firstColumn + column, flags, stripe, kLeft);
            continue;
        }
        auto* flagCell = talvix::newTableItem(flags);
        // Replaces the default item flags and leaves out the editable one, which keeps the cell
        // read-only.
        flagCell->setFlags(Qt::ItemIsSelectable | Qt::ItemIsEnabled);
        flagCell->setTextAlignment(kLeft);
        vexa::CellPainter(table).setBackground(flagCell, kFlagColours[stripe]);
        table->setItem(row, firstColumn + column, flagCell);
    }
    // The last column is the id in both layouts, index 7 or 11, so readers can find it from the
    // column count. The resource code travels in its user data for the command menu.
    table->setItem(row, table->columnCount() - 1,
                   talvix::newTableItem(QString::number(id), {{Qt::UserRole, resourceCode}}));
    return true;
}

void Form::setCell(int row, int column, const QString& text, int stripe, Qt::Alignment alignment)
{
    ui->tableWidget_Result->setItem(row, column, talvix::newListCell(text, stripe, alignment));
}

void Form::on_toolButton_Save_clicked()
{
    const QString chosen = vexa::getSaveFileName(messageParent(), tr("Сохранить файл"), QString(),
                                                 tr("Файл со списком устройств ZRV (*.zrv);;Все файлы (*)"));
    // An empty name means the dialog was cancelled.
    if (chosen.isEmpty())
        return;
    talvix::DeviceListFile file(talvix::DeviceListFile::withSuffix(chosen));
    // A file that cannot be opened is refused before any busy text.
    if (!file.openForWriting()) {
        vexa::showError(file.lastError(), messageParent());
        return;
    }
    const QTableWidget* table = ui->tableWidget_Result;
    QStringList lines;
    for (int row = 0; row < table->rowCount(); ++row) {
        // Takes the first cell from the left that carries user data, which is the device cell. The
        // break matters because the id cell at the end carries the resource code. An empty device
        // string is still a valid value and writes an empty line.
        for (int column = 0; column < table->columnCount(); ++column) {
            const QTableWidgetItem* item = table->item(row, column);
            if (item && item->data(Qt::UserRole).isValid()) {
                lines << item->data(Qt::UserRole).toString();
                break;
            }
        }
    }
    talvix::BusyGuard busy(session(), tr("Сохранение файла..."));
    const bool written = file.write(lines);
    // Hidden by hand because the guard itself lives to the end of the method, past the message
    // boxes below.
    busy.hide();
    if (!written)
        vexa::showError(file.lastError(), messageParent());
    else
        vexa::showInformation(tr("Файл сохранен."), messageParent());
}

// Works out whether the current row can be opened, sets the three navigation buttons accordingly
// and returns the same answer, so currentDeviceId can use it as its check.
bool Form::updateNavigation()
{
    const QTableWidget* table = ui->tableWidget_Result;
    // By address column 0 describes the subscriber and not one device, so a selection there
    // enables nothing.
    const int minimumColumn = byAddressLayout ? 1 : 0;
    bool enabled = table->rowCount() > 0 && table->currentRow() >= 0 && table->currentColumn() >= minimumColumn;
    if (enabled) {
        const QTableWidgetItem* id = table->item(table->currentRow(), table->columnCount() - 1);
        enabled = id && !id->text().isEmpty();
    }
    setNavigationEnabled(enabled);
    return enabled;
}

void Form::on_tableWidget_Result_currentCellChanged(int, int, int, int)
{
    updateNavigation();
}

// Goes through the button and not straight to its slot: click() has no effect on a disabled
// button, so the rules of updateNavigation hold for a double click too.
void Form::on_tableWidget_Result_cellDoubleClicked(int row, int column)
{
    // By address the first two columns (subscriber and device) open nothing.
    if (row >= 0 && column >= 0 && (!byAddressLayout || column >= 2))
        ui->toolButton_NavShowDev->click();
}

// Returns 0 when there is no device to act on. Without a usable row it is silent and the buttons
// go off; an id that cannot be read is reported to the user.
qint64 Form::currentDeviceId()
{
    if (!updateNavigation())
        return 0;
    const QTableWidget* table = ui->tableWidget_Result;
    // Text that is no number becomes -1 and is caught by the same test as a zero id.
    const qint64 id = vexa::strToInt64(table->item(table->currentRow(), table->columnCount() - 1)->text(), -1);
    if (id <= 0) {
        vexa::showError(tr("Не найден идентификатор устройства."), messageParent());
        ui->toolButton_NavShowDev->setEnabled(false);
        return 0;
    }
    return id;
}

void Form::on_toolButton_NavShowDev_clicked()
{
    const qint64 device = currentDeviceId();
    if (device <= 0)
        return;
    // Opens the readings at today's date in the day view and passes on the coefficient tick, so
    // the other module starts with the same setting.
    session()->callModule(QLatin1String(kReadingsModule),
                          {{QStringLiteral("DeviceId"), device},
                           {QStringLiteral("CompanyId"), companyId()},
                           {QStringLiteral("TransKoef"), ui->checkBox_TransKoef->isChecked()},
                           {QStringLiteral("Period"), QStringLiteral("day")},
                           {QStringLiteral("Date"), QDate::currentDate().toString(QLatin1String(kDateFormat))}});
}

void Form::on_toolButton_NavElOff_clicked()
{
    // The menu object exists only after initInterface has run.
    if (!devCmd)
        return;
    const qint64 device = currentDeviceId();
    if (device <= 0)
        return;
    const QTableWidget* table = ui->tableWidget_Result;
    // The cell can be used without a null test, because currentDeviceId has just confirmed that it
    // exists in this row.
    const int resourceCode = table->item(table->currentRow(), table->columnCount() - 1)->data(Qt::UserRole).toInt();
    devCmd->showMenu(companyId(), device, resourceCode, QCursor::pos());
}

void Form::on_toolButton_NavTechnical_clicked()
{
    const qint64 device = currentDeviceId();
    if (device > 0)
        session()->callModule(QLatin1String(kTechDataModule), {{QStringLiteral("DeviceId"), device}});
}

// Built from the boxes as they read now. It matches the rows because showUpdateHint disables the
// export once a filter has changed.
QString Form::exportHeader() const
{
    return tr("Организация: ") + ui->comboBox_FilterCompany->currentText() + QLatin1Char('\n') + tr("Адрес: ")
           + ui->comboBox_FilterAddress->currentText() + QLatin1Char('\n') + tr("Ресурс: ")
           + ui->comboBox_FilterRes->currentText() + QLatin1Char('\n') + tr("Дата: ")
           + QDateTime::currentDateTime().toString(QLatin1String(kExportDateFormat));
}

} // namespace plug_meterstatus
