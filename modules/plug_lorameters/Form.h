#pragma once

#include "frame/DeviceListForm.h"

class QComboBox;

namespace Ui {
class Form;
}

namespace plug_lorameters {

// The LoRa meters of one address of one organisation, one row per measuring channel;
// opens the LoRa device editor to add or edit a device and deletes the current one.
class Form : public talvix::DeviceListForm
{
    Q_OBJECT

public:
    Form(QWidget* parent, module::Interface* module);
    ~Form() override;

    bool updateTable() override;

protected:
    bool initInterface(const QJsonObject& parameters) override;
    // The export's title is the list's, not the window's.
    void on_toolButton_ActExcel_clicked() override;

private slots:
    void on_tableWidget_Result_currentCellChanged(int currentRow, int currentColumn, int previousRow,
                                                  int previousColumn);
    void on_toolButton_NavAdd_clicked();
    void on_toolButton_NavEdit_clicked();
    void on_toolButton_NavDel_clicked();
    void on_checkBox_FilterDevEui_toggled(bool checked);
    void on_lineEdit_FilterDevEui_editingFinished();

private:
    bool fillFilters();
    void setupTableColumns();
    void updateFilterState();
    QJsonObject editorParameters() const;
    // The DevEUI of the current row; empty when there is none.
    QString currentDevEui() const;

    Ui::Form* ui;
};

} // namespace plug_lorameters
