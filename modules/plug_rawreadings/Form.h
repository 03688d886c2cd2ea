#pragma once

#include "frame/AddressReadingsForm.h"

namespace Ui {
class Form;
}

namespace plug_rawreadings {

// Every meter of one address as the server stores it (no consumption computed), for the
// administrators of the whole system: readings and consumption per sub-period of a year,
// month, day or free period, the residential sum row for one resource, the export and
// the way to one meter's readings.
class Form : public talvix::AddressReadingsForm
{
    Q_OBJECT

public:
    Form(QWidget* parent, module::Interface* module);
    ~Form() override;

    bool updateTable() override;
    void showUpdateHint() override;

protected:
    bool initInterface(const QJsonObject& parameters) override;
    void addLeadingFields(base_transport::Interface* transport) const override;
    void on_toolButton_ActExcel_clicked() override;

private slots:
    void on_radioButton_Year_toggled(bool checked);
    void on_radioButton_Month_toggled(bool checked);
    void on_radioButton_Day_toggled(bool checked);
    void on_radioButton_Period_toggled(bool checked);
    void on_checkBox_TransKoef_toggled(bool checked);
    void on_dateEdit_dateChanged(QDate date);
    void on_dateEdit_End_dateChanged(QDate date);
    void on_tableWidget_Result_currentCellChanged(int currentRow, int currentColumn, int previousRow,
                                                  int previousColumn);
    void on_tableWidget_Result_cellDoubleClicked(int row, int column);
    void on_toolButton_NavShowDev_clicked();

private:
    Ui::Form* ui;
};

} // namespace plug_rawreadings
