#pragma once

#include <QObject>
#include <QString>

class ModuleHost;
class QJsonObject;
class QWidget;

namespace base_session {
class Interface;
}
namespace base_transport {
class Interface;
}
namespace base_upgrade {
class Interface;
}
namespace base_tableexport {
class Interface;
}

// The core modules the client binds through the module host for its window: first the
// session profile, without which the client does not start, then the transport, the
// updater and the table export. Their requests to the window come out as this object's
// signals.
class CoreModules : public QObject
{
    Q_OBJECT

public:
    // The window is the one the modules open their dialogs over; the program folder
    // ends with the platform's separator.
    CoreModules(ModuleHost* host, QWidget* window, const QString& programFolder);

    QString lastError() const { return error; }

    // The profile named by the first argument after the program's that is "--profile="
    // followed by a name; "default" without one.
    static QString profileNameFromArguments(const QStringList& arguments);
    // The session profile of the profile the command line names; false with lastError set.
    bool bindSession();
    // Each is tried whatever the others gave; false with the last failure's text as lastError.
    bool bindOthers();

    base_session::Interface* session() const { return sessionModule; }
    base_transport::Interface* transport() const { return transportModule; }
    base_upgrade::Interface* upgrade() const { return upgradeModule; }

    // Asks each bound core module to stop what it is doing.
    void cancel();
    void unload();

signals:
    void showBusy(const QString& text);
    void hideBusy();
    void callModule(const QString& name, const QJsonObject& parameters);
    void logoutNow();
    void exitNow();
    void exitWithoutConfirm();
    // The transport could not renew the user's session.
    void sessionUpdError(const QString& error);

private:
    template <typename Interface, typename Init> bool bind(const char* name, Interface** member, Init init);

    ModuleHost* host;
    QWidget* window;
    QString programFolder;
    QString error;
    base_session::Interface* sessionModule = nullptr;
    base_transport::Interface* transportModule = nullptr;
    base_upgrade::Interface* upgradeModule = nullptr;
    base_tableexport::Interface* tableExportModule = nullptr;
};
