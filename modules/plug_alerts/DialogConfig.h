#pragma once

#include <QDialog>

namespace Ui {
class DialogConfig;
}

namespace plug_alerts {

// The module's settings: whether the poller runs, its period, how long the notification
// stays and how many meters one poll may name.
class DialogConfig : public QDialog
{
    Q_OBJECT

public:
    explicit DialogConfig(QWidget* parent);
    ~DialogConfig() override;

    void setEnabledCheck(bool enabled);
    bool enabledCheck() const;
    void setPeriod(int minutes);
    int period() const;
    void setShowTime(int seconds);
    int showTime() const;
    void setDevCount(int count);
    int devCount() const;

private:
    Ui::DialogConfig* ui;
};

} // namespace plug_alerts
