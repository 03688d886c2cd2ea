#pragma once

#include "frame/DeviceInfo.h"
#include "frame/FormFrame.h"

class QLabel;

namespace talvix {

class OpeningParameters;

// The frame of the views of one device that other modules open with its DeviceId (its
// readings, its technological data): the opening parameters are read before anything else
// and refuse the view when they do not read; the set-up ends by loading the device's card
// and the table, so the update hint waits until it is over.
class DeviceViewForm : public FormFrame
{
    Q_OBJECT

public:
    DeviceViewForm(QWidget* parent, module::Interface* module);

    // Refuses to open without a readable DeviceId or when readParameters fails; then the
    // frame's set-up.
    bool init(const QMap<QString, QPluginLoader*>& coreModules, const UserInfo& user, const CompanyInfo& company,
              const QJsonObject& parameters) override;
    // The frame marks the table out of date after the set-up, which here has just loaded it.
    void showUpdateHint() override;

protected:
    // The view's own opening parameters, read after the DeviceId; false leaves the reason in
    // the reader's lastError.
    virtual bool readParameters(OpeningParameters* opening);
    // The set-up's last step: the card into its label, then the table.
    bool loadCardAndTable(QLabel* card);

    qint64 deviceId() const { return m_deviceId; }
    const DeviceInfo& deviceInfo() const { return m_deviceInfo; }

private:
    qint64 m_deviceId = 0;
    DeviceInfo m_deviceInfo;
};

} // namespace talvix
