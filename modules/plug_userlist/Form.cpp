/*
 * Lists the user accounts and opens, edits or deletes them under the logged-in user's rights. The
 * filters' item data becomes request parameters in addListParameters, and fillRow turns each reply
 * record into cells, keeping the raw organisation, type and state codes under Qt::UserRole. Those
 * codes are what mayManageRow judges rights by and what newEditor hands to the dialog, so the
 * cells are the only source of an account's data here. Changing a column therefore touches the
 * enum, the constructor's list and these readers together.
 */
#include "Form.h"

#include "DialogUser.h"
#include "ui_Form.h"

#include "frame/Fillers.h"
#include "gui/GuiHelpers.h"
#include "metering/Dictionaries.h"
#include "reply/AccountTypes.h"
#include "reply/JsonNumbers.h"
#include "widgets/Dialogs.h"

#include <QJsonObject>

namespace plug_userlist {

namespace {

// Positions in the constructor's setColumns list: a column added or moved there must be moved here
// as well, or cells are read and written in the wrong place.
enum Column {
    IdColumn,
    LoginColumn,
    MailColumn,
    PhoneColumn,
    CompanyColumn,
    TypeColumn,
    StateColumn,
    DateColumn,
    NoteColumn,
    SessionColumn,
    LastSessionColumn,
};

const char kCompanyKey[] = "CompanyId";
const char kUserIdKey[] = "UserId";
// Account types up to this one see every organisation and may choose "Все".
const quint16 kLastTypeWithAllCompanies = 4;
const quint16 kTopAccount = 1;
const QList<quint16> kSystemTypes = {2, 3, 4};
const QList<quint8> kStates = {1, 2};
// Offered as a filter to system users only, yet a row in this state can still be shown to others.
const quint8 kNotActivated = 0;

// The number of a reply field: 0 when it is missing or not a number; false for a number
// the field cannot hold.
template <typename Number> bool readCode(const QJsonObject& record, const char* key, Number* code)
{
    const QJsonValue value = record.value(QLatin1String(key));
    *code = 0;
    // A missing or non-numeric field passes with 0, so only a number that does not fit Number
    // makes the record bad.
    return !value.isDouble() || talvix::readNumberAs(value, code);
}

} // namespace

Form::Form(QWidget* parent, module::Interface* module)
    : DialogListForm(parent, module)
    , ui(new Ui::Form)
{
    ui->setupUi(this);
    using talvix::ListColumn;
    setListCommand(QStringLiteral("Get_UsersTable"));
    // The organisation, type and state columns name no reply field because fillRow writes them
    // itself, translating codes into names.
    setColumns({
        {QStringLiteral("Id"), false, ListColumn::SystemRoles},
        {tr("Логин"), true, ListColumn::Everyone, "login"},
        {tr("E-Mail"), true, ListColumn::Everyone, "mail"},
        {tr("Телефон"), true, ListColumn::Everyone, "phone"},
        {tr("Организация"), true, ListColumn::Everyone},
        {tr("Тип"), true, ListColumn::Everyone},
        {tr("Статус"), false, ListColumn::Everyone},
        {tr("Дата\nрегистрации"), false, ListColumn::Everyone, "dateReg"},
        {tr("Информация"), true, ListColumn::Everyone, "note"},
        {tr("Текущая\nсессия"), false, ListColumn::Everyone, "sessionStatus"},
        {tr("Последняя\nсессия"), true, ListColumn::Everyone, "sessionLast"},
    });
    setRefreshBusyText(tr("Запрос таблицы пользователей..."));
    setEditorBusyText(tr("Редактор пользователя"));
}

Form::~Form()
{
    delete ui;
}

// An item without data, such as "Все", sends no parameter, which leaves that filter out of the
// request. The test is isNull and not a comparison with 0, since 0 is a real choice: the state of
// an account not activated.
bool Form::addListParameters()
{
    const QVariant company = ui->comboBox_Company->currentData();
    if (!company.isNull())
        transport()->addParamInt64(QLatin1String(kCompanyKey), company.toLongLong());
    const QVariant type = ui->comboBox_UserType->currentData();
    if (!type.isNull())
        transport()->addParamInt(QStringLiteral("UserType"), type.toInt());
    const QVariant state = ui->comboBox_Status->currentData();
    if (!state.isNull())
        transport()->addParamInt(QStringLiteral("Status"), state.toInt());
    return true;
}

// All codes are read before a cell is written, so a malformed record is refused without being half
// filled. An absent or null organisation is allowed, unlike one that is present but unreadable.
bool Form::fillRow(int row, const QJsonObject& record)
{
    qint64 companyId = 0;
    const QJsonValue company = record.value(QLatin1String("companyId"));
    const bool hasCompany = !company.isUndefined() && !company.isNull();
    quint16 type = 0;
    quint8 state = 0;
    if ((hasCompany && !talvix::readIdentifier(company, &companyId)) || !readCode(record, "userType", &type)
        || !readCode(record, "status", &state))
        return fail(tr("Неверный формат данных"));
    // The Id cell must exist before this call; only its alignment is set here.
    resultTable()->item(row, IdColumn)->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
    QTableWidgetItem* companyCell = setCell(row, CompanyColumn, recordText(record, "companyName"));
    // Without an organisation the cell keeps no id, and readers that convert its data get 0.
    if (hasCompany)
        companyCell->setData(Qt::UserRole, companyId);
    setCell(row, TypeColumn, talvix::userRoleName(type))->setData(Qt::UserRole, type);
    setCell(row, StateColumn, talvix::userStateName(state))->setData(Qt::UserRole, state);
    return true;
}

// Each combo box gets its items before bindFilter receives it, and that order should stay. The
// organisation list is the one step that can fail, and it then ends the setup with its own filter
// unbound.
bool Form::initFilters(const QJsonObject&)
{
    connect(resultTable(), &QTableWidget::currentCellChanged, this, &Form::followRankOnRow);
    bindTextFilter(ui->checkBox_Login, ui->lineEdit_Login, "Login", tr("Поле 'Логин' не заполнено."));
    bindTextFilter(ui->checkBox_Mail, ui->lineEdit_Mail, "Mail", tr("Поле 'E-Mail' не заполнено."));
    bindTextFilter(ui->checkBox_Phone, ui->lineEdit_Phone, "Phone", tr("Поле 'Телефон' не заполнено."));
    fillTypeFilter();
    bindFilter(ui->comboBox_UserType);
    fillStateFilter();
    bindFilter(ui->comboBox_Status);
    if (!fillCompanies())
        return false;
    bindFilter(ui->comboBox_Company);
    return true;
}

void Form::fillTypeFilter()
{
    QComboBox* box = ui->comboBox_UserType;
    box->addItem(tr("Все"));
    // System users can filter by system account types too, but type 1 is offered only to a user
    // who has it. The organisation types that follow are offered to everybody.
    if (isSystemUser()) {
        if (user().userType == kTopAccount)
            box->addItem(talvix::userRoleName(kTopAccount), int(kTopAccount));
        for (quint16 type : kSystemTypes)
            box->addItem(talvix::userRoleName(type), int(type));
    }
    for (quint16 type = talvix::kFirstOrganisationAccount; type <= talvix::kLastOrganisationAccount; ++type)
        box->addItem(talvix::userRoleName(type), int(type));
}

void Form::fillStateFilter()
{
    QComboBox* box = ui->comboBox_Status;
    box->addItem(tr("Все"));
    for (quint8 state : kStates)
        box->addItem(talvix::userStateName(state), int(state));
    if (isSystemUser())
        box->addItem(talvix::userStateName(kNotActivated), int(kNotActivated));
}

bool Form::fillCompanies()
{
    QString error;
    if (!talvix::fillCompanyCombo(user(), company(), transport(), ui->comboBox_Company, &error))
        return fail(error);
    // "Все" goes above the filler's first item, which stays current: without a saved choice
    // the list starts on "Нет".
    if (user().userType <= kLastTypeWithAllCompanies)
        ui->comboBox_Company->insertItem(0, tr("Все"));
    return true;
}

// Compares the user's type and organisation with the codes kept in the row. A row whose type or
// organisation cell is missing counts as not manageable.
bool Form::mayManageRow(int row) const
{
    const QTableWidget* table = resultTable();
    const QTableWidgetItem* type = table->item(row, TypeColumn);
    const QTableWidgetItem* company = table->item(row, CompanyColumn);
    return type && company
           && talvix::mayManageAccount(user().userType, this->company().companyId,
                                       quint16(type->data(Qt::UserRole).toUInt()),
                                       company->data(Qt::UserRole).toLongLong());
}

// Only switches the buttons off, for a row the user may not manage; it does not switch them on
// again. With no current row (-1) it leaves them alone.
void Form::followRankOnRow()
{
    const int row = resultTable()->currentRow();
    if (row >= 0 && !mayManageRow(row)) {
        ui->toolButton_NavEdit->setEnabled(false);
        ui->toolButton_NavDel->setEnabled(false);
    }
}

bool Form::mayEditRow(int row)
{
    return mayManageRow(row) || fail(tr("Недостаточно прав для изменения этой учетной записи."));
}

// A negative row means a new account, and the dialog gets the defaults of Account. Otherwise the
// fields are copied from the row's cells, with no further request for the record.
std::unique_ptr<QDialog> Form::newEditor(qint64 id, int row)
{
    auto dialog = std::make_unique<DialogUser>(messageParent());
    DialogUser::Account account;
    account.id = id;
    if (row >= 0) {
        const QTableWidget* table = resultTable();
        account.login = table->item(row, LoginColumn)->text();
        account.mail = table->item(row, MailColumn)->text();
        account.phone = table->item(row, PhoneColumn)->text();
        account.companyId = table->item(row, CompanyColumn)->data(Qt::UserRole).toLongLong();
        account.type = quint16(table->item(row, TypeColumn)->data(Qt::UserRole).toUInt());
        account.state = quint8(table->item(row, StateColumn)->data(Qt::UserRole).toUInt());
        account.note = table->item(row, NoteColumn)->text();
    }
    // On failure the dialog's reason is passed on through fail() and the unique_ptr destroys the
    // unused dialog.
    if (!dialog->setParameters(user(), company(), session(), transport(), account)) {
        fail(dialog->lastError());
        return nullptr;
    }
    return dialog;
}

void Form::deleteRecord(qint64 id)
{
    if (!checkCurrentRow())
        return;
    // The question names the login of the current row, so id has to belong to that row.
    const QString question = tr("Удалить пользователя <") + currentText(LoginColumn) + tr(">?");
    const bool deleted = deleteOnServer(
        question, tr("Удаление пользователя"), QStringLiteral("Del_User"),
        [this, id] { transport()->addParamInt64(QLatin1String(kUserIdKey), id); }, tr("Данные удалены."));
    if (!deleted)
        return;
    // After deleting someone else's account the list is simply loaded again. Deleting one's own
    // goes on to the warning and ends the application.
    if (id != user().id) {
        on_toolButton_ActUpdate_clicked();
        return;
    }
    // The account behind this session is gone: nothing more can be asked of the server.
    vexa::showWarning(tr("Пользователь самоликвидировался!"), messageParent());
    vexa::quitApplication();
}

} // namespace plug_userlist
