#pragma once

#include "frame/listform/ListForm.h"

namespace Ui {
class Form;
}

namespace plug_consumers {

// The subscribers of one organisation, narrowed to an address and by name, phone and
// e-mail; opens a subscriber's information and editor and deletes subscribers.
class Form : public talvix::ListForm
{
    Q_OBJECT

public:
    Form(QWidget* parent, module::Interface* module);
    ~Form() override;

protected:
    bool addListParameters() override;
    bool initFilters(const QJsonObject& parameters) override;

private:
    Ui::Form* ui;
};

} // namespace plug_consumers
