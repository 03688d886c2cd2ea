#pragma once

#include <QString>

class QTranslator;

namespace module {
class Interface;
}

namespace talvix {
namespace test {

class PluginHost;
class StandinServer;

// The core modules a module's test loads: all three, as the client hands them to module
// plug-ins, or the session and the transport alone.
enum class CoreModules { All, SessionAndTransport };

// What a module plug-in's test program loads before its first test, as the client does: the
// program's translation, the core modules with the transport pointed at the stand-in
// server's scope, then the plug-in file (pluginPath() of the test's plug-in). Null, with
// the reason in *why, when the stand-in server is not running or a step fails.
module::Interface* loadModuleUnderTest(PluginHost* host, const StandinServer& server, QTranslator* translator,
                                       const QString& pluginFile, QString* why, CoreModules cores = CoreModules::All);

} // namespace test
} // namespace talvix
