#include "Form.h"

#include "ui_Form.h"

#include <QCheckBox>
#include <QJsonObject>
#include <QLineEdit>

namespace plug_consumers {

namespace {

const char kAddressKey[] = "AddressId";
const char kAbonentKey[] = "AbonentId";
const char kNewKey[] = "New";
const char kInfoModule[] = "plug_consumerinfo";
const char kEditorModule[] = "plug_consumeredit";
// The subscriber id of column 0 lives under a role of its own.
const int kAbonentIdRole = Qt::UserRole + 6;

} // namespace

Form::Form(QWidget* parent, module::Interface* module)
    : ListForm(parent, module)
    , ui(new Ui::Form)
{
    ui->setupUi(this);
    setIdRole(kAbonentIdRole);
    setRefreshBusyText(tr("Запрос таблицы абонентов..."));
}

Form::~Form()
{
    delete ui;
}

QList<talvix::ListColumn> Form::columns() const
{
    using talvix::ListColumn;
    return {
        {tr("Id"), false, ListColumn::SystemRoles},   {tr("ФИО/Название"), true, ListColumn::Everyone},
        {tr("Телефон"), false, ListColumn::Everyone}, {tr("E-Mail"), false, ListColumn::Everyone},
        {tr("Логин"), false, ListColumn::Everyone},   {tr("Адрес"), true, ListColumn::Everyone},
    };
}

QString Form::listCommand() const
{
    return QStringLiteral("Get_AbonentsTable");
}

bool Form::addListParameters()
{
    if (isSystemUser())
        transport()->addParamInt64(QStringLiteral("CompanyId"), companyId());
    // The first address item stands for all addresses.
    if (ui->comboBox_FilterAddress->currentIndex() > 0)
        transport()->addParamInt64(QLatin1String(kAddressKey), addressId());
    addTextFilter("AbonentName", ui->checkBox_FilterName, ui->lineEdit_FilterName);
    addTextFilter("Phone", ui->checkBox_FilterPhone, ui->lineEdit_FilterPhone);
    addTextFilter("Mail", ui->checkBox_FilterMail, ui->lineEdit_FilterMail);
    return true;
}

void Form::addTextFilter(const char* key, const QCheckBox* check, const QLineEdit* edit)
{
    if (check->isChecked() && !edit->text().isEmpty())
        transport()->addParamString(QLatin1String(key), edit->text());
}

bool Form::fillRow(int row, const QJsonObject& record)
{
    setCell(row, 1, recordText(record, "name"));
    setCell(row, 2, recordText(record, "phone"));
    setCell(row, 3, recordText(record, "mail"));
    setCell(row, 4, recordText(record, "login"));
    setCell(row, 5, recordText(record, "address"));
    return true;
}

bool Form::initFilters(const QJsonObject&)
{
    for (auto [check, edit] : {std::pair{ui->checkBox_FilterName, ui->lineEdit_FilterName},
                               std::pair{ui->checkBox_FilterPhone, ui->lineEdit_FilterPhone},
                               std::pair{ui->checkBox_FilterMail, ui->lineEdit_FilterMail}}) {
        bindTextFilter(check, edit);
        // The subscriber list asks for a refresh as soon as a filter text changes.
        connect(edit, &QLineEdit::textChanged, this, &Form::showUpdateHint);
    }
    ui->toolButton_NavShow->setVisible(session()->moduleExists(QLatin1String(kInfoModule)));
    return bindOrganisationFilters(ui->comboBox_FilterCompany, ui->comboBox_FilterAddress, true);
}

void Form::showRecord(qint64 id)
{
    openModule(QLatin1String(kInfoModule), {{QLatin1String(kAbonentKey), double(id)}});
}

void Form::addRecord()
{
    openModule(QLatin1String(kEditorModule),
               {{QLatin1String(kAddressKey), double(addressId())}, {QLatin1String(kNewKey), true}});
}

void Form::editRecord(qint64 id)
{
    openModule(QLatin1String(kEditorModule),
               {{QLatin1String(kAbonentKey), double(id)}, {QLatin1String(kAddressKey), double(addressId())}});
}

talvix::ListDelete Form::deleteRequest() const
{
    return {QStringLiteral("Del_Abonent"),
            QLatin1String(kAbonentKey),
            tr("Удалить выбранного абонента из БД?"),
            tr("Удаление абонента..."),
            tr("Абонент удален. Обновите таблицу."),
            true};
}

} // namespace plug_consumers
