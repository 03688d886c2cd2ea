/*
 * Shows the tasks of the profile's task file as a table and edits, deletes or runs the current
 * one. Each task's group name sits in a hidden first column and is the key the handlers read back
 * from the table. The file is opened anew for each listing, delete and token write. An accepted
 * edit or a delete goes on through afterChange, which stores the user's token and then refreshes
 * the list. A run starts the scheduler as a separate process and waits in a local event loop until
 * it ends, is cancelled or runs out of time.
 */
#include "Form.h"
#include "ui_Form.h"

#include "DialogEdit.h"
#include "DialogTaskLog.h"

#include "frame/BusyGuard.h"
#include "frame/TableFill.h"

#include "gui/GuiHelpers.h"
#include "iface/PluginFile.h"
#include "tasks/TaskFile.h"
#include "tasks/TaskWidgets.h"
#include "util/SecretStore.h"
#include "widgets/Dialogs.h"
#include "widgets/TableHelpers.h"

#include <QDate>
#include <QEventLoop>
#include <QProcess>
#include <QSettings>
#include <QTimer>

#include <memory>

using namespace talvix;

namespace plug_schedtasks {

namespace {

const char kScheduler[] = "talvixcron";
const char kLogFolder[] = "cron/";
// Both limits are in milliseconds: 5 seconds for the start and 900000 / 60000 = 15 minutes for the
// run.
const int kStartTimeoutMs = 5000;
const int kRunTimeoutMs = 900000;
// Dates of the year 2000 and before stand for a task never run.
const int kLastUnrunYear = 2000;
// The task types of the type filter's item data.
const int kExportFilter = 0;
const int kImportFilter = 1;
enum Column { GroupColumn, TitleColumn, TypeColumn, ActiveColumn, LastDateColumn, ColumnCount };

// Type and format must both match. A task with another pair counts as neither export nor import:
// its type text stays empty, and either choice of the type filter hides it.
bool isExport(const QString& type, const QString& format)
{
    return type == TaskValues::typeExport && format == TaskValues::formatFile;
}

bool isImport(const QString& type, const QString& format)
{
    return type == TaskValues::typeImport && format == TaskValues::formatZorvan;
}

} // namespace

Form::Form(QWidget* parent, module::Interface* module)
    : FormFrame(parent, module)
    , ui(new Ui::Form)
{
    ui->setupUi(this);
    setUpdateBusyText(tr("Обновление списка заданий..."));
}

Form::~Form()
{
    delete ui;
}

bool Form::init(const QMap<QString, QPluginLoader*>& coreModules, const UserInfo& user, const CompanyInfo& company,
                const QJsonObject& parameters)
{
    if (!FormFrame::init(coreModules, user, company, parameters))
        return false;
    // The list shows the file at once: reading it asks no server.
    updateTable();
    return true;
}

bool Form::initInterface(const QJsonObject&)
{
    // The frame's cancel is passed on as stopTask, the signal that ends the wait in runScheduler.
    connect(this, &FormFrame::cancel, this, &Form::stopTask);
    initFilters();
    for (QWidget* button : {ui->toolButton_NavEdit, ui->toolButton_NavDel, ui->toolButton_NavRun})
        button->setEnabled(false);
    return true;
}

void Form::initFilters()
{
    fillTaskTypeCombo(ui->comboBox_FilterType);
    bindFilter(ui->comboBox_FilterType);
    // This entry has no item data: the invalid value makes isShown skip the activity test, while 1
    // and 0 are compared with the task's own flag.
    ui->comboBox_FilterActive->addItem(tr("Все задания"));
    ui->comboBox_FilterActive->addItem(tr("Активные задания"), 1);
    ui->comboBox_FilterActive->addItem(tr("Выключенные задания"), 0);
}

QString Form::taskFile() const
{
    return session()->profileDir() + ProfileFiles::taskFile;
}

QString Form::currentGroup() const
{
    // No current row, or a row without a group item, gives an empty name, on which the edit,
    // delete and run handlers return without acting.
    const int row = ui->tableWidget_Result->currentRow();
    const QTableWidgetItem* item = row < 0 ? nullptr : ui->tableWidget_Result->item(row, GroupColumn);
    return item ? item->text() : QString();
}

bool Form::updateTable()
{
    QTableWidget* table = ui->tableWidget_Result;
    vexa::clearTable(table);
    setColumns(table, {QStringLiteral("name"), tr("Название"), tr("Тип задания"), tr("Выполнять по расписанию"),
                       tr("Дата последнего\nвыполнения")});
    for (int column = TitleColumn; column < ColumnCount; ++column)
        table->horizontalHeaderItem(column)->setTextAlignment(Qt::AlignCenter);
    table->setColumnHidden(GroupColumn, true);
    showCount();
    const auto file = openTaskFile(taskFile());
    for (const QString& group : taskGroups(*file)) {
        if (isShown(*file, group))
            appendRow(*file, group);
    }
    vexa::resizeTableToContents(table);
    showCount();
    return true;
}

bool Form::isShown(const QSettings& file, const QString& group) const
{
    const QString type = readSchedulerValue(file, group, TaskKeys::type).toString();
    const QString format = readSchedulerValue(file, group, TaskKeys::format).toString();
    const QVariant kind = ui->comboBox_FilterType->currentData();
    if (kind == kExportFilter && !isExport(type, format))
        return false;
    if (kind == kImportFilter && !isImport(type, format))
        return false;
    const QVariant activity = ui->comboBox_FilterActive->currentData();
    const bool active = readSchedulerValue(file, group, TaskKeys::active).toBool();
    // For example, the filter for disabled tasks holds 0, so an active task compares false with
    // true and is left out.
    return !activity.isValid() || activity.toBool() == active;
}

void Form::appendRow(const QSettings& file, const QString& group)
{
    const QString type = readSchedulerValue(file, group, TaskKeys::type).toString();
    const QString format = readSchedulerValue(file, group, TaskKeys::format).toString();
    QString typeText;
    if (isExport(type, format))
        typeText = tr("Экспорт из БД в файл");
    else if (isImport(type, format))
        typeText = tr("Импорт журнала с Зорвана в БД");
    const bool active = readSchedulerValue(file, group, TaskKeys::active).toBool();
    // A missing or unreadable date parses as invalid and shows as an empty cell, just like a valid
    // one in 2000 or before; 2001 is the first year shown.
    const QDate lastDate =
        QDate::fromString(readSchedulerValue(file, group, TaskKeys::lastDate).toString(), TaskValues::dateFormat);
    const QString lastText =
        lastDate.isValid() && lastDate.year() > kLastUnrunYear ? lastDate.toString(TaskValues::dateFormat) : QString();

    QTableWidget* table = ui->tableWidget_Result;
    const int row = table->rowCount();
    table->setRowCount(row + 1);
    const Qt::Alignment left = Qt::AlignLeft | Qt::AlignVCenter;
    table->setItem(row, GroupColumn, new QTableWidgetItem(group));
    table->setItem(row, TitleColumn,
                   newListCell(readTaskValue(file, group, TaskKeys::title, group).toString(), row, left));
    table->setItem(row, TypeColumn, newListCell(typeText, row, left));
    table->setItem(row, ActiveColumn, newListCell(active ? tr("Активно") : tr("Выключено"), row, Qt::AlignCenter));
    table->setItem(row, LastDateColumn, newListCell(lastText, row, Qt::AlignCenter));
}

void Form::showCount()
{
    ui->label_ActCount->setText(tr("Всего записей: ") + QString::number(ui->tableWidget_Result->rowCount()));
}

void Form::on_tableWidget_Result_currentCellChanged(int currentRow, int currentColumn, int, int)
{
    const bool onTask = ui->tableWidget_Result->rowCount() > 0 && currentRow >= 0 && currentColumn >= 0;
    for (QWidget* button : {ui->toolButton_NavEdit, ui->toolButton_NavDel, ui->toolButton_NavRun})
        button->setEnabled(onTask);
}

void Form::on_toolButton_ActLog_clicked()
{
    auto* dialog = new DialogTaskLog(messageParent(), session()->logDir() + QLatin1String(kLogFolder));
    dialog->show();
}

void Form::on_toolButton_NavAdd_clicked()
{
    editTask(QString());
}

void Form::on_toolButton_NavEdit_clicked()
{
    const QString group = currentGroup();
    if (!group.isEmpty())
        editTask(group);
}

void Form::editTask(const QString& group)
{
    DialogEdit dialog(messageParent(), taskFile(), group);
    if (vexa::execDialog(&dialog) == QDialog::Accepted)
        afterChange();
}

void Form::on_toolButton_NavDel_clicked()
{
    const QString group = currentGroup();
    if (group.isEmpty() || !vexa::showConfirmation(tr("Удалить выбранное задание?"), messageParent()))
        return;
    const auto file = openTaskFile(taskFile());
    // Removing the group drops all of the task's keys at once. If the sync fails, the handler
    // returns before the token and the list are touched.
    file->remove(group);
    if (!syncTaskFile(*file)) {
        vexa::showError(tr("Не удалось сохранить файл."), messageParent());
        return;
    }
    vexa::showInformation(tr("Задание удалено."), messageParent());
    afterChange();
}

// After a save or a delete: the token of the user who changed the tasks, then the list.
void Form::afterChange()
{
    // A token that cannot be stored is reported, but the list is still refreshed, since the task
    // change itself has already been saved.
    if (!saveAuthToken())
        vexa::showError(lastErrorText(), messageParent());
    ui->toolButton_ActUpdate->click();
}

bool Form::saveAuthToken()
{
    vexa::SecretStore secrets(session()->profilesDir());
    QString stored;
    // Without a protected form of the token nothing is written, so the plain one is not put into
    // the file instead.
    if (!secrets.protect(user().authToken, stored))
        return fail(secrets.lastError());
    const auto file = openTaskFile(taskFile());
    file->setValue(TaskValues::authKey, stored);
    return syncTaskFile(*file) || fail(tr("Не удалось сохранить файл."));
}

void Form::on_toolButton_NavRun_clicked()
{
    const QString group = currentGroup();
    if (group.isEmpty())
        return;
    BusyGuard busy(session(), tr("Запуск задания..."));
    bool started = false;
    const bool succeeded = runScheduler(group, &started);
    busy.hide();
    if (started) {
        // The run writes the task's last date into the task file: the list shows it at once.
        updateTable();
        // The refill builds new rows and may move the task, so it is found again by its group
        // name.
        selectGroup(group);
    }
    if (!started)
        vexa::showError(tr("Не удалось запустить talvixcron."), nullptr);
    else if (succeeded)
        vexa::showInformation(tr("Процесс завершен."), nullptr);
    else
        vexa::showError(tr("Процесс прерван."), nullptr);
}

void Form::selectGroup(const QString& group)
{
    QTableWidget* table = ui->tableWidget_Result;
    for (int row = 0; row < table->rowCount(); ++row) {
        if (table->item(row, GroupColumn)->text() == group) {
            // The group column is hidden, so the title cell becomes the current one. A group the
            // filters leave out is not found, and the selection is not touched.
            table->setCurrentCell(row, TitleColumn);
            return;
        }
    }
}

// Two results come back: started tells whether the process came up at all, the return value
// whether it then succeeded, so the caller can tell a failed start from an aborted run.
bool Form::runScheduler(const QString& group, bool* started)
{
    QProcess process;
    process.start(session()->appDir() + programFileName(QLatin1String(kScheduler)), {group}, QIODevice::ReadWrite);
    *started = process.waitForStarted(kStartTimeoutMs);
    if (!*started)
        return false;
    // The local loop keeps the window responding while the process runs. Three things end it: the
    // timer, the frame's cancel and the process's own end, the last two by way of stopTask.
    QEventLoop loop;
    QTimer timer;
    timer.setSingleShot(true);
    // Must be cleared before the wait: the member may still hold true from an earlier run, and a
    // cancel would then pass for a normal end.
    finished = false;
    connect(&timer, &QTimer::timeout, &loop, &QEventLoop::quit);
    connect(this, &Form::stopTask, &loop, &QEventLoop::quit);
    connect(this, &Form::stopTask, &timer, &QTimer::stop);
    const auto onFinished =
        connect(&process, QOverload<int, QProcess::ExitStatus>::of(&QProcess::finished), this, [this] {
            finished = true;
            emit stopTask();
        });
    timer.start(kRunTimeoutMs);
    loop.exec();
    // Cut before the kill, since the finished signal that follows a kill would set the flag and
    // emit stopTask again.
    disconnect(onFinished);
    if (!finished) {
        // Stopped or out of time: the scheduler does not outlive the wait.
        process.kill();
        process.waitForFinished();
        return false;
    }
    // A crash or a non-zero exit code counts as failure, which the caller reports as an aborted
    // run.
    return process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}

} // namespace plug_schedtasks
