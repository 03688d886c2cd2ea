#include "DialogManuf.h"

#include "ui_DialogManuf.h"

#include "frame/BusyGuard.h"
#include "iface/BaseSessionInterface.h"
#include "iface/BaseTransportInterface.h"
#include "gui/GuiHelpers.h"
#include "widgets/Dialogs.h"

namespace plug_makers {

DialogManuf::DialogManuf(QWidget* parent)
    : QDialog(parent)
    , ui(new Ui::DialogManuf)
{
    ui->setupUi(this);
}

DialogManuf::~DialogManuf()
{
    delete ui;
}

bool DialogManuf::init(base_session::Interface* sessionInterface, base_transport::Interface* transportInterface,
                       qint64 manufId, const QString& name, const QString& note)
{
    session = sessionInterface;
    transport = transportInterface;
    id = manufId;
    if (id > 0) {
        ui->label_Title->setText(tr("Редактирование производителя приборов"));
        ui->lineEdit_ManufName->setText(name);
        ui->lineEdit_ManufNote->setText(note);
    } else {
        ui->label_Title->setText(tr("Новый производитель приборов"));
    }
    session->hideBusy();
    return true;
}

void DialogManuf::on_pushButton_OK_clicked()
{
    const QString name = ui->lineEdit_ManufName->text().trimmed();
    if (name.isEmpty()) {
        vexa::showError(tr("Не указано название производителя."), this);
        return;
    }
    talvix::BusyGuard busy(session, tr("Сохранение данных о производителе..."));
    if (id < 1) {
        transport->setCommand(QStringLiteral("Add_Manuf"), false);
    } else {
        transport->setCommand(QStringLiteral("Upd_Manuf"), false);
        transport->addParamInt64(QStringLiteral("Id"), id);
    }
    transport->addParamString(QStringLiteral("Name"), name);
    transport->addParamString(QStringLiteral("Note"), ui->lineEdit_ManufNote->text().trimmed());
    const bool saved =
        transport->sendRequest(base_transport::Interface::ResultOk, 0, QStringLiteral("client.cgi"));
    busy.hide();
    if (!saved) {
        vexa::showError(transport->errorString(), this);
        return;
    }
    vexa::showInformation(tr("Данные о производителе успешно сохранены."), this);
    accept();
}

void DialogManuf::on_pushButton_Cancel_clicked()
{
    reject();
}

} // namespace plug_makers
