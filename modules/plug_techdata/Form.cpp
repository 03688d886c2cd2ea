/*
 * Shows a device's records for a date range, one table row per record. The two date edits are
 * restored from the session, and later changes to them go back to it through saveDate under the
 * same keys. updateTable puts the dates in order, refuses too long a period, sends one request and
 * fills the table from the reply. Each failed step leaves through fail() with the export button
 * still disabled, because only a complete fill enables it.
 */
#include "Form.h"
#include "ui_Form.h"

#include "frame/Clock.h"
#include "frame/TableFill.h"

#include "metering/ValueTexts.h"

#include <QDate>
#include <QJsonArray>
#include <QJsonObject>
#include <QTableWidget>

namespace plug_techdata {

namespace {

const char kCommand[] = "Get_TechnicalData";
const char kScript[] = "client.cgi";
const char kDateFormat[] = "yyyy-MM-dd";
// The limit applies to the difference between the two dates, so both end days fit: 1 January to 6
// March of a common year is 64 and passes, 7 March is 65 and is refused.
const int kLongestPeriodDays = 64;

} // namespace

Form::Form(QWidget* parent, module::Interface* module)
    : DeviceViewForm(parent, module)
    , ui(new Ui::Form)
{
    ui->setupUi(this);
    setUpdateBusyText(tr("Запрос таблицы технологических данных..."));
}

Form::~Form()
{
    delete ui;
}

bool Form::initInterface(const QJsonObject&)
{
    setTableHeader();
    FormFrame::showUpdateHint();
    ui->toolButton_ActExcel->setVisible(tableExport() != nullptr);
    ui->toolButton_ActExcel->setEnabled(false);
    const QDate today = talvix::Clock::today();
    // The key is stateKey() plus the widget's object name, the one saveDate writes, so renaming a
    // date edit in the .ui file loses its stored date. Without a stored date both edits show
    // today.
    ui->dateEdit->setDate(session()->value(stateKey() + ui->dateEdit->objectName(), today).toDate());
    ui->dateEdit_End->setDate(session()->value(stateKey() + ui->dateEdit_End->objectName(), today).toDate());
    return loadCardAndTable(ui->label_Info);
}

void Form::setTableHeader()
{
    talvix::setColumns(ui->tableWidget_Result, {tr("Id"), tr("Дата получения"), tr("Данные"), tr("Дата записи")});
    ui->tableWidget_Result->resizeColumnsToContents();
}

bool Form::updateTable()
{
    setTableHeader();
    ui->toolButton_ActExcel->setEnabled(false);
    // Reversed dates are swapped, not refused. The earlier date is saved first because setDate
    // overwrites it: 10 May to 3 May becomes 3 May to 10 May.
    if (ui->dateEdit->date() > ui->dateEdit_End->date()) {
        const QDate start = ui->dateEdit_End->date();
        ui->dateEdit_End->setDate(ui->dateEdit->date());
        ui->dateEdit->setDate(start);
    }
    const QDate start = ui->dateEdit->date();
    const QDate end = ui->dateEdit_End->date();
    if (start.daysTo(end) > kLongestPeriodDays)
        return fail(tr("Слишком большой период выборки."));

    transport()->setCommand(QLatin1String(kCommand), false);
    transport()->addParamInt64(QStringLiteral("DeviceId"), deviceId());
    transport()->addParamString(QStringLiteral("DateStart"), start.toString(QLatin1String(kDateFormat)));
    transport()->addParamString(QStringLiteral("DateEnd"), end.toString(QLatin1String(kDateFormat)));
    if (!transport()->sendRequest(base_transport::Interface::ResultTable, 0, QLatin1String(kScript)))
        return fail(transport()->errorString());

    const int resourceCode = deviceInfo().resourceCode();
    QString error;
    const bool filled = talvix::fillTableFromRows(
        ui->tableWidget_Result, talvix::ReplyRows(transport()->replyData()),
        [this, resourceCode](const talvix::ReplyRow& record, int row) {
            // A value without a reading adds no text, yet the next one still starts a line.
            QString values;
            // All values of a record share one cell, a line for each. Texts "5", "" and "7" give
            // three lines with a blank one between, while an empty text at the very start adds no
            // line.
            for (const QJsonValue& value : record.value(QLatin1String("values")).toArray()) {
                if (!values.isEmpty())
                    values += QLatin1Char('\n');
                values += talvix::valueTextFromJson(resourceCode, value.toObject(), QStringLiteral("val"));
            }
            QTableWidget* table = ui->tableWidget_Result;
            table->setItem(row, 0,
                           talvix::newListCell(QString::number(record.id(QLatin1String("id"))), row, Qt::AlignCenter));
            table->setItem(row, 1, talvix::newListCell(record.text(QLatin1String("date")), row, Qt::AlignCenter));
            table->setItem(row, 2, talvix::newListCell(values, row, Qt::AlignLeft | Qt::AlignVCenter));
            table->setItem(row, 3, talvix::newListCell(record.text(QLatin1String("dateRec")), row, Qt::AlignCenter));
        },
        &error);
    if (!filled)
        return fail(error);
    ui->tableWidget_Result->resizeRowsToContents();
    ui->label_ActCount->setText(tr("Всего записей: ") + QString::number(ui->tableWidget_Result->rowCount()));
    ui->toolButton_ActExcel->setEnabled(true);
    return true;
}

void Form::on_dateEdit_dateChanged(const QDate& date)
{
    saveDate(ui->dateEdit, date);
}

void Form::on_dateEdit_End_dateChanged(const QDate& date)
{
    saveDate(ui->dateEdit_End, date);
}

void Form::saveDate(const QObject* edit, const QDate& date)
{
    // Dates set by the code during initialisation are not the user's choice, so they are neither
    // stored nor followed by the update hint.
    if (isInitialising())
        return;
    session()->setValue(stateKey() + edit->objectName(), date);
    showUpdateHint();
}

} // namespace plug_techdata
