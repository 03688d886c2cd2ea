#include "Form.h"

#include "ui_Form.h"

#include "UploadListDevice.h"

#include "widgets/Dialogs.h"

#include <QIcon>
#include <QJsonObject>

namespace plug_addresses {

namespace {

const char kAddressKey[] = "AddressId";
const char kNewKey[] = "New";
const char kPremisesModule[] = "plug_premises";
const char kEditorModule[] = "plug_addressedit";

// A text field; empty when the field is missing or not a text.
} // namespace

Form::Form(QWidget* parent, module::Interface* module)
    : ListForm(parent, module)
    , ui(new Ui::Form)
{
    ui->setupUi(this);
    setRefreshBusyText(tr("Запрос таблицы адресов..."));
    enableCopyKeys();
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
        {tr("Адрес"), true, ListColumn::Everyone},
        {tr("Индекс"), false, ListColumn::Everyone},
        {tr("Широта"), false, ListColumn::Everyone},
        {tr("Долгота"), false, ListColumn::Everyone},
        {tr("Смещение времени\nот UTC, мин."), false, ListColumn::Everyone},
        {QStringLiteral("Информация"), true, ListColumn::Everyone},
        {QStringLiteral("Код ФИАС"), false, ListColumn::Everyone},
    };
}

QString Form::listCommand() const
{
    return QStringLiteral("Get_AddressTable");
}

bool Form::addListParameters()
{
    if (isSystemUser())
        transport()->addParamInt64(QStringLiteral("CompanyId"), companyId());
    return true;
}

bool Form::fillRow(int row, const QJsonObject& record)
{
    setCell(row, 1, recordText(record, "name"));
    setCell(row, 2, recordText(record, "postIndex"));
    setCell(row, 3, recordText(record, "coordLat"));
    setCell(row, 4, recordText(record, "coordLong"));
    const int timeShift = record.value(QLatin1String("timeShift")).toInt();
    setCell(row, 5, QString::number(timeShift))->setData(Qt::UserRole, timeShift);
    setCell(row, 6, recordText(record, "note"));
    setCell(row, 7, recordText(record.value(QLatin1String("data")).toObject(), "fias"));
    return true;
}

bool Form::initFilters(const QJsonObject&)
{
    if (!fillCompanyFilter())
        return false;
    bindFilter(ui->comboBox_FilterCompany);
    return requireCompany();
}

void Form::showRecord(qint64 id)
{
    openModule(QLatin1String(kPremisesModule), {{QLatin1String(kAddressKey), double(id)}});
}

void Form::addRecord()
{
    openModule(QLatin1String(kEditorModule), {{QLatin1String(kNewKey), true}});
}

void Form::editRecord(qint64 id)
{
    openModule(QLatin1String(kEditorModule), {{QLatin1String(kAddressKey), double(id)}});
}

talvix::ListDelete Form::deleteRequest() const
{
    return {QStringLiteral("Del_Address"),         QLatin1String(kAddressKey),
            tr("Удалить выбранный адрес из БД?"),  tr("Удаление адреса..."),
            tr("Адрес удален. Обновите таблицу."), false};
}

void Form::enableLoadedButtons(bool enabled)
{
    ui->toolButton_ActUploadListDevice->setEnabled(enabled);
}

void Form::on_toolButton_ActUploadListDevice_clicked()
{
    uploadDialog = new UploadListDevice(session(), transport(), user(), companyId(), this);
    uploadDialog->setWindowIcon(QIcon(QStringLiteral(":/png/32/upload.png")));
    uploadDialog->setWindowTitle(tr("Экспорт списка приборов для обходчика"));
    if (uploadDialog->setAddressList(lastReplyRows()))
        vexa::execDialog(uploadDialog);
}

} // namespace plug_addresses
