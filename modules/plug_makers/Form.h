#pragma once

#include "frame/listform/DialogListForm.h"

namespace Ui {
class Form;
}

namespace plug_makers {

// The catalogue of meter manufacturers shared by every organisation: lists them and adds,
// edits and deletes them through DialogManuf.
class Form : public talvix::DialogListForm
{
    Q_OBJECT

public:
    Form(QWidget* parent, module::Interface* module);
    ~Form() override;

protected:
    std::unique_ptr<QDialog> newEditor(qint64 id, int row) override;
    talvix::ListDelete deleteRequest() const override;

private:
    Ui::Form* ui;
};

} // namespace plug_makers
