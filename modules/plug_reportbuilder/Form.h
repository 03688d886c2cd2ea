#pragma once

#include "frame/FormFrame.h"

#include <QDate>

#include <memory>

namespace Ui {
class Form;
}

namespace plug_reportbuilder {

class ReportWorkbook;

// The report builder: consumption of electricity, water and heat by the premises of an
// address, or the archive of one heat computer, for a period; shown in one table and
// saved as an Excel 2003 XML workbook with its title and signature lines.
class Form : public talvix::FormFrame
{
    Q_OBJECT

public:
    Form(QWidget* parent, module::Interface* module);
    ~Form() override;

    // Fills the device filter for the chosen kind, or turns it off for kinds without one.
    bool loadDevices();
    // Asks the server for the report and renders it; false with lastError set.
    bool updateTable() override;
    void showUpdateHint() override;
    // Asks for a file and writes the report's workbook into it.
    void exportXml();

    bool fillElectroTable();
    bool fillPremisesTable();
    bool fillHeatComputerTable();

protected:
    bool initInterface(const QJsonObject& parameters) override;
    void on_toolButton_ActExcel_clicked() override;

private slots:
    void on_dateEdit_dateChanged(QDate date);
    void on_dateEdit_End_dateChanged(QDate date);

private:
    int reportKind() const;
    int kindObjectType() const;
    void addCompanyParameter();
    bool fillAddresses();
    bool checkPeriod();
    bool addReportParameters();
    void setDeviceFilterEnabled(bool enabled);
    void saveDate(QWidget* edit, const QDate& date);
    void showMeterCount(int count);

    Ui::Form* ui;
    std::unique_ptr<ReportWorkbook> workbook;
};

} // namespace plug_reportbuilder
