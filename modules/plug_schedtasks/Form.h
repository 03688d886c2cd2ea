#pragma once

#include "frame/FormFrame.h"

class QSettings;

namespace Ui {
class Form;
}

namespace plug_schedtasks {

// The scheduler's tasks of the current profile's task file: a list filtered by type and
// activity, the task editor for a new or the current task, the delete, a run of the
// current task by the scheduler program and the scheduler's run logs. Talks to no server.
class Form : public talvix::FormFrame
{
    Q_OBJECT

public:
    Form(QWidget* parent, module::Interface* module);
    ~Form() override;

    bool init(const QMap<QString, QPluginLoader*>& coreModules, const UserInfo& user, const CompanyInfo& company,
              const QJsonObject& parameters) override;
    bool updateTable() override;

signals:
    // Ends the wait for a running scheduler: its end, or the host's cancel.
    void stopTask();

protected:
    bool initInterface(const QJsonObject& parameters) override;

private slots:
    void on_tableWidget_Result_currentCellChanged(int currentRow, int currentColumn, int previousRow,
                                                  int previousColumn);
    void on_toolButton_ActLog_clicked();
    void on_toolButton_NavAdd_clicked();
    void on_toolButton_NavEdit_clicked();
    void on_toolButton_NavDel_clicked();
    void on_toolButton_NavRun_clicked();

private:
    // The type filter, restored for the user, and the activity filter, never saved.
    void initFilters();
    QString taskFile() const;
    QString currentGroup() const;
    void selectGroup(const QString& group);
    bool isShown(const QSettings& file, const QString& group) const;
    void appendRow(const QSettings& file, const QString& group);
    void showCount();
    void editTask(const QString& group);
    // Writes the user's token as user/auth, protected, so the scheduler runs the tasks
    // with this user's rights.
    bool saveAuthToken();
    void afterChange();
    // Runs the scheduler for one task and waits for its end; true when it ended by itself
    // with success.
    bool runScheduler(const QString& group, bool* started);

    Ui::Form* ui;
    bool finished = false;
};

} // namespace plug_schedtasks
