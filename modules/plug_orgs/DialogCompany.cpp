/*
 * Fills the organisation editor and hands its fields to the server when the user confirms. init
 * has to run before OK can save, because it stores the session, the transport and the id that the
 * request is built with.
 */
#include "DialogCompany.h"

#include "ui_DialogCompany.h"

#include "frame/RecordSave.h"
#include "gui/GuiHelpers.h"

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
    // For a new organisation the name, mail, phone and note arguments are ignored, so a caller may
    // pass whatever it has at hand.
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
    // The check sees the trimmed text, so a name of spaces alone is refused and the dialog stays
    // open.
    if (name.isEmpty()) {
        vexa::showError(tr("Не указано название организации."), this);
        return;
    }
    // Only the name is required; mail, phone and note may go out empty.
    const talvix::RecordSave save{QStringLiteral("Add_Company"),
                                  QStringLiteral("Upd_Company"),
                                  id,
                                  {{QStringLiteral("Name"), name},
                                   {QStringLiteral("Mail"), ui->lineEdit_Mail->text().trimmed()},
                                   {QStringLiteral("Phone"), ui->lineEdit_Phone->text().trimmed()},
                                   {QStringLiteral("Note"), ui->lineEdit_Note->text().trimmed()}},
                                  tr("Сохранение данных..."),
                                  tr("Данные об организации успешно сохранены.")};
    // After a failed save the dialog stays open with the typed values, so the user can try again.
    if (talvix::saveRecord(session, transport, this, save))
        accept();
}

void DialogCompany::on_pushButton_Cancel_clicked()
{
    reject();
}

} // namespace plug_orgs
