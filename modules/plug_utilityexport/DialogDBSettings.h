#pragma once

#include <QDialog>

namespace Ui {
class DialogDBSettings;
}

namespace plug_utilityexport {

// The utility database's connection settings as the user edits them; the values come
// back as typed, untrimmed.
class DialogDBSettings : public QDialog
{
    Q_OBJECT

public:
    explicit DialogDBSettings(QWidget* parent);
    ~DialogDBSettings() override;

    void setValues(const QString& host, quint16 port, const QString& base, const QString& user, const QString& password,
                   bool ssl, const QString& certificate);
    void getValues(QString& host, quint16& port, QString& base, QString& user, QString& password, bool& ssl,
                   QString& certificate) const;

private slots:
    void on_pushButton_OK_clicked();
    void on_pushButton_Cancel_clicked();
    void on_checkBox_SSL_toggled(bool checked);

private:
    Ui::DialogDBSettings* ui;
};

} // namespace plug_utilityexport
