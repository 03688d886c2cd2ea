/*
 * Describes the address list to ListForm in the constructor and overrides what is particular to
 * addresses. The export works on the rows of the last reply and uses the list's own session and
 * transport, so it makes no list request of its own.
 */
#include "Form.h"

#include "ui_Form.h"

#include "UploadListDevice.h"

#include "widgets/Dialogs.h"

#include <QIcon>
#include <QJsonObject>

namespace plug_addresses {

namespace {

const char kAddressKey[] = "AddressId";

} // namespace

Form::Form(QWidget* parent, module::Interface* module)
    : ListForm(parent, module)
    , ui(new Ui::Form)
{
    ui->setupUi(this);
    using talvix::ListColumn;
    setListCommand(QStringLiteral("Get_AddressTable"));
    // fillRow addresses cells by position from 0: the time shift is column 5 and the last column
    // is 7. A column inserted or moved here means changing those numbers too.
    setColumns({
        {tr("Id"), false, ListColumn::SystemRoles},
        {tr("Адрес"), true, ListColumn::Everyone, "name"},
        {tr("Индекс"), false, ListColumn::Everyone, "postIndex"},
        {tr("Широта"), false, ListColumn::Everyone, "coordLat"},
        {tr("Долгота"), false, ListColumn::Everyone, "coordLong"},
        {tr("Смещение времени\nот UTC, мин."), false, ListColumn::Everyone},
        {QStringLiteral("Информация"), true, ListColumn::Everyone, "note"},
        {QStringLiteral("Код ФИАС"), false, ListColumn::Everyone},
    });
    setShowModule({QStringLiteral("plug_premises"), QLatin1String(kAddressKey)});
    setEditorModule({QStringLiteral("plug_addressedit"), QLatin1String(kAddressKey)});
    setRecordDelete({QStringLiteral("Del_Address"), QLatin1String(kAddressKey), tr("Удалить выбранный адрес из БД?"),
                     tr("Удаление адреса..."), tr("Адрес удален. Обновите таблицу.")});
    setRefreshBusyText(tr("Запрос таблицы адресов..."));
    enableCopyKeys();
}

Form::~Form()
{
    delete ui;
}

bool Form::addListParameters()
{
    // Other accounts' requests get no CompanyId from here.
    if (isSystemUser())
        transport()->addParamInt64(QStringLiteral("CompanyId"), companyId());
    return true;
}

bool Form::fillRow(int row, const QJsonObject& record)
{
    const int timeShift = record.value(QLatin1String("timeShift")).toInt();
    // The number is kept under Qt::UserRole beside its text; a missing or non-numeric shift
    // becomes 0.
    setCell(row, 5, QString::number(timeShift))->setData(Qt::UserRole, timeShift);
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

void Form::enableLoadedButtons(bool enabled)
{
    ui->toolButton_ActUploadListDevice->setEnabled(enabled);
}

void Form::on_toolButton_ActUploadListDevice_clicked()
{
    // Made anew for each click with this form as parent; the QPointer turns null once the dialog
    // is destroyed.
    uploadDialog = new UploadListDevice(session(), transport(), user(), companyId(), this);
    uploadDialog->setWindowIcon(QIcon(QStringLiteral(":/png/32/upload.png")));
    uploadDialog->setWindowTitle(tr("Экспорт списка приборов для обходчика"));
    // On false setAddressList has already shown its message, so the dialog is not opened.
    if (uploadDialog->setAddressList(lastReplyRows()))
        vexa::execDialog(uploadDialog);
}

} // namespace plug_addresses
