#pragma once

#include "Alarm.h"

#include "frame/ModuleFrame.h"

#include <QJsonArray>

namespace base_session {
class Interface;
}

namespace plug_alerts {

class PopUp;

// Warns the logged-in user that meters report error flags: keeps the module's settings,
// runs the poller for every logged-in user while the alarm is enabled, shows the
// notification when it reports and opens the table of the reported meters from it.
class Module : public talvix::ModuleFrame
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID TALVIX_MODULE_IID)
    Q_INTERFACES(module::Interface)

public:
    Module();
    ~Module() override;

    bool init(QWidget* host, const QMap<QString, QPluginLoader*>& coreModules) override;
    bool setUser(const UserInfo& user, const CompanyInfo& company) override;
    void stop() override;
    bool hasSettings() const override { return true; }
    bool showSettings() override;
    QWidget* createWidget(QWidget* parent, const QJsonObject& parameters) override;

    // Shorter waits of the pollers started from now on, for tests.
    Q_INVOKABLE void setPollTiming(int firstPollMs, int minuteMs, int requestTimeoutMs);

signals:
    void stopAlarmThread();

public slots:
    void errorsDetected(const QJsonArray& rows);
    void labelClick();

protected:
    talvix::FormFrame* newForm(QWidget* parent) override;

private:
    bool startAlarmThread();
    void loadSettings();
    void saveSettings();
    // Stops every poller and waits a little for its thread; see the definition.
    void stopAlarmThreads();

    base_session::Interface* session = nullptr;
    PopUp* popUp = nullptr;
    QJsonArray cachedErrors;
    bool enabled = false;
    int period = 10;
    int showTime = 60;
    int devCount = 1000;
    Alarm::Timing timing;
};

} // namespace plug_alerts
