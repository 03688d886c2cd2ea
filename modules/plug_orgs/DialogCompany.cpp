#include "DialogCompany.h"

#include "ui_DialogCompany.h"

#include "frame/BusyGuard.h"
#include "gui/GuiHelpers.h"
#include "iface/BaseSessionInterface.h"
#include "iface/BaseTransportInterface.h"

namespace plug_orgs {

DialogCompany::DialogCompany(QWidget* parent)
    : QDialog(parent)
    , ui(new Ui::DialogCompany)
{
    ui->setupUi(this);
}

DialogCompany::~DialogCompany()
{
    delete ui;
}

bool DialogCompany::init(base_session::Interface* sessionInterface, base_transport::Interface* transportInterface,
                         qint64 companyId, const QString& name, const QString& mail, const QString& phone,
                         const QString& note)
{
    session = sessionInterface;
    transport = transportInterface;
    id = companyId;
    if (id < 1) {
        ui->label_Title->setText(tr("Новая организация"));
        return true;
    }
    ui->label_Title->setText(tr("Редактирование организации"));
    ui->lineEdit_Name->setText(name);
    ui->lineEdit_Mail->setText(mail);
    ui->lineEdit_Phone->setText(phone);
    ui->lineEdit_Note->setText(note);
    return true;
}

void DialogCompany::on_pushButton_OK_clicked()
{
    const QString name = ui->lineEdit_Name->text().trimmed();
    if (name.isEmpty()) {
        vexa::showError(tr("Не указано название организации."), this);
        return;
    }
    talvix::BusyGuard busy(session, tr("Сохранение данных..."));
    if (id < 1) {
        transport->setCommand(QStringLiteral("Add_Company"), false);
    } else {
        transport->setCommand(QStringLiteral("Upd_Company"), false);
        transport->addParamInt64(QStringLiteral("Id"), id);
    }
    transport->addParamString(QStringLiteral("Name"), name);
    transport->addParamString(QStringLiteral("Mail"), ui->lineEdit_Mail->text().trimmed());
    transport->addParamString(QStringLiteral("Phone"), ui->lineEdit_Phone->text().trimmed());
    transport->addParamString(QStringLiteral("Note"), ui->lineEdit_Note->text().trimmed());
    const bool saved =
        transport->sendRequest(base_transport::Interface::ResultOk, 0, QStringLiteral("client.cgi"));
    busy.hide();
    if (!saved) {
        vexa::showError(transport->errorString(), this);
        return;
    }
    vexa::showInformation(tr("Данные об организации успешно сохранены."), this);
    accept();
}

void DialogCompany::on_pushButton_Cancel_clicked()
{
    reject();
}

} // namespace plug_orgs
