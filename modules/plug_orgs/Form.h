#pragma once

#include "frame/listform/DialogListForm.h"

namespace Ui {
class Form;
}

namespace plug_orgs {

// The organisations kept on the server, filtered by name, e-mail and phone; adds and edits
// them through DialogCompany and deletes them.
class Form : public talvix::DialogListForm
{
    Q_OBJECT

public:
    Form(QWidget* parent, module::Interface* module);
    ~Form() override;

protected:
    bool fillRow(int row, const QJsonObject& record) override;
    bool initFilters(const QJsonObject& parameters) override;
    std::unique_ptr<QDialog> newEditor(qint64 id, int row) override;
    talvix::ListDelete deleteRequest() const override;

private:
    Ui::Form* ui;
};

} // namespace plug_orgs
