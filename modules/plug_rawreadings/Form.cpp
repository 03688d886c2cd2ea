/*
 * Connects the widgets of the raw readings form to AddressReadingsForm, which supplies the period,
 * saved choices, request and filling. A refresh clears the table, reads the period, requests the
 * values and fills the rows, and stops at the first step that fails. Export becomes available only
 * at the end of that path, while the device button follows the current row.
 */
#include "Form.h"
#include "ui_Form.h"

#include "frame/CancellableBuild.h"

#include "util/Conversions.h"
#include "widgets/TableHelpers.h"

namespace plug_rawreadings {

Form::Form(QWidget* parent, module::Interface* module)
    : AddressReadingsForm(parent, module)
    , ui(new Ui::Form)
{
    ui->setupUi(this);
    setUpReadings();
}

Form::~Form()
{
    delete ui;
}

bool Form::initInterface(const QJsonObject&)
{
    ui->toolButton_ActExcel->setVisible(tableExport() != nullptr);
    ui->toolButton_ActExcel->setEnabled(false);
    ui->toolButton_NavShowDev->setEnabled(false);
    return initReadings({});
}

void Form::showUpdateHint()
{
    AddressReadingsForm::showUpdateHint();
    ui->toolButton_ActExcel->setEnabled(false);
}

// The company goes out as hexadecimal text here, not as a number.
void Form::addLeadingFields(base_transport::Interface* transport) const
{
    transport->addParamInt(QStringLiteral("NoCalc"), 1);
    transport->addParamString(QStringLiteral("CompanyId"), vexa::intToHex(companyId(), 16, true));
}

bool Form::updateTable()
{
    // Tested before anything is cleared, so a failed address check leaves the previous table in
    // place; later failures leave it empty.
    if (!checkAddress())
        return false;
    vexa::clearTable(ui->tableWidget_Result);
    // Only a table built to its end is counted and may be exported.
    showUpdateHint();
    ui->toolButton_NavShowDev->setEnabled(false);
    QDate start;
    QDate end;
    if (!readPeriod(&start, &end))
        return false;
    // Lives until the function returns, so it spans both the request and the filling.
    const talvix::CancellableBuild build(this);
    if (!requestPeriodValues(start, end))
        return false;
    talvix::ReadingsFill::Options options;
    options.wholePeriod = false;
    options.markMissing = true;
    if (!fillReadings(transport()->replyData(), options, build))
        return false;
    ui->toolButton_ActExcel->setEnabled(true);
    return true;
}

void Form::on_radioButton_Year_toggled(bool checked)
{
    periodToggled(ui->radioButton_Year, checked);
}

void Form::on_radioButton_Month_toggled(bool checked)
{
    periodToggled(ui->radioButton_Month, checked);
}

void Form::on_radioButton_Day_toggled(bool checked)
{
    periodToggled(ui->radioButton_Day, checked);
}

void Form::on_radioButton_Period_toggled(bool checked)
{
    periodToggled(ui->radioButton_Period, checked);
}

void Form::on_checkBox_TransKoef_toggled(bool checked)
{
    choiceChanged(ui->checkBox_TransKoef, checked);
}

void Form::on_dateEdit_dateChanged(QDate date)
{
    choiceChanged(ui->dateEdit, date);
}

void Form::on_dateEdit_End_dateChanged(QDate date)
{
    choiceChanged(ui->dateEdit_End, date);
}

void Form::on_tableWidget_Result_currentCellChanged(int, int, int, int)
{
    ui->toolButton_NavShowDev->setEnabled(deviceRowChosen());
}

void Form::on_tableWidget_Result_cellDoubleClicked(int row, int column)
{
    // Column 0 does not react. click() does nothing on a disabled button, so a double click obeys
    // the same condition as the button.
    if (row >= 0 && column > 0)
        ui->toolButton_NavShowDev->click();
}

void Form::on_toolButton_NavShowDev_clicked()
{
    const qint64 device = chosenDevice();
    // NoCalc is passed on, matching the option this form's own request uses.
    if (device > 0)
        openMeterReadings(device, {{QStringLiteral("NoCalc"), true}});
}

void Form::on_toolButton_ActExcel_clicked()
{
    exportTable(ui->tableWidget_Result, tr("Показания приборов учета"), exportHeader());
}

} // namespace plug_rawreadings
