/*
 * Lists the lines of a device file and lets the user choose one. A click on a line with text
 * enables the accept button, and after acceptance selectedLine gives the caller the current line.
 */
#include "Dialog.h"

#include "ui_Dialog.h"

#include "gui/GuiHelpers.h"
#include "metering/DeviceListFile.h"
#include "util/FileUtils.h"

namespace plug_rawdata {

Dialog::Dialog(QWidget* parent, const QString& fileName)
    : QDialog(parent)
    , ui(new Ui::Dialog)
{
    ui->setupUi(this);
    // A file that does not exist leaves the list empty without a message.
    if (!vexa::fileExists(fileName))
        return;
    talvix::DeviceListFile file(fileName);
    QStringList lines;
    if (!file.readTexts(&lines))
        vexa::showError(file.lastError(), parent);
    ui->listWidget->addItems(lines);
}

Dialog::~Dialog()
{
    delete ui;
}

QString Dialog::selectedLine() const
{
    const QListWidgetItem* item = ui->listWidget->currentItem();
    return item ? item->text() : QString();
}

void Dialog::on_listWidget_itemClicked(QListWidgetItem* item)
{
    ui->pushButton->setEnabled(!item->text().isEmpty());
}

void Dialog::on_listWidget_itemDoubleClicked(QListWidgetItem* item)
{
    on_listWidget_itemClicked(item);
    // click() does nothing on a disabled button, so a double click on an empty line does not
    // accept the dialog.
    ui->pushButton->click();
}

void Dialog::on_pushButton_clicked()
{
    accept();
}

void Dialog::on_pushButton_2_clicked()
{
    reject();
}

} // namespace plug_rawdata
