/*
 * Lets the user edit the database connection settings, without checking or storing them. The
 * caller passes them in with setValues, runs the dialog and, if it was accepted, takes them back
 * with getValues.
 */
#include "DialogDBSettings.h"
#include "ui_DialogDBSettings.h"

namespace plug_utilityexport {

DialogDBSettings::DialogDBSettings(QWidget* parent)
    : QDialog(parent)
    , ui(new Ui::DialogDBSettings)
{
    ui->setupUi(this);
}

DialogDBSettings::~DialogDBSettings()
{
    delete ui;
}

void DialogDBSettings::setValues(const QString& host, quint16 port, const QString& base, const QString& user,
                                 const QString& password, bool ssl, const QString& certificate)
{
    ui->lineEdit_Host->setText(host);
    ui->spinBox_Port->setValue(port);
    ui->lineEdit_Base->setText(base);
    ui->lineEdit_User->setText(user);
    ui->lineEdit_Password->setText(password);
    ui->checkBox_SSL->setChecked(ssl);
    ui->plainTextEdit->setPlainText(certificate);
    // Set directly because setChecked emits toggled only when the state changes, so the slot below
    // may not run.
    ui->plainTextEdit->setEnabled(ssl);
}

void DialogDBSettings::getValues(QString& host, quint16& port, QString& base, QString& user, QString& password,
                                 bool& ssl, QString& certificate) const
{
    host = ui->lineEdit_Host->text();
    port = quint16(ui->spinBox_Port->value());
    base = ui->lineEdit_Base->text();
    user = ui->lineEdit_User->text();
    password = ui->lineEdit_Password->text();
    ssl = ui->checkBox_SSL->isChecked();
    // The certificate is returned even with SSL off, so switching SSL off does not lose it.
    certificate = ui->plainTextEdit->toPlainText();
}

void DialogDBSettings::on_pushButton_OK_clicked()
{
    accept();
}

void DialogDBSettings::on_pushButton_Cancel_clicked()
{
    reject();
}

void DialogDBSettings::on_checkBox_SSL_toggled(bool checked)
{
    ui->plainTextEdit->setEnabled(checked);
}

} // namespace plug_utilityexport
