#pragma once

#include "frame/CancellableBuild.h"
#include "frame/FormFrame.h"
#include "frame/PeriodChoice.h"

#include <QJsonArray>

#include <memory>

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
class Form : public talvix::FormFrame
{
    Q_OBJECT

public:
    Form(QWidget* parent, module::Interface* module);
    ~Form() override;

    bool updateTable() override;
    bool fillTable();
    void showUpdateHint() override;
    void updateDateEdits();

protected:
    bool initInterface(const QJsonObject& parameters) override;
    QString exportHeader() const override;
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
    bool isSumMode() const;
    void periodToggled(QWidget* button, bool checked);
    qint64 companyId() const;
    // The current row's device id, or 0 when the navigation does not apply to it.
    bool navigationAllowed() const;
    qint64 currentDeviceId();
    QString exportTitle() const;

    Ui::Form* ui;
    // Lets the busy window's cancel stop building a table of a year by day.
    talvix::CancellableBuild build;
    std::unique_ptr<talvix::PeriodChoice> period;
    QJsonArray periodValues;
    talvix::DevCmd* devCmd = nullptr;
    QMenu* exportMenu = nullptr;
};

} // namespace plug_readings
