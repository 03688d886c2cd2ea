#pragma once

#include <QList>
#include <QtGlobal>

class QAction;
class QMenu;
class QObject;
class QWidget;

namespace base_transport {
class Interface;
}

// The device command entries shared by the device command menu and the queue dialog.
// Each entry describes its command in dynamic properties: "cmd" (the command code),
// "value" (the fixed value; absent when the user is asked), "min" and "max" (bounds of an
// asked value), "ed" (its unit) and "resCode" (the only resource code it is shown for).
namespace talvix {

namespace devcmd {

extern const char CmdProperty[];
extern const char ValueProperty[];
extern const char MinProperty[];
extern const char MaxProperty[];
extern const char UnitProperty[];
extern const char ResCodeProperty[];

// Adds one entry per known device command to the menu, each a child of owner.
QList<QAction*> addCommandActions(QMenu* menu, QObject* owner);
// Shows the entries that have no resource code or the given one, hides the others;
// separators stay as they are.
void showForResource(QMenu* menu, int resourceCode);
// The entry's fixed value, or the value the user enters over parent; false when the
// user cancelled.
bool commandValue(const QAction* action, QWidget* parent, int* value);
// Queues the command on the server ("Add_Task"); the transport's error text on false.
bool sendAddTask(base_transport::Interface* transport, qint64 companyId, qint64 deviceId, int command, int value);

} // namespace devcmd

} // namespace talvix
