/*
 * Shows an alarm report as a table and clears chosen rows from the server's queue. initInterface
 * stores the report and fillErrorTable turns each element into a row through addRow, which hides
 * the record needed for clearing in the check cell. Ticked rows are gathered by checkedRows, sent
 * by sendClearing and, after success, taken out of both table and report by removeRows. Table row
 * N must therefore stay report element N. The changingChecks flag keeps changes made by the form
 * itself from recomputing the buttons for every cell.
 */
#include "Form.h"
#include "ui_Form.h"

#include "frame/BusyGuard.h"
#include "frame/TableFill.h"

#include "iface/ModuleInterface.h"

#include "gui/GuiHelpers.h"
#include "metering/Dictionaries.h"
#include "metering/ErrorFlags.h"
#include "metering/Identifiers.h"
#include "reply/AccountTypes.h"
#include "reply/JsonText.h"
#include "reply/ReplyRows.h"
#include "util/Conversions.h"
#include "widgets/TableHelpers.h"
#include "widgets/CellPainter.h"

#include <QJsonDocument>
#include <QTableWidgetItem>

namespace plug_alerts {

namespace {

const char kScript[] = "client.cgi";
const char kClearCommand[] = "CMD=Clear_ErrorFlags";
// The system-wide roles; organisation accounts follow them.
const quint16 kLastSystemAccount = 128;
// Organisation operators and above may clear the queue.
const quint16 kLastClearingAccount = 130;
const int kColumnCount = 6;
const int kCheckColumn = 0;
const int kErrorsColumn = 5;

QLatin1String key(const char* name)
{
    return QLatin1String(name);
}

// The user role carries the raw value behind the text, such as an id. The flags leave out editing,
// so the cell can be selected but not typed into.
QTableWidgetItem* textCell(const QString& text, const QVariant& data, const vexa::CellPainter& painter, int stripe)
{
    auto* item = new QTableWidgetItem(text);
    item->setData(Qt::UserRole, data);
    item->setTextAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    item->setFlags(Qt::ItemIsSelectable | Qt::ItemIsEnabled);
    painter.setStripe(item, stripe);
    return item;
}

QString hexByte(qint64 value)
{
    return vexa::intToHex(static_cast<qint32>(value), 2);
}

// The record sent back to clear the row: the device and the first error's time as the
// server gave it. A row without that time has none, so it is never sent nor removed.
QVariant clearingRecord(qint64 deviceId, const QJsonArray& errors)
{
    // A first element that is not an object converts to an empty one, so the date is undefined and
    // the result is an invalid QVariant, which the sending code tests for.
    const QJsonValue date = errors.first().toObject().value(key("dateUTC"));
    if (!date.isString())
        return QVariant();
    return QJsonObject{{QStringLiteral("deviceId"), deviceId}, {QStringLiteral("date"), date.toString()}};
}

} // namespace

Form::Form(QWidget* parent, module::Interface* module)
    : FormFrame(parent, module)
    , ui(new Ui::Form)
{
    ui->setupUi(this);
}

Form::~Form()
{
    delete ui;
}

bool Form::initInterface(const QJsonObject& parameters)
{
    // A missing or non-array parameter becomes an empty array, which gives an empty table and not
    // a failure.
    report = parameters.value(key("errors")).toArray();
    setTableHeader();
    ui->toolButton_ActExcel->setVisible(tableExport() != nullptr);
    ui->toolButton_ActExcel->setEnabled(false);
    // Lower type numbers carry more rights: 130 still sees the clearing and check buttons, 131
    // does not.
    const bool mayClear = user().userType <= kLastClearingAccount;
    ui->toolButton_ActSendFix->setVisible(mayClear);
    ui->frame_Navigator->setVisible(mayClear);
    for (QToolButton* button : {ui->toolButton_ActSendFix, ui->toolButton_NavCheckAll, ui->toolButton_NavUncheckAll,
                                ui->toolButton_NavInvert})
        button->setEnabled(false);
    return fillErrorTable();
}

void Form::setTableHeader()
{
    QTableWidget* table = ui->tableWidget_Result;
    vexa::clearTable(table);
    table->setColumnCount(kColumnCount);
    const QStringList titles{QString(),          tr("Адрес"),   tr("Объект"),
                             tr("Прибор учета"), tr("Абонент"), tr("Флаги ошибок")};
    for (int column = 0; column < kColumnCount; ++column) {
        auto* header = new QTableWidgetItem(titles.at(column));
        header->setTextAlignment(Qt::AlignCenter);
        table->setHorizontalHeaderItem(column, header);
    }
    vexa::resizeTableToContents(table);
}

bool Form::fillErrorTable()
{
    setTableHeader();
    ui->toolButton_ActExcel->setEnabled(false);
    {
        // The inner block ends the scope before the sizing below, and an early return on a bad row
        // ends it as well.
        talvix::TableFillScope scope(ui->tableWidget_Result);
        const talvix::ReplyRows rows(report);
        for (int index = 0; index < report.size(); ++index) {
            if (!report.at(index).isObject())
                return fail(tr("Неверный формат данных."));
            // Rows are appended in report order, one per element, which is what lets removeRows
            // use one index for both table and report.
            const int row = ui->tableWidget_Result->rowCount();
            ui->tableWidget_Result->insertRow(row);
            if (!addRow(rows.at(index), row)) {
                // The row was inserted before its fields were checked, so a failed one is taken
                // out again; the rows added earlier stay.
                ui->tableWidget_Result->removeRow(row);
                return false;
            }
        }
    }
    showCount();
    vexa::resizeTableToContents(ui->tableWidget_Result);
    vexa::wrapColumnInView(ui->tableWidget_Result, kErrorsColumn);
    for (QToolButton* button : {ui->toolButton_ActExcel, ui->toolButton_NavCheckAll, ui->toolButton_NavInvert})
        button->setEnabled(true);
    // Runs after the buttons are enabled above and corrects them: with no rows, checking all and
    // inverting are switched off again.
    updateNavigation();
    return true;
}

bool Form::addRow(const talvix::ReplyRow& field, int row)
{
    const qint64 deviceId = field.id(key("deviceId"));
    DevStruct device;
    // The upper bounds here and below match the width of each cast's target type, so a value
    // within them is not cut off by the cast.
    device.devType = static_cast<quint8>(field.optionalInteger(key("devType"), 0, 0xFF, 0));
    device.identNum = static_cast<quint32>(field.optionalInteger(key("identNum"), 0, 0xFFFFFFFFLL, 0));
    device.ver = static_cast<quint8>(field.optionalInteger(key("ver"), 0, 0xFF, 0));
    const QString manufacturer = field.text(key("manId"));
    device.manId = talvix::manufacturerIdFromText(manufacturer);
    const auto objectType = static_cast<quint16>(field.optionalInteger(key("objType"), 0, 0xFFFF, 0));
    const auto resource = static_cast<quint16>(field.optionalInteger(key("resCode"), 0, 0xFFFF, 0));
    const QJsonArray errors = field.value(key("errors")).toArray();
    // Numbers are checked before any table item is created, so a failure leaves nothing to free. A
    // new field that must stop the filling when it is bad has to be read above this line.
    if (!field.ok())
        return fail(field.errorText());

    const vexa::CellPainter painter(ui->tableWidget_Result);
    // The table owns the item only from setItem below, so a return between the two would leak it.
    auto* check = new QTableWidgetItem;
    check->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable);
    check->setCheckState(Qt::Unchecked);
    check->setTextAlignment(Qt::AlignCenter);
    painter.setStripe(check, row);
    // QJsonArray::first() needs a non-empty array. A meter without errors gets no record, so its
    // row can be ticked but is skipped when sending.
    if (!errors.isEmpty())
        check->setData(Qt::UserRole, clearingRecord(deviceId, errors));

    const QString object =
        field.text(key("obj")) + QLatin1String("\n(") + talvix::objectTypeName(objectType) + QLatin1Char(')');
    const QString deviceText = field.text(key("modelName")) + tr("\nРесурс: ") + talvix::resourceName(resource)
                               + tr("\nЗаводской №: ") + field.text(key("zavNum")) + QLatin1String("\nWMBus: ")
                               + manufacturer + QLatin1Char(' ') + talvix::serialNumberText(device.identNum)
                               + QLatin1Char(' ') + hexByte(device.devType) + QLatin1Char(' ') + hexByte(device.ver);
    // A null subscriber id leaves the column blank, and the subscriber's text is not read at all.
    const QJsonValue subscriber = field.value(key("abonentId"));
    const QString subscriberText = subscriber.isNull() ? QString() : field.text(key("abonentInfo"));

    QString flags;
    for (int j = 0; j < errors.size(); ++j) {
        const QJsonObject error = errors.at(j).toObject();
        const talvix::ErrorFlagRecord record = talvix::errorFlagRecordFromJson(error);
        // Each entry already ends with a newline, so this one puts a blank line between errors:
        // two of them read "[d1]\nt1\n\n[d2]\nt2\n".
        if (j > 0)
            flags += QLatin1Char('\n');
        flags += QLatin1Char('[') + talvix::replyText(error.value(key("date"))) + QLatin1String("]\n")
                 + talvix::errorFlagsText(device, record.errorCode, record.prefixNum, record.postfixNum)
                 + QLatin1Char('\n');
    }

    QTableWidget* table = ui->tableWidget_Result;
    table->setItem(row, kCheckColumn, check);
    table->setItem(row, 1,
                   textCell(field.text(key("addressName")), field.value(key("addressId")).toVariant(), painter, row));
    table->setItem(row, 2, textCell(object, field.value(key("objectId")).toVariant(), painter, row));
    table->setItem(row, 3, textCell(deviceText, deviceId, painter, row));
    table->setItem(row, 4, textCell(subscriberText, subscriber.toVariant(), painter, row));
    table->setItem(row, kErrorsColumn, textCell(flags, errors.toVariantList(), painter, row));
    return true;
}

void Form::showCount()
{
    ui->label_ActCount->setText(tr("Всего записей: ") + QString::number(ui->tableWidget_Result->rowCount()));
}

// Returns the rows in ascending order, which removeRows relies on when it walks them backwards.
QVector<int> Form::checkedRows() const
{
    QVector<int> rows;
    for (int row = 0; row < ui->tableWidget_Result->rowCount(); ++row) {
        const QTableWidgetItem* check = ui->tableWidget_Result->item(row, kCheckColumn);
        if (check && check->checkState() == Qt::Checked)
            rows.append(row);
    }
    return rows;
}

// Derives the buttons from the counts: with 3 rows and 1 checked all four are enabled, with 3
// checked only checking all is off, and with no rows all are off.
void Form::updateNavigation()
{
    const int checked = checkedRows().size();
    const int rows = ui->tableWidget_Result->rowCount();
    ui->toolButton_ActSendFix->setEnabled(checked > 0);
    ui->toolButton_NavCheckAll->setEnabled(checked < rows);
    ui->toolButton_NavUncheckAll->setEnabled(checked > 0);
    ui->toolButton_NavInvert->setEnabled(rows > 0);
}

void Form::setChecks(const std::function<Qt::CheckState(Qt::CheckState)>& newState)
{
    // setCheckState makes the table emit cellChanged. Without the flag each changed row would scan
    // the whole table again; this way updateNavigation runs once, after the loop.
    changingChecks = true;
    for (int row = 0; row < ui->tableWidget_Result->rowCount(); ++row) {
        if (QTableWidgetItem* check = ui->tableWidget_Result->item(row, kCheckColumn))
            check->setCheckState(newState(check->checkState()));
    }
    updateNavigation();
    changingChecks = false;
}

void Form::on_toolButton_NavCheckAll_clicked()
{
    setChecks([](Qt::CheckState) { return Qt::Checked; });
}

void Form::on_toolButton_NavUncheckAll_clicked()
{
    setChecks([](Qt::CheckState) { return Qt::Unchecked; });
}

void Form::on_toolButton_NavInvert_clicked()
{
    setChecks([](Qt::CheckState state) { return state == Qt::Checked ? Qt::Unchecked : Qt::Checked; });
}

void Form::on_tableWidget_Result_cellChanged(int, int column)
{
    // Filling the table also emits cellChanged, so changes during initialisation are ignored; what
    // remains are single ticks by the user.
    if (column == kCheckColumn && !isInitialising() && !changingChecks)
        updateNavigation();
}

void Form::on_toolButton_ActExcel_clicked()
{
    exportTable(ui->tableWidget_Result, tr("Ошибки и нештатные ситуации"), QString());
}

void Form::on_toolButton_ActConfig_clicked()
{
    session()->moduleShowSettings(module()->name());
}

void Form::on_toolButton_ActSendFix_clicked()
{
    QVector<int> rows;
    QJsonArray records;
    for (int row : checkedRows()) {
        const QVariant record = ui->tableWidget_Result->item(row, kCheckColumn)->data(Qt::UserRole);
        // Rows without a record are left out of both lists, which keeps them parallel: with rows
        // 0, 2 and 5 ticked and no record in 2, only 0 and 5 are sent and later removed.
        if (!record.isValid())
            continue;
        rows.append(row);
        records.append(record.toJsonObject());
    }
    if (records.isEmpty())
        return;
    // Accounts up to 128 must confirm first, while 129 and 130 go straight on. Declining returns
    // before anything is sent or changed.
    if (user().userType <= kLastSystemAccount
        && !vexa::showConfirmation(tr("После очистки очереди сотрудники организаций не получат уведомления об этих "
                                      "нештатных ситуациях.\nПродолжить очистку очереди оповещений?"),
                                   nullptr))
        return;

    talvix::BusyGuard busy(session(), tr("Очистка очереди оповещений..."));
    // The rows go only after the server has accepted the records, so a failure leaves table, ticks
    // and report as they were. The busy display is hidden before either message appears.
    if (!sendClearing(records)) {
        busy.hide();
        vexa::showError(transport()->errorString(), messageParent());
        return;
    }
    removeRows(rows);
    busy.hide();
    // Emitted after removeRows, so listeners get the shortened report, and before the message and
    // a possible close.
    emit reportChanged(report);
    vexa::showInformation(tr("Очистка выполнена успешно."), messageParent());
    if (ui->tableWidget_Result->rowCount() == 0)
        close();
}

// The body is a compact JSON array of deviceId and date objects. On false the reason is read from
// the transport's errorString.
bool Form::sendClearing(const QJsonArray& records)
{
    transport()->setResultType(base_transport::Interface::ResultOk);
    return transport()->sendData(QLatin1String(kScript), {QLatin1String(kClearCommand)},
                                 QJsonDocument(records).toJson(QJsonDocument::Compact), 0);
}

void Form::removeRows(const QVector<int>& rows)
{
    changingChecks = true;
    // Goes from the last row to the first, because a removal shifts the rows after it: for rows 1
    // and 3, removing 1 first would turn 3 into 2 and the wrong meter would go.
    for (auto row = rows.crbegin(); row != rows.crend(); ++row) {
        ui->tableWidget_Result->removeRow(*row);
        report.removeAt(*row);
    }
    changingChecks = false;
    showCount();
    updateNavigation();
}

} // namespace plug_alerts
