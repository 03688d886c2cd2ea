/*
 * Edits the name and note of one manufacturer and saves them to the server. init() has to be
 * called before OK can be used, since it supplies the session, the transport and the id that the
 * save needs.
 */
#include "DialogManuf.h"

#include "ui_DialogManuf.h"

#include "frame/RecordSave.h"
#include "iface/BaseSessionInterface.h"
#include "gui/GuiHelpers.h"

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
    // An id of 0 or below leaves both fields empty and makes this a new record.
    if (id > 0) {
        ui->label_Title->setText(tr("Редактирование производителя приборов"));
        ui->lineEdit_ManufName->setText(name);
        ui->lineEdit_ManufNote->setText(note);
    } else {
        ui->label_Title->setText(tr("Новый производитель приборов"));
    }
    return true;
}

void DialogManuf::on_pushButton_OK_clicked()
{
    // Spaces are trimmed first, so a name made of spaces alone is refused as empty.
    const QString name = ui->lineEdit_ManufName->text().trimmed();
    if (name.isEmpty()) {
        vexa::showError(tr("Не указано название производителя."), this);
        return;
    }
    const talvix::RecordSave save{
        QStringLiteral("Add_Manuf"),
        QStringLiteral("Upd_Manuf"),
        id,
        {{QStringLiteral("Name"), name}, {QStringLiteral("Note"), ui->lineEdit_ManufNote->text().trimmed()}},
        tr("Сохранение данных о производителе..."),
        tr("Данные о производителе успешно сохранены.")};
    // After a failed save the dialog stays open with the user's input, ready for another try.
    if (talvix::saveRecord(session, transport, this, save))
        accept();
}

void DialogManuf::on_pushButton_Cancel_clicked()
{
    reject();
}

} // namespace plug_makers
