/*
 * Configures a subscriber list on top of ListForm. The constructor hands over what stays fixed:
 * the command, the columns, the modules to open and the delete request. initFilters connects the
 * filter widgets, and addListParameters adds the organisation and address to a request.
 */
#include "Form.h"

#include "ui_Form.h"

#include <QCheckBox>
#include <QJsonObject>
#include <QLineEdit>

namespace plug_consumers {

namespace {

const char kAddressKey[] = "AddressId";
// The same key goes to the information module, the editor and the delete request.
// plug_consumerinfo reads its required subscriber id under this name, so the two must change
// together.
const char kAbonentKey[] = "AbonentId";
const char kInfoModule[] = "plug_consumerinfo";
// The subscriber id of column 0 lives under a role of its own.
const int kAbonentIdRole = Qt::UserRole + 6;

} // namespace

Form::Form(QWidget* parent, module::Interface* module)
    : ListForm(parent, module)
    , ui(new Ui::Form)
{
    ui->setupUi(this);
    setIdRole(kAbonentIdRole);
    using talvix::ListColumn;
    setListCommand(QStringLiteral("Get_AbonentsTable"));
    // Id is the one column without a record key, and it is meant for system roles; the other
    // columns name the field of the record they show.
    setColumns({
        {tr("Id"), false, ListColumn::SystemRoles},
        {tr("ФИО/Название"), true, ListColumn::Everyone, "name"},
        {tr("Телефон"), false, ListColumn::Everyone, "phone"},
        {tr("E-Mail"), false, ListColumn::Everyone, "mail"},
        {tr("Логин"), false, ListColumn::Everyone, "login"},
        {tr("Адрес"), true, ListColumn::Everyone, "address"},
    });
    setShowModule({QLatin1String(kInfoModule), QLatin1String(kAbonentKey)});
    setEditorModule({QStringLiteral("plug_consumeredit"), QLatin1String(kAbonentKey), true});
    setRecordDelete({QStringLiteral("Del_Abonent"), QLatin1String(kAbonentKey),
                     tr("Удалить выбранного абонента из БД?"), tr("Удаление абонента..."),
                     tr("Абонент удален. Обновите таблицу."), true});
    setRefreshBusyText(tr("Запрос таблицы абонентов..."));
}

Form::~Form()
{
    delete ui;
}

// Other accounts send no CompanyId. An empty address list has index -1 and is treated like item 0,
// so no AddressId goes out; with item 3 chosen, addressId() is sent.
bool Form::addListParameters()
{
    if (isSystemUser())
        transport()->addParamInt64(QStringLiteral("CompanyId"), companyId());
    // The first address item stands for all addresses.
    if (ui->comboBox_FilterAddress->currentIndex() > 0)
        transport()->addParamInt64(QLatin1String(kAddressKey), addressId());
    return true;
}

bool Form::initFilters(const QJsonObject&)
{
    bindTextFilter(ui->checkBox_FilterName, ui->lineEdit_FilterName, "AbonentName");
    bindTextFilter(ui->checkBox_FilterPhone, ui->lineEdit_FilterPhone, "Phone");
    bindTextFilter(ui->checkBox_FilterMail, ui->lineEdit_FilterMail, "Mail");
    // The subscriber list asks for a refresh as soon as a filter text changes.
    for (QLineEdit* edit : {ui->lineEdit_FilterName, ui->lineEdit_FilterPhone, ui->lineEdit_FilterMail})
        connect(edit, &QLineEdit::textChanged, this, &Form::showUpdateHint);
    // Without the information module there is nothing for this button to open, so it is hidden.
    ui->toolButton_NavShow->setVisible(session()->moduleExists(QLatin1String(kInfoModule)));
    // The result of binding the organisation and address lists decides whether initFilters
    // succeeds.
    return bindOrganisationFilters(ui->comboBox_FilterCompany, ui->comboBox_FilterAddress, true);
}

} // namespace plug_consumers
