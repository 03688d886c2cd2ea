#pragma once

#include <QMenu>
#include <QObject>
#include <QPointer>

class QPoint;
class QWidget;

namespace base_session {
class Interface;
}
namespace base_transport {
class Interface;
}

namespace talvix {

// The context menu of device commands that a form offers for the device in its current
// row: queues the chosen command on the server and opens the device's command queue.
// The target device is kept in the dynamic properties "companyId" and "deviceId" (64-bit),
// absent until the first showMenu; until then every entry does nothing.
class DevCmd : public QObject
{
    Q_OBJECT

public:
    DevCmd(QObject* parent, base_session::Interface* session, base_transport::Interface* transport,
           QWidget* parentWindow);

    // Pops the menu up for one device; nothing while the menu is already open.
    void showMenu(qint64 companyId, qint64 deviceId, int resourceCode, const QPoint& position);
    // The menu itself, for the forms' tests and tool buttons.
    QMenu* menu() { return &commandMenu; }

public slots:
    void on_MenuAction_Triggered(bool triggered);

private:
    void openQueue(qint64 companyId, qint64 deviceId);

    base_session::Interface* session;
    base_transport::Interface* transport;
    QMenu commandMenu;
    QPointer<QWidget> parentWindow;
};

} // namespace talvix
