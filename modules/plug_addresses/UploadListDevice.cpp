/*
 * Writes the meters of the ticked addresses into an SQLite file, with one server request and one
 * transaction per address. exportToFile prepares the file and calls exportAddress, which passes
 * the reply's rows through exportPremises, readMeter and insertMeters. A cancel can arrive while a
 * request is waiting: closeDialog then clears running and closes the database, so running is
 * tested between the steps. False from exportAddress or exportPremises means only that the export
 * was cancelled; other failures there are shown and the export goes on.
 */
#include "UploadListDevice.h"

#include "ui_UploadListDevice.h"

#include "DialogSplashAdr.h"
#include "WalkByMeter.h"

#include "gui/GuiHelpers.h"
#include "iface/BaseSessionInterface.h"
#include "iface/BaseTransportInterface.h"
#include "metering/Dictionaries.h"
#include "reply/AccountTypes.h"
#include "reply/JsonNumbers.h"
#include "reply/JsonText.h"
#include "util/FileUtils.h"
#include "widgets/CellPainter.h"
#include "widgets/Dialogs.h"

#include <QCheckBox>
#include <QHeaderView>
#include <QJsonObject>
#include <QSqlError>
#include <QSqlQuery>

namespace plug_addresses {

namespace {

const char kScript[] = "client.cgi";
const char kFolderKey[] = "upload_list_roamer";
const char kDriver[] = "QSQLITE";
// Rows per multi-row insert: far below the bound-value limit of any SQLite build.
const int kMetersPerStatement = 100;

// IF NOT EXISTS lets these pass on a file that already has the tables. Its rows then stay, and an
// Id already among them makes an insert fail on the primary key.
const QStringList kCreateStatements = {
    QStringLiteral("CREATE TABLE IF NOT EXISTS \"AddressTable\" (\"Id\" bigint PRIMARY KEY, "
                   "\"Name\" character varying(100) NOT NULL)"),
    QStringLiteral("CREATE TABLE IF NOT EXISTS \"ObjectTable\" (\"Id\" bigint PRIMARY KEY, "
                   "\"AddressId\" bigint NOT NULL, \"Obj\" character varying(40) DEFAULT '', "
                   "\"ObjectType\" smallint DEFAULT 0 NOT NULL)"),
    QStringLiteral("CREATE TABLE IF NOT EXISTS \"DeviceTable\" (\"Id\" bigint PRIMARY KEY, "
                   "\"DevType\" smallint DEFAULT 0 NOT NULL, \"IdentNum\" numeric(8,0) DEFAULT 0 NOT NULL, "
                   "\"Ver\" smallint DEFAULT 0 NOT NULL, \"ManId\" character varying(3) DEFAULT 'QVR' NOT NULL, "
                   "\"ZavNum\" character varying(20) DEFAULT '', \"ObjId\" bigint)"),
    QStringLiteral("CREATE TABLE IF NOT EXISTS \"ResCode\" (\"Id\" int PRIMARY KEY, "
                   "\"Name\" character varying(100) NOT NULL)"),
    QStringLiteral("CREATE TABLE IF NOT EXISTS \"ObjectType\" (\"Id\" int PRIMARY KEY, "
                   "\"Name\" character varying(100) NOT NULL)"),
};

const QString kAddressTable = QStringLiteral("AddressTable");
const QString kObjectTable = QStringLiteral("ObjectTable");
const QString kDeviceTable = QStringLiteral("DeviceTable");
// Also serves AddressTable, which has the same two columns.
const QStringList kCodeColumns = {QStringLiteral("Id"), QStringLiteral("Name")};
// exportPremises lists its values in this order; they are bound by position, so the two must
// change together.
const QStringList kObjectColumns = {QStringLiteral("Id"), QStringLiteral("AddressId"), QStringLiteral("Obj"),
                                    QStringLiteral("ObjectType")};
// The order in which readMeter appends a meter's values. Binding goes by position, so a change
// here needs the same change there.
const QStringList kDeviceColumns = {QStringLiteral("Id"),   QStringLiteral("DevType"), QStringLiteral("IdentNum"),
                                    QStringLiteral("Ver"),  QStringLiteral("ManId"),   QStringLiteral("ZavNum"),
                                    QStringLiteral("ObjId")};

// The codes offered for ticking. Neither list holds 0, the value a missing or non-numeric code
// reads as, so such meters and premises are never exported.
const QList<int> kResourceCodes = {2, 3, 4, 5, 6};
const QList<int> kObjectTypeCodes = {1, 2, 3, 4, 5, 6, 7, 8};
const int kAddressTickWidth = 22;
const int kCodeTickWidth = 30;

void setUpList(QTableWidget* table, int tickWidth)
{
    table->setColumnCount(2);
    table->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Fixed);
    table->horizontalHeader()->resizeSection(0, tickWidth);
    table->horizontalHeader()->setSectionResizeMode(1, QHeaderView::Stretch);
}

// The key sits under Qt::UserRole in column 1, where tickedCodes and tickedAddresses look for it.
// Column 0 holds the check box as a cell widget, over an item that carries the row's stripe.
void addListRow(QTableWidget* table, const QString& text, const QVariant& key)
{
    const int row = table->rowCount();
    table->insertRow(row);
    const vexa::CellPainter painter(table);
    auto* tick = new QTableWidgetItem;
    tick->setFlags(Qt::ItemIsSelectable | Qt::ItemIsEnabled);
    painter.setStripe(tick, row);
    table->setItem(row, 0, tick);
    table->setCellWidget(row, 0, new QCheckBox(table));
    auto* item = new QTableWidgetItem(text);
    item->setFlags(Qt::ItemIsSelectable | Qt::ItemIsEnabled);
    item->setTextAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    painter.setStripe(item, row);
    item->setData(Qt::UserRole, key);
    table->setItem(row, 1, item);
}

void setAllTicked(QTableWidget* table, bool checked)
{
    for (int row = 0; row < table->rowCount(); ++row) {
        // addListRow gives each row a box; the loop ends at the first row found without one.
        auto* box = qobject_cast<QCheckBox*>(table->cellWidget(row, 0));
        if (!box)
            return;
        box->setChecked(checked);
    }
}

// A row without a check box counts as ticked.
bool isTicked(const QTableWidget* table, int row)
{
    const auto* box = qobject_cast<const QCheckBox*>(table->cellWidget(row, 0));
    return !box || box->isChecked();
}

QSet<int> tickedCodes(const QTableWidget* table)
{
    QSet<int> codes;
    for (int row = 0; row < table->rowCount(); ++row)
        if (isTicked(table, row))
            codes.insert(table->item(row, 1)->data(Qt::UserRole).toInt());
    return codes;
}

// Keyed by id, so a repeated address is exported once, and the export runs in ascending order of
// ids rather than in the order of the list.
QMap<qint64, QString> tickedAddresses(const QTableWidget* table)
{
    QMap<qint64, QString> addresses;
    for (int row = 0; row < table->rowCount(); ++row)
        if (isTicked(table, row)) {
            const QTableWidgetItem* item = table->item(row, 1);
            addresses.insert(item->data(Qt::UserRole).toLongLong(), item->text());
        }
    return addresses;
}

// A text for a column of texts: an empty one is written as '', never as NULL.
QString columnText(const QString& text)
{
    return text.isNull() ? QString(QLatin1String("")) : text;
}

// The text repeated, with commas between.
QString repeated(const QString& text, int count)
{
    // The text is there once before the loop, so a count of 1 or less still gives one copy; "?"
    // with 3 gives ?,?,?.
    QString list = text;
    for (int index = 1; index < count; ++index)
        list += QLatin1Char(',') + text;
    return list;
}

// Two rows for ResCode give INSERT INTO "ResCode" ("Id","Name") VALUES (?,?),(?,?). The values are
// bound later by insertRows, row after row.
QString insertStatement(const QString& table, const QStringList& columns, int rows)
{
    const QString row = QLatin1Char('(') + repeated(QStringLiteral("?"), columns.size()) + QLatin1Char(')');
    return QStringLiteral("INSERT INTO \"%1\" (\"%2\") VALUES %3")
        .arg(table, columns.join(QStringLiteral("\",\"")), repeated(row, rows));
}

QString insertFailureText(const QString& table)
{
    // The address table's message names it as users have always seen it.
    if (table == kAddressTable)
        return QObject::tr("Не удается создать запись в таблице Адреы; Ошибка: ");
    return QObject::tr("Не удается создать запись в таблице %1; Ошибка: ").arg(table);
}

} // namespace

// The connection name contains the object's address, so two dialogs alive at once do not share a
// connection. The session and transport are plain pointers the dialog does not delete; both must
// outlive its use of them.
UploadListDevice::UploadListDevice(base_session::Interface* session, base_transport::Interface* transport,
                                   const UserInfo& user, qint64 companyId, QWidget* parent)
    : QDialog(parent)
    , ui(new Ui::UploadListDevice)
    , session(session)
    , transport(transport)
    , user(user)
    , companyId(companyId)
    , connectionName(QStringLiteral("upload_list_roamer_%1").arg(quintptr(this)))
{
    ui->setupUi(this);
    setUpList(ui->tableWidget_Adres, kAddressTickWidth);
    fillResourceList();
    fillObjectTypeList();
}

UploadListDevice::~UploadListDevice()
{
    // Does nothing when closeDialog has already closed the connection.
    closeDatabase();
    delete ui;
}

void UploadListDevice::fillResourceList()
{
    setUpList(ui->tableWidget_Resurs, kCodeTickWidth);
    for (int code : kResourceCodes)
        addListRow(ui->tableWidget_Resurs, talvix::resourceName(quint16(code)), code);
}

void UploadListDevice::fillObjectTypeList()
{
    setUpList(ui->tableWidget_Rooms, kCodeTickWidth);
    for (int code : kObjectTypeCodes)
        addListRow(ui->tableWidget_Rooms, talvix::objectTypeName(quint16(code)), code);
}

// Stops at the first row without a readable id, with the message shown; rows added before it stay
// in the table, so on false the dialog should not be used. An empty array is accepted.
bool UploadListDevice::setAddressList(const QJsonArray& rows)
{
    for (const QJsonValue& row : rows) {
        qint64 id = 0;
        if (!row.isObject() || !talvix::readIdentifier(row.toObject().value(QLatin1String("id")), &id)) {
            vexa::showError(tr("Неверный формат данных."), this);
            return false;
        }
        addListRow(ui->tableWidget_Adres, row.toObject().value(QLatin1String("name")).toString(), id);
    }
    return true;
}

// The statement is handed out before it runs, so after a failure it holds the one that failed, for
// the caller's message.
bool UploadListDevice::createTables(QSqlDatabase& database, QString* statement)
{
    QSqlQuery query(database);
    for (const QString& create : kCreateStatements) {
        *statement = create;
        if (!query.exec(create))
            return false;
    }
    return true;
}

// Ends a finished or failed export and also serves both cancel buttons, so it can run while
// exportAddress waits for the server. running is cleared first: once the export gets control back,
// it sees that and leaves the closed connection alone.
void UploadListDevice::closeDialog()
{
    running = false;
    closeDatabase();
    // There is no splash until an export has started.
    if (splash)
        splash->hideStatus();
    emit doneDialog();
    close();
}

void UploadListDevice::on_checkBox_selAllAdres_clicked(bool checked)
{
    setAllTicked(ui->tableWidget_Adres, checked);
}

void UploadListDevice::on_checkBox_selAllResurs_clicked(bool checked)
{
    setAllTicked(ui->tableWidget_Resurs, checked);
}

void UploadListDevice::on_checkBox_selAllRooms_clicked(bool checked)
{
    setAllTicked(ui->tableWidget_Rooms, checked);
}

void UploadListDevice::on_pushButton_Execute_clicked()
{
    exportToFile();
}

void UploadListDevice::on_pushButton_Cancel_clicked()
{
    closeDialog();
}

// The ticks are checked before a file is asked for, so a refusal opens none. Resources and object
// types are kept in members because readMeter and exportPremises filter by them.
void UploadListDevice::exportToFile()
{
    const QMap<qint64, QString> addresses = tickedAddresses(ui->tableWidget_Adres);
    if (addresses.isEmpty()) {
        vexa::showError(tr("не выбран не один адрес"), this);
        return;
    }
    resources = tickedCodes(ui->tableWidget_Resurs);
    if (resources.isEmpty()) {
        vexa::showError(tr("Не выбран не один ресурс"), this);
        return;
    }
    objectTypes = tickedCodes(ui->tableWidget_Rooms);
    if (objectTypes.isEmpty()) {
        vexa::showError(tr("Не выбран тип помещения (объекта)"), this);
        return;
    }
    QString fileName;
    if (!chooseFile(&fileName))
        return;
    // From here on every way out passes through closeDialog, which takes the splash down and
    // releases the file.
    startBusy();
    if (!openDatabase(fileName)) {
        vexa::showError(tr("Ошибка открытия файла"), this);
        closeDialog();
        return;
    }
    QString statement;
    if (!createTables(database, &statement)) {
        vexa::showError(tr("не удается создать таблицы: ") + statement, this);
        closeDialog();
        return;
    }
    // Only the ticked codes are written. A failure is shown by insertRows and does not stop the
    // export.
    insertCodes(QStringLiteral("ResCode"), resources, &talvix::resourceName);
    insertCodes(QStringLiteral("ObjectType"), objectTypes, &talvix::objectTypeName);
    total = Written();
    for (auto address = addresses.cbegin(); address != addresses.cend(); ++address)
        if (!exportAddress(address.key(), address.value()))
            return;
    closeDialog();
    // This dialog is closed by now, so the summary belongs to its parent.
    vexa::showInformation(tr("Записано: адресов %1, объектов %2, приборов %3.")
                              .arg(total.addresses)
                              .arg(total.objects)
                              .arg(total.devices),
                          parentWidget());
}

bool UploadListDevice::chooseFile(QString* fileName)
{
    const QString folder = session->value(QLatin1String(kFolderKey), QString()).toString();
    QString selectedFilter = tr("DB files (*.db)");
    *fileName = vexa::getSaveFileName(this, tr("Export list devices to file"), folder,
                                      tr("File in databases format") + QStringLiteral(" (*.db)"), &selectedFilter);
    // An empty name means that no file was chosen; the remembered folder then stays as it was.
    if (fileName->isEmpty())
        return false;
    session->setValue(QLatin1String(kFolderKey), vexa::filePathFromFileName(*fileName, true));
    return true;
}

void UploadListDevice::startBusy()
{
    // The splash is made once and reused, so cancel is connected once and a click calls
    // closeDialog a single time.
    if (!splash) {
        splash = new DialogSplashAdr(this);
        connect(splash, &DialogSplashAdr::cancel, this, &UploadListDevice::closeDialog);
    }
    // Not switched on again afterwards: each end of an export closes the dialog, and the address
    // list makes a new one for each click.
    ui->widget_Window->setEnabled(false);
    splash->showStatus(tr("Запрос списка приборов учета..."));
    running = true;
}

bool UploadListDevice::openDatabase(const QString& fileName)
{
    // A connection of our own: the default one may belong to someone else in the client.
    database = QSqlDatabase::addDatabase(QLatin1String(kDriver), connectionName);
    database.setDatabaseName(fileName);
    // SQLite creates a missing file. It reads an existing one only at the first statement, so a
    // file that is no database passes here and fails in createTables.
    return database.open();
}

void UploadListDevice::closeDatabase()
{
    if (!database.isValid())
        return;
    database.close();
    // removeDatabase wants no QSqlDatabase object still holding the connection, so the member is
    // emptied before the name is removed. This also makes isValid() false, which turns a second
    // call into a no-op.
    database = QSqlDatabase();
    QSqlDatabase::removeDatabase(connectionName);
}

// Codes and names go into one flat list, and insertRows works out the rows: two codes give four
// values, that is two rows. All of them go in with one statement, so either all are written or
// none.
void UploadListDevice::insertCodes(const QString& table, const QSet<int>& codes, QString (*nameOf)(quint16))
{
    QVariantList values;
    for (int code : codes)
        values << code << nameOf(quint16(code));
    insertRows(table, kCodeColumns, values);
}

// True moves the export on to the next address, even after a failed request, an empty reply or a
// failed commit, each of which is shown. False is kept for a cancel.
bool UploadListDevice::exportAddress(qint64 id, const QString& name)
{
    splash->showStatus(tr("Запрос списка приборов учета адреса: ") + name);
    transport->setCommand(QStringLiteral("Get_DeviceList"), false);
    transport->addParamString(QStringLiteral("AddressId"), QString::number(id));
    // Accounts from kFirstOrganisationAccount upwards send no CompanyId.
    if (user.userType < talvix::kFirstOrganisationAccount)
        transport->addParamInt64(QStringLiteral("CompanyId"), companyId);
    const bool sent = transport->sendRequest(base_transport::Interface::ResultTable, 0, QLatin1String(kScript));
    // A cancel during the request has closed the file and the dialog: nothing more to say.
    if (!running)
        return false;
    if (!sent) {
        vexa::showError(tr("Не удалось выполнить запрос с БД Талвикс. Адрес: ") + name, this);
        return true;
    }
    const QJsonArray rows = transport->replyData();
    if (rows.isEmpty()) {
        vexa::showError(tr("Вернылся пустой запрос от БД Талвикс. Адрес: ") + name, this);
        return true;
    }
    database.transaction();
    // Counted apart from total and added only after the commit, so an address whose commit fails
    // does not appear in the summary.
    Written written;
    for (const QJsonValue& row : rows)
        if (!exportPremises(row, &written))
            return false;
    // The address row comes last because only now is it known whether any meter was written; an
    // address without one gets no row.
    if (written.devices > 0) {
        if (!running)
            return false;
        if (insertRows(kAddressTable, kCodeColumns, {id, name}))
            written.addresses = 1;
    }
    if (!database.commit()) {
        showFailure(database.lastError().text());
        return true;
    }
    total.addresses += written.addresses;
    total.objects += written.objects;
    total.devices += written.devices;
    return true;
}

// Premises without devices, of an unticked type or with no meter left after readMeter are passed
// over without a message and leave no object row.
bool UploadListDevice::exportPremises(const QJsonValue& row, Written* written)
{
    if (!row.isObject()) {
        showFailure(tr("Неверный формат данных."));
        return true;
    }
    const QJsonObject premises = row.toObject();
    const QJsonArray devices = premises.value(QLatin1String("devices")).toArray();
    if (devices.isEmpty())
        return true;
    const int objectType = premises.value(QLatin1String("objType")).toInt(0);
    if (!objectTypes.contains(objectType))
        return true;
    // Ids that do not read are written as 0, as the walk-by reader has always had them.
    const qint64 addressId = talvix::referenceId(premises.value(QLatin1String("addressId")));
    const qint64 objectId = talvix::referenceId(premises.value(QLatin1String("objectId")));
    QVariantList meters;
    // All meters are read before anything is written, since the object's row depends on at least
    // one of them being usable.
    for (const QJsonValue& element : devices)
        readMeter(element, objectId, &meters);
    if (meters.isEmpty())
        return true;
    if (!running)
        return false;
    // If the object's row cannot be written, its meters are skipped as well.
    if (!insertRows(
            kObjectTable, kObjectColumns,
            {objectId, addressId, columnText(talvix::replyText(premises.value(QLatin1String("obj")))), objectType}))
        return true;
    ++written->objects;
    if (!running)
        return false;
    // Counts the meters actually inserted, which can be fewer than those read.
    written->devices += insertMeters(meters);
    return true;
}

// Appends either a full set of seven values or none at all. The flat list therefore stays a
// multiple of the column count, which insertMeters and insertRows rely on to find the row borders.
void UploadListDevice::readMeter(const QJsonValue& element, qint64 objectId, QVariantList* values)
{
    if (!element.isObject()) {
        showFailure(tr("Неверный формат данных."));
        return;
    }
    // The resource decides first: a meter that is not exported is not read any further.
    const QJsonObject device = element.toObject();
    if (!resources.contains(device.value(QLatin1String("resCode")).toInt(0)))
        return;
    WalkByMeter meter;
    QString unusableLine;
    // A description that cannot be used costs this one meter: the offending line is shown and the
    // other meters of the premises are still read.
    if (!WalkByMeter::fromDescription(talvix::replyText(device.value(QLatin1String("info"))), &meter, &unusableLine)) {
        showFailure(tr("Не удается определить параметры Wmbus :") + unusableLine);
        return;
    }
    *values << talvix::referenceId(device.value(QLatin1String("id"))) << meter.devType << meter.identNum
            << meter.version << meter.manId << columnText(meter.serial) << objectId;
}

int UploadListDevice::insertMeters(const QVariantList& values)
{
    const int columns = kDeviceColumns.size();
    // 100 rows of 7 values make 700 values per statement, so 250 meters are written as 100, 100
    // and 50. The chunk is a whole number of rows, so no meter is split between two statements.
    const int chunk = kMetersPerStatement * columns;
    int inserted = 0;
    for (int start = 0; start < values.size(); start += chunk) {
        const QVariantList part = values.mid(start, chunk);
        // A failing statement loses its whole chunk, as SQLite undoes all its rows; the chunks
        // after it are still tried.
        if (insertRows(kDeviceTable, kDeviceColumns, part))
            inserted += part.size() / columns;
    }
    return inserted;
}

// The values must be whole rows laid end to end, at least one: 14 values for 7 columns make two
// rows. A failure is shown here, so callers only decide whether to go on.
bool UploadListDevice::insertRows(const QString& table, const QStringList& columns, const QVariantList& values)
{
    const QString statement = insertStatement(table, columns, values.size() / columns.size());
    QSqlQuery query(database);
    // A failed prepare falls through to the same message as a failed exec, with the database's
    // text and the statement.
    if (query.prepare(statement)) {
        for (const QVariant& value : values)
            query.addBindValue(value);
        if (query.exec())
            return true;
    }
    showFailure(insertFailureText(table) + query.lastError().databaseText() + QStringLiteral("; sql: ") + statement);
    return false;
}

// Only tells the user; whether the export goes on is up to the caller.
void UploadListDevice::showFailure(const QString& text)
{
    vexa::showError(text, this);
}

} // namespace plug_addresses
