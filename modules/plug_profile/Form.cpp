/*
 * Loads one account into the widgets, works out what the logged-in user may change there, and
 * sends the data and the password as two separate Upd_User requests. init keeps the account's id
 * in shownId, which decides everywhere between the own account and another one. loadUserData takes
 * the own account from the session's user record and another one from the server, then opens the
 * buttons and the type and state fields by rank. Both save slots check their input first, go
 * through sendUpdate, and log out after a successful change of the own account.
 */
#include "Form.h"

#include "ui_Form.h"

#include "frame/AccountTexts.h"
#include "frame/BusyGuard.h"
#include "frame/OpeningParameters.h"
#include "gui/GuiHelpers.h"
#include "metering/AccountChecks.h"
#include "metering/Dictionaries.h"
#include "reply/AccountTypes.h"
#include "reply/JsonNumbers.h"
#include "util/Crypto.h"

#include <QJsonArray>
#include <QJsonObject>

namespace plug_profile {

namespace {

const char kScript[] = "client.cgi";
const char kUserIdKey[] = "UserId";
const char kDateFormat[] = "yyyy-MM-dd HH:mm:ss";
// A ticked state box is sent as 1 and a cleared one as 2; when an account is loaded, a state other
// than 1 leaves the box cleared.
const quint8 kActive = 1;
const int kPhoneLength = 15;
const quint8 kSwitchedOff = 2;
// A reply holding this type is refused although the number itself fits the variable.
const quint16 kInvalidType = 255;
const quint16 kLastSystemType = 4;
// Account types that may change an account's type and state.
const quint16 kLastTypeChanger = 2;

} // namespace

Form::Form(QWidget* parent, module::Interface* module)
    : FormFrame(parent, module)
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
    talvix::OpeningParameters reader(parameters);
    // shownId must be set before the base init, because loading the account depends on it; a
    // refusal ends here with the reader's text.
    if (!reader.checkNotEmpty() || !reader.readRequiredId(QLatin1String(kUserIdKey), &shownId))
        return fail(reader.lastError());
    return FormFrame::init(coreModules, user, company, parameters);
}

QString Form::initBusyText() const
{
    return tr("Инициализация интерфейса и\nЗапрос данных пользователя...");
}

bool Form::initInterface(const QJsonObject&)
{
    return loadUserData();
}

bool Form::isOwnAccount() const
{
    return shownId == user().id;
}

bool Form::loadUserData()
{
    // Everything that saves is locked first and opened again only at the end, so a failed load
    // leaves both save buttons disabled.
    ui->comboBox_Type->clear();
    editsTypeAndStatus = false;
    ui->comboBox_Type->setEnabled(false);
    ui->checkBox_Status->setEnabled(false);
    ui->pushButton_DataSave->setEnabled(false);
    ui->pushButton_PasSave->setEnabled(false);
    // These values stand for the own account; for another one loadOtherAccount replaces them
    // before the rights are worked out.
    quint16 type = user().userType;
    qint64 companyId = company().companyId;
    if (isOwnAccount()) {
        ui->lineEdit_Login->setText(user().login);
        ui->lineEdit_Mail->setText(talvix::shownContact(user().mail));
        showPhone(user().phone);
        ui->checkBox_Status->setChecked(user().status == kActive);
        ui->dateEdit_Reg->setDate(user().dateReg.date());
    } else if (!loadOtherAccount(&type, &companyId)) {
        return false;
    }
    // Another account is changed only by those who outrank it.
    const bool managed = talvix::mayManageAccount(user().userType, company().companyId, type, companyId);
    // The own account can be saved whatever its type. Another one needs two things at once: a user
    // type up to kFirstOrganisationAccount and the consent of mayManageAccount.
    const bool savable = isOwnAccount() || (user().userType <= talvix::kFirstOrganisationAccount && managed);
    ui->pushButton_DataSave->setEnabled(savable);
    ui->pushButton_PasSave->setEnabled(savable);
    fillTypes(type);
    const bool changesType =
        user().userType <= kLastTypeChanger || user().userType == talvix::kFirstOrganisationAccount;
    // Type and state are stricter than the other fields: being able to save is not enough. For the
    // own account mayManageAccount gets the same type and company on both sides, so its answer for
    // equals decides here.
    editsTypeAndStatus = changesType && managed;
    ui->comboBox_Type->setEnabled(editsTypeAndStatus);
    ui->checkBox_Status->setEnabled(editsTypeAndStatus);
    return true;
}

// Fills the widgets from the first record of the reply and hands the type and company back for the
// check of rights. Fields are written as they are checked, so a refusal halfway leaves the earlier
// ones filled while the caller keeps saving locked.
bool Form::loadOtherAccount(quint16* type, qint64* companyId)
{
    transport()->setCommand(QStringLiteral("Get_UserData"), false);
    transport()->addParamInt64(QLatin1String(kUserIdKey), shownId);
    if (!transport()->sendRequest(base_transport::Interface::ResultTable, 0, QLatin1String(kScript)))
        return fail(transport()->errorString());
    const QJsonArray data = transport()->replyData();
    if (data.isEmpty())
        return fail(tr("Не удалось получить данные."));
    if (!data.first().isObject())
        return fail(tr("Неверный формат данных."));
    const QJsonObject record = data.first().toObject();
    const QString login = record.value(QLatin1String("login")).toString();
    // A login that is missing, not a string or empty reads as an empty string, so one test refuses
    // all three.
    if (login.isEmpty())
        return fail(tr("Поле login не найдено."));
    ui->lineEdit_Login->setText(login);
    ui->lineEdit_Mail->setText(talvix::shownContact(record.value(QLatin1String("mail")).toString()));
    showPhone(record.value(QLatin1String("phone")).toString());
    quint8 state = 0;
    if (!talvix::readNumberAs(record.value(QLatin1String("status")), &state))
        return fail(tr("Неверный формат status."));
    ui->checkBox_Status->setChecked(state == kActive);
    if (!talvix::readNumberAs(record.value(QLatin1String("userType")), type) || *type == kInvalidType)
        return fail(tr("Неверный формат UserType."));
    // The whole text has to match the format, time included, though only the day is shown; a day
    // without a time is refused.
    const QDateTime registered =
        QDateTime::fromString(record.value(QLatin1String("dateReg")).toString(), QLatin1String(kDateFormat));
    if (!registered.isValid())
        return fail(tr("Неверный формат dateReg."));
    ui->dateEdit_Reg->setDate(registered.date());
    // An organisation's account names its organisation; without it, none is assumed.
    *companyId = talvix::wholeNumber(record.value(QLatin1String("companyId")), 0);
    return true;
}

// The phone takes at most kPhoneLength characters; one stored longer is shown whole, so
// that saving the other fields keeps it.
void Form::showPhone(const QString& stored)
{
    const QString phone = talvix::shownContact(stored);
    // The limit is set before the text because QLineEdit cuts a text longer than its limit. A
    // stored phone of 18 characters raises the limit to 18, and one of 5 leaves it at 15.
    ui->lineEdit_Phone->setMaxLength(qMax(kPhoneLength, int(phone.size())));
    ui->lineEdit_Phone->setText(phone);
}

// Offers the account's present type and the higher codes of the same group, not the lower ones. In
// the first group type 2 gets 2, 3 and 4, while type 0 gets 1 to 4 and is then itself put on top.
void Form::fillTypes(quint16 type)
{
    QList<quint16> offered;
    if (type <= talvix::kFirstOrganisationAccount - 1) {
        for (quint16 code = 1; code <= kLastSystemType; ++code)
            if (code >= type)
                offered << code;
    } else {
        for (quint16 code = talvix::kFirstOrganisationAccount; code <= talvix::kLastOrganisationAccount; ++code)
            if (code >= type)
                offered << code;
    }
    for (quint16 code : offered)
        ui->comboBox_Type->addItem(talvix::userRoleName(code), int(code));
    // An account keeps a type the list does not offer until it is changed.
    if (!offered.contains(type))
        ui->comboBox_Type->insertItem(0, talvix::userRoleName(type), int(type));
    // The codes are stored as int, so the search uses int as well. It finds an item in each case,
    // since a type not offered has just been inserted.
    ui->comboBox_Type->setCurrentIndex(ui->comboBox_Type->findData(int(type)));
}

void Form::refuse(QWidget* field, const QString& message)
{
    vexa::showError(message, messageParent());
    field->setFocus();
}

// Sends one Upd_User request for the shown account; the caller's function adds its fields between
// the command and the sending. The busy guard ends with this function, so it is gone before the
// callers show their boxes. On failure the transport's text is kept for lastErrorText.
bool Form::sendUpdate(const QString& busyText, const std::function<void()>& addParameters)
{
    talvix::BusyGuard busy(session(), busyText);
    transport()->setCommand(QStringLiteral("Upd_User"), false);
    transport()->addParamInt64(QLatin1String(kUserIdKey), shownId);
    addParameters();
    const bool sent = transport()->sendRequest(base_transport::Interface::ResultOk, 0, QLatin1String(kScript));
    if (!sent)
        setLastError(transport()->errorString());
    return sent;
}

void Form::on_pushButton_DataSave_clicked()
{
    // The checks stop at the first refused field, and nothing is sent until all have passed.
    if (!talvix::isValidLogin(ui->lineEdit_Login->text())) {
        refuse(ui->lineEdit_Login, talvix::invalidLoginText());
        return;
    }
    const QString mail = ui->lineEdit_Mail->text();
    // An empty mail is accepted, which lets the user remove the address.
    if (!mail.isEmpty() && !talvix::isValidEmail(mail)) {
        refuse(ui->lineEdit_Mail, talvix::invalidEmailText());
        return;
    }
    const bool saved = sendUpdate(tr("Сохранение данных пользователя..."), [this, &mail] {
        transport()->addParamString(QStringLiteral("Login"), ui->lineEdit_Login->text());
        transport()->addParamString(QStringLiteral("Mail"), talvix::storedContact(mail));
        transport()->addParamString(QStringLiteral("Phone"), talvix::storedContact(ui->lineEdit_Phone->text()));
        // The flag is asked instead of isEnabled, because the busy window has already disabled the
        // widgets when this runs. Without the right to change them, the request names neither
        // state nor type.
        if (editsTypeAndStatus) {
            transport()->addParamInt(QStringLiteral("Status"),
                                     ui->checkBox_Status->isChecked() ? kActive : kSwitchedOff);
            transport()->addParamInt(QStringLiteral("UserType"), ui->comboBox_Type->currentData().toInt());
        }
    });
    if (!saved) {
        vexa::showError(lastErrorText(), messageParent());
        return;
    }
    vexa::showInformation(tr("Данные успешно сохранены."), messageParent());
    if (isOwnAccount())
        session()->logoutNow();
}

void Form::on_pushButton_PasSave_clicked()
{
    if (ui->lineEdit_PasOld->text().isEmpty()) {
        refuse(ui->lineEdit_PasOld, tr("Не указан старый пароль."));
        return;
    }
    // The old password is compared with the hash of the logged-in user, also when another account
    // is shown. Blanks around it do not count.
    if (vexa::md5Hex(ui->lineEdit_PasOld->text().trimmed()) != user().passwordHash) {
        refuse(ui->lineEdit_PasOld, tr("Старый пароль указан неверно."));
        return;
    }
    const QString password = ui->lineEdit_Pas1->text().trimmed();
    // The raw text is tested here, so a field of blanks alone passes on and reaches
    // isValidPassword as an empty string.
    if (ui->lineEdit_Pas1->text().isEmpty()) {
        refuse(ui->lineEdit_Pas1, tr("Не указан новый пароль."));
        return;
    }
    if (!talvix::isValidPassword(password)) {
        refuse(ui->lineEdit_Pas1, talvix::shortPasswordText());
        return;
    }
    // Both entries are compared without outer blanks. After a mismatch both are emptied and must
    // be typed again, while the old password stays in its field.
    if (ui->lineEdit_Pas2->text().trimmed() != password) {
        ui->lineEdit_Pas1->clear();
        ui->lineEdit_Pas2->clear();
        refuse(ui->lineEdit_Pas1, tr("Новый пароль и подтверждение не совпадают."));
        return;
    }
    const bool changed = sendUpdate(tr("Изменение пароля пользователя..."), [this, &password] {
        transport()->addParamString(QStringLiteral("Pas"), password);
    });
    // The passwords are not kept once they went out.
    ui->lineEdit_PasOld->clear();
    ui->lineEdit_Pas1->clear();
    ui->lineEdit_Pas2->clear();
    // The fields are already empty at this point, so after a failed request all three passwords
    // have to be entered again.
    if (!changed) {
        vexa::showError(lastErrorText(), messageParent());
        return;
    }
    vexa::showInformation(tr("Пароль успешно изменен."), messageParent());
    if (isOwnAccount())
        session()->logoutNow();
}

} // namespace plug_profile
