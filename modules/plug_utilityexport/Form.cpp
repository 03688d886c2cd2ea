/*
 * Shows the cold and hot water readings of one address and passes them to the utility's MySQL
 * database. updateTable loads rows from the server and replaces their personal accounts with those
 * found in the database. Sending looks up meter ids, calls a stored procedure per group of
 * individual meters or per building meter, and keeps the returned record ids, which the status
 * queries use later. These steps share the table itself: texts stand in the cells and working
 * values in the factory-number cell, so a reload discards them all.
 */
#include "Form.h"
#include "ui_Form.h"

#include "DialogDBSettings.h"

#include "frame/BusyGuard.h"
#include "frame/Fillers.h"
#include "frame/TableFill.h"
#include "gui/GuiHelpers.h"
#include "reply/JsonText.h"
#include "reply/ReplyRows.h"
#include "util/Conversions.h"
#include "widgets/CellPainter.h"
#include "widgets/Dialogs.h"
#include "widgets/TableHelpers.h"

#include <QColor>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QMap>
#include <QSqlError>
#include <QSqlQuery>

#include <algorithm>
#include <climits>

namespace plug_utilityexport {

namespace {

const char kDriver[] = "QMYSQL";
const char kCertificateFile[] = "nerivo.pem";
const char kScript[] = "client.cgi";
const char kCommand[] = "Get_DevValuesFromAddress";
const char kDateFormat[] = "yyyy-MM-dd";
const char kDateKey[] = "dateEdit";
const int kColdWater = 2;
const int kHotWater = 3;
const int kCubicMetres = 10;
const int kBuildingObjectType = 8;
// Fixes the length of the argument list of insert_indications: account and date, then eight pairs
// of meter id and value, 18 inputs in all.
const int kMaxMetersPerCall = 8;
// The fallback given to strToInt for a reading that is no whole number; fillRow then stores no
// reading for the row.
const int kMissingValue = -999999;
const int kVolumeTitle = 5;
const int kWaterVolumeTitle = 44;

// Columns of the readings table.
enum Column {
    // headers() and the texts in fillRow list their entries in this order, so all three change
    // together.
    ColObject,
    ColAccount,
    ColResource,
    ColFactoryNumber,
    ColDate,
    ColReading,
    ColMeterId,
    ColResult,
    ColRecordId,
    ColStatus,
    ColumnCount
};

// Row values, kept under Qt::UserRole + n of the factory-number cell.
enum RowValue {
    // A value that was not set differs from a stored 0. A meter id of 0 means that the lookup is
    // over without a usable meter, while an invalid one means it has not been tried.
    ValObjectId = 1,
    ValServerAccount = 2,
    ValResource = 3,
    ValDate = 4,
    ValReading = 5,
    ValMeterId = 6,
    ValRecordId = 8,
    ValObjectType = 10
};

// The placeholders are bound by position: water kind, factory number, personal account.
const char kFindMeterSql[] =
    "SELECT watermeter_id FROM watermeters WHERE watermeter_unit = ? AND TRIM(watermeter_factory_number) = ? "
    "AND personal_account_id IN (SELECT id FROM personal_accounts WHERE account = ?) LIMIT 1";
const char kAccountsSql[] =
    "SELECT DISTINCT id, account, flat FROM personal_accounts WHERE TRIM(houseguid) = ? LIMIT 1000";
const char kBuildingMetersSql[] =
    "SELECT DISTINCT watermeter_id, watermeter_factory_number FROM pwtm_watermeters WHERE fias = ? LIMIT 1000";
// readUploadStatus reads the columns by index: 0 and 1 for cold water, 2 and 3 for hot.
const char kStatusSql[] =
    "SELECT wtm_cold_status, wtm_cold_error_text, wtm_hot_status, wtm_hot_error_text FROM indication_statuses "
    "WHERE id = ?";
const char kBuildingStatusSql[] = "SELECT status, diagnostics FROM pwtm_indications WHERE id = ?";

QStringList headers()
{
    return {Form::tr("Объект"),    Form::tr("Лицевой счет"),    Form::tr("Ресурс"),     Form::tr("Заводской №"),
            Form::tr("Дата"),      Form::tr("Показания"),       Form::tr("Id прибора"), Form::tr("Результат выгрузки"),
            Form::tr("Id записи"), Form::tr("Статус обработки")};
}

Qt::Alignment columnAlignment(int column)
{
    switch (column) {
    case ColResource:
    case ColResult:
    case ColStatus:
        return Qt::AlignLeft | Qt::AlignVCenter;
    case ColReading:
        return Qt::AlignRight | Qt::AlignVCenter;
    default:
        return Qt::AlignCenter;
    }
}

// The reading of a reply row: the first volume value of postfix 0, without its fraction.
QString readingText(const QJsonValue& values)
{
    if (!values.isArray())
        return QString();
    for (const QJsonValue& value : values.toArray()) {
        const QJsonObject record = value.toObject();
        const int title = record.value(QLatin1String("titleId")).toInt();
        // A missing postfixNum converts to 0 and so matches as well.
        if (record.value(QLatin1String("postfixNum")).toInt() == 0
            && (title == kVolumeTitle || title == kWaterVolumeTitle))
            return talvix::replyText(record.value(QLatin1String("val"))).section(QLatin1Char('.'), 0, 0);
    }
    return QString();
}

// Whether the object text names the flat: it ends with it, after nothing or a non-digit.
bool objectIsFlat(const QString& object, const QString& flat)
{
    // For the object "кв. 12" the flat "12" matches, because a space stands before it, but "2"
    // does not, because a 1 does. An empty flat would match any object, so the caller has to leave
    // it out.
    if (!object.endsWith(flat))
        return false;
    const QString before = object.left(object.size() - flat.size());
    return before.isEmpty() || !before.back().isDigit();
}

QString statusLine(const QVariant& status, const QVariant& errorText)
{
    // A null status becomes 0 and falls to the default text. Status 4 shows the database's own
    // error text.
    switch (status.isNull() ? 0 : status.toInt()) {
    case 1:
        return Form::tr("Внесено организацией, принимающей платежи/показания.");
    case 2:
        return Form::tr("Внесено в БД НРВ.");
    case 3:
        return Form::tr("На обработке в НРВ.");
    case 4:
        return errorText.toString();
    default:
        return Form::tr("Неизвестное значение.");
    }
}

QString buildingStatusLine(const QVariant& status, const QVariant& diagnostics)
{
    // Null is caught before the switch because toInt would turn it into 0, which here means that
    // the record is being processed.
    if (status.isNull())
        return Form::tr("Неизвестное значение.");
    switch (status.toInt()) {
    case 0:
        return Form::tr("Обрабатывается.");
    case 1:
        return Form::tr("Внесено в БД НРВ.");
    case 2:
        return Form::tr("Ошибка: ") + diagnostics.toString() + QLatin1Char('.');
    default:
        return Form::tr("Неизвестное значение.");
    }
}

} // namespace

Form::Form(QWidget* parent, module::Interface* module)
    : FormFrame(parent, module)
    , ui(new Ui::Form)
    , db(nullptr, QString(), QLatin1String(kDriver))
{
    ui->setupUi(this);
    setUpdateBusyText(tr("Запрос таблицы показаний..."));
}

Form::~Form()
{
    closeDb();
    delete ui;
}

bool Form::init(const QMap<QString, QPluginLoader*>& coreModules, const UserInfo& user, const CompanyInfo& company,
                const QJsonObject& parameters)
{
    if (!FormFrame::init(coreModules, user, company, parameters))
        return false;
    // Set after the frame's own initialisation and only if it succeeded, so both kinds of meter
    // are sent unless the user unticks one.
    ui->checkBox_IPU->setChecked(true);
    ui->checkBox_ODPU->setChecked(true);
    return true;
}

// The settings first and the connection last, all under the frame's busy text. What
// failed is gathered and told in one box once the busy text has gone (the frame shows
// the returned error after hiding it): the module still opens.
bool Form::initInterface(const QJsonObject&)
{
    QStringList errors;
    if (!readDbSettings())
        errors << lastErrorText();
    setTableHeader();
    ui->toolButton_ActExcel->setVisible(tableExport() != nullptr);
    // Nothing can be exported, sent or asked about until rows are loaded.
    for (QToolButton* button : {ui->toolButton_ActExcel, ui->toolButton_ActSend, ui->toolButton_Status})
        button->setEnabled(false);
    const QDate saved = session()->value(stateKey() + QLatin1String(kDateKey), QDate::currentDate()).toDate();
    // A stored value that does not convert to a date is replaced by today.
    ui->dateEdit->setDate(saved.isValid() ? saved : QDate::currentDate());
    if (!bindOrganisationFilters(ui->comboBox_FilterCompany, ui->comboBox_FilterAddress))
        errors << lastErrorText();
    // A profile that names no database yet (a new one, the demo's) has nothing to connect
    // to: the user is told only when a database is set up in the settings.
    if (!dbSettings.host.isEmpty() && !connectDb())
        errors << tr("Не удалось установить соединение с БД:\n") + lastErrorText();
    return errors.isEmpty() || fail(errors.join(QStringLiteral("\n\n")));
}

QString Form::exportHeader() const
{
    return tr("Организация: ") + ui->comboBox_FilterCompany->currentText() + QLatin1Char('\n') + tr("Адрес: ")
           + ui->comboBox_FilterAddress->currentText() + QLatin1Char('\n') + tr("Дата: ") + ui->dateEdit->text();
}

void Form::on_toolButton_ActExcel_clicked()
{
    exportTable(ui->tableWidget_Result, tr("Показания ПУ"), exportHeader());
}

void Form::on_dateEdit_dateChanged(QDate date)
{
    if (isInitialising())
        return;
    session()->setValue(stateKey() + QLatin1String(kDateKey), date);
    showUpdateHint();
}

// --- Connection and settings ---

bool Form::readDbSettings()
{
    QString error;
    return dbSettings.read(session()->settingsFileName(), session()->profilesDir(), &error) || fail(error);
}

bool Form::writeDbSettings()
{
    QString error;
    return dbSettings.write(session()->settingsFileName(), session()->profilesDir(), &error) || fail(error);
}

bool Form::isDbOpen() const
{
    return db.isConnected();
}

// Does nothing when a connection is already open, so changed settings take effect only after
// closeDb.
bool Form::connectDb()
{
    if (isDbOpen())
        return true;
    QString caFile;
    if (dbSettings.ssl) {
        // SSL without a certificate is refused before any connection is tried.
        if (dbSettings.certificate.isEmpty())
            return fail(tr("Не задан сертификат."));
        // The driver takes the CA certificate as a file path, so the text from the settings is
        // written to the temporary folder first. A folder that could not be made shows up as a
        // failed open, and a short write counts as a failure too. The file is closed at the end of
        // this block, before the driver needs it.
        QDir().mkpath(session()->tempDir());
        caFile = QDir(session()->tempDir()).filePath(QLatin1String(kCertificateFile));
        QFile file(caFile);
        const QByteArray pem = dbSettings.certificate.toLocal8Bit();
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(pem) != pem.size())
            return fail(tr("Не удалось сохранить сертификат в файл."));
    }
    // Parameters and options have to be set before connect() to count for this connection.
    db.setConnectionParams(dbSettings.host, dbSettings.port, dbSettings.user, dbSettings.password, dbSettings.base);
    db.setConnectOptions(dbSettings.connectOptions(caFile));
    return db.connect() || fail(tr("Не удалось подключиться к базе данных: ") + db.lastError());
}

void Form::closeDb()
{
    // The queries in this class are local to their methods, so no member still holds one when the
    // connection closes.
    db.disconnect();
}

void Form::on_toolButton_ActDBSettings_clicked()
{
    DialogDBSettings dialog(messageParent());
    dialog.setValues(dbSettings.host, dbSettings.port, dbSettings.base, dbSettings.user, dbSettings.password,
                     dbSettings.ssl, dbSettings.certificate);
    if (vexa::execDialog(&dialog) == QDialog::Accepted) {
        // The dialog is hidden and the pending events are handled first, so that it leaves the
        // screen before the connection attempt blocks the interface.
        dialog.hide();
        QCoreApplication::processEvents();
        talvix::BusyGuard busy(session(), tr("Соединение с БД..."));
        // The old connection must go first: connectDb would otherwise report success on it without
        // trying the new settings.
        closeDb();
        dialog.getValues(dbSettings.host, dbSettings.port, dbSettings.base, dbSettings.user, dbSettings.password,
                         dbSettings.ssl, dbSettings.certificate);
        // A failed save does not stop the attempt to connect, as the new settings are already in
        // memory. The two outcomes are reported separately.
        const bool saved = writeDbSettings();
        // Taken now because a failure in connectDb would put its own text in its place.
        const QString saveError = lastErrorText();
        const bool connected = connectDb();
        busy.hide();
        if (!saved)
            vexa::showError(saveError, messageParent());
        if (connected)
            vexa::showInformation(tr("Соединение с БД установлено."), messageParent());
        else
            vexa::showError(tr("Не удалось установить соединение с БД:\n") + lastErrorText(), messageParent());
    }
    // Runs after a cancelled dialog too, where the connection has simply stayed as it was.
    updateActionButtons();
}

// Sending needs an open connection and a row whose reply carried an account. Asking for the status
// needs a row with a stored record id, which appears only after an upload call has returned its
// results.
void Form::updateActionButtons()
{
    ui->toolButton_ActSend->setEnabled(isDbOpen() && anyRowHas(ValServerAccount));
    ui->toolButton_Status->setEnabled(isDbOpen() && anyRowHas(ValRecordId));
}

// --- The readings table ---

void Form::setTableHeader()
{
    QTableWidget* table = ui->tableWidget_Result;
    vexa::clearTable(table);
    table->setColumnCount(ColumnCount);
    const QStringList titles = headers();
    for (int column = 0; column < ColumnCount; ++column) {
        auto* item = new QTableWidgetItem(titles.at(column));
        item->setTextAlignment(Qt::AlignCenter);
        table->setHorizontalHeaderItem(column, item);
    }
    vexa::resizeTableToContents(table);
}

qint64 Form::companyId() const
{
    // With no organisation selected the request carries 0.
    return ui->comboBox_FilterCompany->currentIndex() < 0 ? 0 : ui->comboBox_FilterCompany->currentData().toLongLong();
}

QJsonObject Form::addressData() const
{
    // The combo box keeps two things per address: the id as plain item data, read in requestRows,
    // and this object under its own role.
    return ui->comboBox_FilterAddress->currentData(talvix::AddressDataRole).toJsonObject();
}

QString Form::addressFias() const
{
    const QJsonValue fias = addressData().value(QLatin1String("fias"));
    // Empty when the address has no such text. Account matching and the building upload then stop
    // before querying the database.
    return fias.isString() ? fias.toString().trimmed() : QString();
}

bool Form::updateTable()
{
    setTableHeader();
    for (QToolButton* button : {ui->toolButton_ActExcel, ui->toolButton_ActSend, ui->toolButton_Status})
        button->setEnabled(false);
    QJsonArray cold;
    QJsonArray hot;
    bool sent = true;
    // Hot water is requested only after all cold rows were read. If the hot request itself fails,
    // sent is false and the cold rows already received are not shown either.
    const bool read = requestRows(kColdWater, &cold, &sent) && requestRows(kHotWater, &hot, &sent);
    if (!sent)
        return false;
    {
        talvix::TableFillScope scope(ui->tableWidget_Result);
        insertReplyRows(kColdWater, cold);
        insertReplyRows(kHotWater, hot);
    }
    // Accounts are matched and stripes drawn after both insertions, because inserting moves rows
    // and both steps work by row number.
    matchPersonalAccounts();
    bandRows();
    vexa::resizeTableToContents(ui->tableWidget_Result);
    // A refused row ends the load: the rows before it stay, the buttons stay off.
    if (!read)
        return false;
    ui->label_ActCount->setText(tr("Всего записей: ") + QString::number(ui->tableWidget_Result->rowCount()));
    ui->toolButton_ActExcel->setEnabled(true);
    bool anyAccount = false;
    // Looks at the account column after matching, which may have filled a cell or emptied one
    // whose flat has several accounts.
    for (int row = 0; row < ui->tableWidget_Result->rowCount() && !anyAccount; ++row)
        anyAccount = !cellText(row, ColAccount).isEmpty();
    ui->toolButton_ActSend->setEnabled(isDbOpen() && anyAccount);
    return true;
}

// Sends the request for one resource and reads its rows up to the first one whose
// identifiers or codes are malformed, which is refused by name. *sent is false when no
// reply came (an address id that is no number, a failed request): then nothing is shown.
bool Form::requestRows(int resourceCode, QJsonArray* rows, bool* sent)
{
    bool isNumber = false;
    // Conversion also fails when no address is selected, so no request goes out then.
    const qint64 addressId = ui->comboBox_FilterAddress->currentData().toLongLong(&isNumber);
    *sent = isNumber;
    if (!isNumber)
        return fail(tr("Не удалось определить параметры адреса."));
    base_transport::Interface* transport = this->transport();
    transport->setCommand(QLatin1String(kCommand), false);
    transport->addParamInt64(QStringLiteral("CompanyId"), companyId());
    transport->addParamInt64(QStringLiteral("AddressId"), addressId);
    transport->addParamInt(QStringLiteral("ResCode"), resourceCode);
    transport->addParamInt(QStringLiteral("EdVoda"), kCubicMetres);
    transport->addParamString(QStringLiteral("Date"), ui->dateEdit->date().toString(QLatin1String(kDateFormat)));
    *sent = transport->sendRequest(base_transport::Interface::ResultTable, 0, QLatin1String(kScript));
    if (!*sent)
        return fail(transport->errorString());
    const QJsonArray data = transport->replyData();
    const talvix::ReplyRows reply(data);
    for (int index = 0; index < reply.size(); ++index) {
        const talvix::ReplyRow row = reply.at(index);
        // The results of these three reads are dropped, as they serve only to make the reply note
        // a malformed field. insertReplyRows reads the values again from the JSON.
        row.id(QLatin1String("objId"));
        // An object type or a device state that is null or missing means none.
        row.optionalInteger(QLatin1String("objType"), 0, 255, 0);
        row.optionalInteger(QLatin1String("devStatus"), INT_MIN, INT_MAX, 0);
        // Asked after each row, so rows holds just the good ones before the fault: if the third
        // row is bad, two are kept and the method returns false.
        if (!reply.ok())
            return fail(reply.errorText());
        rows->append(data.at(index));
    }
    return true;
}

// Rows of one object stay together: a row goes directly above the first row of its
// object, or to the end.
void Form::insertReplyRows(int resourceCode, const QJsonArray& rows)
{
    QTableWidget* table = ui->tableWidget_Result;
    for (const QJsonValue& value : rows) {
        const QJsonObject reply = value.toObject();
        const QJsonValue status = reply.value(QLatin1String("devStatus"));
        // Only devices whose state is 0, null or absent are listed; any other state drops the row
        // from the table and so from sending.
        if (!status.isUndefined() && !status.isNull() && status.toInt() != 0)
            continue;
        const qint64 objectId = reply.value(QLatin1String("objId")).toVariant().toLongLong();
        // With objects 7, 7, 9 in the table, a new row of 7 goes to position 0, one of 9 to
        // position 2 and one of 11 to the end. Later rows of an object thus stand above its
        // earlier ones. bandRows and the grouping in uploadIndividualReadings rely on objects
        // being unbroken blocks.
        int row = table->rowCount();
        for (int other = 0; other < table->rowCount(); ++other) {
            if (rowValue(other, ValObjectId).toLongLong() == objectId) {
                row = other;
                break;
            }
        }
        table->insertRow(row);
        fillRow(row, resourceCode, reply);
    }
}

void Form::fillRow(int row, int resourceCode, const QJsonObject& reply)
{
    auto text = [&reply](const char* field) { return talvix::replyText(reply.value(QLatin1String(field))); };
    const QString reading = readingText(reply.value(QLatin1String("values")));
    // In the order of Column; the last four start empty and are filled while sending and asking
    // for the status.
    const QStringList texts = {text("obj"), text("licNum"), text("res"), text("zavNum"), text("date"),
                               reading,     QString(),      QString(),   QString(),      QString()};
    QTableWidget* table = ui->tableWidget_Result;
    for (int column = 0; column < ColumnCount; ++column) {
        auto* item = new QTableWidgetItem(texts.at(column));
        item->setFlags(Qt::ItemIsSelectable | Qt::ItemIsEnabled);
        item->setTextAlignment(columnAlignment(column));
        table->setItem(row, column, item);
    }
    // The cells have to exist by now, since setRowValue silently does nothing without the
    // factory-number cell.
    setRowValue(row, ValObjectId, reply.value(QLatin1String("objId")).toVariant().toLongLong());
    setRowValue(row, ValResource, resourceCode);
    setRowValue(row, ValObjectType, reply.value(QLatin1String("objType")).toInt());
    // Stored only when there is text, because anyRowHas tests whether a value is present, not what
    // it holds.
    if (!text("licNum").isEmpty())
        setRowValue(row, ValServerAccount, text("licNum"));
    // A date in another format still shows in its cell but is not stored, and checkUploadRow then
    // reports it as missing.
    const QDate date = QDate::fromString(text("date"), QLatin1String(kDateFormat));
    if (date.isValid())
        setRowValue(row, ValDate, date);
    const int value = vexa::strToInt(reading, kMissingValue);
    if (value != kMissingValue)
        setRowValue(row, ValReading, value);
}

void Form::bandRows()
{
    QTableWidget* table = ui->tableWidget_Result;
    qint64 previous = 0;
    bool grey = true;
    const vexa::CellPainter painter(table);
    for (int row = 0; row < table->rowCount(); ++row) {
        const qint64 objectId = rowValue(row, ValObjectId).toLongLong();
        // Starts true and flips at row 0, so the first object gets stripe 0: objects 7, 7, 9 give
        // 0, 0, 1. Row 0 is tested by itself because its id could equal the initial 0.
        if (row == 0 || objectId != previous)
            grey = !grey;
        previous = objectId;
        for (int column = 0; column < ColumnCount; ++column)
            painter.setStripe(table->item(row, column), grey ? 1 : 0);
    }
}

// Replaces the accounts from the reply with those the database has for the same flats. Without a
// connection, a fias value or a successful query the reply's accounts stay; updateTable does not
// treat that as an error.
bool Form::matchPersonalAccounts()
{
    const QString fias = addressFias();
    if (!isDbOpen() || fias.isEmpty())
        return false;
    QSqlQuery query = db.query();
    if (!execBound(query, QLatin1String(kAccountsSql), {fias}))
        return false;
    // The accounts that name each table row's flat, in the order found.
    QMap<int, QStringList> matched;
    QTableWidget* table = ui->tableWidget_Result;
    while (query.next()) {
        const QString flat = query.value(2).toString().trimmed();
        // An empty flat would match every row in objectIsFlat, so it is passed over.
        if (query.value(2).isNull() || flat.isEmpty())
            continue;
        const QString account = query.value(1).toString().trimmed();
        for (int row = 0; row < table->rowCount(); ++row) {
            // An account found twice for a flat is noted once, otherwise it would look like two
            // different accounts.
            if (objectIsFlat(cellText(row, ColObject).trimmed(), flat) && !matched[row].contains(account))
                matched[row] << account;
        }
    }
    for (auto match = matched.cbegin(); match != matched.cend(); ++match)
        setMatchedAccounts(match.key(), match.value());
    return true;
}

// Two accounts for one flat cannot be told apart: the row keeps neither, says why, and is
// never looked up or sent.
void Form::setMatchedAccounts(int row, QStringList accounts)
{
    // Each list that gets here has at least one account, as an entry is made only when one is
    // added.
    if (accounts.size() == 1)
        return setCellText(row, ColAccount, accounts.first());
    accounts.sort();
    setCellText(row, ColAccount, QString());
    setCellText(row, ColResult, tr("Несколько лицевых счетов для квартиры: ") + accounts.join(QStringLiteral(", ")));
    // A stored 0 is a valid value, so lookUpMeterIds skips the row, and checkUploadRow then
    // refuses it for having no meter id.
    setRowValue(row, ValMeterId, qint64(0));
}

QVariant Form::rowValue(int row, int n) const
{
    const QTableWidgetItem* item = ui->tableWidget_Result->item(row, ColFactoryNumber);
    // An invalid result means either no cell or a value not set. Converted to a number it becomes
    // 0, so callers that must tell the two apart test isValid().
    return item ? item->data(Qt::UserRole + n) : QVariant();
}

void Form::setRowValue(int row, int n, const QVariant& value)
{
    if (QTableWidgetItem* item = ui->tableWidget_Result->item(row, ColFactoryNumber))
        item->setData(Qt::UserRole + n, value);
}

bool Form::anyRowHas(int n) const
{
    for (int row = 0; row < ui->tableWidget_Result->rowCount(); ++row) {
        if (rowValue(row, n).isValid())
            return true;
    }
    return false;
}

bool Form::isBuildingRow(int row) const
{
    return rowValue(row, ValObjectType).toInt() == kBuildingObjectType;
}

QString Form::cellText(int row, int column) const
{
    const QTableWidgetItem* item = ui->tableWidget_Result->item(row, column);
    return item ? item->text() : QString();
}

void Form::setCellText(int row, int column, const QString& text)
{
    if (QTableWidgetItem* item = ui->tableWidget_Result->item(row, column))
        item->setText(text);
}

// Counts all of the object's rows, including those that cannot be sent; uploadObjectReadings
// compares this with its group.
int Form::rowsOfObject(qint64 objectId) const
{
    int count = 0;
    for (int row = 0; row < ui->tableWidget_Result->rowCount(); ++row) {
        if (rowValue(row, ValObjectId).toLongLong() == objectId)
            ++count;
    }
    return count;
}

void Form::appendUploadResult(int row, const QString& text)
{
    // A second message goes on a new line after a semicolon, so "A" followed by "B" reads "A;" and
    // then "B".
    const QString current = cellText(row, ColResult);
    setCellText(row, ColResult, current.isEmpty() ? text : current + QStringLiteral(";\n") + text);
}

// --- Send ---

void Form::on_toolButton_ActSend_clicked()
{
    if (!isDbOpen() || !vexa::showConfirmation(tr("Передать показания в БД Нериво?"), messageParent()))
        return;
    {
        talvix::BusyGuard busy(session(), tr("Передача показаний в БД Нериво..."));
        if (ui->checkBox_IPU->isChecked()) {
            // The order matters: the upload needs the meter ids, and the status query needs the
            // record ids that the upload stores.
            lookUpMeterIds();
            uploadIndividualReadings();
            readUploadStatus();
        }
        if (ui->checkBox_ODPU->isChecked()) {
            uploadBuildingReadings();
            readBuildingUploadStatus();
        }
        ui->toolButton_Status->setEnabled(isDbOpen() && anyRowHas(ValRecordId));
        vexa::resizeTableToContents(ui->tableWidget_Result);
    }
    vexa::showInformation(tr("Передача завершена.\nСтатус обработки изменяется с течением времени.\n"
                             "Рекомендуется не закрывать вкладку и запросить статус кнопкой "
                             "'Запрос статуса обработки' через несколько минут."),
                          nullptr);
    // Prevents the same readings from being sent again by a second click. Loading the table or
    // closing the settings dialog decides the button's state anew.
    ui->toolButton_ActSend->setEnabled(false);
}

// meterId is written only on success. Each failure leaves its reason through fail(), and
// lookUpMeterIds copies it into the row's result cell.
bool Form::findWaterMeterId(int resourceCode, const QString& factoryNumber, const QString& account, qint64& meterId)
{
    if (!isDbOpen())
        return fail(tr("Не установлено соединение с БД."));
    if (account.isEmpty())
        return fail(tr("Не указан лицевой счет."));
    if (factoryNumber.isEmpty())
        return fail(tr("Не указан заводской номер."));
    QSqlQuery query = db.query();
    // The database numbers the kinds of water in its own way: resource 2 (cold) is bound as 1, and
    // the other one as 2.
    if (!execBound(query, QLatin1String(kFindMeterSql), {resourceCode == kColdWater ? 1 : 2, factoryNumber, account}))
        return fail(tr("Ошибка при выполнении запроса:\n") + query.lastError().text());
    if (!query.next())
        return fail(tr("Не найден прибор учета в БД НРВ"));
    meterId = query.value(0).toLongLong();
    return true;
}

// Each individual meter is looked up once per table load; a failed lookup keeps 0.
void Form::lookUpMeterIds()
{
    for (int row = 0; row < ui->tableWidget_Result->rowCount(); ++row) {
        // Any stored meter id, even 0, means that the row is settled, so a second send does not
        // repeat the lookup or its message.
        if (isBuildingRow(row) || rowValue(row, ValMeterId).isValid())
            continue;
        qint64 meterId = 0;
        if (findWaterMeterId(rowValue(row, ValResource).toInt(), cellText(row, ColFactoryNumber),
                             cellText(row, ColAccount), meterId)) {
            setCellText(row, ColMeterId, QString::number(meterId));
        } else {
            setCellText(row, ColResult, tr("Ошибка чтения: ") + lastErrorText());
        }
        setRowValue(row, ValMeterId, meterId);
    }
}

void Form::checkUploadRow(int row, bool* ok)
{
    *ok = true;
    // All three requirements are tested without stopping at the first, so a row lacking both date
    // and reading gets both messages.
    auto require = [&](bool present, const QString& message) {
        if (!present) {
            appendUploadResult(row, message);
            *ok = false;
        }
    };
    require(rowValue(row, ValMeterId).toLongLong() != 0, tr("Поле \"Id прибора\" не заполнено"));
    require(rowValue(row, ValDate).isValid(), tr("Поле \"Дата\" не заполнено"));
    require(rowValue(row, ValReading).isValid(), tr("Поле \"Показания\" не заполнено"));
}

// One group per object and personal account, in table order; a row without an account
// is passed over.
void Form::uploadIndividualReadings()
{
    QString account;
    QString date;
    QList<UploadEntry> entries;
    qint64 groupObject = 0;
    // Sends the group collected so far and then starts the next with this row. If the row has no
    // account, no group is open afterwards, and groupObject 0 makes the object's next row with an
    // account start one.
    auto openGroup = [&](int row, const UploadEntry& entry) {
        uploadObjectReadings(account, date, entries);
        entries.clear();
        account = cellText(row, ColAccount);
        groupObject = account.isEmpty() ? 0 : entry.objectId;
        if (!account.isEmpty()) {
            date = cellText(row, ColDate);
            entries << entry;
        }
    };
    for (int row = 0; row < ui->tableWidget_Result->rowCount(); ++row) {
        bool ok = false;
        // Building rows are left out before any check, so they get no message here. A row that
        // fails the check is missing from its group, and uploadObjectReadings then refuses the
        // whole group because its size no longer equals the object's row count.
        if (isBuildingRow(row) || (checkUploadRow(row, &ok), !ok))
            continue;
        const UploadEntry entry{row, rowValue(row, ValMeterId).toLongLong(), rowValue(row, ValReading).toInt(),
                                rowValue(row, ValObjectId).toLongLong()};
        const QString rowAccount = cellText(row, ColAccount);
        // For rows 7/A, 7/A, 9/B the first opens a group, the second joins it, and the third sends
        // those two and opens its own. The call after the loop sends B.
        if (entry.objectId != groupObject || (!rowAccount.isEmpty() && rowAccount != account)) {
            openGroup(row, entry);
        } else if (!rowAccount.isEmpty()) {
            // The group is sent with a single date, that of the row added last.
            date = cellText(row, ColDate);
            entries << entry;
        }
    }
    // No later row closes the last group, so it is sent here.
    uploadObjectReadings(account, date, entries);
}

void Form::uploadObjectReadings(const QString& account, const QString& date, const QList<UploadEntry>& entries)
{
    // The very first openGroup call arrives with nothing collected and ends here.
    if (entries.isEmpty())
        return;
    auto appendToAll = [&](const QString& text) {
        for (const UploadEntry& entry : entries)
            appendUploadResult(entry.row, text);
    };
    if (!isDbOpen())
        return appendToAll(tr("Не установлено соединение с БД."));
    // An object's meters go together or not at all: with three rows and only two in the group,
    // both get a message asking for the data of 3 devices.
    const int count = rowsOfObject(entries.first().objectId);
    if (count != entries.size())
        return appendToAll(tr("Ошибка: требуются данные по ") + QString::number(count) + tr(" устройствам."));
    // The procedure takes eight meters: a larger group is never cut to its first eight.
    if (entries.size() > kMaxMetersPerCall)
        return appendToAll(tr("Ошибка: в одном вызове можно передать не более 8 приборов."));

    QVariantList inputs = {account, date};
    for (int index = 0; index < kMaxMetersPerCall; ++index) {
        const bool used = index < entries.size();
        // Unused places are filled with typed nulls, so the call has the same number of arguments
        // for one meter as for eight.
        inputs << (used ? QVariant(entries.at(index).meterId) : QVariant(QVariant::LongLong))
               << (used ? QVariant(entries.at(index).value) : QVariant(QVariant::Int));
    }
    QVariantList results;
    QString driverError;
    switch (callProcedure(QStringLiteral("insert_indications"),
                          {QStringLiteral("@p_err_code"), QStringLiteral("@p_err_text"), QStringLiteral("@p_id")},
                          inputs, &results, &driverError)) {
    case CallResult::CallFailed:
        // Here the driver's message replaces what the cell held, while the other outcomes are
        // added to it.
        for (const UploadEntry& entry : entries)
            setCellText(entry.row, ColResult, tr("Ошибка запроса:\n") + driverError);
        return;
    case CallResult::ReadFailed:
        return appendToAll(driverError);
    case CallResult::NoRow:
        return appendToAll(tr("Не найден результат"));
    case CallResult::Done:
        break;
    }
    // The indexes follow the list of outputs above: error code, error text, record id. A null code
    // converts to 0 and counts as done.
    const int code = results.at(0).toInt();
    appendToAll(code != 0 ? QString::number(code) + QStringLiteral(": ") + results.at(1).toString() : tr("Выполнено"));
    // All rows of the group get the same record id, which lets readUploadStatus ask once for them.
    for (const UploadEntry& entry : entries)
        setRecordId(entry.row, results.at(2));
}

// Outside values never enter the SQL text: the statement is prepared and they are bound in
// order.
bool Form::execBound(QSqlQuery& query, const QString& sql, const QVariantList& values)
{
    if (!query.prepare(sql))
        return false;
    for (const QVariant& value : values)
        query.addBindValue(value);
    return query.exec();
}

void Form::setRecordId(int row, const QVariant& id)
{
    // A null id is stored as 0 but shown as an empty cell. The stored value is still valid, so
    // status queries do not pass the row over.
    setRowValue(row, ValRecordId, id.isNull() ? qint64(0) : id.toLongLong());
    setCellText(row, ColRecordId, id.isNull() ? QString() : id.toString());
}

// Every value travels bound: a prepared SET of session variables, a CALL that names only
// variables, and the outputs read back on the same connection (a prepared CALL that
// returns a result set gives no rows through this driver).
Form::CallResult Form::callProcedure(const QString& procedure, const QStringList& outputs, const QVariantList& inputs,
                                     QVariantList* results, QString* driverError)
{
    QStringList assignments;
    QStringList arguments = outputs;
    // Session variables outlive a call, so the outputs are reset to NULL; otherwise a procedure
    // that sets none of them would seem to return the previous call's results.
    for (const QString& output : outputs)
        assignments << output + QStringLiteral(" = NULL");
    // For output @p_id and two inputs the statements are "SET @p_id = NULL, @p_in1 = ?, @p_in2 =
    // ?", "CALL name(@p_id, @p_in1, @p_in2)" and "SELECT @p_id". Outputs come first in the
    // argument list.
    for (int index = 0; index < inputs.size(); ++index) {
        const QString name = QStringLiteral("@p_in%1").arg(index + 1);
        assignments << name + QStringLiteral(" = ?");
        arguments << name;
    }
    QSqlQuery set = db.query();
    QSqlQuery call = db.query();
    if (!execBound(set, QStringLiteral("SET ") + assignments.join(QStringLiteral(", ")), inputs)) {
        *driverError = set.lastError().text();
        return CallResult::CallFailed;
    }
    if (!call.exec(QStringLiteral("CALL %1(%2)").arg(procedure, arguments.join(QStringLiteral(", "))))) {
        *driverError = call.lastError().text();
        return CallResult::CallFailed;
    }
    QSqlQuery read = db.query();
    if (!read.exec(QStringLiteral("SELECT ") + outputs.join(QStringLiteral(", ")))) {
        *driverError = read.lastError().text();
        // A separate result because the procedure has already run by now, so its data may be
        // stored although the outputs are unknown.
        return CallResult::ReadFailed;
    }
    if (!read.next())
        return CallResult::NoRow;
    for (int index = 0; index < outputs.size(); ++index)
        *results << read.value(index);
    return CallResult::Done;
}

bool Form::uploadBuildingReadings()
{
    const QString fias = addressFias();
    if (fias.isEmpty())
        return false;
    // Failures before the rows are reached go to a message box, since they concern no single row.
    if (!isDbOpen()) {
        vexa::showError(tr("Не удалось установить соединение с БД:\n"), messageParent());
        return false;
    }
    QSqlQuery query = db.query();
    if (!execBound(query, QLatin1String(kBuildingMetersSql), {fias})) {
        vexa::showError(tr("Ошибка запроса:\n") + query.lastError().text(), messageParent());
        return false;
    }
    QList<QPair<qint64, QString>> meters;
    while (query.next())
        meters << qMakePair(query.value(0).toLongLong(), query.value(1).toString().trimmed());
    // Rows are first matched to meters in one pass, and only those found are sent in a second. A
    // row without a meter gets its message and does not hold up the others.
    QList<int> listed;
    for (int row = 0; row < ui->tableWidget_Result->rowCount(); ++row) {
        if (!isBuildingRow(row))
            continue;
        const QString number = cellText(row, ColFactoryNumber);
        const auto meter = std::find_if(meters.cbegin(), meters.cend(), [&number](const QPair<qint64, QString>& m) {
            // A meter without a number must not match a row whose number is empty too.
            return !m.second.isEmpty() && m.second == number;
        });
        if (meter == meters.cend()) {
            setCellText(row, ColResult, tr("Не найден прибор учета в БД НРВ"));
            continue;
        }
        setCellText(row, ColMeterId, QString::number(meter->first));
        // Kept under the plain Qt::UserRole of this cell, where uploadBuildingRow reads it;
        // building rows do not use ValMeterId.
        ui->tableWidget_Result->item(row, ColMeterId)->setData(Qt::UserRole, meter->first);
        // Clears the previous outcome, as uploadBuildingRow appends to the cell.
        setCellText(row, ColResult, QString());
        listed << row;
    }
    for (int row : listed)
        uploadBuildingRow(row);
    return true;
}

void Form::uploadBuildingRow(int row)
{
    if (!isDbOpen())
        return appendUploadResult(row, tr("Не установлено соединение с БД."));
    // Collects whatever is missing before refusing, so the user sees it all in one message.
    QStringList missing;
    if (cellText(row, ColDate).isEmpty())
        missing << tr("Поле \"Дата\" не заполнено");
    // A reading that is no whole number is not sent either.
    if (!rowValue(row, ValReading).isValid())
        missing << tr("Поле \"Показания\" не заполнено");
    if (!missing.isEmpty())
        return appendUploadResult(row, tr("Ошибка формирования запроса: ") + missing.join(QLatin1Char('\n')));

    const QVariantList inputs = {ui->tableWidget_Result->item(row, ColMeterId)->data(Qt::UserRole).toLongLong(),
                                 cellText(row, ColDate), rowValue(row, ValReading).toInt()};
    QVariantList results;
    QString driverError;
    switch (callProcedure(QStringLiteral("insert_pwtm_indication"),
                          {QStringLiteral("@p_id"), QStringLiteral("@p_err_code"), QStringLiteral("@p_err_text")},
                          inputs, &results, &driverError)) {
    case CallResult::CallFailed:
    // A failed call and a failed read of the outputs are told alike here, and the row gets no
    // record id in either case.
    case CallResult::ReadFailed:
        return appendUploadResult(row, tr("Ошибка запроса:\n") + driverError);
    case CallResult::NoRow:
        return appendUploadResult(row, tr("Ошибка записи: Не найден результат"));
    case CallResult::Done:
        break;
    }
    // This procedure lists the record id first, so the code is at 1 and the text at 2, unlike in
    // insert_indications.
    const int code = results.at(1).toInt();
    appendUploadResult(row, code != 0 ? tr("Ошибка записи ") + QString::number(code) + QStringLiteral(": ")
                                            + results.at(2).toString()
                                      : tr("Выполнено"));
    setRecordId(row, results.at(0));
}

// --- Status ---

void Form::on_toolButton_Status_clicked()
{
    if (!isDbOpen() || !vexa::showConfirmation(tr("Запросить статус обработки из БД Нериво?"), messageParent()))
        return;
    talvix::BusyGuard busy(session(), tr("Запрос статуса обработки из БД Нериво..."));
    // Each of the two methods checks its own box, so an unticked kind of meter keeps the status
    // text it had.
    readUploadStatus();
    readBuildingUploadStatus();
    vexa::resizeTableToContents(ui->tableWidget_Result);
}

// Rows of one call share their record id, so one query serves them all: the cold line
// goes to cold-water rows, the hot line to the others.
void Form::readUploadStatus()
{
    if (!ui->checkBox_IPU->isChecked())
        return;
    QTableWidget* table = ui->tableWidget_Result;
    bool queried = false;
    qint64 previous = 0;
    for (int row = 0; row < table->rowCount(); ++row) {
        if (isBuildingRow(row) || !rowValue(row, ValRecordId).isValid())
            continue;
        const qint64 recordId = rowValue(row, ValRecordId).toLongLong();
        // Rows of a group normally follow each other, so comparing with the previous id avoids
        // repeated queries. The queried flag is needed because 0 is a possible record id and
        // equals the initial value of previous.
        if (queried && recordId == previous)
            continue;
        queried = true;
        previous = recordId;
        QSqlQuery query = db.query();
        QStringList cold;
        QStringList hot;
        if (execBound(query, QLatin1String(kStatusSql), {recordId})) {
            // Several records give several lines in the cell; none at all gives an empty status.
            while (query.next()) {
                cold << statusLine(query.value(0), query.value(1));
                hot << statusLine(query.value(2), query.value(3));
            }
        } else {
            cold = hot = QStringList{tr("Ошибка при запросе статуса: ") + query.lastError().text()};
        }
        // Starts at the current row and goes to the end, filling all rows that carry this record
        // id, even those not directly below.
        for (int other = row; other < table->rowCount(); ++other) {
            if (isBuildingRow(other) || !rowValue(other, ValRecordId).isValid()
                || rowValue(other, ValRecordId).toLongLong() != recordId)
                continue;
            const bool isCold = rowValue(other, ValResource).toInt() == kColdWater;
            setCellText(other, ColStatus, (isCold ? cold : hot).join(QLatin1Char('\n')));
        }
    }
}

void Form::readBuildingUploadStatus()
{
    if (!ui->checkBox_ODPU->isChecked())
        return;
    for (int row = 0; row < ui->tableWidget_Result->rowCount(); ++row) {
        // Building meters are sent one by one, so each row has a record of its own and needs its
        // own query.
        if (isBuildingRow(row) && rowValue(row, ValRecordId).isValid())
            setCellText(row, ColStatus, buildingStatusText(rowValue(row, ValRecordId).toLongLong()));
    }
}

QString Form::buildingStatusText(qint64 recordId)
{
    QSqlQuery query = db.query();
    // A failed query returns its error as the status text, so the other rows are still asked
    // about.
    if (!execBound(query, QLatin1String(kBuildingStatusSql), {recordId}))
        return tr("Ошибка при запросе статуса: ") + query.lastError().text();
    QStringList lines;
    while (query.next())
        lines << buildingStatusLine(query.value(0), query.value(1));
    return lines.join(QLatin1Char('\n'));
}

} // namespace plug_utilityexport
