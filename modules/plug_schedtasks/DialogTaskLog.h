#pragma once

#include <QDate>
#include <QDialog>

class QListWidgetItem;

namespace Ui {
class DialogTaskLog;
}

namespace plug_schedtasks {

// The scheduler's run logs of one day: the day's log files listed, newest on top, and
// the chosen one shown with its lines coloured by kind. Only reads files; deletes itself
// when closed.
class DialogTaskLog : public QDialog
{
    Q_OBJECT

public:
    DialogTaskLog(QWidget* parent, const QString& logFolder);
    ~DialogTaskLog() override;

private slots:
    void on_pushButton_Upd_clicked();
    void on_dateEdit_userDateChanged(const QDate& date);
    void on_listWidget_itemClicked(QListWidgetItem* item);

private:
    void fillFileList();
    void showCurrentFile();

    Ui::DialogTaskLog* ui;
    const QString logFolder;
};

} // namespace plug_schedtasks
