#pragma once

#include "frame/CancellableBuild.h"
#include "frame/AddressReadingsForm.h"

#include <QJsonArray>

class QMenu;
class QTableWidget;
class QTableWidgetItem;

namespace Ui {
class Form;
}

namespace talvix {
class DevCmd;
}

namespace plug_readings {

// The readings table: every meter of one address with its reading and consumption per
// sub-period of a year, month, day or free period, the whole-period consumption and, for
// one resource, the sum over residential premises; two exports and the ways to one
// meter's readings, its technological data and its command menu.
class Form : public talvix::AddressReadingsForm
{
    Q_OBJECT

public:
    Form(QWidget* parent, module::Interface* module);
    ~Form() override;

    bool updateTable() override;
    bool fillTable();
    void showUpdateHint() override;

protected:
    bool initInterface(const QJsonObject& parameters) override;
    void addLeadingFields(base_transport::Interface* transport) const override;
    void on_toolButton_ActExcel_clicked() override;

private slots:
    void on_tableWidget_Result_cellDoubleClicked(int row, int column);
    void on_tableWidget_Result_currentCellChanged(int currentRow, int currentColumn, int previousRow,
                                                  int previousColumn);
    void on_toolButton_NavShowDev_clicked();
    void on_radioButton_Year_toggled(bool checked);
    void on_radioButton_Month_toggled(bool checked);
    void on_radioButton_Day_toggled(bool checked);
    void on_dateEdit_dateChanged(QDate date);
    void on_toolButton_NavElOff_clicked();
    void on_radioButton_Period_toggled(bool checked);
    void on_dateEdit_End_dateChanged(QDate date);
    void on_toolButton_NavTechnical_clicked();
    void on_checkBox_TransKoef_toggled(bool checked);
    void on_checkBox_MainValues_toggled(bool checked);

private:
    // The export menu's two entries, connected by hand (no slots: the form has no such widgets).
    void on_exportAll();
    void on_exportSpecial();
    void setResultActionsEnabled(bool enabled);
    QString exportTitle() const;

    Ui::Form* ui;
    // Lets the busy window's cancel stop building a table of a year by day.
    talvix::CancellableBuild build;
    QJsonArray periodValues;
    talvix::DevCmd* devCmd = nullptr;
    QMenu* exportMenu = nullptr;
};

} // namespace plug_readings
