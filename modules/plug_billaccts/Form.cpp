#include "Form.h"

#include "ui_Form.h"

#include "frame/Fillers.h"
#include "metering/Dictionaries.h"
#include "reply/JsonNumbers.h"

#include <QJsonObject>

namespace plug_billaccts {

namespace {

const char kAddressKey[] = "AddressId";
const char kNewKey[] = "New";
const char kEditorModule[] = "plug_billacctedit";

} // namespace

Form::Form(QWidget* parent, module::Interface* module)
    : ListForm(parent, module)
    , ui(new Ui::Form)
{
    ui->setupUi(this);
    setRefreshBusyText(tr("Запрос таблицы лицевых счетов..."));
}

Form::~Form()
{
    delete ui;
}

QList<talvix::ListColumn> Form::columns() const
{
    using talvix::ListColumn;
    return {
        {tr("Id"), false, ListColumn::SystemRoles},  {tr("ObjectId"), false, ListColumn::SystemRoles},
        {tr("ResCode"), true, ListColumn::Nobody},   {tr("Лицевой счет"), false, ListColumn::Everyone},
        {tr("Ресурс"), true, ListColumn::Everyone},  {tr("Объект"), false, ListColumn::Everyone},
        {tr("Абонент"), true, ListColumn::Everyone}, {tr("Прибор учета"), true, ListColumn::Everyone},
    };
}

QString Form::listCommand() const
{
    return QStringLiteral("Get_LicAccountTable");
}

bool Form::addListParameters()
{
    transport()->addParamInt64(QStringLiteral("CompanyId"), companyId());
    if (ui->comboBox_FilterAddress->currentIndex() < 0)
        return fail(tr("Не удалось определить параметры адреса."));
    transport()->addParamInt64(QLatin1String(kAddressKey), addressId());
    const QVariant resource = ui->comboBox_FilterRes->currentData();
    if (!resource.isNull())
        transport()->addParamInt(QStringLiteral("ResCode"), resource.toInt());
    return true;
}

bool Form::fillRow(int row, const QJsonObject& record)
{
    // An account without an object shows the id's conversion of "none", 0.
    const qint64 objectId = talvix::referenceId(record.value(QLatin1String("objectId")));
    setCell(row, 1, QString::number(objectId))->setData(Qt::UserRole, objectId);
    // A resource the server sends as null shows nothing; a missing one reads as 0.
    const QJsonValue resource = record.value(QLatin1String("resCode"));
    const int code = resource.toInt();
    setCell(row, 2, resource.isNull() ? QString() : QString::number(code));
    setCell(row, 3, recordText(record, "name"));
    setCell(row, 4, resource.isNull() ? QString() : talvix::resourceName(quint16(code)));
    setCell(row, 5, recordText(record, "obj"));
    setCell(row, 6, recordText(record, "abonent"));
    setCell(row, 7, recordText(record, "device"));
    return true;
}

bool Form::initFilters(const QJsonObject&)
{
    QString error;
    talvix::fillResourceCombo(ui->comboBox_FilterRes, &error, true);
    bindFilter(ui->comboBox_FilterRes);
    return bindOrganisationFilters(ui->comboBox_FilterCompany, ui->comboBox_FilterAddress);
}

void Form::addRecord()
{
    openModule(QLatin1String(kEditorModule),
               {{QLatin1String(kAddressKey), double(addressId())}, {QLatin1String(kNewKey), true}});
}

void Form::editRecord(qint64 id)
{
    openModule(QLatin1String(kEditorModule),
               {{QLatin1String(kAddressKey), double(addressId())}, {QStringLiteral("LicAccountId"), double(id)}});
}

talvix::ListDelete Form::deleteRequest() const
{
    return {QStringLiteral("Del_LicAccount"),
            QStringLiteral("Id"),
            tr("Удалить выбранный лицевой счет из БД?"),
            tr("Удаление лицевого счета..."),
            tr("Лицевой счет удален. Обновите таблицу."),
            false};
}

} // namespace plug_billaccts
