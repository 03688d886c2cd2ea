#include "Form.h"

#include "ui_Form.h"

#include "frame/Fillers.h"
#include "gui/GuiHelpers.h"
#include "metering/Dictionaries.h"

#include <QJsonObject>

namespace plug_premises {

namespace {

const char kCompanyKey[] = "CompanyId";
const char kAddressKey[] = "AddressId";
const char kObjectKey[] = "ObjectId";
const char kNewKey[] = "New";
const char kEditorModule[] = "plug_premiseedit";

QString text(const QJsonObject& record, const char* key)
{
    return record.value(QLatin1String(key)).toString();
}

// Makes the first item holding the id current; nothing when none does.
void selectId(QComboBox* combo, qint64 id)
{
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
}

Form::~Form()
{
    delete ui;
}

bool Form::init(const QMap<QString, QPluginLoader*>& coreModules, const UserInfo& user, const CompanyInfo& company,
                const QJsonObject& parameters)
{
    // The address list opens us for one address: without it there is nothing to show.
    if (parameters.isEmpty()) {
        lastError = tr("Не найден список параметров.");
        return false;
    }
    if (!readPreset(parameters, kCompanyKey, &presetCompanyId) || !readPreset(parameters, kAddressKey, &presetAddressId))
        return false;
    return ListForm::init(coreModules, user, company, parameters);
}

bool Form::readPreset(const QJsonObject& parameters, const char* key, qint64* id)
{
    if (!parameters.contains(QLatin1String(key)))
        return true;
    // TODO id reader
    bool ok = false;
    *id = parameters.value(QLatin1String(key)).toVariant().toLongLong(&ok);
    if (!ok)
        lastError = tr("Неверный формат параметра %1.").arg(QLatin1String(key));
    return ok;
}

QList<talvix::ListColumn> Form::columns() const
{
    using talvix::ListColumn;
    return {
        {tr("Id"), false, ListColumn::SystemRoles},
        {tr("Тип"), false, ListColumn::Everyone},
        {tr("Объект"), false, ListColumn::Everyone},
        {tr("Абонент"), true, ListColumn::Everyone},
        {tr("Площадь"), false, ListColumn::Everyone},
        {tr("Информация"), false, ListColumn::Everyone},
        {tr("AbonentId"), false, ListColumn::SystemRoles},
    };
}

QString Form::listCommand() const
{
    return QStringLiteral("Get_ObjectTable");
}

bool Form::addListParameters()
{
    if (isSystemUser())
        transport->addParamInt64(QLatin1String(kCompanyKey), companyId());
    transport->addParamInt64(QLatin1String(kAddressKey), addressId());
    const QVariant type = ui->comboBox_FilterObjType->currentData();
    if (!type.isNull())
        transport->addParamInt(QStringLiteral("ObjType"), type.toInt());
    return true;
}

bool Form::fillRow(int row, const QJsonObject& record)
{
    setCell(row, 1, talvix::objectTypeName(quint16(record.value(QLatin1String("objType")).toInt())));
    setCell(row, 2, text(record, "obj"));
    setCell(row, 3, text(record, "abonentName"));
    setCell(row, 4, text(record, "sq"));
    setCell(row, 5, text(record, "note"));
    const QJsonValue abonent = record.value(QLatin1String("abonentId"));
    // TODO id reader
    setCell(row, 6, abonent.isUndefined() ? QString() : QString::number(abonent.toVariant().toLongLong()));
    return true;
}

bool Form::initFilters(const QJsonObject&)
{
    QComboBox* types = ui->comboBox_FilterObjType;
    if (!talvix::fillObjectTypeSelectCombo(types, &lastError, true))
        return false;
    // Inserting above the current item keeps it current: an unsaved choice stays "Нет".
    types->insertItem(0, tr("Все объекты"));
    session->restoreComboBox(types, stateKey);
    if (!talvix::fillCompanyCombo(user, company, transport, ui->comboBox_FilterCompany, &lastError))
        return false;
    session->restoreComboBox(ui->comboBox_FilterCompany, stateKey);
    selectId(ui->comboBox_FilterCompany, presetCompanyId);
    if (ui->comboBox_FilterCompany->currentData().isNull()) {
        lastError = tr("Не удалось определить организацию.");
        return false;
    }
    if (!fillAddresses())
        return false;
    session->restoreComboBox(ui->comboBox_FilterAddress, stateKey);
    selectId(ui->comboBox_FilterAddress, presetAddressId);
    if (ui->comboBox_FilterAddress->currentData().isNull()) {
        lastError = tr("Не удалось определить адрес.");
        return false;
    }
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
                                              {QLatin1String(kObjectKey), double(id)}});
}

talvix::ListDelete Form::deleteRequest() const
{
    return {QStringLiteral("Del_Object"), QLatin1String(kObjectKey), tr("Удалить выбранный объект из БД?"),
            tr("Удаление объекта..."), tr("Объект удален. Обновите таблицу."), false};
}

void Form::keyPressEvent(QKeyEvent* event)
{
    copyTableOnKey(ui->tableWidget_Result, event);
}

void Form::on_toolButton_ActUpdate_clicked()
{
    refreshTable(tr("Запрос таблицы объектов..."));
}

void Form::on_toolButton_ActExcel_clicked()
{
    exportTable(ui->tableWidget_Result, tr("Объекты"),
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
    session->saveComboBox(ui->comboBox_FilterCompany, stateKey);
    initialising = true;
    if (!fillAddresses())
        vexa::showError(lastError, parentWidget);
    session->saveComboBox(ui->comboBox_FilterAddress, stateKey);
    initialising = false;
    showUpdateHint();
}

void Form::on_comboBox_FilterAddress_currentIndexChanged(int)
{
    if (initialising)
        return;
    session->saveComboBox(ui->comboBox_FilterAddress, stateKey);
    showUpdateHint();
}

void Form::on_comboBox_FilterObjType_currentIndexChanged(int)
{
    if (initialising)
        return;
    session->saveComboBox(ui->comboBox_FilterObjType, stateKey);
    showUpdateHint();
}

void Form::on_toolButton_Expand_clicked()
{
    vexa::toggleExpand(ui->toolButton_Expand, ui->widget_FilterBody);
}

} // namespace plug_premises
