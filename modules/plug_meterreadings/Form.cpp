/*
 * Shows a meter's readings and consumption for a chosen year, month, day or free period, one table
 * row per time slot, with a chart beside it. The opening parameters set the controls at first;
 * updateTable() then reads the controls, sends the request, turns each reply element into a row
 * and builds the chart from the finished table. fillRow() leaves the row's consumption entries as
 * a JSON array on the consumption cell, and buildConsumptionChart() takes its series from there.
 * Changing the period buttons, the start date or the ratio box shows the update hint, while a
 * double click on a row can narrow the period and start an update.
 */
#include "Form.h"
#include "ui_Form.h"

#include "frame/Clock.h"
#include "frame/DevCmd.h"
#include "frame/OpeningParameters.h"
#include "frame/TableFill.h"

#include "gui/MultiChart.h"
#include "metering/Dictionaries.h"
#include "metering/ValueTexts.h"
#include "reply/JsonNumbers.h"
#include "util/Conversions.h"
#include "widgets/CellPainter.h"
#include "widgets/TableHelpers.h"

#include <QColor>
#include <QCursor>
#include <QJsonObject>
#include <QTableWidget>

#include <algorithm>
#include <limits>

namespace plug_meterreadings {

namespace {

const char kCommand[] = "Get_DevValues";
const char kScript[] = "client.cgi";
const char kTechDataModule[] = "plug_techdata";
const int kLongestPeriodDays = 365;
const int kSeriesColumn = 1;
const int kErrorsColumn = 2;
const int kColumns = 6;
const int kChartDecimals = 3;
// These limits are tested as userType <= limit, so they nest: type 128 passes all three, type 129
// can be offered the commands and the technical data but sends no CompanyId, and type 130 can be
// offered the commands alone.
const ushort kLastCommandAccount = 130;
const ushort kLastTechDataAccount = 129;
const ushort kLastCompanyAccount = 128;
// Both colour tables are indexed by row % 2, so a faulty cell keeps the striping of its row.
const QRgb kRowColours[] = {0xFFFFFFFF, 0xFFF0F0F0};
const QRgb kFaultyColours[] = {0xFFFFCCCC, 0xFFFFBBBB};

// Texts of one cell, one per line; an empty text still starts the next one's line once the
// cell holds something.
void appendLine(QString* text, const QString& line)
{
    if (!text->isEmpty())
        *text += QLatin1Char('\n');
    *text += line;
}

// A field that readNumberInRange() rejects becomes 0, which callers cannot tell from a real 0. The
// int limits passed to it are what keep the narrowing cast from losing digits.
int wholeField(const QJsonObject& object, const char* key)
{
    qint64 number = 0;
    return talvix::readNumberInRange(object.value(QLatin1String(key)), std::numeric_limits<int>::min(),
                                     std::numeric_limits<int>::max(), &number)
               ? int(number)
               : 0;
}

// Decides whether two entries belong to one chart series. The unit, edId, takes no part, so
// buildConsumptionChart() tests it separately. Values are compared as JSON, where the number 1 and
// the string "1" differ; both sides should therefore be entries that fillRow() has normalised.
bool sameKind(const QJsonObject& left, const QJsonObject& right)
{
    for (const char* key : {"titleId", "prefixNum", "postfixNum"}) {
        if (left.value(QLatin1String(key)) != right.value(QLatin1String(key)))
            return false;
    }
    return true;
}

QTableWidgetItem* readOnlyItem(const QString& text, const vexa::CellPainter& painter, QRgb background,
                               Qt::Alignment alignment)
{
    auto* item = new QTableWidgetItem(text);
    item->setFlags(Qt::ItemIsSelectable | Qt::ItemIsEnabled);
    item->setTextAlignment(int(alignment));
    painter.setBackground(item, background);
    return item;
}

} // namespace

Form::Form(QWidget* parent, module::Interface* module)
    : DeviceViewForm(parent, module)
    , ui(new Ui::Form)
{
    ui->setupUi(this);
    // Needs the widgets that setupUi() creates, and must exist before a period button is toggled,
    // because those slots reach it through periodChanged().
    periodChoice = std::make_unique<talvix::PeriodChoice>(
        talvix::PeriodChoice::Widgets{ui->radioButton_Year, ui->radioButton_Month, ui->radioButton_Day,
                                      ui->radioButton_Period, ui->dateEdit, ui->dateEdit_End, ui->label_Defis});
    setUpdateBusyText(tr("Запрос таблицы показаний прибора учета..."));
    enableCopyKeys();
    chart = new vexa::MultiChart(this, QString());
    // The layout gives the chart a parent widget, which deletes it; the destructor therefore frees
    // only ui.
    ui->verticalLayout_Chart->addWidget(chart);
    // Table and chart share the width evenly.
    ui->splitter->setSizes({1, 1});
}

Form::~Form()
{
    delete ui;
}

bool Form::readParameters(talvix::OpeningParameters* opening)
{
    adminMode = opening->contains(QStringLiteral("NoCalc"));
    // Both dates start as today, so one that readDate() does not set keeps that value.
    startDate = endDate = talvix::Clock::today();
    // "Date" wins over "StartDate" when both are given.
    const QString startKey =
        opening->contains(QStringLiteral("Date")) ? QStringLiteral("Date") : QStringLiteral("StartDate");
    if (!opening->readId(QStringLiteral("CompanyId"), &companyId) || !opening->readDate(startKey, &startDate)
        || !opening->readDate(QStringLiteral("EndDate"), &endDate))
        return false;
    transKoef = opening->flag(QStringLiteral("TransKoef"));
    period = opening->text(QStringLiteral("Period"), QStringLiteral("day"));
    return true;
}

bool Form::initInterface(const QJsonObject&)
{
    if (adminMode)
        setWindowTitle(windowTitle() + tr(" (Администратор)"));
    devCmd = new talvix::DevCmd(this, session(), transport(), messageParent());
    ui->dateEdit->setDate(startDate);
    ui->dateEdit_End->setDate(endDate);
    ui->checkBox_TransKoef->setChecked(transKoef);
    const std::pair<QRadioButton*, PeriodSlots::Mode> buttons[] = {{ui->radioButton_Day, PeriodSlots::Mode::Day},
                                                                   {ui->radioButton_Month, PeriodSlots::Mode::Month},
                                                                   {ui->radioButton_Year, PeriodSlots::Mode::Year},
                                                                   {ui->radioButton_Period, PeriodSlots::Mode::Period}};
    // Checks the button whose mode word equals the opening period. A word that matches no mode
    // leaves the buttons as they stand.
    for (const auto& [button, mode] : buttons) {
        if (PeriodSlots(mode, startDate, QDateTime()).modeWord() == period)
            button->setChecked(true);
    }
    // Called explicitly because setChecked() on a button that is already checked emits no toggled
    // signal, and periodChanged() would then not run.
    periodChoice->updateDateEdits();

    const ushort accountType = user().userType;
    ui->toolButton_NavElOff->setVisible(devCmd && accountType <= kLastCommandAccount);
    vexa::clearTable(ui->tableWidget_Result);
    ui->toolButton_ActExcel->setVisible(tableExport() != nullptr);
    ui->toolButton_ActExcel->setEnabled(false);
    ui->toolButton->setEnabled(false);
    ui->toolButton_NavShowDev->setVisible(false);
    // These stay disabled until buildConsumptionChart() has put a chart in place and enables them.
    for (QWidget* chartControl :
         {static_cast<QWidget*>(ui->checkBox_LineChart), static_cast<QWidget*>(ui->checkBox_BarChart),
          static_cast<QWidget*>(ui->checkBox_LabelChart), static_cast<QWidget*>(ui->toolButton_Print)})
        chartControl->setEnabled(false);
    ui->toolButton_NavTechnical->setVisible(session()->moduleExists(QLatin1String(kTechDataModule))
                                            && accountType <= kLastTechDataAccount);
    // The qualified name bypasses virtual dispatch: FormFrame's version runs directly, without
    // this class's override or that of DeviceViewForm.
    FormFrame::showUpdateHint();
    // Comes last because updateTable() reads the dates, buttons and ratio box set above.
    return loadCardAndTable(ui->label_Info);
}

// Once a control has changed, the rows may no longer match what is chosen, so export is barred
// until updateTable() succeeds again.
void Form::showUpdateHint()
{
    DeviceViewForm::showUpdateHint();
    if (!isInitialising())
        ui->toolButton_ActExcel->setEnabled(false);
}

PeriodSlots::Mode Form::periodMode() const
{
    // Tested in the order the request names them.
    if (ui->radioButton_Period->isChecked())
        return PeriodSlots::Mode::Period;
    if (ui->radioButton_Year->isChecked())
        return PeriodSlots::Mode::Year;
    if (ui->radioButton_Month->isChecked())
        return PeriodSlots::Mode::Month;
    if (ui->radioButton_Day->isChecked())
        return PeriodSlots::Mode::Day;
    return PeriodSlots::Mode::None;
}

// Reads the clock on every call. updateTable() therefore takes one copy for a whole fill, so that
// its rows are judged against the same moment.
PeriodSlots Form::periodSlots() const
{
    return PeriodSlots(periodMode(), ui->dateEdit->date(), talvix::Clock::now());
}

bool Form::updateTable()
{
    // Old rows and series go before the request is sent, so a refused period or a failed request
    // leaves an empty view rather than another period's data.
    vexa::clearTable(ui->tableWidget_Result);
    ui->toolButton_ActExcel->setEnabled(false);
    ui->toolButton->setEnabled(false);
    chart->clearSeries();
    if (periodMode() == PeriodSlots::Mode::Period) {
        // Reversed dates are swapped, not refused: 10 March to 1 March becomes 1 March to 10
        // March. The later date is saved first because setting the start overwrites it.
        if (ui->dateEdit_End->date() < ui->dateEdit->date()) {
            const QDate end = ui->dateEdit->date();
            ui->dateEdit->setDate(ui->dateEdit_End->date());
            ui->dateEdit_End->setDate(end);
        }
        // daysTo() counts the steps between the dates: 1 January 2023 to 1 January 2024 gives 365
        // and passes, while one day more is refused.
        if (ui->dateEdit->date().daysTo(ui->dateEdit_End->date()) > kLongestPeriodDays)
            return fail(tr("Слишком большой период выборки."));
    }
    const PeriodSlots timeSlots = periodSlots();
    addReadingsRequest();
    if (!transport()->sendRequest(base_transport::Interface::ResultTable, 0, QLatin1String(kScript)))
        return fail(transport()->errorString());

    const QJsonArray data = transport()->replyData();
    // Sets the column count, so it precedes the fill: QTableWidget does not take an item for a
    // cell outside its current rows and columns. The row count is set before the loop for the same
    // reason.
    setHeaders();
    ui->tableWidget_Result->setColumnHidden(kErrorsColumn, periodMode() == PeriodSlots::Mode::Year);
    ui->tableWidget_Result->setRowCount(data.size());
    ui->label_ActCount->setText(tr("Всего записей: ") + QString::number(data.size()));
    {
        // The block ends this object's life before the columns are measured, and its destructor
        // also runs on the early return for a malformed element.
        talvix::TableFillScope fill(ui->tableWidget_Result);
        for (int row = 0; row < data.size(); ++row) {
            if (!fillRow(row, data.at(row), timeSlots))
                return fail(tr("Неверный формат данных."));
        }
    }
    vexa::resizeTableToContents(ui->tableWidget_Result);
    vexa::wrapColumnInView(ui->tableWidget_Result, kErrorsColumn);
    ui->toolButton_ActExcel->setEnabled(true);
    ui->toolButton->setEnabled(true);
    if (ui->tableWidget_Result->rowCount() > 0)
        buildConsumptionChart();
    return true;
}

void Form::addReadingsRequest()
{
    transport()->setCommand(QLatin1String(kCommand), true);
    if (adminMode)
        transport()->addParamInt(QStringLiteral("NoCalc"), 1);
    transport()->addParamInt64(QStringLiteral("DeviceId"), deviceId());
    if (user().userType <= kLastCompanyAccount)
        transport()->addParamInt64(QStringLiteral("CompanyId"), companyId);
    if (ui->checkBox_TransKoef->isChecked())
        transport()->addParamInt(QStringLiteral("TransKoef"), 1);
    periodChoice->addRequestFields(transport(), ui->dateEdit->date(), ui->dateEdit_End->date());
}

void Form::setHeaders()
{
    const QStringList titles = {tr("Показания"),           tr("Расход"),
                                tr("Флаги ошибок"),        tr("Дата записи\nпоказаний в БД"),
                                QStringLiteral("TitleId"), QStringLiteral("EdId")};
    QTableWidget* table = ui->tableWidget_Result;
    table->setColumnCount(kColumns);
    for (int column = 0; column < kColumns; ++column) {
        auto* header = new QTableWidgetItem(titles.at(column));
        header->setTextAlignment(Qt::AlignCenter);
        table->setHorizontalHeaderItem(column, header);
    }
    // The last two columns are hidden but must exist: buildConsumptionChart() draws nothing when
    // the table has five columns or fewer.
    table->setColumnHidden(4, true);
    table->setColumnHidden(5, true);
}

// Returns false unless the element is an object holding a valTable array. By then only the row's
// caption is set and its cells have no items, so the chart must not be built afterwards: it
// dereferences the consumption items unchecked.
bool Form::fillRow(int row, const QJsonValue& element, const PeriodSlots& timeSlots)
{
    QTableWidget* table = ui->tableWidget_Result;
    auto* caption = new QTableWidgetItem(timeSlots.caption(row));
    caption->setTextAlignment(Qt::AlignCenter);
    table->setVerticalHeaderItem(row, caption);
    const QJsonObject slot = element.toObject();
    if (!element.isObject() || !slot.value(QLatin1String("valTable")).isArray())
        return false;

    const int resourceCode = deviceInfo().resourceCode();
    QString readings;
    QString consumption;
    bool consumptionFaulty = false;
    QJsonArray series;
    for (const QJsonValue& item : slot.value(QLatin1String("valTable")).toArray()) {
        const QJsonObject value = item.toObject();
        appendLine(&readings, talvix::valueTextFromJson(resourceCode, value, QStringLiteral("val")));
        // A value without "ras" appears among the readings but adds nothing to the consumption
        // text, the series or the fault test.
        if (!value.contains(QLatin1String("ras")))
            continue;
        QJsonObject entry;
        // A missing field becomes 0 here, so that sameKind() can compare entries from different
        // rows by plain equality.
        for (const char* key : {"titleId", "edId", "prefixNum", "postfixNum"})
            entry.insert(QLatin1String(key), wholeField(value, key));
        const QString ras = value.value(QLatin1String("ras")).toString();
        entry.insert(QStringLiteral("ras"), ras);
        const QString rasText = talvix::valueTextFromJson(resourceCode, entry, QStringLiteral("ras"));
        // Empty texts are skipped, so the consumption stays empty when there is nothing to show,
        // which the colour test below relies on.
        if (!rasText.isEmpty())
            appendLine(&consumption, rasText);
        bool parsed = false;
        double amount = vexa::strToDouble(ras, &parsed);
        if (!parsed)
            amount = 0;
        // One bad value marks the whole cell. Text that does not parse is charted as 0, while a
        // negative amount such as -1.5 is charted as it is; both count as faulty.
        consumptionFaulty = consumptionFaulty || !parsed || amount < 0;
        entry.insert(QStringLiteral("value"), amount);
        series.append(entry);
    }

    // An empty cell is faulty only once its slot has begun, so slots still ahead stay plain. For
    // row 3 the index is 1, giving 0xFFF0F0F0 when plain and 0xFFFFBBBB when faulty.
    const bool begun = timeSlots.hasBegun(row);
    const vexa::CellPainter painter(table);
    const QRgb plain = kRowColours[row % 2];
    const QRgb faulty = kFaultyColours[row % 2];
    const Qt::Alignment left = Qt::AlignLeft | Qt::AlignVCenter;
    table->setItem(row, 0, readOnlyItem(readings, painter, begun && readings.isEmpty() ? faulty : plain, left));
    QTableWidgetItem* consumptionItem = readOnlyItem(
        consumption, painter, consumptionFaulty || (begun && consumption.isEmpty()) ? faulty : plain, left);
    // The series travels with the cell for the chart to read. It is an empty array when no value
    // had "ras", and the row then contributes only a category.
    consumptionItem->setData(Qt::UserRole, series);
    table->setItem(row, kSeriesColumn, consumptionItem);
    const QString errors =
        periodMode() == PeriodSlots::Mode::Year ? QString() : slot.value(QLatin1String("errors")).toString();
    // Error text colours its cell whether or not the slot has begun.
    table->setItem(row, kErrorsColumn, readOnlyItem(errors, painter, errors.isEmpty() ? plain : faulty, left));
    table->setItem(row, 3,
                   readOnlyItem(slot.value(QLatin1String("recDate")).toString(), painter, plain, Qt::AlignCenter));
    table->setItem(row, 4, new QTableWidgetItem(QString::number(wholeField(slot, "titleId"))));
    table->setItem(row, 5, new QTableWidgetItem(QString::number(wholeField(slot, "edId"))));
    return true;
}

// Works in two passes over the stored entries: the first gathers the categories and the distinct
// kinds in order of appearance, the second fills one vector of values per kind. It needs rows
// already filled by fillRow().
void Form::buildConsumptionChart()
{
    chart->clearSeries();
    QTableWidget* table = ui->tableWidget_Result;
    if (table->rowCount() == 0 || table->columnCount() <= 5)
        return;
    const PeriodSlots timeSlots = periodSlots();
    // This count, not the table's own, bounds both passes, which keeps every series as long as the
    // category list.
    const int rows = timeSlots.chartedRows(table->rowCount());
    QStringList categories;
    QVector<QJsonObject> kinds;
    // Stays -1 when no row holds an entry; the Y axis is then titled without a unit.
    int unit = -1;
    for (int row = 0; row < rows; ++row) {
        categories << timeSlots.category(row);
        for (const QJsonValue& item : table->item(row, kSeriesColumn)->data(Qt::UserRole).toJsonArray()) {
            const QJsonObject entry = item.toObject();
            const bool known = std::any_of(kinds.cbegin(), kinds.cend(),
                                           [&entry](const QJsonObject& kind) { return sameKind(kind, entry); });
            if (known)
                continue;
            // The first entry met fixes the unit for the whole chart. If three different kinds
            // have edId 3, 3 and 7, the first two become series and the third is left out.
            if (kinds.isEmpty())
                unit = entry.value(QLatin1String("edId")).toInt();
            // Kinds of another unit than the first would share an axis they do not fit.
            if (entry.value(QLatin1String("edId")).toInt() == unit)
                kinds << entry;
        }
    }
    const QString unitText = unit < 0 ? QString() : talvix::unitName(quint16(unit));
    chart->setTitle(tr("График потребления") + QLatin1Char('\n') + deviceInfo().title());
    chart->setAxisXTitle(timeSlots.axisTitle());
    chart->setAxisYTitle(unitText.isEmpty() ? tr("Расход") : tr("Расход") + QStringLiteral(", ") + unitText);
    chart->setCategories(categories, kChartDecimals);
    for (const QJsonObject& kind : qAsConst(kinds)) {
        // A row without this kind leaves a gap at its own category.
        QVector<double> values(rows, std::numeric_limits<double>::quiet_NaN());
        for (int row = 0; row < rows; ++row) {
            for (const QJsonValue& item : table->item(row, kSeriesColumn)->data(Qt::UserRole).toJsonArray()) {
                // The first matching entry of a row is taken and the search stops, so a second
                // entry of the same kind is not summed.
                if (sameKind(kind, item.toObject())) {
                    values[row] = item.toObject().value(QLatin1String("value")).toDouble();
                    break;
                }
            }
        }
        chart->addSeries(values, talvix::valueTitleFromJson(deviceInfo().resourceCode(), kind), QColor());
    }
    // Applied after the series are added and read from the boxes themselves, because the toggled
    // slots report only later changes.
    chart->setBarsVisible(ui->checkBox_BarChart->isChecked());
    chart->setLinesVisible(ui->checkBox_LineChart->isChecked());
    chart->setLabelsVisible(ui->checkBox_LabelChart->isChecked());
    for (QWidget* chartControl :
         {static_cast<QWidget*>(ui->checkBox_LineChart), static_cast<QWidget*>(ui->checkBox_BarChart),
          static_cast<QWidget*>(ui->checkBox_LabelChart), static_cast<QWidget*>(ui->toolButton_Print),
          static_cast<QWidget*>(ui->toolButton)})
        chartControl->setEnabled(true);
}

QString Form::exportHeader() const
{
    return deviceInfo().title() + QLatin1Char('\n') + periodChoice->shownPeriod();
}

void Form::on_toolButton_ActExcel_clicked()
{
    exportTable(ui->tableWidget_Result, tr("Показания прибора учета"), exportHeader());
}

// Choosing another period button toggles two of them, the old and the new, so this runs twice for
// one choice and has to bear repetition.
void Form::periodChanged()
{
    periodChoice->updateDateEdits();
    showUpdateHint();
}

void Form::on_radioButton_Year_toggled(bool)
{
    periodChanged();
}

void Form::on_radioButton_Month_toggled(bool)
{
    periodChanged();
}

void Form::on_radioButton_Day_toggled(bool)
{
    periodChanged();
}

void Form::on_radioButton_Period_toggled(bool)
{
    periodChanged();
}

void Form::on_dateEdit_dateChanged(const QDate&)
{
    showUpdateHint();
}

void Form::on_checkBox_TransKoef_toggled(bool)
{
    showUpdateHint();
}

// Opens the slot behind a row, taking the row number as an offset: row 2 of a year opens March,
// and row 2 of a free period starting on 5 May opens 7 May. In day mode nothing happens.
void Form::on_tableWidget_Result_cellDoubleClicked(int row, int column)
{
    if (row < 0 || column < 0)
        return;
    // Date and mode are read before the controls are changed, since the calls below alter what
    // both would return.
    const QDate shown = ui->dateEdit->date();
    const PeriodSlots::Mode mode = periodMode();
    if (mode == PeriodSlots::Mode::Year && row < 12) {
        // A day past the chosen month's end opens that month's last day.
        const QDate first(shown.year(), row + 1, 1);
        // With the 31st shown in 2023, row 1 gives min(31, 28) - 1 = 27 days after 1 February,
        // that is 28 February.
        ui->dateEdit->setDate(first.addDays(qMin(shown.day(), first.daysInMonth()) - 1));
        ui->radioButton_Month->setChecked(true);
    } else if (mode == PeriodSlots::Mode::Month && row <= 30) {
        // Row 30 of April would be 31 April, which is not a valid date; the view then stays as it
        // is.
        const QDate day(shown.year(), shown.month(), row + 1);
        if (!day.isValid())
            return;
        ui->dateEdit->setDate(day);
        ui->radioButton_Day->setChecked(true);
    } else if (mode == PeriodSlots::Mode::Period) {
        ui->dateEdit->setDate(shown.addDays(row));
        ui->radioButton_Day->setChecked(true);
    } else {
        return;
    }
    // Reached only when the date and button have been set, so the update reads the narrowed
    // period. A disabled button ignores click().
    ui->toolButton_ActUpdate->click();
}

void Form::on_checkBox_LineChart_toggled(bool checked)
{
    chart->setLinesVisible(checked);
}

void Form::on_checkBox_BarChart_toggled(bool checked)
{
    chart->setBarsVisible(checked);
}

void Form::on_checkBox_LabelChart_toggled(bool checked)
{
    chart->setLabelsVisible(checked);
}

void Form::on_toolButton_Print_clicked()
{
    chart->printPreview();
}

void Form::on_toolButton_clicked()
{
    chart->saveImage(QString());
}

void Form::on_toolButton_NavElOff_clicked()
{
    // devCmd is null until initInterface() has created it.
    if (devCmd)
        devCmd->showMenu(company().companyId, deviceId(), deviceInfo().resourceCode(), QCursor::pos());
}

void Form::on_toolButton_NavTechnical_clicked()
{
    // The id travels as a double, which holds whole numbers exactly up to 2^53.
    session()->callModule(QLatin1String(kTechDataModule), {{QStringLiteral("DeviceId"), double(deviceId())}});
}

} // namespace plug_meterreadings
