#pragma once

#include "SiteSettings.h"
#include "SheetContext.h"

#include "frame/CancellableBuild.h"
#include "frame/FormFrame.h"
#include "gui/ReportScreenPart.h"

#include <QDate>
#include <QJsonArray>
#include <QPageLayout>

class QPrinter;

namespace Ui {
class Form;
}

namespace plug_reportsheets {

// Report sheets: the fixed monthly sheets of one address (electricity, water, the heat
// computer) drawn as HTML from "Get_Report", shown in a view, previewed, printed and saved
// as PDF, ODF or HTML.
class Form : public talvix::FormFrame
{
    Q_OBJECT

public:
    Form(QWidget* parent, module::Interface* module);
    ~Form() override;

    bool updateTable() override;
    bool getDevices();
    bool showReport();
    QString periodCaption() const;
    static QString formatNumber(const QString& text, int decimals);

    bool renderElectricitySheet();
    bool renderWaterSheet();
    bool renderWaterRegister(QJsonArray& cold, QJsonArray& hot);
    bool renderHeatSheet();

public:
    // Draws the report on the preview's printer (no slot: the form has no "Print" widget).
    void on_Print(QPrinter* printer);

protected:
    bool initInterface(const QJsonObject& parameters) override;

private slots:
    void on_dateEdit_dateChanged(QDate date);
    void on_dateEdit_End_dateChanged(QDate date);
    void on_radioButton_Month_toggled(bool checked);
    void on_radioButton_Period_toggled(bool checked);
    void on_toolButton_ActPrint_clicked();
    void on_toolButton_ActSave_clicked();

private:
    void fillReportKinds();
    bool fillCompanies();
    bool fillAddresses();
    bool refillAddresses();
    void restoreDates();
    void applyMode();
    void saveState(const QString& name, const QVariant& value);
    bool sendReport(int resCode, const QDate& start, const QDate& end);
    bool reportDates(QDate* start, QDate* end);
    void addCompanyId();
    SheetContext sheetContext() const;
    bool sheetFault();
    void showDeviceCount(int count);
    QString document(const QString& css) const;
    QPageLayout::Orientation orientation() const;

    Ui::Form* ui;
    // Lets the busy window's cancel stop drawing a sheet of thousands of meters.
    talvix::CancellableBuild build;
    // The shown sheet: the whole of it, or its first rows when it is long.
    vexa::ReportScreenPart screen;
    SiteSettings site;
    int reportKind = 0;
    QString reportHtml;
    QString screenCss;
    QString printCss;
};

} // namespace plug_reportsheets
