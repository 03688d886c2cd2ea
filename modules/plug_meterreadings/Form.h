#pragma once

#include "PeriodSlots.h"

#include "frame/DeviceViewForm.h"
#include "frame/PeriodChoice.h"

#include <QDate>
#include <QJsonArray>

#include <memory>

namespace Ui {
class Form;
}

namespace talvix {
class DevCmd;
}

namespace vexa {
class MultiChart;
}

namespace plug_meterreadings {

// One meter's readings and consumption ("Get_DevValues") over a year, a month, a day or a
// free period, as a table beside a consumption chart, under the device's card. Opened by
// other modules with the device's DeviceId and, optionally, the period to show.
class Form : public talvix::DeviceViewForm
{
    Q_OBJECT

public:
    Form(QWidget* parent, module::Interface* module);
    ~Form() override;

    bool updateTable() override;
    void showUpdateHint() override;

protected:
    // The company, the period to show, the ratio box and NoCalc (the administrators' raw
    // values) when another module gives them.
    bool readParameters(talvix::OpeningParameters* opening) override;
    bool initInterface(const QJsonObject& parameters) override;
    QString exportHeader() const override;
    void on_toolButton_ActExcel_clicked() override;

private slots:
    void on_radioButton_Year_toggled(bool checked);
    void on_radioButton_Month_toggled(bool checked);
    void on_radioButton_Day_toggled(bool checked);
    void on_radioButton_Period_toggled(bool checked);
    void on_dateEdit_dateChanged(const QDate& date);
    void on_checkBox_TransKoef_toggled(bool checked);
    void on_tableWidget_Result_cellDoubleClicked(int row, int column);
    void on_checkBox_LineChart_toggled(bool checked);
    void on_checkBox_BarChart_toggled(bool checked);
    void on_checkBox_LabelChart_toggled(bool checked);
    void on_toolButton_Print_clicked();
    void on_toolButton_clicked();
    void on_toolButton_NavElOff_clicked();
    void on_toolButton_NavTechnical_clicked();

private:
    void periodChanged();
    PeriodSlots::Mode periodMode() const;
    PeriodSlots periodSlots() const;
    void addReadingsRequest();
    bool fillRow(int row, const QJsonValue& element, const PeriodSlots& timeSlots);
    void setHeaders();
    void buildConsumptionChart();

    Ui::Form* ui;
    vexa::MultiChart* chart = nullptr;
    std::unique_ptr<talvix::PeriodChoice> periodChoice;
    talvix::DevCmd* devCmd = nullptr;
    qint64 companyId = 0;
    bool adminMode = false;
    bool transKoef = false;
    // The period's name as the opening parameters give it ("day" unless they give one).
    QString period;
    QDate startDate;
    QDate endDate;
};

} // namespace plug_meterreadings
