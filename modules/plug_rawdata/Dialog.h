#pragma once

#include <QDialog>

class QListWidgetItem;

namespace Ui {
class Dialog;
}

namespace plug_rawdata {

// The choice of one device among the lines of a device list file.
class Dialog : public QDialog
{
    Q_OBJECT

public:
    Dialog(QWidget* parent, const QString& fileName);
    ~Dialog() override;

    // The current line, once the dialog was accepted.
    QString selectedLine() const;

private slots:
    void on_listWidget_itemClicked(QListWidgetItem* item);
    void on_listWidget_itemDoubleClicked(QListWidgetItem* item);
    void on_pushButton_clicked();
    void on_pushButton_2_clicked();

private:
    Ui::Dialog* ui;
};

} // namespace plug_rawdata
