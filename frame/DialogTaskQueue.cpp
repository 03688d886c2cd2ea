/*
 * Shows the command queue of one device and lets the user add, delete and clear its tasks.
 * loadTaskTable is the centre: it requests the list, fills the header and the rows, and remembers
 * the resource code that later filters the add menu. Each change sends its own request first and,
 * once the server accepts it, loads the list again, so the table shows the server's state and not
 * a local edit. Failures of a load are kept in lastError, while those of a change are read from
 * the transport.
 */
#include "frame/DialogTaskQueue.h"
#include "ui_DialogTaskQueue.h"

#include "frame/BusyGuard.h"
#include "frame/DeviceCommands.h"
#include "frame/StandardActions.h"
#include "reply/JsonNumbers.h"

#include "iface/BaseSessionInterface.h"
#include "iface/BaseTransportInterface.h"

#include "gui/GuiHelpers.h"
#include "metering/Dictionaries.h"
#include "metering/Identifiers.h"
#include "util/Conversions.h"
#include "widgets/CellPainter.h"

#include <QAction>
#include <QColor>
#include <QCursor>
#include <QJsonArray>
#include <QJsonObject>

namespace {

const char kScript[] = "client.cgi";
const int kColumnCount = 8;
// The order must match both the titles in setColumnTitles and the cells in fillRow, which are
// placed by position.
enum Column { IdColumn, NameColumn, ValueColumn, CreatedColumn, StateColumn, SentColumn, AnsweredColumn, ResultColumn };
// These codes have to agree with the ones in frame/DeviceCommands.cpp: there they decide what is
// asked and sent, here how the stored values are worded.
const int kLimitCommand = 1;
const int kPowerCommand = 2;
const int kAveragingCommand = 3;
const Qt::Alignment kCentred = Qt::AlignHCenter | Qt::AlignVCenter;
const Qt::Alignment kLeft = Qt::AlignLeft | Qt::AlignVCenter;

// An integer field; missing, not a number or not a whole number reads as 0.
qint64 intField(const QJsonValue& value)
{
    return talvix::wholeNumber(value, 0);
}

QString textField(const QJsonObject& object, const char* key)
{
    return object.value(QLatin1String(key)).toString();
}

QString hexByte(const QJsonObject& object, const char* key)
{
    return vexa::intToHex(qint32(intField(object.value(QLatin1String(key)))), 2);
}

// One line of text per value, worded by the command: for command 2 the values 100 and 200 become
// "100 Вт." above "200 Вт.", and for command 1 a value of 0 reads "Выключить" and other numbers
// "Включить". An empty array gives an empty cell.
QString valueText(int command, const QJsonArray& values)
{
    QStringList lines;
    for (const QJsonValue& element : values) {
        const qint64 value = intField(element);
        switch (command) {
        case kPowerCommand:
            lines << QString::number(value) + DialogTaskQueue::tr(" Вт.");
            break;
        case kAveragingCommand:
            lines << QString::number(value) + DialogTaskQueue::tr(" сек.");
            break;
        case kLimitCommand:
            lines << (value != 0 ? DialogTaskQueue::tr("Включить") : DialogTaskQueue::tr("Выключить"));
            break;
        default:
            // Other commands show no number but still take a line, so two values give two blank
            // lines.
            lines << QString();
            break;
        }
    }
    return lines.join(QLatin1Char('\n'));
}

} // namespace

DialogTaskQueue::DialogTaskQueue(QWidget* parent, base_session::Interface* sessionModule,
                                 base_transport::Interface* transportModule, qint64 device, qint64 company)
    : QDialog(parent)
    , ui(new Ui::DialogTaskQueue)
    , deviceId(device)
    , companyId(company)
    , transport(transportModule)
    , session(sessionModule)
    , parentWindow(parent)
{
    ui->setupUi(this);
    // The dialog frees itself when closed, so it must be created with new and its creator must not
    // delete it.
    setAttribute(Qt::WA_DeleteOnClose);
    const QList<QAction*> actions = talvix::devcmd::addCommandActions(&menu, this);
    for (QAction* action : actions)
        connect(action, &QAction::triggered, this, &DialogTaskQueue::on_MenuAction_Triggered);
}

DialogTaskQueue::~DialogTaskQueue()
{
    delete ui;
}

// The first load, made by the opener under its own busy text before the dialog is shown. Later
// loads go straight to loadTaskTable.
bool DialogTaskQueue::updateTaskTable()
{
    if (!transport) {
        lastError = tr("Не инициализирован модуль ядра <base_transport>.");
        return false;
    }
    setNavigationEnabled(false);
    return loadTaskTable();
}

bool DialogTaskQueue::loadTaskTable()
{
    vexa::resetTable(ui->tableWidget_Result);
    // The count of the last list must not stand beside a table that this load empties.
    ui->label_ActCount->clear();
    // The buttons stay off if the load fails, so nothing can be added to or removed from a list
    // that was not read.
    setNavigationEnabled(false);
    transport->setCommand(QStringLiteral("Get_TaskTable"), false);
    transport->addParamInt64(QStringLiteral("DeviceId"), deviceId);
    transport->addParamInt64(QStringLiteral("CompanyId"), companyId);
    if (!transport->sendRequest(base_transport::Interface::ResultTable, 0, QLatin1String(kScript))) {
        lastError = transport->errorString();
        return false;
    }
    // An empty reply array yields an empty object here, which reads as blank header fields,
    // resource code 0 and no tasks.
    const QJsonObject device = transport->replyData().at(0).toObject();
    showHeader(device);
    resourceCode = int(intField(device.value(QLatin1String("resCode"))));
    setColumnTitles();
    const QJsonArray tasks = device.value(QLatin1String("taskArr")).toArray();
    // Rows and columns must exist before fillRow runs, since setItem places an item only inside
    // the table's current size.
    ui->tableWidget_Result->setRowCount(tasks.size());
    for (int row = 0; row < tasks.size(); ++row) {
        // A malformed task ends the load: the rows before it remain, but the count stays blank and
        // the buttons stay off.
        if (!tasks.at(row).isObject()) {
            lastError = tr("Неверный формат данных.");
            return false;
        }
        fillRow(row, tasks.at(row).toObject());
    }
    ui->label_ActCount->setText(tr("Всего заданий: ") + QString::number(tasks.size()));
    vexa::fitTableToContents(ui->tableWidget_Result);
    // A task can be added to an empty queue, while clearing needs at least one row. Deleting stays
    // off until a cell with an id becomes current.
    ui->toolButton_NavAdd->setEnabled(true);
    ui->toolButton_NavClear->setEnabled(ui->tableWidget_Result->rowCount() > 0);
    return true;
}

void DialogTaskQueue::showHeader(const QJsonObject& device)
{
    // Only a JSON number is formatted as a serial number; any other type leaves that place in the
    // header blank.
    const QJsonValue identNum = device.value(QLatin1String("identNum"));
    const QString serial = identNum.isDouble() ? talvix::serialNumberText(identNum.toVariant()) : QString();
    ui->label_DeviceInfo->setText(tr("Прибор учета: ") + textField(device, "manId") + QLatin1Char(' ') + serial
                                  + QLatin1Char(' ') + hexByte(device, "devType") + QLatin1Char(' ')
                                  + hexByte(device, "ver") + QLatin1Char('\n') + textField(device, "manufName")
                                  + QLatin1String(" - ") + textField(device, "modelName"));
}

void DialogTaskQueue::setColumnTitles()
{
    const QStringList titles = {tr("Id"),
                                tr("Наименование"),
                                tr("Значение"),
                                tr("UTC дата\nсоздания"),
                                tr("Статус"),
                                tr("UTC дата\nпередачи"),
                                tr("UTC дата\nполучения ответа"),
                                tr("Результат")};
    QTableWidget* table = ui->tableWidget_Result;
    // The column count comes first, because a header item for a column that does not exist is not
    // accepted. The table takes ownership of the items.
    table->setColumnCount(kColumnCount);
    for (int column = 0; column < kColumnCount; ++column) {
        auto* item = new QTableWidgetItem(titles.at(column));
        item->setTextAlignment(kCentred);
        table->setHorizontalHeaderItem(column, item);
    }
}

void DialogTaskQueue::fillRow(int row, const QJsonObject& task)
{
    const int command = int(intField(task.value(QLatin1String("command"))));
    // Listed in the order of Column, since the loop below uses the column number as the index. The
    // dates are shown exactly as the server sent them.
    const QStringList cells = {
        QString::number(intField(task.value(QLatin1String("id")))),
        talvix::deviceCommandName(quint8(command)),
        valueText(command, task.value(QLatin1String("value")).toArray()),
        textField(task, "dateStart"),
        talvix::deviceCommandStateName(quint8(intField(task.value(QLatin1String("state"))))),
        textField(task, "dateSend"),
        textField(task, "dateAnswer"),
        talvix::deviceCommandResultName(quint8(intField(task.value(QLatin1String("error"))))),
    };
    const vexa::CellPainter painter(ui->tableWidget_Result);
    for (int column = 0; column < kColumnCount; ++column) {
        auto* item = new QTableWidgetItem(cells.at(column));
        item->setFlags(Qt::ItemIsSelectable | Qt::ItemIsEnabled);
        item->setTextAlignment(column == NameColumn ? kLeft : kCentred);
        painter.setStripe(item, row);
        ui->tableWidget_Result->setItem(row, column, item);
    }
}

void DialogTaskQueue::setNavigationEnabled(bool enabled)
{
    ui->toolButton_NavAdd->setEnabled(enabled);
    ui->toolButton_NavClear->setEnabled(enabled);
    ui->toolButton_NavDel->setEnabled(enabled);
}

void DialogTaskQueue::on_toolButton_ActUpdate_clicked()
{
    // The error is passed as a function, not as a text, so it is read after the load has had the
    // chance to set it.
    talvix::refreshUnderBusy(
        session, tr("Получение данных..."), [this] { return loadTaskTable(); }, [this] { return lastError; },
        parentWindow);
}

void DialogTaskQueue::on_toolButton_ActSearch_clicked()
{
    talvix::searchInTable(ui->tableWidget_Result, ui->lineEdit_ActSearch->text(), parentWindow);
}

void DialogTaskQueue::on_lineEdit_ActSearch_returnPressed()
{
    // Goes through the button, so Enter does nothing while the button is disabled.
    ui->toolButton_ActSearch->click();
}

void DialogTaskQueue::on_tableWidget_Result_currentCellChanged(int currentRow, int currentColumn, int, int)
{
    QTableWidget* table = ui->tableWidget_Result;
    // The current row and column are -1 when no cell is current, for instance after the table is
    // emptied.
    bool enabled = table->rowCount() > 0 && currentRow >= 0 && currentColumn >= 0;
    if (enabled) {
        const QTableWidgetItem* id = table->item(currentRow, IdColumn);
        enabled = id && !id->text().isEmpty();
    }
    ui->toolButton_NavDel->setEnabled(enabled);
}

void DialogTaskQueue::on_toolButton_NavAdd_clicked()
{
    if (menu.isVisible())
        return;
    // Filtered at each opening, because the resource code is known only from the last load.
    talvix::devcmd::showForResource(&menu, resourceCode);
    menu.popup(QCursor::pos());
}

void DialogTaskQueue::on_MenuAction_Triggered(bool)
{
    auto* action = qobject_cast<QAction*>(sender());
    if (!action || !action->property(talvix::devcmd::CmdProperty).isValid())
        return;
    int value = 0;
    // The value is asked before the busy text goes up, and a cancelled input leaves the queue as
    // it was.
    if (!talvix::devcmd::commandValue(action, parentWindow, &value))
        return;
    talvix::BusyGuard busy(session, tr("Сохранение команды в очередь"));
    if (!talvix::devcmd::sendAddTask(transport, companyId, deviceId,
                                     action->property(talvix::devcmd::CmdProperty).toInt(), value)) {
        busy.hide();
        vexa::showError(transport->errorString(), parentWindow);
        return;
    }
    // Reloaded under the same busy text so that the new task appears in the table. If only this
    // step fails, the command is already queued and the message tells of the load error.
    const bool loaded = loadTaskTable();
    busy.hide();
    if (loaded)
        vexa::showInformation(tr("Команда добавлена в очередь на исполнение."), parentWindow);
    else
        vexa::showError(lastError, nullptr);
}

void DialogTaskQueue::on_toolButton_NavDel_clicked()
{
    QTableWidget* table = ui->tableWidget_Result;
    // currentRow() is -1 without a selection. The id is checked again here, and a row without one
    // switches the button off instead of sending a request.
    const QTableWidgetItem* id = table->currentRow() >= 0 ? table->item(table->currentRow(), IdColumn) : nullptr;
    if (!id || id->text().isEmpty()) {
        ui->toolButton_NavDel->setEnabled(false);
        return;
    }
    if (!vexa::showConfirmation(tr("Удалить задание из очереди?"), parentWindow))
        return;
    talvix::BusyGuard busy(session, tr("Удаление задания..."));
    transport->setCommand(QStringLiteral("Del_Task"), false);
    // The id travels as the text of its cell, so the Id column must keep the plain number.
    transport->addParamString(QStringLiteral("TaskId"), id->text());
    transport->addParamInt64(QStringLiteral("DeviceId"), deviceId);
    transport->addParamInt64(QStringLiteral("CompanyId"), companyId);
    // The guard is handed over by pointer so that finishQueueChange can end the busy text before
    // it shows the outcome.
    finishQueueChange(transport->sendRequest(base_transport::Interface::ResultOk, 0, QLatin1String(kScript)),
                      tr("Задание удалено."), &busy);
}

void DialogTaskQueue::on_toolButton_NavClear_clicked()
{
    if (!vexa::showConfirmation(tr("Удалить все задания?"), parentWindow))
        return;
    talvix::BusyGuard busy(session, tr("Очистка очереди..."));
    transport->setCommand(QStringLiteral("Clear_Task"), false);
    transport->addParamInt64(QStringLiteral("DeviceId"), deviceId);
    transport->addParamInt64(QStringLiteral("CompanyId"), companyId);
    finishQueueChange(transport->sendRequest(base_transport::Interface::ResultOk, 0, QLatin1String(kScript)),
                      tr("Все задания удалены."), &busy);
}

// The common end of deleting and clearing. A refused request skips the reload, so the table keeps
// its rows and the transport's error is still that of the request; an accepted one whose reload
// fails reports lastError in place of the success text.
void DialogTaskQueue::finishQueueChange(bool sent, const QString& doneText, talvix::BusyGuard* busy)
{
    const bool loaded = sent && loadTaskTable();
    // Every outcome is told after the busy text, so the busy time ends with the work.
    busy->hide();
    if (!sent)
        vexa::showError(transport->errorString(), nullptr);
    else if (!loaded)
        vexa::showError(lastError, nullptr);
    else
        vexa::showInformation(doneText, nullptr);
}
