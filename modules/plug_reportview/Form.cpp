/*
 * Runs the report page: the user picks a company, address, template, object, meter and period, and
 * the reply to the "Report" request is turned into HTML and shown. The lists depend on one
 * another: company decides the addresses, address the objects, object the meters, while the
 * template narrows which objects and meters are offered. `objects` and `meters` hold the last
 * replies, and the fill methods draw the boxes from them. The request methods read the current
 * selection, so objects must be requested and filled before meters are. `updating` and the signal
 * blockers keep refills from starting further requests.
 */
#include "Form.h"
#include "ui_Form.h"

#include "DialogTemplates.h"
#include "ReportEngine.h"
#include "ReportTemplate.h"

#include "frame/BusyGuard.h"
#include "frame/CancellableBuild.h"
#include "frame/Fillers.h"
#include "gui/GuiHelpers.h"
#include "gui/HtmlReportOutput.h"
#include "widgets/Dialogs.h"

#include <QDir>
#include <QPrinter>
#include <QSignalBlocker>
#include <QTextDocument>

namespace plug_reportview {

namespace {

const char kScript[] = "client.cgi";
// Accounts with a higher user type do not see the template editor button.
const int kLastEditorAccountType = 129;
// Appended to stateKey() both when a date is stored and when it is read back, so the two places
// must use the same key.
const QString kDateKey = QStringLiteral("dateEdit");
const QString kEndDateKey = QStringLiteral("dateEdit_End");
const QString kRequestDate = QStringLiteral("yyyy-MM-dd");

// A function and not a constant, so the text is translated at the time of use.
QString devicesBusyText()
{
    return QObject::tr("Обновление списка приборов...");
}

// Goes through QVariant so that an id may be a number or a text: requestMeters stores meter ids as
// text. An empty row gives 0, which stands for "nothing selected".
qint64 rowId(const QJsonObject& row)
{
    return row.value(QLatin1String("id")).toVariant().toLongLong();
}

} // namespace

Form::Form(QWidget* parent, module::Interface* module)
    : FormFrame(parent, module)
    , ui(new Ui::Form)
{
    ui->setupUi(this);
    setUpdateBusyText(tr("Запрос таблицы показаний приборов учета..."));
}

Form::~Form()
{
    delete ui;
}

bool Form::initInterface(const QJsonObject&)
{
    for (QComboBox* box :
         {ui->comboBox_FilterAddress, ui->comboBox_FilterReport, ui->comboBox_FilterObject, ui->comboBox_FilterDevice})
        box->clear();
    ui->toolButton_ActPrint->setEnabled(false);
    ui->toolButton_ActExcel->setEnabled(false);
    ui->toolButton_ActTemplates->setVisible(user().userType <= kLastEditorAccountType);
    const bool ready = initFilters();
    // Runs after a failure too, so the boxes and the update button match whatever lists were
    // filled.
    updateButtonStates();
    return ready;
}

// Fills the filters in the order they depend on each other. Company, address and template boxes
// are handed to bindFilter after they are filled; the object and meter boxes are not bound here
// and have slots of their own.
bool Form::initFilters()
{
    QString error;
    if (!talvix::fillCompanyCombo(user(), company(), transport(), ui->comboBox_FilterCompany, &error))
        return fail(error);
    bindFilter(
        ui->comboBox_FilterCompany, [this] { return refillAfterCompany(); }, tr("Обновление списка адресов..."));
    if (ui->comboBox_FilterCompany->currentData().isNull())
        return fail(tr("Не удалось определить организацию"));
    const QDate today = QDate::currentDate();
    // Setting a date raises the change signal, which leads to saveDate; it drops the change while
    // isInitialising() holds.
    ui->dateEdit->setDate(session()->value(stateKey() + kDateKey, today).toDate());
    ui->dateEdit_End->setDate(session()->value(stateKey() + kEndDateKey, today).toDate());
    if (!fillAddresses())
        return false;
    bindFilter(ui->comboBox_FilterAddress, [this] { return refillAfterAddress(); });
    // Templates are needed before the objects are drawn: without a template fillObjectBox offers
    // none, and with no object no meters are requested.
    fillTemplateList();
    bindFilter(
        ui->comboBox_FilterReport, [this] { return refillAfterReport(); }, devicesBusyText());
    if (!requestObjects())
        return false;
    fillObjectBox();
    const bool metersRead = requestMeters();
    fillMeterBox();
    return metersRead;
}

bool Form::fillAddresses()
{
    QString error;
    const qint64 companyId = ui->comboBox_FilterCompany->currentData().toLongLong();
    if (!talvix::fillAddressCombo(user(), transport(), companyId, ui->comboBox_FilterAddress, &error, false))
        return fail(error);
    return true;
}

bool Form::refillAfterCompany()
{
    if (ui->comboBox_FilterCompany->currentData().isNull())
        return fail(tr("Не удалось определить организацию"));
    // If the addresses cannot be read, the objects and meters are not requested at all.
    return fillAddresses() && refillAfterAddress();
}

bool Form::refillAfterAddress()
{
    // A failed list leaves its box empty; the lists after it are still filled.
    const bool objectsRead = requestObjects();
    // Kept before the meter step, so that the error reported at the end is the one from the
    // objects request. With no objects the meter step finds no id and returns true without asking
    // the server.
    const QString objectsError = lastErrorText();
    fillObjectBox();
    const bool metersRead = requestMeters();
    fillMeterBox();
    updateButtonStates();
    if (!objectsRead)
        return fail(objectsError);
    return metersRead;
}

// The objects are not requested again, since the template merely selects among those already read
// for the address. The meters are, because the new filter may have put another object in the box.
bool Form::refillAfterReport()
{
    fillObjectBox();
    const bool metersRead = requestMeters();
    fillMeterBox();
    updateButtonStates();
    return metersRead;
}

// Adds the company to the request being prepared, so it belongs between setCommand and
// sendRequest. With no company selected the parameter is left out.
void Form::addCompanyId()
{
    const QVariant company = ui->comboBox_FilterCompany->currentData();
    if (!company.isNull())
        transport()->addParamInt64(QStringLiteral("CompanyId"), company.toLongLong());
}

qint64 Form::addressId() const
{
    return ui->comboBox_FilterAddress->currentData().toLongLong();
}

// Empties the box and the stored rows before asking, so a failure leaves no objects of an earlier
// address. Having no address is not an error: the list is simply empty.
bool Form::requestObjects()
{
    {
        const QSignalBlocker blocker(ui->comboBox_FilterObject);
        ui->comboBox_FilterObject->clear();
    }
    objects = QJsonArray();
    if (addressId() == 0)
        return true;
    transport()->setCommand(QStringLiteral("Get_ObjectTable"), false);
    transport()->addParamInt64(QStringLiteral("AddressId"), addressId());
    addCompanyId();
    if (!transport()->sendRequest(base_transport::Interface::ResultTable, 0, QLatin1String(kScript)))
        return fail(transport()->errorString());
    objects = transport()->replyData();
    return true;
}

// Reads the meters of the object now selected in the box, so fillObjectBox must have run first.
// With no address or no object it returns true and an empty list.
bool Form::requestMeters()
{
    {
        const QSignalBlocker blocker(ui->comboBox_FilterDevice);
        ui->comboBox_FilterDevice->clear();
    }
    meters = QJsonArray();
    const qint64 objectId = rowId(ui->comboBox_FilterObject->currentData().toJsonObject());
    if (addressId() == 0 || objectId == 0)
        return true;
    transport()->setCommand(QStringLiteral("Get_DeviceTable"), false);
    transport()->addParamInt64(QStringLiteral("AddressId"), addressId());
    transport()->addParamInt64(QStringLiteral("ObjectId"), objectId);
    addCompanyId();
    if (!transport()->sendRequest(base_transport::Interface::ResultTable, 0, QLatin1String(kScript)))
        return fail(transport()->errorString());
    // Keeps the fields used by the box and the report. "resCode" is copied only when the reply has
    // it; fillMeterBox reads a missing one as 0.
    for (const QJsonValue& element : transport()->replyData()) {
        const QJsonObject row = element.toObject();
        QJsonObject meter{{QStringLiteral("id"), QString::number(rowId(row))},
                          {QStringLiteral("modelName"), row.value(QLatin1String("modelName")).toString()},
                          {QStringLiteral("zavNum"), row.value(QLatin1String("zavNum")).toString()}};
        if (row.contains(QLatin1String("resCode")))
            meter.insert(QStringLiteral("resCode"), row.value(QLatin1String("resCode")).toInt());
        meters.append(meter);
    }
    return true;
}

// Lists the templates of the user's data folder, where the editor opens and saves, and then those
// of the program's data folder with the standard prefix. Each item carries the template itself, so
// a file changed on disk takes effect only after this runs again.
void Form::fillTemplateList()
{
    const QSignalBlocker blocker(ui->comboBox_FilterReport);
    ui->comboBox_FilterReport->clear();
    const QString programData = session()->appDir() + QStringLiteral("data") + QDir::separator();
    const QList<ReportTemplate::Listed> templates =
        ReportTemplate::list(session()->dataDir(), QString())
        + ReportTemplate::list(programData, ReportTemplate::kStandardPrefix);
    for (const ReportTemplate::Listed& listed : templates)
        ui->comboBox_FilterReport->addItem(listed.title, listed.object);
}

// Offers the stored objects that the template's filter admits, each with its whole reply row as
// data for the later requests. Signals are blocked, so the caller must refresh the meters itself.
void Form::fillObjectBox()
{
    const QSignalBlocker blocker(ui->comboBox_FilterObject);
    ui->comboBox_FilterObject->clear();
    if (hasTemplate()) {
        // "obj" has two meanings: in a template it is the numeric filter code, in an object row
        // the text shown in the box. The code is compared with the row's "objType".
        const int filterCode = currentTemplate().value(QLatin1String("obj")).toInt(0);
        for (const QJsonValue& element : qAsConst(objects)) {
            const QJsonObject row = element.toObject();
            if (ReportEngine::objectFilterAdmits(filterCode, row.value(QLatin1String("objType")).toInt()))
                ui->comboBox_FilterObject->addItem(row.value(QLatin1String("obj")).toString(), row);
        }
    }
    ui->comboBox_FilterObject->setEnabled(hasTemplate() && ui->comboBox_FilterObject->count() > 0);
}

// Offers the stored meters of the template's resource. For a template with "resCode" 3, a meter
// with 3 is listed, while one with 2 or with none, read as 0, is not.
void Form::fillMeterBox()
{
    const QSignalBlocker blocker(ui->comboBox_FilterDevice);
    ui->comboBox_FilterDevice->clear();
    if (hasTemplate()) {
        const int resCode = currentTemplate().value(QLatin1String("resCode")).toInt(0);
        for (const QJsonValue& element : qAsConst(meters)) {
            const QJsonObject meter = element.toObject();
            if (meter.value(QLatin1String("resCode")).toInt(0) == resCode)
                ui->comboBox_FilterDevice->addItem(meter.value(QLatin1String("modelName")).toString()
                                                       + QStringLiteral("; №")
                                                       + meter.value(QLatin1String("zavNum")).toString(),
                                                   meter);
        }
    }
    ui->comboBox_FilterDevice->setEnabled(hasTemplate() && ui->comboBox_FilterDevice->count() > 0);
}

// From the lists, not from the boxes' enabled state: this runs under the busy window,
// which disables the whole page meanwhile.
void Form::updateButtonStates()
{
    // Without a template the three boxes and the update button are all off; with one, updating
    // also needs an address, an object and a meter.
    const bool ready = hasTemplate();
    const bool hasAddress = ready && ui->comboBox_FilterAddress->count() > 0;
    const bool hasObject = ready && ui->comboBox_FilterObject->count() > 0;
    const bool hasMeter = ready && ui->comboBox_FilterDevice->count() > 0;
    ui->comboBox_FilterAddress->setEnabled(hasAddress);
    ui->comboBox_FilterObject->setEnabled(hasObject);
    ui->comboBox_FilterDevice->setEnabled(hasMeter);
    ui->toolButton_ActUpdate->setEnabled(hasAddress && hasObject && hasMeter);
}

bool Form::hasTemplate() const
{
    return !ui->comboBox_FilterReport->currentData().isNull();
}

// Empty when no template is selected, so the codes read from it fall back to 0.
QJsonObject Form::currentTemplate() const
{
    return ui->comboBox_FilterReport->currentData().toJsonObject();
}

void Form::showUpdateHint()
{
    FormFrame::showUpdateHint();
    // The report on screen no longer matches the filters, so export waits for the next successful
    // updateTable.
    ui->toolButton_ActExcel->setEnabled(false);
}

bool Form::ignoresChanges() const
{
    return isInitialising() || updating;
}

// Stores the choice and reloads the meters of the new object. `updating` covers the refill, so the
// meter box cannot start its own handler.
void Form::on_comboBox_FilterObject_currentIndexChanged(int)
{
    if (ignoresChanges())
        return;
    talvix::BusyGuard busy(session(), devicesBusyText());
    session()->saveComboBox(ui->comboBox_FilterObject, stateKey());
    showUpdateHint();
    updating = true;
    const bool metersRead = requestMeters();
    fillMeterBox();
    updateButtonStates();
    updating = false;
    // The busy window goes before the message is shown, so the two are not up together.
    busy.hide();
    if (!metersRead)
        vexa::showError(lastErrorText(), messageParent());
}

void Form::on_comboBox_FilterDevice_currentIndexChanged(int)
{
    if (ignoresChanges())
        return;
    // The meter is last in the chain: no list depends on it and nothing is requested here.
    showUpdateHint();
    updateButtonStates();
}

// Shared by both date fields: remembers the date for the session state and marks the report as out
// of date.
void Form::saveDate(const QDate& date, const QString& name)
{
    if (ignoresChanges())
        return;
    session()->setValue(stateKey() + name, date);
    showUpdateHint();
}

void Form::on_dateEdit_dateChanged(QDate date)
{
    saveDate(date, kDateKey);
}

void Form::on_dateEdit_End_dateChanged(QDate date)
{
    saveDate(date, kEndDateKey);
}

// The result of the dialog is not looked at, because templates may have been saved several times
// before it was closed. The lists are rebuilt in any case, and the meters requested again, since
// the template now selected may admit another object.
void Form::on_toolButton_ActTemplates_clicked()
{
    {
        DialogTemplates editor(messageParent(), session()->dataDir());
        vexa::execDialog(&editor);
    }
    updating = true;
    talvix::BusyGuard busy(session(), devicesBusyText());
    fillTemplateList();
    showUpdateHint();
    fillObjectBox();
    if (!requestMeters()) {
        busy.hide();
        vexa::showError(lastErrorText(), messageParent());
    }
    fillMeterBox();
    busy.hide();
    updating = false;
    updateButtonStates();
}

// Checks the filters, requests the readings and builds the report. Print and export are switched
// off first and come back only at the end, so every early return leaves them disabled.
bool Form::updateTable()
{
    // A failed refresh leaves no report of earlier filters beside its error.
    ui->textEdit->clear();
    ui->toolButton_ActExcel->setEnabled(false);
    ui->toolButton_ActPrint->setEnabled(false);
    if (ui->comboBox_FilterAddress->count() == 0)
        return fail(tr("Не указан адрес"));
    if (!hasTemplate())
        return fail(tr("Не указан тип отчета"));
    // Reversed dates are swapped in the fields: a start on the 20th with an end on the 10th
    // becomes 10th to 20th. The blockers keep the swap from reaching saveDate, which would store
    // the dates and show the update hint in the middle of the update.
    if (ui->dateEdit_End->date() < ui->dateEdit->date()) {
        const QSignalBlocker startBlocker(ui->dateEdit);
        const QSignalBlocker endBlocker(ui->dateEdit_End);
        const QDate start = ui->dateEdit->date();
        ui->dateEdit->setDate(ui->dateEdit_End->date());
        ui->dateEdit_End->setDate(start);
    }
    const QJsonObject reportTemplate = currentTemplate();
    const QJsonObject objectRow = ui->comboBox_FilterObject->currentData().toJsonObject();
    const QJsonObject device = ui->comboBox_FilterDevice->currentData().toJsonObject();
    transport()->setCommand(QStringLiteral("Report"), false);
    addCompanyId();
    // These parameter names begin in lower case, unlike "AddressId" and "ObjectId" in the list
    // requests; "CompanyId" is the same in both.
    transport()->addParamInt64(QStringLiteral("addressId"), addressId());
    transport()->addParamInt64(QStringLiteral("objectId"), rowId(objectRow));
    transport()->addParamInt64(QStringLiteral("deviceId"), rowId(device));
    transport()->addParamString(QStringLiteral("dateStart"), ui->dateEdit->date().toString(kRequestDate));
    transport()->addParamString(QStringLiteral("dateEnd"), ui->dateEdit_End->date().toString(kRequestDate));
    transport()->addParamInt(QStringLiteral("resCode"), reportTemplate.value(QLatin1String("resCode")).toInt(0));
    transport()->addParamInt(QStringLiteral("obj"), reportTemplate.value(QLatin1String("obj")).toInt(0));
    transport()->addParamInt(QStringLiteral("period"), reportTemplate.value(QLatin1String("period")).toInt(0));
    // Created before the request and alive until the method returns, so it spans both the wait for
    // the reply and the building.
    const talvix::CancellableBuild build(this);
    if (!transport()->sendRequest(base_transport::Interface::ResultTable, 0, QLatin1String(kScript)))
        return fail(transport()->errorString());

    // The engine gets the texts as shown in the boxes along with the rows behind them. hasObject
    // and hasDevice tell it whether there was a selection, which an empty row alone would not make
    // plain.
    ReportFilters filters;
    filters.organisation = ui->comboBox_FilterCompany->currentText();
    filters.address = ui->comboBox_FilterAddress->currentText();
    filters.object = ui->comboBox_FilterObject->currentText();
    filters.objectRow = objectRow;
    filters.hasObject = !ui->comboBox_FilterObject->currentData().isNull();
    filters.device = device;
    filters.hasDevice = !ui->comboBox_FilterDevice->currentData().isNull();
    filters.start = ui->dateEdit->date();
    filters.end = ui->dateEdit_End->date();
    filters.now = QDateTime::currentDateTime();
    QString report;
    // The engine asks keepGoing while it works; a false result is reported as a cancelled build.
    if (!ReportEngine::build(
            reportTemplate, filters, transport()->replyData(), [&build] { return build.keepGoing(); }, &report))
        return fail(tr("Построение отчета отменено."));
    screen.show(ui->textEdit, report);
    ui->toolButton_ActExcel->setEnabled(true);
    ui->toolButton_ActPrint->setEnabled(true);
    ui->label_ActCount->setText(ui->comboBox_FilterReport->currentText());
    return true;
}

void Form::on_toolButton_ActPrint_clicked()
{
    vexa::HtmlReportOutput(QPageLayout::Portrait).preview(this, [this](QPrinter* printer) { on_Print(printer); });
}

void Form::on_Print(QPrinter* printer)
{
    // screen.whole is given this document to use and returns a reference that may point to it, so
    // `whole` must live until printing is done.
    QTextDocument whole;
    vexa::HtmlReportOutput::print(screen.whole(ui->textEdit, &whole), printer);
}

void Form::on_toolButton_ActExcel_clicked()
{
    const vexa::HtmlReportOutput output(QPageLayout::Portrait);
    QTextDocument whole;
    // The export, like printing, takes its document from `screen` and not straight from the text
    // field.
    const QTextDocument& report = screen.whole(ui->textEdit, &whole);
    const auto result = output.save(this, tr("Сохранить отчет"), report, report);
    vexa::HtmlReportOutput::showSaveResult(result, messageParent(), tr("Отчет сохранен"), tr("Отчет не сохранен"));
}

} // namespace plug_reportview
