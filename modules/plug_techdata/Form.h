#pragma once

#include "frame/DeviceInfo.h"
#include "frame/FormFrame.h"

class QDate;

namespace Ui {
class Form;
}

namespace plug_techdata {

// The raw records one device reported ("Get_TechnicalData") over at most 64 days, under
// the device's card. Opened by other modules with the device's DeviceId.
class Form : public talvix::FormFrame
{
    Q_OBJECT

public:
    Form(QWidget* parent, module::Interface* module);
    ~Form() override;

    // Refuses to open without a readable DeviceId; then the frame's set-up.
    bool init(const QMap<QString, QPluginLoader*>& coreModules, const UserInfo& user, const CompanyInfo& company,
              const QJsonObject& parameters) override;
    bool updateTable() override;
    void showUpdateHint() override;

protected:
    bool initInterface(const QJsonObject& parameters) override;
    QString exportHeader() const override { return deviceInfo.title(); }

private slots:
    void on_dateEdit_dateChanged(const QDate& date);
    void on_dateEdit_End_dateChanged(const QDate& date);

private:
    bool loadDeviceInfo();
    void setTableHeader();
    void saveDate(const QObject* edit, const QDate& date);

    Ui::Form* ui;
    qint64 deviceId = 0;
    talvix::DeviceInfo deviceInfo;
};

} // namespace plug_techdata
