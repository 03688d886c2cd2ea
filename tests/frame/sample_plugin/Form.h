#pragma once

#include "frame/FormFrame.h"

namespace Ui {
class Form;
}

namespace talvix {
class DevCmd;
}

namespace plug_sample {

// A device list on the frame: organisation, address and resource filters, a table of
// devices from "Get_DeviceTable" and the device command menu. The standard actions come
// from the frame.
class Form : public talvix::FormFrame
{
    Q_OBJECT

public:
    Form(QWidget* parent, module::Interface* module);
    ~Form() override;

    bool updateTable() override;

protected:
    bool initInterface(const QJsonObject& parameters) override;
    QString exportHeader() const override;

private slots:
    void on_toolButton_NavCmd_clicked();

private:
    bool fillAddresses();
    qint64 companyId() const;

    Ui::Form* ui;
    talvix::DevCmd* devCmd = nullptr;
};

} // namespace plug_sample
