/*
 * Lists the log files of the picked day and renders one of them as an HTML page in the text pane.
 * A new date or the update button rebuilds the list and empties the pane; a file is read when the
 * dialog opens and on a click on a list item. Each item carries its full path as user data, so
 * showing a file needs only the current item.
 */
#include "DialogTaskLog.h"
#include "ui_DialogTaskLog.h"

#include "log/LogFunctions.h"

namespace plug_schedtasks {

namespace {

const int kPathRole = Qt::UserRole;
// Mode 2: HTML spans coloured by each line's kind, the log text escaped.
const int kHtmlSpans = 2;
const char kPageStart[] =
    "<html><head><meta http-equiv=\"Content-Type\" content=\"text/html; charset=utf-8\"></head><body><pre>";
const char kPageEnd[] = "</pre></body></html>";

} // namespace

DialogTaskLog::DialogTaskLog(QWidget* parent, const QString& folder)
    : QDialog(parent)
    , ui(new Ui::DialogTaskLog)
    , logFolder(folder)
{
    ui->setupUi(this);
    setAttribute(Qt::WA_DeleteOnClose);
    QFont font = ui->textEdit->font();
    font.setFixedPitch(true);
    ui->textEdit->setFont(font);
    ui->dateEdit->setDate(QDate::currentDate());
    fillFileList();
    showCurrentFile();
}

DialogTaskLog::~DialogTaskLog()
{
    delete ui;
}

void DialogTaskLog::on_pushButton_Upd_clicked()
{
    fillFileList();
}

void DialogTaskLog::on_dateEdit_userDateChanged(const QDate&)
{
    fillFileList();
}

void DialogTaskLog::on_listWidget_itemClicked(QListWidgetItem*)
{
    showCurrentFile();
}

void DialogTaskLog::fillFileList()
{
    ui->listWidget->clear();
    ui->textEdit->clear();
    const QDate date = ui->dateEdit->date();
    const QString dayFolder = vexa::logDayFolder(logFolder, date);
    for (const QString& name : vexa::logFilesOfDay(logFolder, date)) {
        auto* item = new QListWidgetItem(name);
        item->setData(kPathRole, QString(dayFolder + name));
        // Row 0 takes each new item, so the order logFilesOfDay returns is turned round: a, b, c
        // is listed as c, b, a.
        ui->listWidget->insertItem(0, item);
    }
    // Selecting a row in code emits no itemClicked, so the constructor calls showCurrentFile
    // itself; after a later refill the pane stays empty until a click.
    if (ui->listWidget->count() > 0)
        ui->listWidget->setCurrentRow(0);
}

void DialogTaskLog::showCurrentFile()
{
    ui->textEdit->clear();
    const QListWidgetItem* item = ui->listWidget->currentItem();
    if (ui->listWidget->currentRow() < 0 || !item)
        return;
    const QString text = vexa::logFileToHtml(kHtmlSpans, item->data(kPathRole).toString(), false);
    ui->textEdit->setHtml(QLatin1String(kPageStart) + text + QLatin1String(kPageEnd));
}

} // namespace plug_schedtasks
