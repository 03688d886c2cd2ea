#include "Form.h"
#include "ui_Form.h"

#include "reply/JsonNumbers.h"

#include <QJsonObject>

namespace plug_meterinfo {

namespace {

// An identifier the card was not given, or not as a whole number, shows empty.
QString idText(const QJsonObject& parameters, const char* key)
{
    const QJsonValue value = parameters.value(QLatin1String(key));
    const qint64 id = talvix::wholeNumber(value, -1);
    return value.isDouble() && id >= 0 ? QString::number(id) : QString();
}

} // namespace

Form::Form(QWidget* parent, module::Interface* module)
    : FormFrame(parent, module)
    , ui(new Ui::Form)
{
    ui->setupUi(this);
}

Form::~Form()
{
    delete ui;
}

bool Form::initInterface(const QJsonObject& parameters)
{
    ui->lineEdit_CompanyId->setText(idText(parameters, "CompanyId"));
    ui->lineEdit_AddressId->setText(idText(parameters, "AddressId"));
    ui->lineEdit_DeviceId->setText(idText(parameters, "DeviceId"));
    ui->checkBox_IsSalven->setChecked(parameters.value(QLatin1String("IsSalven")).toBool());
    return true;
}

} // namespace plug_meterinfo
