#pragma once

#include "frame/FormFrame.h"

namespace Ui {
class Form;
}

namespace plug_meterinfo {

// Our own device card in place of the outside one: the card the one-meter view shows
// (model and numbers, verification dates, address, subscriber, state) under the device's
// title, for the device the meters list opens it with.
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
