#pragma once

#include "frame/listform/ListForm.h"

namespace Ui {
class Form;
}

namespace plug_premises {

// The premises of one address, opened by the address list with the organisation and the
// address to show; adds, edits and deletes premises through the premises editor.
class Form : public talvix::ListForm
{
    Q_OBJECT

public:
    Form(QWidget* parent, module::Interface* module);
    ~Form() override;

    bool init(const QMap<QString, QPluginLoader*>& coreModules, const UserInfo& user, const CompanyInfo& company,
              const QJsonObject& parameters) override;

protected:
    bool addListParameters() override;
    bool fillRow(int row, const QJsonObject& record) override;
    bool initFilters(const QJsonObject& parameters) override;

private:
    // After another organisation: its addresses, the first one chosen and saved.
    bool refillAddresses();

    Ui::Form* ui;
    qint64 presetCompanyId = 0;
    qint64 presetAddressId = 0;
};

} // namespace plug_premises
