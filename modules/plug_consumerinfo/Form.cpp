/*
 * Finds one subscriber and puts its record into labels. initInterface reads both ids from the
 * opening parameters, shows the organisation's name, then requests the subscriber table and
 * searches the reply for the wanted id. showCompany and the table request share one transport, so
 * the name is settled before the table command is set.
 */
#include "Form.h"

#include "ui_Form.h"

#include "frame/Fillers.h"
#include "frame/OpeningParameters.h"
#include "reply/AccountTypes.h"
#include "reply/JsonNumbers.h"

#include <QComboBox>
#include <QJsonArray>
#include <QJsonObject>

namespace plug_consumerinfo {

namespace {

const char kScript[] = "client.cgi";
const char kCompanyKey[] = "CompanyId";
const char kAbonentKey[] = "AbonentId";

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
    qint64 companyId = 0;
    qint64 abonentId = 0;
    talvix::OpeningParameters opening(parameters);
    // The second id is read only if the first succeeded, so lastError() belongs to the id that
    // failed.
    if (!opening.readRequiredId(QLatin1String(kCompanyKey), &companyId)
        || !opening.readRequiredId(QLatin1String(kAbonentKey), &abonentId))
        return fail(opening.lastError());
    // showCompany has already reported its error through fail, so only false is passed on.
    if (!showCompany(companyId))
        return false;
    ui->label_AbonentId->setText(QString::number(abonentId));
    transport()->setCommand(QStringLiteral("Get_AbonentsTable"), false);
    // Account types from kFirstOrganisationAccount upwards send no CompanyId.
    if (user().userType < talvix::kFirstOrganisationAccount)
        transport()->addParamInt64(QLatin1String(kCompanyKey), companyId);
    if (!transport()->sendRequest(base_transport::Interface::ResultTable, 0, QLatin1String(kScript)))
        return fail(transport()->errorString());
    const QJsonArray rows = transport()->replyData();
    // The request carries no subscriber id, so the row is picked here. A row with an unreadable id
    // is skipped, and an empty table ends in the same message as an unknown id.
    for (const QJsonValue& row : rows) {
        const QJsonObject record = row.toObject();
        qint64 id = 0;
        if (talvix::readIdentifier(record.value(QLatin1String("id")), &id) && id == abonentId) {
            showRecord(record);
            return true;
        }
    }
    return fail(tr("Абонент не найден."));
}

// The organisation by its name, as the organisation filters list it.
bool Form::showCompany(qint64 companyId)
{
    // Never shown: this combo box only holds the list of names and ids during the lookup.
    QComboBox companies;
    QString error;
    if (!talvix::fillCompanyCombo(user(), company(), transport(), &companies, &error))
        return fail(error);
    const int index = companies.findData(companyId);
    // findData gives -1 for an id that is not listed; organisation 42 then appears as "42".
    ui->label_Company->setText(index < 0 ? QString::number(companyId) : companies.itemText(index));
    return true;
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
