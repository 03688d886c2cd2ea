/*
 * Supplies the filters and request parameters of a log viewer whose base class provides the
 * surrounding form. The widgets are built inside the base's filter panel, then restored, checked,
 * saved and turned into parameters by the overridden methods. A radio button chooses between a
 * concentrator and a device, and both the check and the request look only at the chosen one's
 * fields, while saving covers the fields of both.
 */
#include "Form.h"
#include "ui_Form.h"

#include "frame/Fillers.h"
#include "widgets/WidgetHelpers.h"

#include <QIntValidator>

namespace plug_serverlog {

namespace {

const char kListCommand[] = "Get_ZorvanLogList";
const int kMaxZorvan = 99999999;

} // namespace

Form::Form(QWidget* parent, module::Interface* module)
    : LogViewerForm(parent, module)
    , ui(new Ui::Form)
{
    ui->setupUi(filterPanel());
    vexa::fitPlaceholder(ui->lineEdit_ManId);
}

Form::~Form()
{
    delete ui;
}

void Form::initFilters()
{
    ui->spinBox_IdentNum->setLeadingZero(true);
    ui->spinBox_Ver->setLeadingZero(true);
    ui->lineEdit_Zorvan->setValidator(new QIntValidator(0, kMaxZorvan, ui->lineEdit_Zorvan));
    // Without the device types the concentrator filter still works.
    QString ignored;
    talvix::fillDeviceTypeCombo(ui->comboBox_DevType, &ignored, false);
    // Comes after the type combo is filled, because a saved choice can only be selected among
    // entries that exist.
    for (QWidget* filter : keptFilters())
        restoreWidget(filter);
}

QList<QWidget*> Form::keptFilters() const
{
    return {ui->lineEdit_Zorvan, ui->lineEdit_ManId, ui->spinBox_IdentNum, ui->spinBox_Ver, ui->comboBox_DevType};
}

bool Form::checkFilters()
{
    if (ui->radioButton_Zorvan->isChecked() && ui->lineEdit_Zorvan->text().isEmpty())
        return fail(tr("Не указан номер Зорвана"));
    if (ui->radioButton_Device->isChecked() && ui->lineEdit_ManId->text().isEmpty())
        return fail(tr("Не указан ManId"));
    return true;
}

void Form::saveFilters()
{
    saveDarkChoice();
    for (QWidget* filter : keptFilters())
        saveWidget(filter);
}

QString Form::listCommand() const
{
    return QLatin1String(kListCommand);
}

void Form::addListParameters()
{
    if (ui->radioButton_Zorvan->isChecked()) {
        transport()->addParamString(QStringLiteral("Zorvan"), ui->lineEdit_Zorvan->text());
    } else if (ui->radioButton_Device->isChecked()) {
        // The number goes out as the spin box's text, which keeps its leading zeros, while Ver
        // below is sent as a plain integer.
        transport()->addParamString(QStringLiteral("IdentNum"), ui->spinBox_IdentNum->text());
        transport()->addParamString(QStringLiteral("ManId"), ui->lineEdit_ManId->text().toUpper());
        transport()->addParamInt(QStringLiteral("DevType"), ui->comboBox_DevType->currentData().toInt());
        transport()->addParamInt(QStringLiteral("Ver"), ui->spinBox_Ver->value());
    }
}

} // namespace plug_serverlog
