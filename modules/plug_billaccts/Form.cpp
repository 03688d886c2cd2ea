/*
 * Lists the personal accounts of a chosen address, with an optional resource filter. The
 * constructor describes the columns, the editor and the delete command to the base form.
 * initFilters prepares the filter boxes, addListParameters turns their state into request
 * parameters, and fillRow fills the cells that need converting.
 */
#include "Form.h"

#include "ui_Form.h"

#include "frame/Fillers.h"
#include "metering/Dictionaries.h"
#include "reply/JsonNumbers.h"

#include <QJsonObject>

namespace plug_billaccts {

namespace {

const char kAddressKey[] = "AddressId";

} // namespace

Form::Form(QWidget* parent, module::Interface* module)
    : ListForm(parent, module)
    , ui(new Ui::Form)
{
    ui->setupUi(this);
    using talvix::ListColumn;
    setListCommand(QStringLiteral("Get_LicAccountTable"));
    // fillRow writes columns 1, 2 and 4 by number, and those have no field name here, so inserting
    // or moving a column means changing fillRow too.
    setColumns({
        {tr("Id"), false, ListColumn::SystemRoles},
        {tr("ObjectId"), false, ListColumn::SystemRoles},
        {tr("ResCode"), true, ListColumn::Nobody},
        {tr("Лицевой счет"), false, ListColumn::Everyone, "name"},
        {tr("Ресурс"), true, ListColumn::Everyone},
        {tr("Объект"), false, ListColumn::Everyone, "obj"},
        {tr("Абонент"), true, ListColumn::Everyone, "abonent"},
        {tr("Прибор учета"), true, ListColumn::Everyone, "device"},
    });
    // The key must match the one the account editor reads in its readParameters.
    setEditorModule({QStringLiteral("plug_billacctedit"), QStringLiteral("LicAccountId"), true});
    setRecordDelete({QStringLiteral("Del_LicAccount"), QStringLiteral("Id"),
                     tr("Удалить выбранный лицевой счет из БД?"), tr("Удаление лицевого счета..."),
                     tr("Лицевой счет удален. Обновите таблицу.")});
    setRefreshBusyText(tr("Запрос таблицы лицевых счетов..."));
}

Form::~Form()
{
    delete ui;
}

bool Form::addListParameters()
{
    transport()->addParamInt64(QStringLiteral("CompanyId"), companyId());
    // Without a selected address the request is given up, since the list is asked for by address.
    if (ui->comboBox_FilterAddress->currentIndex() < 0)
        return fail(tr("Не удалось определить параметры адреса."));
    transport()->addParamInt64(QLatin1String(kAddressKey), addressId());
    // An entry with null data means no resource filter, and ResCode is then left out.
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
    // A null also converts to code 0, so the test is on the value itself: null gives two blank
    // cells, while a real 0 is shown as 0.
    setCell(row, 2, resource.isNull() ? QString() : QString::number(code));
    setCell(row, 4, resource.isNull() ? QString() : talvix::resourceName(quint16(code)));
    return true;
}

bool Form::initFilters(const QJsonObject&)
{
    QString error;
    talvix::fillResourceCombo(ui->comboBox_FilterRes, &error, true);
    bindFilter(ui->comboBox_FilterRes);
    return bindOrganisationFilters(ui->comboBox_FilterCompany, ui->comboBox_FilterAddress);
}

} // namespace plug_billaccts
