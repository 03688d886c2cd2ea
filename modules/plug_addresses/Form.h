#pragma once

#include "frame/listform/ListForm.h"

#include <QPointer>

namespace Ui {
class Form;
}

namespace plug_addresses {

class UploadListDevice;

// The addresses of one organisation: opens their premises and the address editor,
// deletes an address and writes the meters of chosen addresses into a walk-by file.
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
    void enableLoadedButtons(bool enabled) override;

private slots:
    void on_toolButton_ActUploadListDevice_clicked();

private:
    Ui::Form* ui;
    // The walk-by export dialog created last.
    QPointer<UploadListDevice> uploadDialog;
};

} // namespace plug_addresses
