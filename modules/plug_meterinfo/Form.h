#pragma once

#include "frame/FormFrame.h"

namespace Ui {
class Form;
}

namespace plug_meterinfo {

// Our own device card in place of the outside one: shows, read-only, the identifiers the
// meters list opens it with, so opening a device's card works end to end.
class Form : public talvix::FormFrame
{
    Q_OBJECT

public:
    Form(QWidget* parent, module::Interface* module);
    ~Form() override;

protected:
    bool initInterface(const QJsonObject& parameters) override;

private:
    Ui::Form* ui;
};

} // namespace plug_meterinfo
