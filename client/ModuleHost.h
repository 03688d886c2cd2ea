#pragma once

#include "PluginRecord.h"

#include "iface/CompanyInfo.h"
#include "iface/UserInfo.h"

#include <QMap>
#include <QObject>
#include <QPluginLoader>
#include <QStringList>
#include <QVector>

class QWidget;

namespace module {
class Interface;
}

// The client's plug-ins without any window: binds the core modules, loads the module
// plug-ins of the program folder's modules folder (interface check, one module per name,
// sorted by order), keeps for each file what became of it, decides which modules are
// listed for the user and unloads them all again.
class ModuleHost : public QObject
{
    Q_OBJECT

public:
    // Who is logged in where, for the listing gates.
    struct Listing
    {
        bool loggedIn = false;
        bool hasSession = false;
        QString serverUrl;
        UserInfo user;
        CompanyInfo company;
    };

    // The program folder ends with the platform's separator.
    explicit ModuleHost(const QString& programFolder, QObject* parent = nullptr);
    ~ModuleHost() override;

    QString lastError() const { return error; }

    // Loads the core module of that name, checks its interface and name and initialises
    // it with init; null with lastError set, the module unloaded again.
    template <typename Interface, typename Init> Interface* bindCoreModule(const char* name, Init init);
    QObject* coreInstance(const char* name) const;
    const QMap<QString, QPluginLoader*>& coreModules() const { return cores; }
    void unloadCoreModules();

    // Loads every "plug_" file of the modules folder, initialises each accepted module
    // with owner as its host and sorts them by order, equal orders keeping the folder's.
    void loadModules(QWidget* owner);
    const QVector<QPluginLoader*>& loaders() const { return modules; }
    const QVector<PluginRecord>& records() const { return pluginRecords; }
    QVector<PluginRecord> refusedPlugins() const;
    int moduleCount() const { return modules.size(); }
    module::Interface* moduleAt(int index) const;
    module::Interface* findModule(const QString& name) const;
    QStringList moduleNames() const;

    // Whether the extra conditions of a module's name let it be listed.
    static bool gatePasses(const QString& name, const Listing& listing);
    // Lists the modules the user may use, hands each the user and returns their indexes.
    QVector<int> listModules(const Listing& listing);
    void clearListing() { listed.clear(); }
    // The module of that name when it is listed for the user, so that it may be opened.
    module::Interface* findListedModule(const QString& name) const;

    void stopModules();
    void cancelModules();
    void unloadModules();

    static QString coreNotLoadedText(const QString& name);
    static QString coreNotInitialisedText(const QString& name);

signals:
    // A plug-in file that could not be loaded, with the loader's text.
    void loadFailed(const QString& text);

private:
    QString coreModulePath(const QString& name) const;
    QObject* loadCore(const QString& name, QPluginLoader** loader);
    bool refuseCore(QPluginLoader* loader, const QString& text);
    void keepCore(const QString& name, QPluginLoader* loader);
    void loadModule(const QString& path, QWidget* owner);
    void refuse(QPluginLoader* loader, PluginRecord record);
    void sortModules();

    QString programFolder;
    QString error;
    QMap<QString, QPluginLoader*> cores;
    QVector<QPluginLoader*> modules;
    QVector<PluginRecord> pluginRecords;
    QStringList listed;
};

template <typename Interface, typename Init> Interface* ModuleHost::bindCoreModule(const char* moduleName, Init init)
{
    const QString name = QLatin1String(moduleName);
    QPluginLoader* loader = nullptr;
    QObject* instance = loadCore(name, &loader);
    if (!instance)
        return nullptr;
    auto* core = qobject_cast<Interface*>(instance);
    if (!core || core->name() != name) {
        refuseCore(loader, tr("Core module not correct: %1.").arg(name));
        return nullptr;
    }
    if (!init(core)) {
        refuseCore(loader, coreNotInitialisedText(name));
        return nullptr;
    }
    keepCore(name, loader);
    return core;
}
