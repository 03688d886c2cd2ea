#include "Form.h"
#include "ui_Form.h"

#include "frame/CancellableBuild.h"
#include "frame/Fillers.h"
#include "frame/ReadingsFill.h"

#include "util/Conversions.h"
#include "gui/GuiHelpers.h"
#include "widgets/TableHelpers.h"

namespace plug_rawreadings {

namespace {

const char kScript[] = "client.cgi";
const char kCommand[] = "Get_PeriodValues";
const char kReadingsModule[] = "plug_meterreadings";
// A free period reaches at most this many days past its start.
const qint64 kMaxPeriodDays = 365;

} // namespace

Form::Form(QWidget* parent, module::Interface* module)
    : FormFrame(parent, module)
    , ui(new Ui::Form)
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
    delete ui;
}

bool Form::initInterface(const QJsonObject&)
{
    ui->comboBox_FilterAddress->clear();
    ui->comboBox_FilterRes->clear();
    vexa::clearTable(ui->tableWidget_Result);
    ui->toolButton_ActExcel->setVisible(tableExport() != nullptr);
    ui->toolButton_ActExcel->setEnabled(false);
    ui->toolButton_NavShowDev->setVisible(session()->moduleExists(QLatin1String(kReadingsModule)));
    ui->toolButton_NavShowDev->setEnabled(false);
    ui->dateEdit->setDate(QDate::currentDate());

    QString error;
    if (!talvix::fillResourceCombo(ui->comboBox_FilterRes, &error, true))
        return fail(error);
    bindFilter(ui->comboBox_FilterRes);
    talvix::fillObjectTypeFilterCombo(ui->comboBox_FilterObjType);
    bindFilter(ui->comboBox_FilterObjType);
    const QList<QAbstractButton*> choices = period->buttons() << ui->checkBox_TransKoef;
    for (QAbstractButton* button : choices)
        restoreChecked(button);
    for (QDateEdit* edit : {ui->dateEdit, ui->dateEdit_End})
        restoreDate(edit);
    updatePeriodControls();
    return bindOrganisationFilters(ui->comboBox_FilterCompany, ui->comboBox_FilterAddress);
}

void Form::updatePeriodControls()
{
    period->updateDateEdits();
}

void Form::showUpdateHint()
{
    FormFrame::showUpdateHint();
    ui->toolButton_ActExcel->setEnabled(false);
}

qint64 Form::companyId() const
{
    return ui->comboBox_FilterCompany->currentIndex() < 0 ? 0 : ui->comboBox_FilterCompany->currentData().toLongLong();
}

bool Form::isSumMode() const
{
    const QVariant objectType = ui->comboBox_FilterObjType->currentData();
    return !ui->comboBox_FilterRes->currentData().isNull()
           && (objectType.isNull() || objectType.toInt() == talvix::kResidentialObjectType);
}

bool Form::sendRequest(const QDate& start, const QDate& end)
{
    base_transport::Interface* transport = this->transport();
    transport->setCommand(QLatin1String(kCommand), true);
    transport->addParamInt(QStringLiteral("NoCalc"), 1);
    transport->addParamString(QStringLiteral("CompanyId"), vexa::intToHex(companyId(), 16, true));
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
    return true;
}

bool Form::updateTable()
{
    if (ui->comboBox_FilterAddress->count() == 0)
        return fail(tr("Не указан адрес."));
    QTableWidget* table = ui->tableWidget_Result;
    vexa::clearTable(table);
    // Only a table built to its end is counted and may be exported.
    showUpdateHint();
    ui->toolButton_NavShowDev->setEnabled(false);
    QDate start;
    QDate end;
    period->readDates(&start, &end, true);
    if (period->kind() == talvix::PeriodKind::Period && start.daysTo(end) > kMaxPeriodDays)
        return fail(tr("Слишком большой период выборки."));
    const talvix::CancellableBuild build(this);
    if (!sendRequest(start, end))
        return false;
    talvix::ReadingsFill::Options options;
    options.wholePeriod = false;
    options.sumMode = isSumMode();
    options.markMissing = true;
    options.keepGoing = [&build] { return build.keepGoing(); };
    talvix::ReadingsFill fill(table, talvix::periodLabels(period->kind(), start, end), options);
    if (!fill.fill(transport()->replyData()))
        return fail(build.cancelled() ? tr("Построение таблицы отменено.") : tr("Неверная структура данных"));
    ui->label_ActCount->setText(tr("Всего приборов учета: ") + QString::number(fill.deviceCount()));
    ui->toolButton_ActExcel->setEnabled(true);
    return true;
}

void Form::choiceChanged(QWidget* widget, const QVariant& value)
{
    if (isInitialising())
        return;
    saveChoice(widget, value);
    showUpdateHint();
}

void Form::periodToggled(QWidget* button, bool checked)
{
    if (isInitialising())
        return;
    saveChoice(button, checked);
    updatePeriodControls();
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

bool Form::navigationAllowed() const
{
    const QTableWidget* table = ui->tableWidget_Result;
    if (table->rowCount() < 1 || table->currentRow() < 0 || table->currentColumn() < 1)
        return false;
    const QTableWidgetItem* device = table->item(table->currentRow(), talvix::ReadingsTable::DeviceIdColumn);
    return device && !device->text().isEmpty();
}

void Form::on_tableWidget_Result_currentCellChanged(int, int, int, int)
{
    ui->toolButton_NavShowDev->setEnabled(navigationAllowed());
}

void Form::on_tableWidget_Result_cellDoubleClicked(int row, int column)
{
    if (row >= 0 && column > 0)
        ui->toolButton_NavShowDev->click();
}

void Form::on_toolButton_NavShowDev_clicked()
{
    ui->toolButton_NavShowDev->setEnabled(navigationAllowed());
    if (!ui->toolButton_NavShowDev->isEnabled())
        return;
    const QTableWidget* table = ui->tableWidget_Result;
    const qint64 device =
        vexa::strToInt64(table->item(table->currentRow(), talvix::ReadingsTable::DeviceIdColumn)->text(), -1);
    if (device < 1) {
        vexa::showError(tr("Не найден идентификатор устройства."), messageParent());
        ui->toolButton_NavShowDev->setEnabled(false);
        return;
    }
    QJsonObject parameters{{QStringLiteral("NoCalc"), true},
                           {QStringLiteral("DeviceId"), device},
                           {QStringLiteral("CompanyId"), companyId()},
                           {QStringLiteral("TransKoef"), ui->checkBox_TransKoef->isChecked()}};
    const QJsonObject periodFields = period->navigationFields();
    for (auto field = periodFields.begin(); field != periodFields.end(); ++field)
        parameters.insert(field.key(), field.value());
    session()->callModule(QLatin1String(kReadingsModule), parameters);
}

void Form::on_toolButton_ActExcel_clicked()
{
    exportTable(ui->tableWidget_Result, tr("Показания приборов учета"), exportHeader());
}

QString Form::exportHeader() const
{
    return tr("Организация: ") + ui->comboBox_FilterCompany->currentText() + QLatin1Char('\n') + tr("Адрес: ")
           + ui->comboBox_FilterAddress->currentText() + QLatin1Char('\n') + tr("Ресурс: ")
           + ui->comboBox_FilterRes->currentText() + QLatin1Char('\n') + period->shownPeriod();
}

} // namespace plug_rawreadings
