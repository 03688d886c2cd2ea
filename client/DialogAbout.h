#pragma once

#include "PluginRecord.h"

#include <QDialog>
#include <QVector>

namespace Ui {
class DialogAbout;
}

// The about box: the program's title, version, release date and maker, and the plug-in
// files of the modules folder that were refused, with their reasons.
class DialogAbout : public QDialog
{
    Q_OBJECT

public:
    DialogAbout(QWidget* parent, const QString& releaseDate, const QVector<PluginRecord>& refused = {});
    ~DialogAbout() override;

private slots:
    void on_pushButton_clicked();

private:
    void setTitle();
    void showRefused(const QVector<PluginRecord>& refused);

    Ui::DialogAbout* ui;
};
