#pragma once

#include "iface/CompanyInfo.h"
#include "iface/UserInfo.h"

#include <QDialog>
#include <QString>

namespace base_session {
class Interface;
}
namespace base_transport {
class Interface;
}
namespace Ui {
class DialogUser;
}

namespace plug_userlist {

// The editor of one user account: creates it ("Add_User") or changes it ("Upd_User")
// and is accepted only once the server took the data.
class DialogUser : public QDialog
{
    Q_OBJECT

public:
    // The account as the list shows it; id 0 or less is a new account.
    struct Account
    {
        qint64 id = 0;
        QString login;
        QString mail;
        QString phone;
        qint64 companyId = 0;
        quint16 type = 0;
        quint8 state = 0;
        QString note;
    };

    explicit DialogUser(QWidget* parent);
    ~DialogUser() override;

    // Prepares the dialog for the account; false, with lastError(), when the organisation
    // list cannot be read. The interfaces are borrowed.
    bool setParameters(const UserInfo& user, const CompanyInfo& company, base_session::Interface* session,
                       base_transport::Interface* transport, const Account& account);
    QString lastError() const { return error; }

private slots:
    void on_pushButton_OK_clicked();
    void on_pushButton_Cancel_clicked();

private:
    void fillTypes(quint16 accountType);
    // The first failed check's message; empty when the input may be sent.
    QString checkInput() const;
    bool save();
    int chosenState() const;

    Ui::DialogUser* ui;
    qint64 userId = 0;
    // The state the account had: an account never activated stays so unless ticked.
    quint8 keptState = 0;
    UserInfo loggedIn;
    CompanyInfo ownCompany;
    base_session::Interface* session = nullptr;
    base_transport::Interface* transport = nullptr;
    QString error;
};

} // namespace plug_userlist
