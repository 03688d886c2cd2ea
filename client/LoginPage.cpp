/*
 * Runs a login as one synchronous chain: startLogin checks the fields and modules, requestUserData
 * sends the credentials and reads the reply into the stored records, and logIn hands the token to
 * the transport and the id to the session. Each step reports its own failure through fail, so its
 * caller only has to clean up and return. loggedIn turns true only once the transport has accepted
 * the token.
 */
#include "LoginPage.h"

#include "ClientConstants.h"
#include "ModuleHost.h"

#include "gui/GuiHelpers.h"
#include "iface/BaseSessionInterface.h"
#include "iface/BaseTransportInterface.h"
#include "reply/UserDataReply.h"
#include "util/Crypto.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QLineEdit>

LoginPage::LoginPage(QLineEdit* login, QLineEdit* password, QWidget* parentWindow)
    : QObject(parentWindow)
    , loginEdit(login)
    , passwordEdit(password)
    , window(parentWindow)
{
}

bool LoginPage::logIn(base_session::Interface* session, base_transport::Interface* transport)
{
    if (!startLogin(session, transport))
        return false;
    if (!requestUserData(transport)) {
        // Both modules are put back to no user along with the records, so a failed request leaves
        // nobody half logged in.
        forget();
        transport->setAuthToken(QString());
        session->setUserId(0);
        passwordEdit->clear();
        emit hideBusy();
        return false;
    }
    if (!transport->setAuthToken(userInfo.authToken)) {
        fail(transport->errorString());
        forget();
        passwordEdit->clear();
        session->setUserId(0);
        return false;
    }
    // The login is handed over only after a success, so a mistyped one does not replace the last
    // that worked.
    session->setValue(QLatin1String(client::kLastLoginKey), loginEdit->text());
    loggedIn = true;
    session->setUserId(userInfo.id);
    return true;
}

// Checks the fields and the core modules and leaves the transport without a token.
bool LoginPage::startLogin(base_session::Interface* session, base_transport::Interface* transport)
{
    // Empty fields are refused before the busy window appears and before a module is touched.
    if (loginEdit->text().isEmpty())
        return refuse(tr("Login is empty"), loginEdit);
    if (passwordEdit->text().isEmpty())
        return refuse(tr("Password is empty"), passwordEdit);
    emit showBusy(tr("User Authentication..."));
    if (!session)
        return fail(ModuleHost::coreNotLoadedText(QLatin1String(client::kSessionModule)));
    // The session's user is reset before the request, so an earlier login's id does not stay in
    // force while the new one is decided.
    session->setUserId(0);
    if (!transport)
        return fail(ModuleHost::coreNotLoadedText(QLatin1String(client::kTransportModule)));
    if (!transport->setAuthToken(QString()))
        return fail(ModuleHost::coreNotInitialisedText(QLatin1String(client::kTransportModule)));
    return true;
}

bool LoginPage::requestUserData(base_transport::Interface* transport)
{
    transport->setCommand(QLatin1String(talvix::kUserDataCommand), false);
    transport->addParamString(QStringLiteral("Login"), loginEdit->text().trimmed());
    transport->addParamString(QStringLiteral("Password"), passwordEdit->text().trimmed());
    if (!transport->sendRequest(base_transport::Interface::ResultTable, 0, QLatin1String(client::kLoginScript)))
        return fail(transport->errorString());
    const QJsonArray rows = transport->replyData();
    // An empty reply and a first row that is not an object give different messages; rows after the
    // first are ignored.
    if (rows.isEmpty())
        return fail(tr("Could not retrieve user data"));
    if (!rows.first().isObject())
        return fail(tr("Invalid data format"));
    return readUserData(rows.first().toObject());
}

bool LoginPage::readUserData(const QJsonObject& row)
{
    // The row is read into local records that are copied only when all of it is valid, so a bad
    // reply cannot leave a mixture of old and new fields.
    UserInfo newUser;
    CompanyInfo newCompany;
    talvix::UserDataRules rules;
    rules.zeroIdLogin = QLatin1String(client::kRootLogin);
    const talvix::UserDataProblem problem = talvix::readUserData(row, rules, &newUser, &newCompany);
    if (problem.kind == talvix::UserDataProblem::Missing)
        return fail(tr("Field %1 not found").arg(problem.field));
    if (problem.kind == talvix::UserDataProblem::Invalid)
        return fail(tr("Invalid field %1 format").arg(problem.field));
    // The hash is taken of the trimmed password, the same text that was sent.
    newUser.passwordHash = vexa::md5Hex(passwordEdit->text().trimmed());
    userInfo = newUser;
    companyInfo = newCompany;
    return true;
}

void LoginPage::forget()
{
    loggedIn = false;
    userInfo = UserInfo();
    companyInfo = CompanyInfo();
}

void LoginPage::showSavedLogin(base_session::Interface* session)
{
    loginEdit->clear();
    if (session->saveLogin())
        loginEdit->setText(session->value(QLatin1String(client::kLastLoginKey), QString()).toString());
}

void LoginPage::clearPassword()
{
    passwordEdit->clear();
}

void LoginPage::focus()
{
    if (loginEdit->text().isEmpty())
        loginEdit->setFocus();
    else
        passwordEdit->setFocus();
}

void LoginPage::loginEntered()
{
    // Blanks alone do not count as a login here.
    if (!loginEdit->text().trimmed().isEmpty())
        passwordEdit->setFocus();
}

bool LoginPage::refuse(const QString& text, QLineEdit* field)
{
    fail(text);
    // The focus is set after fail has lifted the busy state, because a disabled field could not
    // take it.
    field->setFocus();
    return false;
}

// Takes the busy window down before the message box opens, so the two are not up together. The
// result is always false, which lets a caller report and leave in one statement.
bool LoginPage::fail(const QString& text)
{
    emit hideBusy();
    vexa::showError(text, window);
    return false;
}
