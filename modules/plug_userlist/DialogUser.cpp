/*
 * Edits one user account in a modal dialog and sends it to the server. setParameters has to run
 * before the dialog is shown: it stores the borrowed session and transport, loads the
 * organisations and fills the fields. OK then runs checkInput and, if that finds nothing, save,
 * which picks the add or update command by userId. A failed check or request leaves the dialog
 * open with the input intact.
 */
#include "DialogUser.h"

#include "ui_DialogUser.h"

#include "frame/AccountTexts.h"
#include "frame/BusyGuard.h"
#include "frame/Fillers.h"
#include "gui/GuiHelpers.h"
#include "iface/BaseSessionInterface.h"
#include "iface/BaseTransportInterface.h"
#include "metering/AccountChecks.h"
#include "metering/Dictionaries.h"
#include "reply/AccountTypes.h"

namespace plug_userlist {

namespace {

const char kScript[] = "client.cgi";
// These codes travel as the "Status" parameter. Any other state an account arrives with is passed
// through by chosenState.
const quint8 kActive = 1;
const quint8 kSwitchedOff = 2;

} // namespace

DialogUser::DialogUser(QWidget* parent)
    : QDialog(parent)
    , ui(new Ui::DialogUser)
{
    ui->setupUi(this);
}

DialogUser::~DialogUser()
{
    delete ui;
}

bool DialogUser::setParameters(const UserInfo& user, const CompanyInfo& company, base_session::Interface* session,
                               base_transport::Interface* transport, const Account& account)
{
    userId = account.id;
    this->session = session;
    this->transport = transport;
    // fillTypes reads loggedIn to learn which types may be given, so it is set before anything is
    // filled.
    loggedIn = user;
    ownCompany = company;
    if (!talvix::fillCompanyCombo(loggedIn, ownCompany, transport, ui->comboBox_Company, &error))
        return false;
    // Selects the account's organisation by the id kept as item data. When no item has that id,
    // the choice fillCompanyCombo left stays.
    for (int index = 0; index < ui->comboBox_Company->count(); ++index) {
        if (ui->comboBox_Company->itemData(index).toLongLong() == account.companyId) {
            ui->comboBox_Company->setCurrentIndex(index);
            break;
        }
    }
    // A new account needs a password, so the box is ticked and locked: checkInput then demands one
    // and save sends it.
    if (userId <= 0) {
        ui->label_Title->setText(tr("Новый пользователь"));
        ui->checkBox_Password->setChecked(true);
        ui->checkBox_Password->setEnabled(false);
        ui->checkBox_Status->setChecked(true);
        keptState = kActive;
        // value(0) gives type 0 when the user may assign no type at all, and fillTypes adds no
        // extra item for 0.
        fillTypes(talvix::assignableAccountTypes(loggedIn.userType).value(0));
    } else {
        ui->label_Title->setText(tr("Редактирование пользователя"));
        ui->lineEdit_Login->setText(account.login);
        // The own-account form's mark of an empty field would fail the e-mail check.
        ui->lineEdit_Mail->setText(talvix::shownContact(account.mail));
        ui->lineEdit_Phone->setText(talvix::shownContact(account.phone));
        ui->lineEdit_Note->setText(account.note);
        ui->checkBox_Status->setChecked(account.state == kActive);
        keptState = account.state;
        fillTypes(account.type);
    }
    return true;
}

void DialogUser::fillTypes(quint16 accountType)
{
    ui->comboBox_UserType->clear();
    for (quint16 type : talvix::assignableAccountTypes(loggedIn.userType))
        ui->comboBox_UserType->addItem(talvix::userRoleName(type), int(type));
    int index = ui->comboBox_UserType->findData(int(accountType));
    // The account keeps a type the user may not give until the user chooses another.
    if (index < 0 && accountType != 0) {
        // With assignable types 5 and 6 and an account of type 3, the list becomes 3, 5, 6 with 3
        // selected, so saving without touching the box sends the type unchanged.
        ui->comboBox_UserType->insertItem(0, talvix::userRoleName(accountType), int(accountType));
        index = 0;
    }
    ui->comboBox_UserType->setCurrentIndex(qMax(index, 0));
}

void DialogUser::on_pushButton_Cancel_clicked()
{
    reject();
}

void DialogUser::on_pushButton_OK_clicked()
{
    const QString problem = checkInput();
    if (!problem.isEmpty()) {
        vexa::showError(problem, this);
        return;
    }
    if (save())
        accept();
}

// Stops at the first problem. Fields are trimmed here just as in save, so the text that is checked
// is the text that is sent. Phone and note are not checked.
QString DialogUser::checkInput() const
{
    const QString login = ui->lineEdit_Login->text().trimmed();
    if (login.isEmpty())
        return tr("Не указан логин пользователя.");
    if (!talvix::isValidLogin(login))
        return talvix::invalidLoginText();
    const QString mail = ui->lineEdit_Mail->text().trimmed();
    if (!mail.isEmpty() && !talvix::isValidEmail(mail))
        return talvix::invalidEmailText();
    // With the box unticked the password fields are ignored, and save sends no "Pas" parameter.
    if (!ui->checkBox_Password->isChecked())
        return QString();
    const QString password = ui->lineEdit_Pas1->text().trimmed();
    if (password.isEmpty())
        return tr("Не указан пароль.");
    if (!talvix::isValidPassword(password))
        return talvix::shortPasswordText();
    if (ui->lineEdit_Pas2->text().trimmed() != password)
        return tr("Пароль и повтор пароля не совпадают.");
    return QString();
}

// Ticked gives 1. Unticked turns an active account (1) into 2, but leaves 0 as 0 and 2 as 2, so
// saving other fields does not alter such a state.
int DialogUser::chosenState() const
{
    if (ui->checkBox_Status->isChecked())
        return kActive;
    return keptState == kActive ? kSwitchedOff : keptState;
}

bool DialogUser::save()
{
    talvix::BusyGuard busy(session, tr("Сохранение данных пользователя..."));
    // The same test on the id chooses the command and decides whether "UserId" is sent.
    const bool isNew = userId <= 0;
    transport->setCommand(isNew ? QStringLiteral("Add_User") : QStringLiteral("Upd_User"), false);
    if (!isNew)
        transport->addParamInt64(QStringLiteral("UserId"), userId);
    transport->addParamString(QStringLiteral("Login"), ui->lineEdit_Login->text().trimmed());
    transport->addParamString(QStringLiteral("Mail"), ui->lineEdit_Mail->text().trimmed());
    transport->addParamString(QStringLiteral("Phone"), ui->lineEdit_Phone->text().trimmed());
    transport->addParamString(QStringLiteral("Note"), ui->lineEdit_Note->text().trimmed());
    transport->addParamInt64(QStringLiteral("CompanyId"), ui->comboBox_Company->currentData().toLongLong());
    transport->addParamInt(QStringLiteral("UserType"), ui->comboBox_UserType->currentData().toInt());
    transport->addParamInt(QStringLiteral("Status"), chosenState());
    if (ui->checkBox_Password->isChecked())
        transport->addParamString(QStringLiteral("Pas"), ui->lineEdit_Pas1->text().trimmed());
    const bool saved = transport->sendRequest(base_transport::Interface::ResultOk, 0, QLatin1String(kScript));
    // The busy text goes before either message box opens.
    busy.hide();
    if (!saved) {
        vexa::showError(transport->errorString(), this);
        return false;
    }
    vexa::showInformation(tr("Данные пользователя успешно сохранены."), this);
    return true;
}

} // namespace plug_userlist
