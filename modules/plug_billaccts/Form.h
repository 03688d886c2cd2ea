#pragma once

#include "frame/listform/ListForm.h"

namespace Ui {
class Form;
}

namespace plug_billaccts {

// The personal accounts of one address, optionally of one resource; adds, edits and
// deletes them through the account editor.
class Form : public talvix::ListForm
{
    Q_OBJECT

public:
    Form(QWidget* parent, module::Interface* module);
    ~Form() override;

protected:
    bool addListParameters() override;
    bool fillRow(int row, const QJsonObject& record) override;
    bool initFilters(const QJsonObject& parameters) override;

private:
    Ui::Form* ui;
};

} // namespace plug_billaccts
