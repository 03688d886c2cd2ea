#pragma once

#include "frame/FormFrame.h"

namespace Ui {
class Form;
}

namespace talvix {
class DevCmd;
}

// A device list on the frame: organisation, address and resource filters, a table of
// devices from "Get_DeviceTable", the standard actions and the device command menu.
class Form : public talvix::FormFrame
{
    Q_OBJECT

public:
    Form(QWidget* parent, module::Interface* module);
    ~Form() override;

    bool updateTable() override;

protected:
    bool initInterface(const QJsonObject& parameters) override;
    void keyPressEvent(QKeyEvent* event) override;

private slots:
    void on_toolButton_ActUpdate_clicked();
    void on_toolButton_ActSearch_clicked();
    void on_lineEdit_ActSearch_returnPressed();
    void on_toolButton_ActExcel_clicked();
    void on_toolButton_Expand_clicked();
    void on_toolButton_NavCmd_clicked();
    void on_comboBox_FilterCompany_currentIndexChanged(int index);
    void on_comboBox_FilterAddress_currentIndexChanged(int index);
    void on_comboBox_FilterRes_currentIndexChanged(int index);

private:
    bool fillAddresses();
    QString exportHeader() const;

    Ui::Form* ui;
    talvix::DevCmd* devCmd = nullptr;
};
