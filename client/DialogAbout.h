#pragma once

#include <QDialog>

namespace Ui {
class DialogAbout;
}

// The about box: the program's title, version, release date and maker.
class DialogAbout : public QDialog
{
    Q_OBJECT

public:
    DialogAbout(QWidget* parent, const QString& releaseDate);
    ~DialogAbout() override;

private slots:
    void on_pushButton_clicked();

private:
    void setTitle();

    Ui::DialogAbout* ui;
};
