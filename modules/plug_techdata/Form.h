#pragma once

#include "frame/DeviceViewForm.h"

class QDate;

namespace Ui {
class Form;
}

namespace plug_techdata {

// The raw records one device reported ("Get_TechnicalData") over at most 64 days, under
// the device's card. Opened by other modules with the device's DeviceId.
class Form : public talvix::DeviceViewForm
{
    Q_OBJECT

public:
    Form(QWidget* parent, module::Interface* module);
    ~Form() override;

    bool updateTable() override;

protected:
    bool initInterface(const QJsonObject& parameters) override;
    QString exportHeader() const override { return deviceInfo().title(); }

private slots:
    void on_dateEdit_dateChanged(const QDate& date);
    void on_dateEdit_End_dateChanged(const QDate& date);

private:
    void setTableHeader();
    void saveDate(const QObject* edit, const QDate& date);

    Ui::Form* ui;
};

} // namespace plug_techdata
