#include "Form.h"
#include "ui_Form.h"

#include "frame/BusyGuard.h"
#include "frame/DevCmd.h"
#include "frame/Fillers.h"
#include "frame/ReadingsFill.h"

#include "gui/GuiHelpers.h"
#include "gui/WorkbookFill.h"
#include "util/Conversions.h"
#include "util/FileUtils.h"
#include "widgets/Dialogs.h"
#include "widgets/TableHelpers.h"

#include <QCursor>
#include <QJsonObject>
#include <QMenu>

namespace plug_readings {

namespace {

const char kScript[] = "client.cgi";
const char kCommand[] = "Get_PeriodValues";
const char kReadingsModule[] = "plug_meterreadings";
const char kTechDataModule[] = "plug_techdata";
const ushort kLastCompanyAccount = 128;
const ushort kLastTechDataAccount = 129;
const ushort kLastCommandAccount = 130;
// A free period reaches at most this many days past its start.
const qint64 kMaxPeriodDays = 365;
const int kMenuOffsetX = -10;
const int kMenuOffsetY = -6;
// The start-and-end workbook's columns: the subscriber, the device and the first
// readings (the shown ones of the first nine), the last readings and the whole period.
const int kStartColumns = talvix::ReadingsTable::readingColumn(0) + 1;
const int kLastReadingFromEnd = 3;

QList<int> startEndColumns(const QTableWidget* table)
{
    QList<int> columns;
    for (int column = 0; column < kStartColumns && column < table->columnCount(); ++column) {
        if (!table->isColumnHidden(column))
            columns << column;
    }
    if (table->columnCount() >= kLastReadingFromEnd)
        columns << table->columnCount() - kLastReadingFromEnd << table->columnCount() - 1;
    return columns;
}

} // namespace

Form::Form(QWidget* parent, module::Interface* module)
    : FormFrame(parent, module)
    , ui(new Ui::Form)
    , build(this)
{
    ui->setupUi(this);
    period = std::make_unique<talvix::PeriodChoice>(
        talvix::PeriodChoice::Widgets{ui->radioButton_Year, ui->radioButton_Month, ui->radioButton_Day,
                                      ui->radioButton_Period, ui->dateEdit, ui->dateEdit_End, ui->label_Defis});
    setUpdateBusyText(tr("Запрос таблицы показаний приборов учета..."), talvix::ErrorOrder::AfterBusy);
    enableCopyKeys();
}

Form::~Form()
{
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
    ui->comboBox_FilterAddress->clear();
    ui->comboBox_FilterRes->clear();
    vexa::clearTable(ui->tableWidget_Result);
    // The two texts are shown as they stand.
    exportMenu->addAction(QStringLiteral("Вся таблица"), this, &Form::on_exportAll);
    exportMenu->addAction(QStringLiteral("Показания на начало и конец периода"), this, &Form::on_exportSpecial);
    ui->toolButton_ActExcel->setVisible(tableExport() != nullptr);
    ui->toolButton_NavShowDev->setVisible(session()->moduleExists(QLatin1String(kReadingsModule)));
    ui->toolButton_NavTechnical->setVisible(session()->moduleExists(QLatin1String(kTechDataModule))
                                            && account <= kLastTechDataAccount);
    setResultActionsEnabled(false);
    ui->checkBox_MainValues->setEnabled(false);
    ui->dateEdit->setDate(QDate::currentDate());

    QString error;
    if (!talvix::fillResourceCombo(ui->comboBox_FilterRes, &error, true))
        return fail(error);
    bindFilter(ui->comboBox_FilterRes);
    talvix::fillObjectTypeFilterCombo(ui->comboBox_FilterObjType);
    bindFilter(ui->comboBox_FilterObjType);
    const QList<QAbstractButton*> choices = period->buttons() << ui->checkBox_TransKoef << ui->checkBox_MainValues;
    for (QAbstractButton* button : choices)
        restoreChecked(button);
    for (QDateEdit* edit : {ui->dateEdit, ui->dateEdit_End})
        restoreDate(edit);
    updateDateEdits();
    return bindOrganisationFilters(ui->comboBox_FilterCompany, ui->comboBox_FilterAddress);
}

void Form::updateDateEdits()
{
    period->updateDateEdits();
}

void Form::showUpdateHint()
{
    FormFrame::showUpdateHint();
    ui->toolButton_ActExcel->setEnabled(false);
    ui->checkBox_MainValues->setEnabled(false);
}

void Form::setResultActionsEnabled(bool enabled)
{
    for (QToolButton* button :
         {ui->toolButton_ActExcel, ui->toolButton_NavShowDev, ui->toolButton_NavElOff, ui->toolButton_NavTechnical})
        button->setEnabled(enabled);
}

qint64 Form::companyId() const
{
    return ui->comboBox_FilterCompany->currentIndex() < 0 ? 0 : ui->comboBox_FilterCompany->currentData().toLongLong();
}

bool Form::updateTable()
{
    if (ui->comboBox_FilterAddress->count() == 0)
        return fail(tr("Не указан адрес."));
    periodValues = QJsonArray();
    vexa::clearTable(ui->tableWidget_Result);
    setResultActionsEnabled(false);
    QDate start;
    QDate end;
    period->readDates(&start, &end, true);
    if (period->kind() == talvix::PeriodKind::Period && start.daysTo(end) > kMaxPeriodDays)
        return fail(tr("Слишком большой период выборки."));
    build.start();
    base_transport::Interface* transport = this->transport();
    transport->setCommand(QLatin1String(kCommand), true);
    if (user().userType <= kLastCompanyAccount)
        transport->addParamInt64(QStringLiteral("CompanyId"), companyId());
    period->addRequestFields(transport, start, end);
    const QVariant address = ui->comboBox_FilterAddress->currentData();
    if (address.isNull())
        return fail(tr("Не удалось определить параметры адреса."));
    transport->addParamInt64(QStringLiteral("AddressId"), address.toLongLong());
    if (!ui->comboBox_FilterRes->currentData().isNull())
        transport->addParamInt(QStringLiteral("ResCode"), ui->comboBox_FilterRes->currentData().toInt());
    if (!ui->comboBox_FilterObjType->currentData().isNull())
        transport->addParamInt(QStringLiteral("ObjType"), ui->comboBox_FilterObjType->currentData().toInt());
    if (ui->checkBox_TransKoef->isChecked())
        transport->addParamInt(QStringLiteral("TransKoef"), 1);
    if (!transport->sendRequest(base_transport::Interface::ResultTable, 0, QLatin1String(kScript)))
        return fail(transport->errorString());
    periodValues = transport->replyData();
    return fillTable();
}

bool Form::isSumMode() const
{
    const QVariant objectType = ui->comboBox_FilterObjType->currentData();
    return !ui->comboBox_FilterRes->currentData().isNull()
           && (objectType.isNull() || objectType.toInt() == talvix::kResidentialObjectType);
}

bool Form::fillTable()
{
    QTableWidget* table = ui->tableWidget_Result;
    vexa::clearTable(table);
    setResultActionsEnabled(false);
    QDate start;
    QDate end;
    period->readDates(&start, &end, true);
    talvix::ReadingsFill::Options options;
    options.mainValuesOnly = ui->checkBox_MainValues->isChecked();
    options.sumMode = isSumMode();
    options.keepGoing = [this] { return build.keepGoing(); };
    talvix::ReadingsFill fill(table, talvix::periodLabels(period->kind(), start, end), options);
    if (!fill.fill(periodValues))
        return fail(build.cancelled() ? tr("Построение таблицы отменено.") : tr("Неверная структура данных"));
    ui->label_ActCount->setText(tr("Всего приборов учета: ") + QString::number(fill.deviceCount()));
    ui->toolButton_ActExcel->setEnabled(true);
    ui->checkBox_MainValues->setEnabled(true);
    return true;
}

void Form::periodToggled(QWidget* button, bool checked)
{
    if (isInitialising())
        return;
    saveChoice(button, checked);
    updateDateEdits();
    showUpdateHint();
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

void Form::on_dateEdit_dateChanged(QDate date)
{
    if (isInitialising())
        return;
    saveChoice(ui->dateEdit, date);
    showUpdateHint();
}

void Form::on_dateEdit_End_dateChanged(QDate date)
{
    if (isInitialising())
        return;
    saveChoice(ui->dateEdit_End, date);
    showUpdateHint();
}

void Form::on_checkBox_TransKoef_toggled(bool checked)
{
    if (isInitialising())
        return;
    saveChoice(ui->checkBox_TransKoef, checked);
    showUpdateHint();
}

void Form::on_checkBox_MainValues_toggled(bool checked)
{
    if (isInitialising())
        return;
    talvix::BusyGuard busy(session(), QStringLiteral("Обновление данных"));
    saveChoice(ui->checkBox_MainValues, checked);
    build.start();
    const bool built = fillTable();
    busy.hide();
    if (!built)
        vexa::showError(lastErrorText(), messageParent());
}

bool Form::navigationAllowed() const
{
    const QTableWidget* table = ui->tableWidget_Result;
    if (table->rowCount() < 1 || table->currentRow() < 0 || table->currentColumn() <= 0)
        return false;
    const QTableWidgetItem* device = table->item(table->currentRow(), talvix::ReadingsTable::DeviceIdColumn);
    return device && !device->text().isEmpty();
}

void Form::on_tableWidget_Result_currentCellChanged(int currentRow, int currentColumn, int, int)
{
    const QTableWidget* table = ui->tableWidget_Result;
    const QTableWidgetItem* device =
        currentRow >= 0 && currentColumn > 0 ? table->item(currentRow, talvix::ReadingsTable::DeviceIdColumn) : nullptr;
    const bool enabled = table->rowCount() > 0 && device && !device->text().isEmpty();
    for (QToolButton* button : {ui->toolButton_NavShowDev, ui->toolButton_NavElOff, ui->toolButton_NavTechnical})
        button->setEnabled(enabled);
}

void Form::on_tableWidget_Result_cellDoubleClicked(int row, int column)
{
    if (row >= 0 && column > 0)
        ui->toolButton_NavShowDev->click();
}

qint64 Form::currentDeviceId()
{
    if (!navigationAllowed()) {
        ui->toolButton_NavShowDev->setEnabled(false);
        return 0;
    }
    const QTableWidget* table = ui->tableWidget_Result;
    const qint64 id =
        vexa::strToInt64(table->item(table->currentRow(), talvix::ReadingsTable::DeviceIdColumn)->text(), -1);
    if (id <= 0) {
        vexa::showError(tr("Не найден идентификатор устройства."), messageParent());
        ui->toolButton_NavShowDev->setEnabled(false);
        return 0;
    }
    return id;
}

void Form::on_toolButton_NavShowDev_clicked()
{
    const qint64 device = currentDeviceId();
    if (device <= 0)
        return;
    QJsonObject parameters = period->navigationFields();
    parameters.insert(QStringLiteral("DeviceId"), device);
    parameters.insert(QStringLiteral("CompanyId"), companyId());
    parameters.insert(QStringLiteral("TransKoef"), ui->checkBox_TransKoef->isChecked());
    session()->callModule(QLatin1String(kReadingsModule), parameters);
}

void Form::on_toolButton_NavTechnical_clicked()
{
    const qint64 device = currentDeviceId();
    if (device > 0)
        session()->callModule(QLatin1String(kTechDataModule), {{QStringLiteral("DeviceId"), device}});
}

void Form::on_toolButton_NavElOff_clicked()
{
    if (!devCmd)
        return;
    const qint64 device = currentDeviceId();
    if (device <= 0)
        return;
    const QTableWidget* table = ui->tableWidget_Result;
    const int resourceCode =
        table->item(table->currentRow(), talvix::ReadingsTable::DeviceIdColumn)->data(Qt::UserRole).toInt();
    devCmd->showMenu(companyId(), device, resourceCode, QCursor::pos());
}

void Form::on_toolButton_ActExcel_clicked()
{
    if (tableExport() && exportMenu)
        exportMenu->popup(QCursor::pos() + QPoint(kMenuOffsetX, kMenuOffsetY));
}

QString Form::exportTitle() const
{
    return tr("Показания приборов учета");
}

QString Form::exportHeader() const
{
    return tr("Организация: ") + ui->comboBox_FilterCompany->currentText() + QLatin1Char('\n') + tr("Адрес: ")
           + ui->comboBox_FilterAddress->currentText() + QLatin1Char('\n') + tr("Ресурс: ")
           + ui->comboBox_FilterRes->currentText() + QLatin1Char('\n') + period->shownPeriod();
}

void Form::on_exportAll()
{
    exportTable(ui->tableWidget_Result, exportTitle(), exportHeader());
}

void Form::on_exportSpecial()
{
    const QString chosen =
        vexa::getSaveFileName(messageParent(), QCoreApplication::translate("QObject", "Export to file"), QString(),
                              QStringLiteral("Microsoft Excel (*.xlsx);;"));
    if (chosen.isEmpty())
        return;
    const QString fileName = vexa::changeFileExt(chosen, QStringLiteral(".xlsx"));
    if (!vexa::WorkbookFill::save(ui->tableWidget_Result, startEndColumns(ui->tableWidget_Result), exportTitle(),
                                  exportHeader(), fileName)) {
        vexa::showError(QStringLiteral("Не удалось сохранить файл."), messageParent());
        return;
    }
    if (vexa::showConfirmation(tr("Файл сохранен. Открыть сейчас?"), messageParent()))
        vexa::openLocalFileOrSay(fileName, messageParent());
}

} // namespace plug_readings
