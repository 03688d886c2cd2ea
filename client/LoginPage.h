#pragma once

#include "iface/CompanyInfo.h"
#include "iface/UserInfo.h"

#include <QObject>

class QJsonObject;
class QLineEdit;
class QWidget;

namespace base_session {
class Interface;
}
namespace base_transport {
class Interface;
}

// The login page: checks what was entered, asks the server for the user's record through
// the transport and keeps who is logged in.
class LoginPage : public QObject
{
    Q_OBJECT

public:
    // The page's two fields; message boxes go over the window.
    LoginPage(QLineEdit* login, QLineEdit* password, QWidget* window);

    bool isLoggedIn() const { return loggedIn; }
    const UserInfo& user() const { return userInfo; }
    const CompanyInfo& company() const { return companyInfo; }

    // Logs the user in: true once the transport holds the user's token and the session
    // the user's id, with the busy window still up; otherwise it has said why.
    bool logIn(base_session::Interface* session, base_transport::Interface* transport);
    // The whole records go, so nothing of the previous user reaches the next one.
    void forget();
    // An empty login field, or the last login when the session keeps it.
    void showSavedLogin(base_session::Interface* session);
    void clearPassword();
    // The focus on the first field still to fill.
    void focus();
    // Return in the login field moves on to the password once there is a login.
    void loginEntered();

signals:
    void showBusy(const QString& text);
    void hideBusy();

private:
    bool startLogin(base_session::Interface* session, base_transport::Interface* transport);
    bool requestUserData(base_transport::Interface* transport);
    bool readUserData(const QJsonObject& row);
    bool refuse(const QString& text, QLineEdit* field);
    bool fail(const QString& text);

    QLineEdit* loginEdit;
    QLineEdit* passwordEdit;
    QWidget* window;
    bool loggedIn = false;
    UserInfo userInfo;
    CompanyInfo companyInfo;
};
