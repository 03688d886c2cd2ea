#pragma once

#include "frame/FormFrame.h"

#include <QJsonArray>

namespace talvix {
class ReplyRow;
}

namespace Ui {
class Form;
}

namespace plug_alerts {

// The meters of the last alarm report, one row each with its address, object, device,
// subscriber and the texts of its error flags. Filled once from the report it is given;
// administrators and operators check rows and clear the server's notification queue
// for them.
class Form : public talvix::FormFrame
{
    Q_OBJECT

public:
    Form(QWidget* parent, module::Interface* module);
    ~Form() override;

    // The form is never refreshed, so it shows no update hint.
    void showUpdateHint() override { }

signals:
    // The report without the rows just cleared on the server.
    void reportChanged(const QJsonArray& report);

protected:
    bool initInterface(const QJsonObject& parameters) override;
    void on_toolButton_ActExcel_clicked() override;

private slots:
    void on_toolButton_ActConfig_clicked();
    void on_toolButton_ActSendFix_clicked();
    void on_toolButton_NavCheckAll_clicked();
    void on_toolButton_NavUncheckAll_clicked();
    void on_toolButton_NavInvert_clicked();
    void on_tableWidget_Result_cellChanged(int row, int column);

private:
    void setTableHeader();
    bool fillErrorTable();
    bool addRow(const talvix::ReplyRow& meter, int row);
    void showCount();
    void updateNavigation();
    QVector<int> checkedRows() const;
    void setChecks(const std::function<Qt::CheckState(Qt::CheckState)>& newState);
    bool sendClearing(const QJsonArray& records);
    void removeRows(const QVector<int>& rows);

    Ui::Form* ui;
    QJsonArray report;
    // Set while the form itself changes the check boxes of many rows.
    bool changingChecks = false;
};

} // namespace plug_alerts
