/*
 * Binds the core modules by name and keeps their interface pointers, null for one that is not
 * bound. bindSession has to run before bindOthers, because the other modules are initialised with
 * the session pointer it stores. Signals of the plug-in instances are relayed one to one as this
 * object's own.
 */
#include "CoreModules.h"

#include "ClientConstants.h"
#include "ModuleHost.h"

#include "iface/BaseSessionInterface.h"
#include "iface/BaseTableexportInterface.h"
#include "iface/BaseTransportInterface.h"
#include "iface/BaseUpgradeInterface.h"

#include <QCoreApplication>
#include <QWidget>

CoreModules::CoreModules(ModuleHost* moduleHost, QWidget* mainWindow, const QString& folder)
    : QObject(mainWindow)
    , host(moduleHost)
    , window(mainWindow)
    , programFolder(folder)
{
}

// The host's result is stored even when it is null, so a failed bind leaves no stale pointer. The
// error text is copied only on failure, so a later success does not wipe out an earlier module's
// error.
template <typename Interface, typename Init> bool CoreModules::bind(const char* name, Interface** member, Init init)
{
    *member = host->bindCoreModule<Interface>(name, init);
    if (!*member)
        error = host->lastError();
    return *member != nullptr;
}

QString CoreModules::profileNameFromArguments(const QStringList& arguments)
{
    const QLatin1String option(client::kProfileOption);
    // The program's own name is skipped. From "--profile=test" the ten characters of the option
    // are cut and "test" remains; a bare "--profile=" fails the length test and the search goes
    // on.
    for (const QString& argument : arguments.mid(1)) {
        if (argument.length() > option.size() && argument.startsWith(option))
            return argument.mid(option.size());
    }
    return QLatin1String(client::kDefaultProfile);
}

bool CoreModules::bindSession()
{
    const QString profile = profileNameFromArguments(QCoreApplication::arguments());
    if (!bind(client::kSessionModule, &sessionModule,
              [this, &profile](base_session::Interface* core) { return core->init(window, programFolder, profile); }))
        return false;
    QObject* instance = host->coreInstance(client::kSessionModule);
    // The instance is known only as a QObject, so these connections are matched by their text at
    // run time. A signature that differs from the plug-in's compiles, gives just a warning when it
    // runs, and the signal never arrives.
    connect(instance, SIGNAL(showBusy(QString)), this, SIGNAL(showBusy(QString)));
    connect(instance, SIGNAL(hideBusy()), this, SIGNAL(hideBusy()));
    connect(instance, SIGNAL(callModule(QString, QJsonObject)), this, SIGNAL(callModule(QString, QJsonObject)));
    connect(instance, SIGNAL(logoutNow()), this, SIGNAL(logoutNow()));
    connect(instance, SIGNAL(exitNow()), this, SIGNAL(exitNow()));
    connect(instance, SIGNAL(exitWithoutConfirm()), this, SIGNAL(exitWithoutConfirm()));
    return true;
}

bool CoreModules::bindOthers()
{
    // Each result gets a variable of its own; joining the calls themselves with && would skip the
    // later modules after a failure.
    const bool transportBound = bind(client::kTransportModule, &transportModule,
                                     [this](base_transport::Interface* core) { return core->init(sessionModule); });
    if (transportBound)
        connect(host->coreInstance(client::kTransportModule), SIGNAL(sessionUpdError(QString)), this,
                SIGNAL(sessionUpdError(QString)));
    const bool upgradeBound = bind(client::kUpgradeModule, &upgradeModule, [this](base_upgrade::Interface* core) {
        return core->init(window, sessionModule, QCoreApplication::applicationVersion());
    });
    const bool tableExportBound =
        bind(client::kTableExportModule, &tableExportModule,
             [this](base_tableexport::Interface* core) { return core->init(window, sessionModule); });
    return transportBound && upgradeBound && tableExportBound;
}

void CoreModules::cancel()
{
    if (sessionModule)
        sessionModule->cancel();
    if (transportModule)
        transportModule->cancel();
    if (tableExportModule)
        tableExportModule->cancel();
    if (upgradeModule)
        upgradeModule->cancel();
}

void CoreModules::unload()
{
    host->unloadCoreModules();
    // The pointers must not outlive the plug-ins; once null, they make cancel and the accessors'
    // users treat the modules as absent.
    sessionModule = nullptr;
    transportModule = nullptr;
    upgradeModule = nullptr;
    tableExportModule = nullptr;
}
