#pragma once

#include "frame/FormFrame.h"
#include "gui/ReportScreenPart.h"

#include <QDate>
#include <QJsonArray>

class QPrinter;

namespace Ui {
class Form;
}

namespace plug_reportview {

// Template reports: the user picks an organisation, a report template, an address, a
// period, an object and a meter; "Update" fills the template with the server's readings
// into a read-only view that can be previewed, printed and saved as HTML, ODF or PDF.
// The filters cascade: organisation → addresses → objects (by the template's object
// filter) → meters (by the template's resource).
class Form : public talvix::FormFrame
{
    Q_OBJECT

public:
    Form(QWidget* parent, module::Interface* module);
    ~Form() override;

    // The report builder: sends "Report" and fills the chosen template.
    bool updateTable() override;
    // Marks the shown report outdated: the hint, and no saving until the next update.
    void showUpdateHint() override;
    // Prints the shown report on the preview's printer.
    void on_Print(QPrinter* printer);

protected:
    bool initInterface(const QJsonObject& parameters) override;
    void on_toolButton_ActExcel_clicked() override;

private slots:
    void on_comboBox_FilterObject_currentIndexChanged(int index);
    void on_comboBox_FilterDevice_currentIndexChanged(int index);
    void on_dateEdit_dateChanged(QDate date);
    void on_dateEdit_End_dateChanged(QDate date);
    void on_toolButton_ActTemplates_clicked();
    void on_toolButton_ActPrint_clicked();

private:
    bool initFilters();
    bool fillAddresses();
    bool refillAfterCompany();
    bool refillAfterAddress();
    bool refillAfterReport();
    bool requestObjects();
    bool requestMeters();
    void fillTemplateList();
    void fillObjectBox();
    void fillMeterBox();
    void updateButtonStates();
    bool hasTemplate() const;
    QJsonObject currentTemplate() const;
    qint64 addressId() const;
    void addCompanyId();
    void saveDate(const QDate& date, const QString& name);
    bool ignoresChanges() const;

    Ui::Form* ui;
    QJsonArray objects;
    QJsonArray meters;
    // The shown report: the whole of it, or its first rows when it is long.
    vexa::ReportScreenPart screen;
    bool updating = false;
};

} // namespace plug_reportview
