/*
 * Runs a module test's start-up steps in a fixed order and stops at the first failure, whose
 * reason ends up in *why: available() writes its own, the later steps take theirs from here or
 * from the host.
 */
#include "testkit/ModuleUnderTest.h"

#include "testkit/PluginHost.h"
#include "testkit/StandinServer.h"
#include "testkit/Translation.h"

namespace talvix {
namespace test {

namespace {

bool loadCores(PluginHost* host, const StandinServer& server, CoreModules cores)
{
    if (cores == CoreModules::All)
        return host->loadCoreModules(server.url(QString()));
    // && keeps the order: loadTransport refuses to work until the session is loaded. The empty
    // script name gives the scope's base address.
    return host->loadSession() && host->loadTransport(server.url(QString()));
}

} // namespace

module::Interface* loadModuleUnderTest(PluginHost* host, const StandinServer& server, QTranslator* translator,
                                       const QString& pluginFile, QString* why, CoreModules cores)
{
    if (!StandinServer::available(why))
        return nullptr;
    if (!installProgramTranslation(translator)) {
        *why = QStringLiteral("no program translation");
        return nullptr;
    }
    if (!loadCores(host, server, cores)) {
        *why = host->error();
        return nullptr;
    }
    module::Interface* module = host->loadModule(pluginFile);
    if (!module)
        *why = host->error();
    return module;
}

} // namespace test
} // namespace talvix
