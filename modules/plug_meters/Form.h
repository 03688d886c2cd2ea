#pragma once

#include "frame/DeviceListForm.h"

class QComboBox;
class QTableWidgetItem;

namespace Ui {
class Form;
}

namespace talvix {
class DevCmd;
}

namespace plug_meters {

// The meters list: meters ("Get_DeviceTable") or pulse counters ("Get_SalvenTable"),
// narrowed by the filter panel, refreshed on demand; the row buttons open the device card
// or the meter editor, delete the device or pop up its command menu.
class Form : public talvix::DeviceListForm
{
    Q_OBJECT

public:
    Form(QWidget* parent, module::Interface* module);
    ~Form() override;

    bool updateTable() override;

protected:
    bool initInterface(const QJsonObject& parameters) override;

private slots:
    void on_tableWidget_Result_currentCellChanged(int currentRow, int currentColumn, int previousRow,
                                                  int previousColumn);
    void on_toolButton_NavShow_clicked();
    void on_toolButton_NavAdd_clicked();
    void on_toolButton_NavEdit_clicked();
    void on_toolButton_NavDel_clicked();
    void on_radioButton_FilterInstall_toggled(bool checked);
    void on_checkBox_FilterWMBusNum_toggled(bool checked);
    void on_checkBox_FilterZavNum_toggled(bool checked);
    void on_lineEdit_FilterWMBusNum_editingFinished();
    void on_lineEdit_FilterZavNum_editingFinished();
    void on_checkBox_FilterManuf_toggled(bool checked);
    void on_checkBox_FilterModel_toggled(bool checked);
    void on_lineEdit_FilterObj_editingFinished();
    void on_checkBox_FilterObj_toggled(bool checked);
    void on_toolButton_NavCmd_clicked();
    void on_radioButton_FilterDevSalven_toggled(bool checked);

private:
    bool fillFilters();
    void setupTableColumns();
    void updateFilterState();
    bool fillModels();
    bool refillModels();
    void restoreInstallState();
    void updateManufacturerState();
    void offerModelFilter(bool offered);
    void updateInstalledFilters();
    void addFilterParams();
    // The Id cell of the current row when it is usable, otherwise null.
    QTableWidgetItem* currentDevice() const;
    QJsonObject cardParameters() const;
    QVariant savedValue(QWidget* widget, const QVariant& fallback) const;

    Ui::Form* ui;
    talvix::DevCmd* devCmd = nullptr;
    bool salvenMode = false;
    // Kept by the form: the busy window disables the page while the filters are read.
    bool modelFilterOffered = false;
};

} // namespace plug_meters
