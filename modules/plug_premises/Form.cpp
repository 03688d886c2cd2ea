/*
 * Shows the objects of one address as a table that can be narrowed by object type, company and
 * address. The opening parameters must name a company and an address: init reads both ids before
 * the base class starts, and initFilters later turns them into the current items of the combos.
 * The list request then takes its ids from the filters through addListParameters. Most cells are
 * described by the column table in the constructor, and fillRow writes the two that need
 * converting.
 */
#include "Form.h"

#include "ui_Form.h"

#include "frame/Fillers.h"
#include "frame/OpeningParameters.h"
#include "metering/Dictionaries.h"
#include "reply/JsonNumbers.h"

#include <QComboBox>
#include <QJsonObject>

namespace plug_premises {

namespace {

const char kCompanyKey[] = "CompanyId";
const char kAddressKey[] = "AddressId";
const char kObjectKey[] = "ObjectId";

// Makes the first item holding the id current; nothing when none does.
void selectId(QComboBox* combo, qint64 id)
{
    // An item without data would convert to 0, so the null test keeps it from matching an id of 0.
    for (int index = 0; index < combo->count(); ++index) {
        const QVariant data = combo->itemData(index);
        if (!data.isNull() && data.toLongLong() == id) {
            combo->setCurrentIndex(index);
            return;
        }
    }
}

} // namespace

Form::Form(QWidget* parent, module::Interface* module)
    : ListForm(parent, module)
    , ui(new Ui::Form)
{
    ui->setupUi(this);
    using talvix::ListColumn;
    setListCommand(QStringLiteral("Get_ObjectTable"));
    // The order matters: fillRow writes columns 1 and 6 by number, so a column moved or added here
    // changes those numbers too.
    setColumns({
        {tr("Id"), false, ListColumn::SystemRoles},
        {tr("Тип"), false, ListColumn::Everyone},
        {tr("Объект"), false, ListColumn::Everyone, "obj"},
        {tr("Абонент"), true, ListColumn::Everyone, "abonentName"},
        {tr("Площадь"), false, ListColumn::Everyone, "sq"},
        {tr("Информация"), false, ListColumn::Everyone, "note"},
        {tr("AbonentId"), false, ListColumn::SystemRoles},
    });
    setEditorModule({QStringLiteral("plug_premiseedit"), QLatin1String(kObjectKey), true});
    setRecordDelete({QStringLiteral("Del_Object"), QLatin1String(kObjectKey), tr("Удалить выбранный объект из БД?"),
                     tr("Удаление объекта..."), tr("Объект удален. Обновите таблицу.")});
    setRefreshBusyText(tr("Запрос таблицы объектов..."));
    enableCopyKeys();
}

Form::~Form()
{
    delete ui;
}

bool Form::init(const QMap<QString, QPluginLoader*>& coreModules, const UserInfo& user, const CompanyInfo& company,
                const QJsonObject& parameters)
{
    // The address list opens us for one address: without it there is nothing to show.
    talvix::OpeningParameters opening(parameters);
    // The tests run left to right and stop at the first failure, whose text lastError then gives;
    // the base init is not reached in that case.
    if (!opening.checkNotEmpty() || !opening.readId(QLatin1String(kCompanyKey), &presetCompanyId)
        || !opening.readId(QLatin1String(kAddressKey), &presetAddressId))
        return fail(opening.lastError());
    return ListForm::init(coreModules, user, company, parameters);
}

bool Form::addListParameters()
{
    if (isSystemUser())
        transport()->addParamInt64(QLatin1String(kCompanyKey), companyId());
    transport()->addParamInt64(QLatin1String(kAddressKey), addressId());
    // The "Все объекты" item carries no data, so its null leaves ObjType out of the request.
    const QVariant type = ui->comboBox_FilterObjType->currentData();
    if (!type.isNull())
        transport()->addParamInt(QStringLiteral("ObjType"), type.toInt());
    return true;
}

bool Form::fillRow(int row, const QJsonObject& record)
{
    // A record without a numeric objType reads as 0, and the cell gets the name objectTypeName has
    // for 0.
    setCell(row, 1, talvix::objectTypeName(quint16(record.value(QLatin1String("objType")).toInt())));
    // A subscriber that is missing, or whose id does not read, shows nothing.
    qint64 abonent = 0;
    const bool hasAbonent = talvix::readIdentifier(record.value(QLatin1String("abonentId")), &abonent);
    setCell(row, 6, hasAbonent ? QString::number(abonent) : QString());
    return true;
}

bool Form::initFilters(const QJsonObject&)
{
    QString error;
    QComboBox* types = ui->comboBox_FilterObjType;
    if (!talvix::fillObjectTypeSelectCombo(types, &error, true))
        return fail(error);
    // Inserting above the current item keeps it current: an unsaved choice stays "Нет".
    types->insertItem(0, tr("Все объекты"));
    bindFilter(types);
    if (!fillCompanyFilter())
        return false;
    bindFilter(ui->comboBox_FilterCompany, [this] { return refillAddresses(); });
    // The preset company must be current before the addresses are filled, as they belong to the
    // chosen company; only then can the preset address be found in the list.
    selectId(ui->comboBox_FilterCompany, presetCompanyId);
    if (!requireCompany() || !fillAddressFilter(false))
        return false;
    bindFilter(ui->comboBox_FilterAddress);
    selectId(ui->comboBox_FilterAddress, presetAddressId);
    // An empty combo and a current item without data both give null here, and the form is refused.
    if (ui->comboBox_FilterAddress->currentData().isNull())
        return fail(tr("Не удалось определить адрес."));
    return true;
}

bool Form::refillAddresses()
{
    // The result is held back until the combo is saved, so the stored choice is renewed after a
    // failed filling too.
    const bool filled = fillAddressFilter(false);
    session()->saveComboBox(ui->comboBox_FilterAddress, stateKey());
    return filled;
}

} // namespace plug_premises
