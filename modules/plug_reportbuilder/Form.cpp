/*
 * Runs the report form: it fills the filters, requests a report and has a sheet class render the
 * reply into the result table and the workbook. A company change refills the addresses and then
 * the devices, while a change of address or report kind reloads the devices. updateTable() starts
 * the workbook, checks the period, sends the request, renders and adds the title, in that order.
 * Export is enabled only at the end of that path and is disabled again as soon as the filters no
 * longer match the table. Filter dates and the export folder are kept in the session.
 */
#include "Form.h"
#include "ui_Form.h"

#include "ElectroSheet.h"
#include "HeatComputerSheet.h"
#include "PremisesSheet.h"
#include "ReportKinds.h"
#include "ReportWorkbook.h"

#include "frame/BusyGuard.h"
#include "frame/Clock.h"
#include "frame/Fillers.h"

#include "gui/GuiHelpers.h"
#include "util/FileUtils.h"
#include "widgets/Dialogs.h"
#include "widgets/TableHelpers.h"

#include <QJsonObject>

namespace plug_reportbuilder {

namespace {

const char kScript[] = "client.cgi";
const char kDevicesCommand[] = "Get_Devices";
const char kReportCommand[] = "Get_Report";
const char kDateFormat[] = "yyyy-MM-dd";
const char kExportFolderKey[] = "base_tableexport_dir";
// Accounts with a userType up to and including this value send a CompanyId; higher ones send none.
const ushort kLastCompanyAccount = 128;
const int kHeatResourceCode = 6;
// Longest allowed distance in days between the two dates, with and without the hour box checked.
const qint64 kHourlyPeriodDays = 32;
const qint64 kPeriodDays = 365;
// Hours covered by one archive row, passed to HeatComputerSheet as text for its hours column and
// its total.
const char kHourlyRowHours[] = "1";
const char kDailyRowHours[] = "24";

} // namespace

Form::Form(QWidget* parent, module::Interface* module)
    : FormFrame(parent, module)
    , ui(new Ui::Form)
{
    ui->setupUi(this);
    // The workbook keeps working on the result table, which exists only after setupUi().
    workbook = std::make_unique<ReportWorkbook>(ui->tableWidget_Result);
    setUpdateBusyText(tr("Запрос таблицы показаний приборов учета..."));
    enableCopyKeys();
}

// Defined here because ReportWorkbook is only forward declared in the header and unique_ptr needs
// the complete type to delete it. The table itself is a child widget and is destroyed later by the
// base class, after the workbook.
Form::~Form()
{
    delete ui;
}

// Order matters: the report kinds come first because loadDevices() asks for the current kind, then
// the company, which fillAddresses() needs, then the addresses, which the device request needs. A
// failure at any step ends the set-up and leaves the later filters unfilled.
bool Form::initInterface(const QJsonObject&)
{
    ui->comboBox_FilterAddress->clear();
    ui->comboBox_FilterReport->clear();
    vexa::clearTable(ui->tableWidget_Result);
    ui->toolButton_ActExcel->setEnabled(false);
    ui->dateEdit->setDate(talvix::Clock::today());

    // Items are added in kind order, so an item's position is its kind number, and reportKind()
    // relies on that. Sorting the list or putting an item in front would select the wrong report.
    for (int kind = 0; kind < kReportKindCount; ++kind)
        ui->comboBox_FilterReport->addItem(reportKindText(kind), reportObjectType(kind));
    bindFilter(ui->comboBox_FilterReport, [this] { return loadDevices(); });

    QString error;
    if (!talvix::fillCompanyCombo(user(), company(), transport(), ui->comboBox_FilterCompany, &error))
        return fail(error);
    // The devices are reloaded also when the address refill failed.
    bindFilterSteps(ui->comboBox_FilterCompany, {[this] { return fillAddresses(); }, [this] { return loadDevices(); }},
                    tr("Обновление списка адресов..."));
    if (ui->comboBox_FilterCompany->currentData().isNull())
        return fail(tr("Не удалось определить организацию."));

    // Restores the dates under the same keys that saveDate() writes, with today where nothing is
    // stored.
    for (QDateEdit* edit : {ui->dateEdit, ui->dateEdit_End})
        edit->setDate(session()->value(stateKey() + edit->objectName(), talvix::Clock::today()).toDate());

    if (!fillAddresses())
        return false;
    bindFilter(ui->comboBox_FilterAddress, [this] { return loadDevices(); });
    bindFilter(ui->comboBox_FilterDevice);
    return loadDevices();
}

bool Form::fillAddresses()
{
    QString error;
    const qint64 companyId = ui->comboBox_FilterCompany->currentData().toLongLong();
    if (ui->comboBox_FilterCompany->currentData().isNull())
        return fail(tr("Не удалось определить организацию."));
    // fail() runs only when the refill returned false, and its own false becomes the result.
    return talvix::fillAddressCombo(user(), transport(), companyId, ui->comboBox_FilterAddress, &error, false)
           || fail(error);
}

// The table no longer matches the filters once the hint is shown, so its workbook must not be
// exported until the next update.
void Form::showUpdateHint()
{
    FormFrame::showUpdateHint();
    ui->toolButton_ActExcel->setEnabled(false);
}

int Form::reportKind() const
{
    return ui->comboBox_FilterReport->currentIndex();
}

int Form::kindObjectType() const
{
    return ui->comboBox_FilterReport->currentData().toInt();
}

void Form::addCompanyParameter()
{
    if (user().userType > kLastCompanyAccount)
        return;
    const QVariant company = ui->comboBox_FilterCompany->currentData();
    // Without a chosen company the parameter is still sent, with the value 0.
    transport()->addParamInt64(QStringLiteral("CompanyId"), company.isNull() ? 0 : company.toLongLong());
}

void Form::setDeviceFilterEnabled(bool enabled)
{
    ui->comboBox_FilterDevice->setEnabled(enabled);
    ui->label_Dev->setEnabled(enabled);
    ui->checkBox_Hour->setEnabled(enabled);
}

// Reloads the device list for the current company, address and kind. An empty reply counts as
// success, while a failed request or an item that is not an object returns false, with the devices
// added before that item left in the list.
bool Form::loadDevices()
{
    ui->comboBox_FilterDevice->clear();
    if (!reportNeedsDevice(reportKind())) {
        setDeviceFilterEnabled(false);
        // The hour box also sets the period limit and the HourReport parameter, so it must not
        // stay checked while it is disabled.
        ui->checkBox_Hour->setChecked(false);
        ui->dateEdit_End->setVisible(true);
        ui->label_Defis->setVisible(true);
        return true;
    }
    // Lives until the function returns, so it covers both the request and the filling of the list.
    talvix::BusyGuard busy(session(), tr("Чтение списка устройств..."));
    transport()->setCommand(QLatin1String(kDevicesCommand), false);
    addCompanyParameter();
    transport()->addParamInt(QStringLiteral("ResCode"), kHeatResourceCode);
    const QVariant address = ui->comboBox_FilterAddress->currentData();
    if (address.isNull())
        return fail(tr("Не удалось определить параметры адреса."));
    transport()->addParamInt64(QStringLiteral("AddressId"), address.toLongLong());
    transport()->addParamInt(QStringLiteral("ObjType"), kindObjectType());
    if (!transport()->sendRequest(base_transport::Interface::ResultTable, 0, QLatin1String(kScript)))
        return fail(transport()->errorString());
    const QJsonArray devices = transport()->replyData();
    if (devices.isEmpty()) {
        // This item carries no data, so addReportParameters() finds a null device and refuses a
        // heat computer report instead of sending the text's position or a zero id.
        ui->comboBox_FilterDevice->addItem(tr("Устройства не найдены"));
        ui->comboBox_FilterDevice->setCurrentIndex(0);
        return true;
    }
    for (const QJsonValue& value : devices) {
        if (!value.isObject())
            return fail(tr("Неправильный формат данных"));
        const QJsonObject device = value.toObject();
        // The id is stored as item data and becomes the DeviceId of the report request.
        ui->comboBox_FilterDevice->addItem(device.value(QLatin1String("modelName")).toString()
                                               + QStringLiteral(",  Зав.№")
                                               + device.value(QLatin1String("zavNum")).toString(),
                                           device.value(QLatin1String("id")).toVariant());
    }
    session()->restoreComboBox(ui->comboBox_FilterDevice, stateKey());
    setDeviceFilterEnabled(true);
    ui->label_Defis->setVisible(!ui->checkBox_Hour->isChecked());
    ui->dateEdit_End->setVisible(!ui->checkBox_Hour->isChecked());
    return true;
}

// A period chosen backwards is put in order in the two edits, as the program's own change.
bool Form::checkPeriod()
{
    if (ui->dateEdit->date() > ui->dateEdit_End->date()) {
        // While the flag is set, saveDate() ignores the date changes, so the swap neither stores
        // dates nor shows the update hint. The former value is put back rather than false, because
        // the caller may already be initialising.
        const bool initialising = isInitialising();
        setInitialising(true);
        const QDate start = ui->dateEdit_End->date();
        ui->dateEdit_End->setDate(ui->dateEdit->date());
        ui->dateEdit->setDate(start);
        setInitialising(initialising);
    }
    // The difference does not count the first day: with the hour box checked, 1 June to 3 July is
    // 32 days and passes, 4 July is 33 and fails. Equal dates give 0.
    const qint64 limit = ui->checkBox_Hour->isChecked() ? kHourlyPeriodDays : kPeriodDays;
    return ui->dateEdit->date().daysTo(ui->dateEdit_End->date()) <= limit
           || fail(tr("Слишком большой период выборки."));
}

// Builds the Get_Report request but does not send it. A false result means updateTable() must
// stop, since the parameters are then incomplete.
bool Form::addReportParameters()
{
    const int kind = reportKind();
    transport()->setCommand(QLatin1String(kReportCommand), true);
    addCompanyParameter();
    transport()->addParamString(QStringLiteral("StartDate"), ui->dateEdit->date().toString(QLatin1String(kDateFormat)));
    transport()->addParamString(QStringLiteral("EndDate"),
                                ui->dateEdit_End->date().toString(QLatin1String(kDateFormat)));
    const QVariant address = ui->comboBox_FilterAddress->currentData();
    if (address.isNull())
        return fail(tr("Не удалось определить параметры адреса."));
    transport()->addParamInt64(QStringLiteral("AddressId"), address.toLongLong());
    // A kind without a renderer is refused here, before any request is made for it.
    if (reportRenderer(kind) == Renderer::None)
        return fail(tr("Указанный тип отчета в разработке."));
    transport()->addParamInt(QStringLiteral("ResCode"), reportResourceCode(kind));
    transport()->addParamInt(QStringLiteral("ObjType"), kindObjectType());
    if (!isHeatComputerKind(kind))
        return true;
    const QVariant device = ui->comboBox_FilterDevice->currentData();
    if (device.isNull())
        return fail(tr("Не указан прибор учета."));
    transport()->addParamInt64(QStringLiteral("DeviceId"), device.toLongLong());
    // The parameter is present only for hourly reports; a daily one is requested by leaving it
    // out.
    if (ui->checkBox_Hour->isChecked())
        transport()->addParamString(QStringLiteral("HourReport"), QStringLiteral("TRUE"));
    return true;
}

bool Form::updateTable()
{
    // Checked before anything is cleared, so without an address the previous table stays on
    // screen.
    if (ui->comboBox_FilterAddress->count() == 0)
        return fail(tr("Не указан адрес."));
    // Everything from the last report is reset before the period and the parameters are checked,
    // so a later failure cannot leave an old report that looks current or can be exported.
    vexa::clearTable(ui->tableWidget_Result);
    ui->toolButton_ActExcel->setEnabled(false);
    workbook->startXml(reportKind());
    if (!checkPeriod() || !addReportParameters())
        return false;
    if (!transport()->sendRequest(base_transport::Interface::ResultTable, 0, QLatin1String(kScript)))
        return fail(transport()->errorString());
    // Stays false for Renderer::None, so no title is added and export stays disabled.
    bool rendered = false;
    switch (reportRenderer(reportKind())) {
    case Renderer::Electro:
        rendered = fillElectroTable();
        break;
    case Renderer::Premises:
        rendered = fillPremisesTable();
        break;
    case Renderer::HeatComputer:
        rendered = fillHeatComputerTable();
        break;
    case Renderer::None:
        break;
    }
    if (!rendered)
        return false;
    // For kinds without a device the text is empty, because loadDevices() has cleared that list.
    workbook->addXmlTitle({ui->comboBox_FilterCompany->currentText(), ui->comboBox_FilterAddress->currentText(),
                           ui->comboBox_FilterDevice->currentText(), ui->dateEdit->date(), ui->dateEdit_End->date(),
                           talvix::Clock::now()});
    ui->toolButton_ActExcel->setEnabled(true);
    return true;
}

void Form::showMeterCount(int count)
{
    ui->label_ActCount->setText(tr("Всего приборов учета: ") + QString::number(count));
}

// The sheet is needed only while rendering: its output goes into the table and the workbook, and
// only the meter count is taken from it.
bool Form::fillElectroTable()
{
    ElectroSheet sheet(ui->tableWidget_Result, workbook.get(), kindObjectType());
    if (!sheet.fill(transport()->replyData()))
        return fail(tr("Неверная структура данных"));
    showMeterCount(sheet.meterCount());
    return true;
}

bool Form::fillPremisesTable()
{
    PremisesSheet sheet(ui->tableWidget_Result, workbook.get(), kindObjectType());
    if (!sheet.fill(transport()->replyData()))
        return fail(tr("Неверная структура данных"));
    showMeterCount(sheet.meterCount());
    return true;
}

bool Form::fillHeatComputerTable()
{
    HeatComputerSheet sheet(ui->tableWidget_Result, workbook.get(), reportKind(),
                            QLatin1String(ui->checkBox_Hour->isChecked() ? kHourlyRowHours : kDailyRowHours));
    // This sheet distinguishes its failures, so its own text is reported instead of a fixed one.
    if (!sheet.fill(transport()->replyData()))
        return fail(sheet.lastError());
    // The report covers the one chosen heat computer; the update hint goes with the old table.
    showMeterCount(1);
    return true;
}

void Form::on_toolButton_ActExcel_clicked()
{
    // For the water summary kind a click does nothing.
    if (reportKind() != kWaterSummaryKind)
        exportXml();
}

void Form::exportXml()
{
    const QString key = QLatin1String(kExportFolderKey);
    const QString fileName =
        vexa::getSaveFileName(this, tr("Export to file"), session()->value(key, QString()).toString(),
                              tr("File in XML format") + QStringLiteral(" (*.xml);;"));
    if (fileName.isEmpty())
        return;
    // The folder is stored before writing, so it is remembered even when the write fails. A
    // cancelled dialog leaves it unchanged.
    session()->setValue(key, vexa::filePathFromFileName(fileName, true));
    QString error;
    if (!workbook->write(fileName, &error)) {
        vexa::showError(error, messageParent());
        return;
    }
    if (vexa::showConfirmation(tr("Файл сохранен. Открыть сейчас?"), messageParent()))
        vexa::openLocalFileOrSay(fileName, messageParent());
}

// Common to both date edits; the object name makes the session key, so renaming an edit loses its
// stored date.
void Form::saveDate(QWidget* edit, const QDate& date)
{
    if (isInitialising())
        return;
    session()->setValue(stateKey() + edit->objectName(), date);
    showUpdateHint();
}

// Qt connects this slot and the next by name during setupUi(), so renaming the widget or the slot
// breaks the connection without a compile error.
void Form::on_dateEdit_dateChanged(QDate date)
{
    saveDate(ui->dateEdit, date);
}

void Form::on_dateEdit_End_dateChanged(QDate date)
{
    saveDate(ui->dateEdit_End, date);
}

} // namespace plug_reportbuilder
