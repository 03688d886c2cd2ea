#pragma once

#include "frame/listform/DialogListForm.h"

namespace Ui {
class Form;
}

namespace plug_userlist {

// The user accounts, filtered by organisation, account type, state and optionally by
// login, e-mail and phone; adds and edits accounts in DialogUser and deletes them.
class Form : public talvix::DialogListForm
{
    Q_OBJECT

public:
    Form(QWidget* parent, module::Interface* module);
    ~Form() override;

protected:
    bool addListParameters() override;
    bool fillRow(int row, const QJsonObject& record) override;
    bool initFilters(const QJsonObject& parameters) override;
    std::unique_ptr<QDialog> newEditor(qint64 id, int row) override;
    void deleteRecord(qint64 id) override;
    // Only an account the logged-in user may manage is edited or deleted: deleteRecord asks
    // it too.
    bool mayEditRow(int row) override;

private:
    void fillTypeFilter();
    void fillStateFilter();
    bool fillCompanies();
    // Whether the logged-in user may change the row's account.
    bool mayManageRow(int row) const;
    void followRankOnRow();

    Ui::Form* ui;
};

} // namespace plug_userlist
