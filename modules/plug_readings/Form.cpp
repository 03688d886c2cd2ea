/*
 * Shows the meter readings of one address and keeps the server's reply, so the table can be
 * rebuilt without a new request. updateTable stores the reply in periodValues and hands over to
 * fillTable; the main values check box calls fillTable alone on the stored reply. Both paths call
 * build.start() first, since the one build object is reused for each run. Export and the check box
 * are enabled only after a complete build, whereas the device buttons follow the current row.
 */
#include "Form.h"
#include "ui_Form.h"

#include "frame/BusyGuard.h"
#include "frame/DevCmd.h"
#include "frame/ReadingsFill.h"

#include "gui/GuiHelpers.h"
#include "gui/WorkbookFill.h"
#include "widgets/Dialogs.h"
#include "widgets/TableHelpers.h"

#include <QCursor>
#include <QJsonObject>
#include <QMenu>

namespace plug_readings {

namespace {

const char kTechDataModule[] = "plug_techdata";
// Inclusive upper limits for the account's userType. Account 129 can see the technical data button
// but sends no CompanyId; account 130 is left with the command button alone.
const ushort kLastCompanyAccount = 128;
const ushort kLastTechDataAccount = 129;
const ushort kLastCommandAccount = 130;
const int kMenuOffsetX = -10;
const int kMenuOffsetY = -6;
// The start-and-end workbook's columns: the subscriber, the device and the first
// readings (the shown ones of the first nine), the last readings and the whole period.
const int kStartColumns = talvix::ReadingsTable::readingColumn(0) + 1;
const int kLastReadingFromEnd = 3;

// Collects column indexes in table order, leaving out hidden ones among the leading columns.
QList<int> startEndColumns(const QTableWidget* table)
{
    QList<int> columns;
    for (int column = 0; column < kStartColumns && column < table->columnCount(); ++column) {
        if (!table->isColumnHidden(column))
            columns << column;
    }
    // In a table of 20 columns this adds 17 and 19 and passes over 18. The width test keeps the
    // first index from going negative.
    if (table->columnCount() >= kLastReadingFromEnd)
        columns << table->columnCount() - kLastReadingFromEnd << table->columnCount() - 1;
    return columns;
}

} // namespace

Form::Form(QWidget* parent, module::Interface* module)
    : AddressReadingsForm(parent, module)
    , ui(new Ui::Form)
    , build(this)
{
    ui->setupUi(this);
    setUpReadings();
}

Form::~Form()
{
    // Both pointers stay null until initInterface has run, and deleting null does nothing. The
    // menu is also a child of the form, but a deleted child leaves its parent's list, so it is not
    // destroyed twice.
    delete devCmd;
    delete exportMenu;
    delete ui;
}

bool Form::initInterface(const QJsonObject&)
{
    devCmd = new talvix::DevCmd(this, session(), transport(), messageParent());
    exportMenu = new QMenu(this);
    const ushort account = user().userType;
    ui->toolButton_NavElOff->setVisible(account <= kLastCommandAccount);
    // The two texts are shown as they stand.
    exportMenu->addAction(QStringLiteral("Вся таблица"), this, &Form::on_exportAll);
    exportMenu->addAction(QStringLiteral("Показания на начало и конец периода"), this, &Form::on_exportSpecial);
    ui->toolButton_ActExcel->setVisible(tableExport() != nullptr);
    ui->toolButton_NavTechnical->setVisible(session()->moduleExists(QLatin1String(kTechDataModule))
                                            && account <= kLastTechDataAccount);
    setResultActionsEnabled(false);
    // There is no stored reply to filter yet; fillTable enables the box.
    ui->checkBox_MainValues->setEnabled(false);
    return initReadings({ui->checkBox_MainValues});
}

// Disabling the check box as well keeps it from rebuilding the table out of a reply fetched for
// earlier choices.
void Form::showUpdateHint()
{
    AddressReadingsForm::showUpdateHint();
    ui->toolButton_ActExcel->setEnabled(false);
    ui->checkBox_MainValues->setEnabled(false);
}

void Form::setResultActionsEnabled(bool enabled)
{
    for (QToolButton* button :
         {ui->toolButton_ActExcel, ui->toolButton_NavShowDev, ui->toolButton_NavElOff, ui->toolButton_NavTechnical})
        button->setEnabled(enabled);
}

void Form::addLeadingFields(base_transport::Interface* transport) const
{
    // Accounts above 128 send their request without a company.
    if (user().userType <= kLastCompanyAccount)
        transport->addParamInt64(QStringLiteral("CompanyId"), companyId());
}

bool Form::updateTable()
{
    if (!checkAddress())
        return false;
    // Emptied before the request, so a failed refresh leaves no earlier reply for fillTable to
    // draw.
    periodValues = QJsonArray();
    vexa::clearTable(ui->tableWidget_Result);
    setResultActionsEnabled(false);
    QDate start;
    QDate end;
    if (!readPeriod(&start, &end))
        return false;
    build.start();
    if (!requestPeriodValues(start, end))
        return false;
    periodValues = transport()->replyData();
    return fillTable();
}

// Works from periodValues and the check box only, so it can be repeated at will. On failure the
// export stays disabled, because it is switched off before filling and on again only at the end.
bool Form::fillTable()
{
    // Needed for the check box path, which comes here without passing through updateTable.
    vexa::clearTable(ui->tableWidget_Result);
    setResultActionsEnabled(false);
    talvix::ReadingsFill::Options options;
    options.mainValuesOnly = ui->checkBox_MainValues->isChecked();
    if (!fillReadings(periodValues, options, build))
        return false;
    ui->toolButton_ActExcel->setEnabled(true);
    ui->checkBox_MainValues->setEnabled(true);
    return true;
}

void Form::on_tableWidget_Result_cellDoubleClicked(int row, int column)
{
    if (row >= 0 && column > 0)
        ui->toolButton_NavShowDev->click();
}

void Form::on_tableWidget_Result_currentCellChanged(int, int, int, int)
{
    const bool enabled = deviceRowChosen();
    // The export button is left out because it depends on a complete table, not on the chosen row.
    for (QToolButton* button : {ui->toolButton_NavShowDev, ui->toolButton_NavElOff, ui->toolButton_NavTechnical})
        button->setEnabled(enabled);
}

void Form::on_toolButton_NavShowDev_clicked()
{
    const qint64 device = chosenDevice();
    if (device > 0)
        openMeterReadings(device, {});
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

void Form::on_dateEdit_dateChanged(QDate date)
{
    choiceChanged(ui->dateEdit, date);
}

void Form::on_toolButton_NavElOff_clicked()
{
    // The command menu object exists only once initInterface has run.
    if (!devCmd)
        return;
    const qint64 device = chosenDevice();
    if (device <= 0)
        return;
    const QTableWidget* table = ui->tableWidget_Result;
    // The resource code is read from the user data of the current row's identifier cell. The
    // device check above comes first, so the cell is not touched when no device is chosen.
    const int resourceCode =
        table->item(table->currentRow(), talvix::ReadingsTable::DeviceIdColumn)->data(Qt::UserRole).toInt();
    devCmd->showMenu(companyId(), device, resourceCode, QCursor::pos());
}

void Form::on_radioButton_Period_toggled(bool checked)
{
    periodToggled(ui->radioButton_Period, checked);
}

void Form::on_dateEdit_End_dateChanged(QDate date)
{
    choiceChanged(ui->dateEdit_End, date);
}

void Form::on_toolButton_NavTechnical_clicked()
{
    const qint64 device = chosenDevice();
    if (device > 0)
        session()->callModule(QLatin1String(kTechDataModule), {{QStringLiteral("DeviceId"), device}});
}

void Form::on_checkBox_TransKoef_toggled(bool checked)
{
    choiceChanged(ui->checkBox_TransKoef, checked);
}

void Form::on_checkBox_MainValues_toggled(bool checked)
{
    // A toggle during initialisation must not save a choice or start a build, as no reply has been
    // stored yet.
    if (isInitialising())
        return;
    talvix::BusyGuard busy(session(), QStringLiteral("Обновление данных"));
    saveChoice(ui->checkBox_MainValues, checked);
    build.start();
    const bool built = fillTable();
    // Hidden explicitly so that the busy display is gone before the error message appears, instead
    // of lasting until the guard leaves scope.
    busy.hide();
    if (!built)
        vexa::showError(lastErrorText(), messageParent());
}

void Form::on_toolButton_ActExcel_clicked()
{
    // popup() returns at once and the chosen entry runs later from the event loop. With the
    // pointer at (500, 300) the menu opens at (490, 294), so the pointer starts just inside its
    // corner.
    if (tableExport() && exportMenu)
        exportMenu->popup(QCursor::pos() + QPoint(kMenuOffsetX, kMenuOffsetY));
}

// Shared by both exports so that they carry the same title.
QString Form::exportTitle() const
{
    return tr("Показания приборов учета");
}

void Form::on_exportAll()
{
    exportTable(ui->tableWidget_Result, exportTitle(), exportHeader());
}

void Form::on_exportSpecial()
{
    const QString fileName =
        vexa::getSaveFileName(messageParent(), QCoreApplication::translate("QObject", "Export to file"), QString(),
                              QStringLiteral("Microsoft Excel (*.xlsx);;"));
    // An empty name means the dialog was cancelled, so nothing is written or reported.
    if (fileName.isEmpty())
        return;
    // A failed save ends here, so the offer to open the file is made only for one that was
    // written.
    if (!vexa::WorkbookFill::save(ui->tableWidget_Result, startEndColumns(ui->tableWidget_Result), exportTitle(),
                                  exportHeader(), fileName)) {
        vexa::showError(QStringLiteral("Не удалось сохранить файл."), messageParent());
        return;
    }
    if (vexa::showConfirmation(tr("Файл сохранен. Открыть сейчас?"), messageParent()))
        vexa::openLocalFileOrSay(fileName, messageParent());
}

} // namespace plug_readings
