/*
 * Finds, checks, loads and unloads plug-ins through QPluginLoader, keeping core modules in a map
 * by name and ordinary modules in a vector. Core modules are to be bound before loadModules runs,
 * because an ordinary module is handed that map at init. A listing then filters the vector for one
 * user and remembers the accepted names, which findListedModule consults later. Unloading goes the
 * other way round, ordinary modules before core modules.
 */
#include "ModuleHost.h"

#include "ClientConstants.h"

#include "iface/ModuleInterface.h"
#include "iface/PluginFile.h"
#include "util/FileUtils.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>

ModuleHost::ModuleHost(const QString& folder, QObject* parent)
    : QObject(parent)
    , programFolder(folder)
{
}

ModuleHost::~ModuleHost()
{
    // The modules received the core loaders at init, so they go while those loaders still exist.
    unloadModules();
    unloadCoreModules();
}

QString ModuleHost::coreNotLoadedText(const QString& name)
{
    return tr("Core module not load: %1.").arg(name);
}

QString ModuleHost::coreNotInitialisedText(const QString& name)
{
    return tr("Core module not initialized: %1.").arg(name);
}

// ---- Core modules ----

QString ModuleHost::coreModulePath(const QString& name) const
{
    return programFolder + QLatin1String(client::kModulesDir) + QDir::separator() + talvix::pluginFileName(name);
}

// On success the loader passes to the caller, who must end with keepCore or refuseCore. On failure
// the caller's pointer stays or becomes null, so there is nothing to release.
QObject* ModuleHost::loadCore(const QString& name, QPluginLoader** loader)
{
    const QString path = coreModulePath(name);
    if (!vexa::fileExists(path)) {
        error = tr("Core module not found: %1.").arg(name);
        return nullptr;
    }
    *loader = new QPluginLoader(path);
    QObject* instance = (*loader)->instance();
    if (!instance) {
        // The loader's own text is taken before the loader is deleted and goes on a second line
        // below the general message.
        error = coreNotLoadedText(name) + QLatin1Char('\n') + (*loader)->errorString();
        delete *loader;
        *loader = nullptr;
    }
    return instance;
}

bool ModuleHost::refuseCore(QPluginLoader* loader, const QString& text)
{
    error = text;
    loader->unload();
    delete loader;
    return false;
}

void ModuleHost::keepCore(const QString& name, QPluginLoader* loader)
{
    loader->instance()->setProperty(client::kModuleNameProperty, name);
    cores.insert(name, loader);
}

QObject* ModuleHost::coreInstance(const char* name) const
{
    // An unknown name yields a null pointer from the map, so the result is null instead of a
    // failure.
    QPluginLoader* loader = cores.value(QLatin1String(name));
    return loader ? loader->instance() : nullptr;
}

void ModuleHost::unloadCoreModules()
{
    for (QPluginLoader* loader : qAsConst(cores)) {
        loader->unload();
        delete loader;
    }
    cores.clear();
}

// ---- Module plug-ins ----

void ModuleHost::loadModules(QWidget* owner)
{
    const QDir folder(programFolder + QLatin1String(client::kModulesDir));
    const QFileInfoList files = folder.entryInfoList(QDir::Files, QDir::Unsorted);
    for (const QFileInfo& file : files) {
        // The prefix must match in case while the suffix may be in any case: plug_a.DLL passes
        // where .dll is the suffix, Plug_a.dll does not.
        if (file.fileName().startsWith(QLatin1String(client::kModulePrefix))
            && file.fileName().toLower().endsWith(QLatin1String(talvix::kPluginSuffix)))
            loadModule(file.absoluteFilePath(), owner);
    }
    sortModules();
}

// Every outcome leaves one record, but only an accepted file leaves a loader in modules. The
// signal is emitted just for files that fail to load; the other refusals show up in the records
// alone.
void ModuleHost::loadModule(const QString& path, QWidget* owner)
{
    PluginRecord record;
    record.fileName = QFileInfo(path).fileName();
    auto* loader = new QPluginLoader(path);
    if (!loader->load()) {
        record.outcome = PluginRecord::LoadError;
        record.reason = loader->errorString();
        emit loadFailed(record.reason);
        delete loader;
        pluginRecords.append(record);
        return;
    }
    auto* module = qobject_cast<module::Interface*>(loader->instance());
    if (!module) {
        record.outcome = PluginRecord::WrongInterface;
        record.reason = tr("it is no module plug-in of this program");
        refuse(loader, record);
        return;
    }
    record.moduleName = module->name();
    // Checked before the loader is appended, otherwise the module would find itself and count as a
    // duplicate. Of two files with one name, the first in folder order stays.
    if (findModule(record.moduleName)) {
        record.outcome = PluginRecord::DuplicateName;
        record.reason = tr("a module named %1 is already loaded").arg(record.moduleName);
        refuse(loader, record);
        return;
    }
    modules.append(loader);
    pluginRecords.append(record);
    // The module is already in the vector here, so findModule can find it during its own init, but
    // the name property is set only afterwards.
    module->init(owner, cores);
    loader->instance()->setProperty(client::kModuleNameProperty, record.moduleName);
}

void ModuleHost::refuse(QPluginLoader* loader, PluginRecord record)
{
    loader->unload();
    delete loader;
    pluginRecords.append(record);
}

// The casts need no null check because loadModule appends only loaders whose instance has the
// interface. With orders A 20, B 10, C 20 the result is B, A, C: the stable sort keeps A before C.
void ModuleHost::sortModules()
{
    std::stable_sort(modules.begin(), modules.end(), [](QPluginLoader* a, QPluginLoader* b) {
        return qobject_cast<module::Interface*>(a->instance())->order()
               < qobject_cast<module::Interface*>(b->instance())->order();
    });
}

QVector<PluginRecord> ModuleHost::refusedPlugins() const
{
    QVector<PluginRecord> refused;
    std::copy_if(pluginRecords.cbegin(), pluginRecords.cend(), std::back_inserter(refused),
                 [](const PluginRecord& record) { return record.outcome != PluginRecord::Loaded; });
    return refused;
}

// The index must lie within 0 to moduleCount() - 1; it is a position in the sorted vector, so
// sorting or unloading makes older indexes stale.
module::Interface* ModuleHost::moduleAt(int index) const
{
    return qobject_cast<module::Interface*>(modules.at(index)->instance());
}

module::Interface* ModuleHost::findModule(const QString& name) const
{
    for (int i = 0; i < modules.size(); ++i) {
        if (moduleAt(i)->name() == name)
            return moduleAt(i);
    }
    return nullptr;
}

QStringList ModuleHost::moduleNames() const
{
    QStringList names;
    for (int i = 0; i < modules.size(); ++i)
        names.append(moduleAt(i)->name());
    return names;
}

// ---- Listing ----

bool ModuleHost::gatePasses(const QString& name, const Listing& listing)
{
    // Both flags are needed: a login without a session counts as logged out for every gate below.
    const bool loggedIn = listing.loggedIn && listing.hasSession;
    const int userType = listing.user.userType;
    if (name == QLatin1String(client::kReportSheetsModule)) {
        // The server is required of everyone; after that one of three is enough: a low enough user
        // type, the company's id or its name.
        return loggedIn && listing.serverUrl.contains(QLatin1String(client::kReferenceServer))
               && (userType <= client::kSystemWideMaxType || listing.company.companyId == client::kReportCompanyId
                   || listing.company.companyName == QString::fromUtf8(client::kReportCompanyName));
    }
    if (name == QLatin1String(client::kRawDataModule))
        return loggedIn && userType <= client::kRawDataMaxType;
    for (const char* diagnostics : client::kDiagnosticsModules) {
        if (name == QLatin1String(diagnostics))
            return loggedIn && userType <= client::kDiagnosticsMaxType;
    }
    // Names without a gate pass even when logged out, which leaves the decision to the module's
    // own isAllowed.
    return true;
}

// Starts afresh on each call. The indexes refer to the full vector, not to the listing: with three
// modules and the second refused, the result is 0 and 2.
QVector<int> ModuleHost::listModules(const Listing& listing)
{
    listed.clear();
    QVector<int> indexes;
    for (int i = 0; i < modules.size(); ++i) {
        module::Interface* module = moduleAt(i);
        const QString name = module->name();
        // A module whose gate fails is not asked, and one that fails either test is not handed the
        // user.
        if (!gatePasses(name, listing) || !module->isAllowed(listing.user.userType, listing.loggedIn))
            continue;
        module->setUser(listing.user, listing.company);
        listed.append(name);
        indexes.append(i);
    }
    return indexes;
}

module::Interface* ModuleHost::findListedModule(const QString& name) const
{
    return listed.contains(name) ? findModule(name) : nullptr;
}

// ---- Stopping and unloading ----

void ModuleHost::stopModules()
{
    for (int i = 0; i < modules.size(); ++i)
        moduleAt(i)->stop();
}

void ModuleHost::cancelModules()
{
    for (int i = 0; i < modules.size(); ++i)
        moduleAt(i)->cancel();
}

void ModuleHost::unloadModules()
{
    while (!modules.isEmpty()) {
        // Taken out of the vector before it is unloaded, so no lookup can reach a loader that is
        // going away. The last in order goes first.
        QPluginLoader* loader = modules.takeLast();
        loader->unload();
        delete loader;
    }
    listed.clear();
}
