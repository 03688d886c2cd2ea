/*
 * Builds a popup menu of device commands and passes the chosen one to the server's queue. showMenu
 * stores the target ids in the object's dynamic properties and filters the entries by resource;
 * the slot reads the ids back when an entry is triggered, so they must be set before a choice can
 * act. Command entries and the queue entry share that slot and are told apart by their properties.
 */
#include "frame/DevCmd.h"

#include "frame/BusyGuard.h"
#include "frame/DeviceCommands.h"
#include "frame/DialogTaskQueue.h"

#include "iface/BaseSessionInterface.h"
#include "iface/BaseTransportInterface.h"

#include "gui/GuiHelpers.h"

#include <QAction>
#include <QWidget>

namespace talvix {

namespace {

const char kCompanyProperty[] = "companyId";
const char kDeviceProperty[] = "deviceId";
const char kQueueProperty[] = "queue";

} // namespace

DevCmd::DevCmd(QObject* parent, base_session::Interface* sessionModule, base_transport::Interface* transportModule,
               QWidget* window)
    : QObject(parent)
    , session(sessionModule)
    , transport(transportModule)
    , parentWindow(window)
{
    const QList<QAction*> actions = devcmd::addCommandActions(&commandMenu, this);
    for (QAction* action : actions)
        connect(action, &QAction::triggered, this, &DevCmd::on_MenuAction_Triggered);
    commandMenu.addSeparator();
    auto* queue = new QAction(tr("Очередь заданий для этого прибора..."), this);
    // This entry has no resource code, so showForResource leaves it visible whatever the device
    // measures.
    queue->setProperty(kQueueProperty, true);
    commandMenu.addAction(queue);
    connect(queue, &QAction::triggered, this, &DevCmd::on_MenuAction_Triggered);
}

void DevCmd::showMenu(qint64 companyId, qint64 deviceId, int resourceCode, const QPoint& position)
{
    // The ids must stay those the open menu was shown for, or a choice would go to another device.
    if (commandMenu.isVisible())
        return;
    setProperty(kCompanyProperty, companyId);
    setProperty(kDeviceProperty, deviceId);
    devcmd::showForResource(&commandMenu, resourceCode);
    commandMenu.popup(position);
}

void DevCmd::on_MenuAction_Triggered(bool)
{
    const QVariant company = property(kCompanyProperty);
    const QVariant device = property(kDeviceProperty);
    // sender() is null when the slot is called directly instead of by a signal.
    auto* action = qobject_cast<QAction*>(sender());
    if (!company.isValid() || !device.isValid() || !action)
        return;
    if (action->property(kQueueProperty).toBool()) {
        openQueue(company.toLongLong(), device.toLongLong());
        return;
    }
    const QVariant command = action->property(devcmd::CmdProperty);
    if (!command.isValid())
        return;
    // Asked before the busy text appears; a cancelled input ends here with nothing sent.
    int value = 0;
    if (!devcmd::commandValue(action, parentWindow, &value))
        return;
    BusyGuard busy(session, tr("Сохранение команды в очередь"));
    const bool queued =
        devcmd::sendAddTask(transport, company.toLongLong(), device.toLongLong(), command.toInt(), value);
    busy.hide();
    if (queued)
        vexa::showInformation(tr("Команда добавлена в очередь на исполнение."), parentWindow);
    else
        vexa::showError(transport->errorString(), parentWindow);
}

void DevCmd::openQueue(qint64 companyId, qint64 deviceId)
{
    // Loaded while still hidden, so a failed load shows the error alone and no empty dialog.
    auto* dialog = new DialogTaskQueue(parentWindow, session, transport, deviceId, companyId);
    BusyGuard busy(session, tr("Получение данных..."));
    const bool loaded = dialog->updateTaskTable();
    busy.hide();
    if (loaded) {
        dialog->show();
        return;
    }
    vexa::showError(dialog->lastErrorText(), parentWindow);
    // The dialog deletes itself on close.
    dialog->close();
}

} // namespace talvix
