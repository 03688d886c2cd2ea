#include "Form.h"

#include "ui_Form.h"

#include <QJsonArray>
#include <QJsonObject>

namespace plug_consumerinfo {

namespace {

const char kScript[] = "client.cgi";
const char kCompanyKey[] = "CompanyId";
const char kAbonentKey[] = "AbonentId";
const quint16 kLastSystemRole = 128;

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
    // TODO id reader
    const qint64 companyId = parameters.value(QLatin1String(kCompanyKey)).toVariant().toLongLong();
    const qint64 abonentId = parameters.value(QLatin1String(kAbonentKey)).toVariant().toLongLong();
    ui->label_CompanyId->setText(QString::number(companyId));
    ui->label_AbonentId->setText(QString::number(abonentId));
    transport->setCommand(QStringLiteral("Get_AbonentsTable"), false);
    if (user.userType <= kLastSystemRole)
        transport->addParamInt64(QLatin1String(kCompanyKey), companyId);
    if (!transport->sendRequest(base_transport::Interface::ResultTable, 0, QLatin1String(kScript))) {
        lastError = transport->errorString();
        return false;
    }
    const QJsonArray rows = transport->replyData();
    for (const QJsonValue& row : rows) {
        const QJsonObject record = row.toObject();
        if (record.value(QLatin1String("id")).toVariant().toLongLong() == abonentId) {
            showRecord(record);
            return true;
        }
    }
    lastError = tr("Абонент не найден.");
    return false;
}

void Form::showRecord(const QJsonObject& record)
{
    ui->label_Name->setText(record.value(QLatin1String("name")).toString());
    ui->label_Phone->setText(record.value(QLatin1String("phone")).toString());
    ui->label_Mail->setText(record.value(QLatin1String("mail")).toString());
    ui->label_Login->setText(record.value(QLatin1String("login")).toString());
    ui->label_Address->setText(record.value(QLatin1String("address")).toString());
}

} // namespace plug_consumerinfo
