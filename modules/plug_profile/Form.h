#pragma once

#include "frame/FormFrame.h"

namespace Ui {
class Form;
}

namespace plug_profile {

// One user account, opened with its UserId: the login, contacts, state and type, and the
// password. Saving the logged-in user's own account logs the user out.
class Form : public talvix::FormFrame
{
    Q_OBJECT

public:
    Form(QWidget* parent, module::Interface* module);
    ~Form() override;

    // Refuses missing or malformed parameters (no tab opens), then loads the account.
    bool init(const QMap<QString, QPluginLoader*>& coreModules, const UserInfo& user, const CompanyInfo& company,
              const QJsonObject& parameters) override;

protected:
    bool initInterface(const QJsonObject& parameters) override;
    QString initBusyText() const override;

private slots:
    void on_pushButton_DataSave_clicked();
    void on_pushButton_PasSave_clicked();

private:
    bool loadUserData();
    bool loadOtherAccount(quint16* type, qint64* companyId);
    void fillTypes(quint16 type);
    void showPhone(const QString& stored);
    bool isOwnAccount() const;
    // Refuses the field with the message and moves the focus there.
    void refuse(QWidget* field, const QString& message);
    bool sendUpdate(const QString& busyText, const std::function<void()>& addParameters);

    Ui::Form* ui;
    qint64 shownId = 0;
    // The type and the state may be changed and are sent; kept apart from the widgets,
    // which the busy window disables while the data are saved.
    bool editsTypeAndStatus = false;
};

} // namespace plug_profile
