#pragma once

#include "frame/FormFrame.h"

class QCheckBox;

namespace Ui {
class Form;
}

namespace plug_staging {

// The server's temporary table of meters: devices it has received readings from, with
// the decoded values of each reading; read-only, filtered by the wireless M-Bus identity.
class Form : public talvix::FormFrame
{
    Q_OBJECT

public:
    Form(QWidget* parent, module::Interface* module);
    ~Form() override;

    bool updateTable() override;
    void setupTableColumns();

protected:
    bool initInterface(const QJsonObject& parameters) override;
    // The export's title is the list's, not the window's, and it has no header.
    void on_toolButton_ActExcel_clicked() override;

private slots:
    void on_tableWidget_Result_currentCellChanged(int currentRow, int currentColumn, int previousRow,
                                                  int previousColumn);
    void on_toolButton_NavAdd_clicked();
    void on_toolButton_NavEdit_clicked();
    void on_toolButton_NavDel_clicked();
    void on_checkBox_FilterManId_toggled(bool checked);
    void on_checkBox_FilterIdentNum_toggled(bool checked);
    void on_checkBox_FilterDevType_toggled(bool checked);
    void on_checkBox_FilterVer_toggled(bool checked);
    void on_lineEdit_FilterManId_editingFinished();
    void on_lineEdit_FilterIdentNum_editingFinished();
    void on_spinBox_FilterVer_valueChanged(int value);

private:
    void restoreFilter(QCheckBox* box, QWidget* partner);
    void toggleFilter(QCheckBox* box, QWidget* partner, bool checked);

    Ui::Form* ui;
};

} // namespace plug_staging
