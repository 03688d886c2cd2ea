#include "Form.h"

#include "ui_Form.h"

#include "frame/Fillers.h"
#include "gui/GuiHelpers.h"
#include "metering/Dictionaries.h"

#include <QJsonObject>

namespace plug_billaccts {

namespace {

const char kAddressKey[] = "AddressId";
const char kNewKey[] = "New";
const char kEditorModule[] = "plug_billacctedit";

QString text(const QJsonObject& record, const char* key)
{
    return record.value(QLatin1String(key)).toString();
}

} // namespace

Form::Form(QWidget* parent, module::Interface* module)
    : ListForm(parent, module)
    , ui(new Ui::Form)
{
    ui->setupUi(this);
}

Form::~Form()
{
    delete ui;
}

QList<talvix::ListColumn> Form::columns() const
{
    using talvix::ListColumn;
    return {
        {tr("Id"), false, ListColumn::SystemRoles},
        {tr("ObjectId"), false, ListColumn::SystemRoles},
        {tr("ResCode"), true, ListColumn::Nobody},
        {tr("Лицевой счет"), false, ListColumn::Everyone},
        {tr("Ресурс"), true, ListColumn::Everyone},
        {tr("Объект"), false, ListColumn::Everyone},
        {tr("Абонент"), true, ListColumn::Everyone},
        {tr("Прибор учета"), true, ListColumn::Everyone},
    };
}

QString Form::listCommand() const
{
    return QStringLiteral("Get_LicAccountTable");
}

bool Form::addListParameters()
{
    transport->addParamInt64(QStringLiteral("CompanyId"), companyId());
    if (ui->comboBox_FilterAddress->currentIndex() < 0) {
        lastError = tr("Не удалось определить параметры адреса.");
        return false;
    }
    transport->addParamInt64(QLatin1String(kAddressKey), addressId());
    const QVariant resource = ui->comboBox_FilterRes->currentData();
    if (!resource.isNull())
        transport->addParamInt(QStringLiteral("ResCode"), resource.toInt());
    return true;
}

bool Form::fillRow(int row, const QJsonObject& record)
{
    // TODO id reader
    const qint64 objectId = record.value(QLatin1String("objectId")).toVariant().toLongLong();
    setCell(row, 1, QString::number(objectId))->setData(Qt::UserRole, objectId);
    // A resource the server sends as null shows nothing; a missing one reads as 0.
    const QJsonValue resource = record.value(QLatin1String("resCode"));
    const int code = resource.toInt();
    setCell(row, 2, resource.isNull() ? QString() : QString::number(code));
    setCell(row, 3, text(record, "name"));
    setCell(row, 4, resource.isNull() ? QString() : talvix::resourceName(quint16(code)));
    setCell(row, 5, text(record, "obj"));
    setCell(row, 6, text(record, "abonent"));
    setCell(row, 7, text(record, "device"));
    return true;
}

bool Form::initFilters(const QJsonObject&)
{
    talvix::fillResourceCombo(ui->comboBox_FilterRes, &lastError, true);
    session->restoreComboBox(ui->comboBox_FilterRes, stateKey);
    if (!talvix::fillCompanyCombo(user, company, transport, ui->comboBox_FilterCompany, &lastError))
        return false;
    if (ui->comboBox_FilterCompany->currentData().isNull()) {
        lastError = tr("Не удалось определить организацию.");
        return false;
    }
    session->restoreComboBox(ui->comboBox_FilterCompany, stateKey);
    if (!fillAddresses())
        return false;
    session->restoreComboBox(ui->comboBox_FilterAddress, stateKey);
    return true;
}

bool Form::fillAddresses()
{
    return talvix::fillAddressCombo(user, transport, companyId(), ui->comboBox_FilterAddress, &lastError, false);
}

qint64 Form::addressId() const
{
    return ui->comboBox_FilterAddress->currentData().toLongLong();
}

void Form::addRecord()
{
    openModule(QLatin1String(kEditorModule), {{QLatin1String(kAddressKey), double(addressId())},
                                              {QLatin1String(kNewKey), true}});
}

void Form::editRecord(qint64 id)
{
    openModule(QLatin1String(kEditorModule), {{QLatin1String(kAddressKey), double(addressId())},
                                              {QStringLiteral("LicAccountId"), double(id)}});
}

talvix::ListDelete Form::deleteRequest() const
{
    return {QStringLiteral("Del_LicAccount"), QStringLiteral("Id"), tr("Удалить выбранный лицевой счет из БД?"),
            tr("Удаление лицевого счета..."), tr("Лицевой счет удален. Обновите таблицу."), false};
}

void Form::on_toolButton_ActUpdate_clicked()
{
    refreshTable(tr("Запрос таблицы лицевых счетов..."));
}

void Form::on_toolButton_ActExcel_clicked()
{
    exportTable(ui->tableWidget_Result, tr("Лицевые счета"),
                tr("Организация: ") + ui->comboBox_FilterCompany->currentText() + QLatin1Char('\n') + tr("Адрес: ")
                    + ui->comboBox_FilterAddress->currentText());
}

void Form::on_toolButton_ActSearch_clicked()
{
    searchTable(ui->tableWidget_Result, ui->lineEdit_ActSearch->text());
}

void Form::on_comboBox_FilterCompany_currentIndexChanged(int)
{
    if (initialising)
        return;
    session->showBusy(tr("Обновление списка адресов..."));
    session->saveComboBox(ui->comboBox_FilterCompany, stateKey);
    initialising = true;
    showUpdateHint();
    const bool filled = fillAddresses();
    initialising = false;
    session->hideBusy();
    if (!filled)
        vexa::showError(lastError, parentWidget);
}

void Form::on_comboBox_FilterAddress_currentIndexChanged(int)
{
    if (initialising)
        return;
    session->saveComboBox(ui->comboBox_FilterAddress, stateKey);
    showUpdateHint();
}

void Form::on_comboBox_FilterRes_currentIndexChanged(int)
{
    if (initialising)
        return;
    session->saveComboBox(ui->comboBox_FilterRes, stateKey);
    showUpdateHint();
}

void Form::on_toolButton_Expand_clicked()
{
    vexa::toggleExpand(ui->toolButton_Expand, ui->widget_FilterBody);
}

} // namespace plug_billaccts
