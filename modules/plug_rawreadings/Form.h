#pragma once

#include "frame/FormFrame.h"
#include "frame/PeriodChoice.h"

#include <memory>

namespace Ui {
class Form;
}

namespace plug_rawreadings {

// Every meter of one address as the server stores it (no consumption computed), for the
// administrators of the whole system: readings and consumption per sub-period of a year,
// month, day or free period, the residential sum row for one resource, the export and
// the way to one meter's readings.
class Form : public talvix::FormFrame
{
    Q_OBJECT

public:
    Form(QWidget* parent, module::Interface* module);
    ~Form() override;

    bool updateTable() override;
    void showUpdateHint() override;
    void updatePeriodControls();

protected:
    bool initInterface(const QJsonObject& parameters) override;
    QString exportHeader() const override;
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
    void choiceChanged(QWidget* widget, const QVariant& value);
    void periodToggled(QWidget* button, bool checked);
    bool sendRequest(const QDate& start, const QDate& end);
    bool isSumMode() const;
    qint64 companyId() const;
    bool navigationAllowed() const;

    Ui::Form* ui;
    std::unique_ptr<talvix::PeriodChoice> period;
};

} // namespace plug_rawreadings
