#include "Form.h"

#include "ui_Form.h"

#include "AccountListLine.h"

#include "frame/BatchTable.h"
#include "frame/BusyGuard.h"
#include "frame/Fillers.h"
#include "frame/OpeningParameters.h"
#include "gui/GuiHelpers.h"
#include "metering/Dictionaries.h"
#include "reply/JsonNumbers.h"
#include "widgets/Dialogs.h"
#include "widgets/TableHelpers.h"

#include <QComboBox>
#include <QFile>
#include <QIcon>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLineEdit>
#include <QSpinBox>
#include <QTableWidget>
#include <QTextStream>
#include <QToolButton>

namespace plug_billacctedit {

namespace {

const char kScript[] = "client.cgi";
const QLatin1String kCompanyKey("CompanyId");

enum Column { ObjectColumn, ResourceColumn, NumberColumn, ColumnCount };

const int kRowHeight = 32;
const int kMaxRows = 9999;
const int kMaxNumberLength = 20;

// The first item whose data is the value becomes current; items without data are passed
// over and without a match the box stays.
void selectData(QComboBox* box, qint64 value)
{
    for (int index = 0; index < box->count(); ++index) {
        const QVariant data = box->itemData(index);
        if (!data.isNull() && data.toLongLong() == value) {
            box->setCurrentIndex(index);
            return;
        }
    }
}

} // namespace

Form::Form(QWidget* parent, module::Interface* module)
    : FormFrame(parent, module)
    , ui(new Ui::Form)
{
    ui->setupUi(this);
    batch = new talvix::BatchTable(
        ui->tableWidget_Result,
        {ui->action_All, ui->action_AllNext, ui->action_AllNextInc, ui->action_AllPrev, ui->action_AllPrevDec}, this);
    batch->setIncrementColumns({ObjectColumn});
}

Form::~Form()
{
    vexa::clearTable(ui->tableWidget_Result);
    delete objectList;
    delete ui;
}

bool Form::init(const QMap<QString, QPluginLoader*>& coreModules, const UserInfo& newUser,
                const CompanyInfo& newCompany, const QJsonObject& parameters)
{
    if (!bindCoreModules(coreModules, newUser, newCompany))
        return false;
    talvix::OpeningParameters reader(parameters);
    if (!reader.checkNotEmpty())
        return fail(reader.lastError());
    talvix::BusyGuard busy(session(), initBusyText());
    objectList = new QComboBox;
    objectList->setVisible(false);
    if (!reader.readId(kCompanyKey, &companyId) || !reader.readId(QStringLiteral("LicAccountId"), &licAccountId)
        || !reader.readId(QStringLiteral("AddressId"), &addressId))
        return fail(reader.lastError());
    isNew = reader.flag(QStringLiteral("New"));
    setWindowIcon(QIcon(isNew ? QStringLiteral(":/png/32/add-file.png") : QStringLiteral(":/png/32/edit-file.png")));
    setWindowTitle(isNew ? tr("Новые лицевые счета") : tr("Редактирование лицевого счета"));
    if (!loadData())
        return false;
    setInitialising(false);
    return true;
}

bool Form::loadData()
{
    ui->pushButton_Save->setEnabled(false);
    ui->spinBox_DevCount->setEnabled(false);
    ui->toolButton_OpenFile->setVisible(false);
    ui->label_Info->clear();
    QString error;
    if (!talvix::fillAddressCombo(user(), transport(), companyId, ui->comboBox_Address, &error, false))
        return fail(error);
    if (addressId > 0)
        selectData(ui->comboBox_Address, addressId);
    ui->spinBox_DevCount->setValue(1);
    QJsonObject record;
    if (isNew) {
        ui->spinBox_DevCount->setEnabled(true);
        ui->toolButton_OpenFile->setVisible(true);
        addressId = 0;
    } else if (!loadRecord(&record)) {
        return false;
    }
    if (!loadObjects())
        return false;
    buildTable();
    if (!isNew)
        fillRecordRow(record);
    ui->pushButton_Save->setEnabled(true);
    vexa::resizeTableToContents(ui->tableWidget_Result);
    return true;
}

bool Form::loadRecord(QJsonObject* record)
{
    ui->label_Info->setText(tr("Идентификатор Лицевого счета в БД: ") + QString::number(licAccountId));
    transport()->setCommand(QStringLiteral("Get_LicAccountTable"), false);
    transport()->addParamInt64(kCompanyKey, companyId);
    transport()->addParamInt64(QStringLiteral("Id"), licAccountId);
    transport()->addParamInt64(QStringLiteral("AddressId"), addressId);
    if (!transport()->sendRequest(base_transport::Interface::ResultTable, 0, QLatin1String(kScript)))
        return fail(transport()->errorString());
    const QJsonArray data = transport()->replyData();
    if (data.isEmpty() || !data.first().isObject())
        return fail(tr("Неверный формат данных."));
    *record = data.first().toObject();
    const QLatin1String addressKey("addressId");
    if (record->contains(addressKey))
        addressId = talvix::wholeNumber(record->value(addressKey), 0);
    for (int index = 0; index < ui->comboBox_Address->count(); ++index) {
        if (ui->comboBox_Address->itemData(index).toLongLong() == addressId) {
            ui->comboBox_Address->setCurrentIndex(index);
            break;
        }
    }
    return true;
}

bool Form::loadObjects()
{
    objectList->clear();
    objectList->addItem(tr("-не определено-"), 0);
    const QVariant address = ui->comboBox_Address->currentData();
    addressId = address.isNull() ? 0 : address.toLongLong();
    // The entries read before a malformed one stay, as the catalogue keeps them.
    const bool loaded = catalogue.loadObjects(transport(), addressId, companyId);
    for (const QJsonValue& value : catalogue.objects()) {
        const QJsonObject object = value.toObject();
        objectList->addItem(object.value(QLatin1String("objectName")).toString(),
                            object.value(QLatin1String("objectId")).toString().toLongLong());
    }
    return loaded || fail(catalogue.lastError());
}

void Form::copyObjectItems(QComboBox* box) const
{
    box->clear();
    for (int index = 0; index < objectList->count(); ++index)
        box->addItem(objectList->itemText(index), objectList->itemData(index));
}

template <typename Widget>
Widget* Form::cell(int row, int column) const
{
    return qobject_cast<Widget*>(ui->tableWidget_Result->cellWidget(row, column));
}

void Form::buildTable()
{
    QTableWidget* table = ui->tableWidget_Result;
    vexa::clearTable(table);
    table->setContentsMargins(5, 4, 4, 4);
    const QStringList headers{tr("Объект"), tr("Ресурс"), tr("Лицевой счет")};
    table->setColumnCount(ColumnCount);
    for (int column = 0; column < ColumnCount; ++column) {
        auto* header = new QTableWidgetItem(headers.at(column));
        header->setTextAlignment(Qt::AlignCenter);
        table->setHorizontalHeaderItem(column, header);
    }
    vexa::resizeTableToContents(table);
    updateRows();
}

void Form::fillRecordRow(const QJsonObject& record)
{
    selectData(cell<QComboBox>(0, ObjectColumn), talvix::wholeNumber(record.value(QLatin1String("objectId")), 0));
    selectData(cell<QComboBox>(0, ResourceColumn), talvix::wholeNumber(record.value(QLatin1String("resCode")), 0));
    cell<QLineEdit>(0, NumberColumn)->setText(record.value(QLatin1String("name")).toString());
}

void Form::updateRows()
{
    QTableWidget* table = ui->tableWidget_Result;
    const int count = ui->spinBox_DevCount->value();
    // A long batch is built with updates suspended, so it stays usable.
    table->setUpdatesEnabled(false);
    while (table->rowCount() > count) {
        const int last = table->rowCount() - 1;
        for (int column = 0; column < table->columnCount(); ++column) {
            // The table deletes the widget later: hide it now, or it shows through a new row.
            if (QWidget* widget = table->cellWidget(last, column))
                widget->hide();
            table->removeCellWidget(last, column);
        }
        table->removeRow(last);
    }
    while (table->rowCount() < count)
        appendRow(table->rowCount());
    table->setUpdatesEnabled(true);
    vexa::resizeTableToContents(table);
}

void Form::appendRow(int row)
{
    QTableWidget* table = ui->tableWidget_Result;
    table->insertRow(row);
    const auto place = [this, table, row](int column, QWidget* widget) {
        talvix::BatchTable::prepareCell(widget, row, column, this, SLOT(contextMenuRequest(QPoint)));
        table->setCellWidget(row, column, widget);
    };

    auto* object = new QComboBox;
    copyObjectItems(object);
    connect(object, qOverload<int>(&QComboBox::currentIndexChanged), this, &Form::on_objectBox_currentIndexChanged);
    place(ObjectColumn, object);

    auto* resource = new QComboBox;
    QString error;
    talvix::fillResourceCombo(resource, &error, false);
    place(ResourceColumn, resource);

    auto* number = new QLineEdit;
    number->setMaxLength(kMaxNumberLength);
    place(NumberColumn, number);

    table->setRowHeight(row, kRowHeight);
}

void Form::on_comboBox_Address_currentIndexChanged(int)
{
    if (isInitialising())
        return;
    talvix::BusyGuard busy(session(), tr("Чтение списка адресов..."));
    setInitialising(true);
    if (!loadObjects())
        vexa::showError(lastErrorText(), messageParent());
    for (int row = 0; row < ui->tableWidget_Result->rowCount(); ++row) {
        if (auto* object = cell<QComboBox>(row, ObjectColumn))
            copyObjectItems(object);
    }
    setInitialising(false);
}

void Form::on_spinBox_DevCount_valueChanged(int)
{
    if (!isInitialising())
        updateRows();
}

void Form::on_pushButton_Cancel_clicked()
{
    close();
}

void Form::on_objectBox_currentIndexChanged(int)
{
    // The object is read when the batch is saved.
}

void Form::on_toolButton_OpenFile_clicked()
{
    const QString path = vexa::getOpenFileName(this, tr("Открыть файл со списком Лицевых счетов"), QString(),
                                               tr("Файлы списков лицевых счетов (*.ls);;Все файлы (*)"));
    if (path.isEmpty())
        return;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
        vexa::showError(tr("Не удалось открыть файл\n") + path, messageParent());
        return;
    }
    QVector<AccountListLine> lines;
    QTextStream stream(&file);
    while (!stream.atEnd()) {
        const QString line = stream.readLine().trimmed();
        if (!line.isEmpty())
            lines.append(parseAccountListLine(line));
    }
    file.close();
    // The count box ends at 9999 rows: a longer list is refused whole rather than cut.
    if (lines.size() > kMaxRows) {
        vexa::showError(tr("В файле больше 9999 записей:\n") + path, messageParent());
        return;
    }
    {
        talvix::BusyGuard busy(session(), tr("Загрузка списка ЛС"));
        setInitialising(true);
        ui->spinBox_DevCount->setValue(0);
        updateRows();
        ui->spinBox_DevCount->setValue(lines.size());
        updateRows();
        for (int row = 0; row < lines.size(); ++row)
            fillFileRow(row, lines.at(row));
        setInitialising(false);
    }
    ui->label_Info->setText(path);
    vexa::showInformation(tr("Список ЛС загружен из файла."), messageParent());
}

void Form::fillFileRow(int row, const AccountListLine& line)
{
    cell<QLineEdit>(row, NumberColumn)->setText(line.number);
    if (!line.object.isEmpty()) {
        auto* object = cell<QComboBox>(row, ObjectColumn);
        for (int index = 1; index < object->count(); ++index) {
            if (objectNameMatches(object->itemText(index), line.object)) {
                object->setCurrentIndex(index);
                break;
            }
        }
    }
    const int code = talvix::resourceCodeFromText(line.resource);
    auto* resource = cell<QComboBox>(row, ResourceColumn);
    for (int index = 1; code != 0 && index < resource->count(); ++index) {
        if (resource->itemData(index).toInt() == code) {
            resource->setCurrentIndex(index);
            break;
        }
    }
}

void Form::contextMenuRequest(const QPoint&)
{
    batch->showMenu(sender());
}

void Form::runFill(int kind)
{
    setInitialising(true);
    batch->fill(talvix::BatchTable::Fill(kind));
    setInitialising(false);
}

void Form::on_action_All_triggered()
{
    runFill(int(talvix::BatchTable::Fill::All));
}

void Form::on_action_AllNext_triggered()
{
    runFill(int(talvix::BatchTable::Fill::AllNext));
}

void Form::on_action_AllNextInc_triggered()
{
    runFill(int(talvix::BatchTable::Fill::AllNextInc));
}

void Form::on_action_AllPrev_triggered()
{
    runFill(int(talvix::BatchTable::Fill::AllPrev));
}

void Form::on_action_AllPrevDec_triggered()
{
    runFill(int(talvix::BatchTable::Fill::AllPrevDec));
}

bool Form::rowObject(int row, QJsonObject* account)
{
    const QString number = cell<QLineEdit>(row, NumberColumn)->text().trimmed();
    if (number.isEmpty())
        return fail(tr("Лицевой счет указан неверно в строке ") + QString::number(row + 1));
    const auto* object = cell<QComboBox>(row, ObjectColumn);
    *account = QJsonObject{
        {QStringLiteral("objectId"), object->count() > 0 ? object->currentData().toLongLong() : 0},
        {QStringLiteral("resCode"), cell<QComboBox>(row, ResourceColumn)->currentData().toInt()},
        {QStringLiteral("name"), number},
    };
    return true;
}

void Form::on_pushButton_Save_clicked()
{
    QTableWidget* table = ui->tableWidget_Result;
    if (table->rowCount() == 0)
        return;
    if (!vexa::showConfirmation(isNew ? tr("Добавить новые Лицевые счета в базу данных?")
                                      : tr("Сохранить изменения для Лицевого счета?"),
                                messageParent()))
        return;
    talvix::BusyGuard busy(session(), isNew ? tr("Добавление новых ЛС в БД...") : tr("Сохранение данных ЛС в БД..."));
    QJsonArray accounts;
    for (int row = 0; row < table->rowCount(); ++row) {
        QJsonObject account;
        if (!rowObject(row, &account)) {
            vexa::showError(lastErrorText(), messageParent());
            return;
        }
        accounts.append(account);
    }
    QStringList fields{QStringLiteral("CMD=") + (isNew ? QStringLiteral("Add_LicAccount") : QStringLiteral("Upd_LicAccount"))};
    if (!isNew)
        fields << QStringLiteral("Id=") + QString::number(licAccountId);
    fields << QStringLiteral("CompanyId=") + QString::number(companyId);
    transport()->setResultType(base_transport::Interface::ResultOk);
    const bool sent = transport()->sendData(QLatin1String(kScript), fields,
                                            QJsonDocument(accounts).toJson(QJsonDocument::Compact), 0);
    if (!sent) {
        vexa::showError(transport()->errorString(), messageParent());
        return;
    }
    busy.hide();
    offerSavedExport(table, tr("Сохранить список лицевых счетов в файл?"), tr("Приборы учета"),
                     tr("Адрес: ") + ui->comboBox_Address->currentText());
    close();
}

} // namespace plug_billacctedit
