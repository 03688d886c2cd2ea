/*
 * Drives the report form: the user picks an organisation, an address, a report kind and dates, and
 * the form requests the readings, has them drawn as HTML and puts that on screen, on paper or in a
 * file. Lists are filled in order of dependency, companies before addresses before devices, and a
 * changed filter reloads the devices. An update checks the dates, sends one or two requests and
 * hands a snapshot of the form's state to the sheet class for the kind. The resulting HTML is
 * kept, and screen, print and save each wrap it in a style sheet.
 */
#include "Form.h"
#include "ui_Form.h"

#include "ElectricitySheets.h"
#include "HeatSheet.h"
#include "SheetCells.h"
#include "WaterSheets.h"

#include "frame/BusyGuard.h"
#include "frame/Clock.h"
#include "frame/Fillers.h"
#include "gui/HtmlReportOutput.h"
#include "util/DateLocale.h"
#include "widgets/Dialogs.h"

#include <QPrinter>
#include <QScrollBar>
#include <QTextDocument>

namespace plug_reportsheets {

namespace {

const char kScript[] = "client.cgi";
// Highest account type that names its company in a request: 128 still sends CompanyId, 129 does
// not, see addCompanyId().
const quint8 kLastSystemAccountType = 128;
const int kRegisterKind = 6;
const int kFirstHeatKind = 7;
const int kColdWaterHeatKind = 7;
// Limits on the difference between end and start date, so 365 admits 366 calendar dates counting
// both ends, and 32 admits 33.
const int kMaxDays = 365;
const int kMaxHourlyDays = 32;
const QString kRequestDate = QStringLiteral("yyyy-MM-dd");
const QString kPeriodDate = QStringLiteral("dd.MM.yyyy");
const QString kMonthFormat = QStringLiteral("MMMM yyyy");

// Font sizes have to be written as "9pt" here, because printStyle() finds them by exactly that
// text; a size written differently would not shrink on paper.
const QString kScreenCss = QStringLiteral(
    "* { background-color: #ffffff; color: #000000; font-family: Tahoma, Arial, Sans; font-size: 9pt; }"
    "p { text-indent: 0; text-align: left; font-size: 9pt; }table { font-size: 9pt; }"
    "td { vertical-align: middle; font-size: 9pt; }"
    "th { background-color: #dedede; vertical-align: middle; text-align: center; font-weight: bold; font-size: 9pt; }"
    "table.report, table#rep { border-width: 1px; border-color: #101010; border-style: solid; }");

struct ReportKind
{
    const char* title;
    int objType;
    // Sent as ResCode by updateTable(), except for the register, which asks for codes 2 and 3 in
    // turn.
    int resCode;
};

// The position is the kind number, and comparisons elsewhere fix the order: 0 to 3 are
// electricity, 4 and 5 single water sheets, 6 the water register, 7 to 9 the heat computer. An
// entry added in the middle shifts the kinds after it and needs updateTable(), periodCaption(),
// orientation() and the sheet classes changed too.
const ReportKind kReportKinds[] = {
    {QT_TR_NOOP("Электроэнергия: жилые, нежилые помещения и МОП"), 0, 4},
    {QT_TR_NOOP("Электроэнергия: жилые помещения"), 3, 4},
    {QT_TR_NOOP("Электроэнергия: нежилые помещения"), 5, 4},
    {QT_TR_NOOP("Электроэнергия: общедомовые ПУ"), 8, 4},
    {QT_TR_NOOP("Холодная вода: нежилые помещения"), 5, 2},
    {QT_TR_NOOP("Горячая вода: нежилые помещения"), 5, 3},
    {QT_TR_NOOP("Холодная и горячая вода по жилым, нежилым помещениям и МОП"), 0, 2},
    {QT_TR_NOOP("Холодная вода по ОДПУ"), 8, 6},
    {QT_TR_NOOP("Теплоноситель на приготовление горячей воды"), 8, 6},
    {QT_TR_NOOP("Тепловая энергия из водяной системы"), 8, 6},
};

// The paper's texts are a point smaller; its borders stay as thin as on screen, since the
// paper is laid out at the screen's resolution.
QString printStyle()
{
    QString css = kScreenCss;
    return css.replace(QLatin1String("9pt"), QLatin1String("8pt"));
}

} // namespace

Form::Form(QWidget* parent, module::Interface* module)
    : FormFrame(parent, module)
    , ui(new Ui::Form)
    , build(this)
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
    ui->comboBox_FilterAddress->clear();
    ui->comboBox_FilterReport->clear();
    ui->toolButton_ActSave->setEnabled(false);
    ui->toolButton_ActPrint->setEnabled(false);
    ui->textEdit->clear();
    // Loaded before the lists are filled, since fillCompanies() and getDevices() read their preset
    // choices from it.
    site = SiteSettings::load(session()->settingsFileName());
    reportKind = 0;
    reportHtml.clear();
    screenCss = kScreenCss;
    printCss = printStyle();
    ui->dateEdit->setDate(talvix::Clock::today());
    fillReportKinds();
    if (!fillCompanies())
        return false;
    restoreDates();
    if (!fillAddresses())
        return false;
    bindFilter(ui->comboBox_FilterAddress, [this] { return getDevices(); });
    return getDevices();
}

void Form::fillReportKinds()
{
    // Items are added in table order, so the list's current index serves directly as the kind and
    // as an index into kReportKinds.
    for (const ReportKind& kind : kReportKinds)
        ui->comboBox_FilterReport->addItem(tr(kind.title), kind.objType);
    bindFilter(ui->comboBox_FilterReport, [this] { return getDevices(); });
}

bool Form::fillCompanies()
{
    QString error;
    if (!talvix::fillCompanyCombo(user(), company(), transport(), ui->comboBox_FilterCompany, &error))
        return fail(error);
    // An organisation change saves the new address and reloads the devices, also after a
    // failed address refill.
    bindFilterSteps(ui->comboBox_FilterCompany, {[this] { return refillAddresses(); }, [this] { return getDevices(); }},
                    tr("Обновление списка адресов..."));
    // The site's organisation is chosen over a saved one, and, chosen while initialising,
    // is not saved.
    const int preset =
        site.presetOrganisation.isEmpty() ? -1 : ui->comboBox_FilterCompany->findText(site.presetOrganisation);
    // A preset found in the list locks the choice; one that is missing gives -1 and leaves the
    // list open to the user.
    if (preset >= 0) {
        ui->comboBox_FilterCompany->setCurrentIndex(preset);
        ui->comboBox_FilterCompany->setEnabled(false);
    }
    if (ui->comboBox_FilterCompany->currentData().isNull())
        return fail(tr("Не удалось определить организацию."));
    return true;
}

bool Form::refillAddresses()
{
    const bool filled = fillAddresses();
    session()->saveComboBox(ui->comboBox_FilterAddress, stateKey());
    return filled;
}

bool Form::fillAddresses()
{
    QString error;
    const qint64 companyId = ui->comboBox_FilterCompany->currentData().toLongLong();
    if (!talvix::fillAddressCombo(user(), transport(), companyId, ui->comboBox_FilterAddress, &error, false))
        return fail(error);
    return true;
}

void Form::restoreDates()
{
    // The keys are the same stateKey() plus widget name that saveState() writes. With nothing
    // saved, both dates are today and month mode is on.
    const QDate today = talvix::Clock::today();
    const QString key = stateKey();
    ui->dateEdit->setDate(session()->value(key + ui->dateEdit->objectName(), today).toDate());
    ui->dateEdit_End->setDate(session()->value(key + ui->dateEdit_End->objectName(), today).toDate());
    ui->radioButton_Month->setChecked(session()->value(key + ui->radioButton_Month->objectName(), true).toBool());
    ui->radioButton_Period->setChecked(session()->value(key + ui->radioButton_Period->objectName(), false).toBool());
    // Called outright because toggled() is not emitted when a button already has the restored
    // state.
    applyMode();
}

void Form::applyMode()
{
    // In month mode the single date edit shows only month and year. The widget still holds a day,
    // but reportDates() ignores it.
    const bool month = ui->radioButton_Month->isChecked();
    ui->dateEdit_End->setVisible(!month);
    ui->label_Defis->setVisible(!month);
    ui->dateEdit->setDisplayFormat(month ? kMonthFormat : kPeriodDate);
}

bool Form::getDevices()
{
    ui->comboBox_FilterDevice->clear();
    // Kinds below the heat ones need no device. The hourly tick must be cleared as well as
    // disabled, because reportDates() reads it for every kind and would otherwise hold, say, a
    // water report to 32 days.
    if (ui->comboBox_FilterReport->currentIndex() < kFirstHeatKind) {
        for (QWidget* widget : {static_cast<QWidget*>(ui->comboBox_FilterDevice), static_cast<QWidget*>(ui->label_Dev),
                                static_cast<QWidget*>(ui->checkBox_Hour)})
            widget->setEnabled(false);
        ui->checkBox_Hour->setChecked(false);
        return true;
    }
    talvix::BusyGuard busy(session(), tr("Чтение списка устройств..."));
    transport()->setCommand(QStringLiteral("Get_Devices"), false);
    addCompanyId();
    transport()->addParamInt(QStringLiteral("ResCode"), 6);
    const QVariant address = ui->comboBox_FilterAddress->currentData();
    // Checked before the conversion, which would turn a missing address into id 0.
    if (address.isNull())
        return fail(tr("Не удалось определить параметры адреса."));
    transport()->addParamInt64(QStringLiteral("AddressId"), address.toLongLong());
    transport()->addParamInt(QStringLiteral("ObjType"), ui->comboBox_FilterReport->currentData().toInt());
    if (!transport()->sendRequest(base_transport::Interface::ResultTable, 0, QLatin1String(kScript)))
        return fail(transport()->errorString());
    const QJsonArray rows = transport()->replyData();
    if (rows.isEmpty()) {
        // The placeholder carries no data, so updateTable() refuses a heat report while it is
        // selected.
        ui->comboBox_FilterDevice->addItem(tr("Устройства не найдены"));
        return true;
    }
    // Positions of the preset meters. They fit the combo box because it was cleared above and gets
    // one item per row; -1 means not found, and of equal serials the last one wins.
    int coldWater = -1;
    int heat = -1;
    for (int index = 0; index < rows.size(); ++index) {
        if (!rows.at(index).isObject())
            return fail(tr("Неправильный формат данных"));
        const QJsonObject row = rows.at(index).toObject();
        const QString serial = row.value(QLatin1String("zavNum")).toString();
        ui->comboBox_FilterDevice->addItem(row.value(QLatin1String("modelName")).toString() + ",  Зав.№" + serial,
                                           row.value(QLatin1String("id")).toVariant());
        // An unset preset is skipped, or it would match a device that came without a serial.
        if (!site.presetSerialColdWater.isEmpty() && serial == site.presetSerialColdWater)
            coldWater = index;
        if (!site.presetSerialHeat.isEmpty() && serial == site.presetSerialHeat)
            heat = index;
    }
    // Kind 7 takes the cold water preset, kinds 8 and 9 the heat one.
    const int kind = ui->comboBox_FilterReport->currentIndex();
    if (kind == kColdWaterHeatKind && coldWater >= 0)
        ui->comboBox_FilterDevice->setCurrentIndex(coldWater);
    else if (kind > kColdWaterHeatKind && heat >= 0)
        ui->comboBox_FilterDevice->setCurrentIndex(heat);
    ui->comboBox_FilterDevice->setEnabled(false);
    ui->label_Dev->setEnabled(true);
    ui->checkBox_Hour->setEnabled(true);
    return true;
}

void Form::addCompanyId()
{
    if (user().userType > kLastSystemAccountType)
        return;
    // A missing company is sent as 0 rather than left out.
    const QVariant company = ui->comboBox_FilterCompany->currentData();
    transport()->addParamInt64(QStringLiteral("CompanyId"), company.isNull() ? 0 : company.toLongLong());
}

QString Form::periodCaption() const
{
    // The wording depends on reportKind, so updateTable() sets that before a sheet is drawn.
    // Reversed dates are put in order, as reportDates() does for the request.
    const QDate start = ui->dateEdit->date();
    if (!ui->radioButton_Month->isChecked()) {
        const QDate end = ui->dateEdit_End->date();
        return qMin(start, end).toString(kPeriodDate) + " - " + qMax(start, end).toString(kPeriodDate);
    }
    // Kinds 4 and 5 show the month in digits: March 2024 gives "за 03-2024".
    if (reportKind == 4 || reportKind == 5)
        return tr("за ") + start.toString(QStringLiteral("MM-yyyy"));
    if (reportKind >= kFirstHeatKind)
        return tr("за ") + vexa::monthYearText(start, QStringLiteral("-")).toUpper();
    return tr("за ") + vexa::monthYearText(start).toUpper();
}

QString Form::formatNumber(const QString& text, int decimals)
{
    return SheetCells::formatNumber(text, decimals);
}

bool Form::reportDates(QDate* start, QDate* end)
{
    // A report month runs from the 25th of the month before to the 24th of the chosen one: any day
    // in March 2024 gives 2024-02-25 to 2024-03-24, and January starts in December of the previous
    // year.
    if (ui->radioButton_Month->isChecked()) {
        const QDate chosen = ui->dateEdit->date();
        *end = QDate(chosen.year(), chosen.month(), 24);
        const QDate previous = end->addMonths(-1);
        *start = QDate(previous.year(), previous.month(), 25);
    } else {
        *start = qMin(ui->dateEdit->date(), ui->dateEdit_End->date());
        *end = qMax(ui->dateEdit->date(), ui->dateEdit_End->date());
    }
    // A month range is at most 30 days by daysTo(), so only a free period can exceed either limit.
    const int limit = ui->checkBox_Hour->isChecked() ? kMaxHourlyDays : kMaxDays;
    return start->daysTo(*end) <= limit || fail(tr("Слишком большой период выборки."));
}

bool Form::sendReport(int resCode, const QDate& start, const QDate& end)
{
    transport()->setCommand(QStringLiteral("Get_Report"), true);
    addCompanyId();
    transport()->addParamString(QStringLiteral("StartDate"), start.toString(kRequestDate));
    transport()->addParamString(QStringLiteral("EndDate"), end.toString(kRequestDate));
    transport()->addParamInt64(QStringLiteral("AddressId"), ui->comboBox_FilterAddress->currentData().toLongLong());
    transport()->addParamInt(QStringLiteral("ResCode"), resCode);
    transport()->addParamInt(QStringLiteral("ObjType"), ui->comboBox_FilterReport->currentData().toInt());
    if (reportKind >= kFirstHeatKind) {
        transport()->addParamInt64(QStringLiteral("DeviceId"), ui->comboBox_FilterDevice->currentData().toLongLong());
        // HourReport is left out of a daily request instead of being sent as false.
        if (ui->checkBox_Hour->isChecked())
            transport()->addParamString(QStringLiteral("HourReport"), QStringLiteral("TRUE"));
    }
    return transport()->sendRequest(base_transport::Interface::ResultTable, 0, QLatin1String(kScript))
           || fail(transport()->errorString());
}

bool Form::updateTable()
{
    if (ui->comboBox_FilterAddress->count() == 0)
        return fail(tr("Не указан адрес."));
    // From here on the old report is gone and the buttons stay off until a new one is drawn, so a
    // failed update leaves nothing stale to print or save.
    ui->textEdit->clear();
    ui->textEdit->document()->setDocumentMargin(10);
    ui->toolButton_ActSave->setEnabled(false);
    ui->toolButton_ActPrint->setEnabled(false);
    reportHtml.clear();
    QDate start;
    QDate end;
    if (!reportDates(&start, &end))
        return false;
    if (ui->comboBox_FilterAddress->currentData().isNull())
        return fail(tr("Не удалось определить параметры адреса."));
    // Fixed here for the whole report: caption, drawing and later the page orientation use this
    // value, not the list's current choice, which may change while the report is shown.
    reportKind = ui->comboBox_FilterReport->currentIndex();
    build.start();
    bool drawn = false;
    if (reportKind == kRegisterKind) {
        if (!sendReport(2, start, end))
            return false;
        // Held in its own array before the second request reuses the transport.
        QJsonArray cold = transport()->replyData();
        if (!sendReport(3, start, end))
            return false;
        QJsonArray hot = transport()->replyData();
        drawn = renderWaterRegister(cold, hot);
    } else {
        if (reportKind >= kFirstHeatKind && ui->comboBox_FilterDevice->currentData().isNull())
            return fail(tr("Не указан прибор учета."));
        if (!sendReport(kReportKinds[reportKind].resCode, start, end))
            return false;
        drawn = reportKind < 4               ? renderElectricitySheet()
                : reportKind < kRegisterKind ? renderWaterSheet()
                                             : renderHeatSheet();
    }
    // A false result has two causes. A cancelled build gets its own message here; for a malformed
    // reply sheetFault() has already called fail().
    if (!drawn)
        return build.cancelled() ? fail(tr("Построение отчета отменено.")) : false;
    ui->toolButton_ActSave->setEnabled(true);
    ui->toolButton_ActPrint->setEnabled(true);
    return showReport();
}

SheetContext Form::sheetContext() const
{
    SheetContext context;
    context.kind = reportKind;
    context.monthMode = ui->radioButton_Month->isChecked();
    context.hourly = ui->checkBox_Hour->isChecked();
    context.caption = periodCaption();
    context.organisation = ui->comboBox_FilterCompany->currentText();
    context.address = ui->comboBox_FilterAddress->currentText();
    context.now = talvix::Clock::now();
    context.site = site;
    // The callback captures this form, so a context must not outlive it. The sheets can poll it to
    // learn whether to stop drawing.
    context.keepGoing = [this] { return build.keepGoing(); };
    return context;
}

bool Form::sheetFault()
{
    return fail(tr("Неверная структура данных"));
}

void Form::showDeviceCount(int count)
{
    ui->label_ActCount->setText(tr("Всего приборов учета: ") + QString::number(count));
}

bool Form::renderElectricitySheet()
{
    int count = 0;
    if (!ElectricitySheets::render(sheetContext(), transport()->replyData(), &reportHtml, &count))
        return sheetFault();
    showDeviceCount(count);
    return true;
}

bool Form::renderWaterSheet()
{
    int count = 0;
    if (!WaterSheets::renderSheet(sheetContext(), transport()->replyData(), &reportHtml, &count))
        return sheetFault();
    showDeviceCount(count);
    return true;
}

bool Form::renderWaterRegister(QJsonArray& cold, QJsonArray& hot)
{
    return WaterSheets::renderRegister(sheetContext(), cold, hot, &reportHtml) || sheetFault();
}

bool Form::renderHeatSheet()
{
    // The heat sheet appends to reportHtml, so it relies on updateTable() having emptied it; a
    // failed call may leave part of a sheet there.
    if (!HeatSheet::render(sheetContext(), transport()->replyData(), &reportHtml))
        return sheetFault();
    // The sheet covers the one chosen heat computer; the update hint goes with the old report.
    showDeviceCount(1);
    return true;
}

QString Form::document(const QString& css) const
{
    // The body is the same for each output and only the style sheet differs, so printing needs no
    // new request or drawing.
    return "<!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 4.0//EN\" \"http://www.w3.org/TR/REC-html40/strict.dtd\">"
           "<html><head><meta name=\"qrichtext\" content=\"1\" /><style type=\"text/css\">"
           + css + "</style></head><body>" + reportHtml + "</body></html>";
}

bool Form::showReport()
{
    screen.show(ui->textEdit, document(screenCss));
    ui->textEdit->verticalScrollBar()->setValue(ui->textEdit->verticalScrollBar()->minimum());
    return true;
}

QPageLayout::Orientation Form::orientation() const
{
    // Kind 0 and the heat sheets are upright, kinds 1 to 6 lie across. The kind is that of the
    // drawn report.
    return reportKind == 0 || reportKind >= kFirstHeatKind ? QPageLayout::Portrait : QPageLayout::Landscape;
}

void Form::on_toolButton_ActPrint_clicked()
{
    vexa::HtmlReportOutput(orientation()).preview(this, [this](QPrinter* printer) { on_Print(printer); });
}

void Form::on_Print(QPrinter* printer)
{
    QTextDocument paper;
    // A separate document with the print style, so the view keeps its own document and larger
    // font.
    paper.setHtml(document(printCss));
    vexa::HtmlReportOutput::print(paper, printer);
}

void Form::on_toolButton_ActSave_clicked()
{
    QTextDocument paper;
    paper.setHtml(document(printCss));
    const vexa::HtmlReportOutput output(orientation());
    // The view may hold only the first rows of a long sheet, so the full screen document is taken
    // from the screen part. This local is handed over for it and has to live until save() returns.
    QTextDocument whole;
    const auto result = output.save(this, tr("Сохранить отчет"), paper, screen.whole(ui->textEdit, &whole));
    vexa::HtmlReportOutput::showSaveResult(result, messageParent(), tr("Отчет сохранен"), tr("Отчет не сохранен"));
}

void Form::saveState(const QString& name, const QVariant& value)
{
    // Restoring sets the widgets, and their change signals arrive here; without this check it
    // would write the state back and ask for an update.
    if (isInitialising())
        return;
    session()->setValue(stateKey() + name, value);
    showUpdateHint();
}

void Form::on_dateEdit_dateChanged(QDate date)
{
    saveState(ui->dateEdit->objectName(), date);
}

void Form::on_dateEdit_End_dateChanged(QDate date)
{
    saveState(ui->dateEdit_End->objectName(), date);
}

void Form::on_radioButton_Month_toggled(bool checked)
{
    applyMode();
    // Each button saves its own flag, since restoreDates() reads the two under separate keys.
    saveState(ui->radioButton_Month->objectName(), checked);
}

void Form::on_radioButton_Period_toggled(bool checked)
{
    applyMode();
    saveState(ui->radioButton_Period->objectName(), checked);
}

} // namespace plug_reportsheets
