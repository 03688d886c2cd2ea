/*
 * Sets up what a whole test program shares: the server scope, the translation and the host with
 * its loaded modules. startBench comes first, since it loads the core modules, and loadModules
 * then adds client modules under their names. Both stop at the first failure and keep its reason.
 */
#include "testkit/ListHostBench.h"

#include "testkit/Translation.h"

#include <QCoreApplication>
#include <QTest>

namespace talvix {
namespace test {

// Program "lists" running as process 4711 gets the scope "lists-4711", so two runs at once do not
// share one.
ListHostBench::ListHostBench()
    : server(QStringLiteral("%1-%2").arg(QCoreApplication::applicationName()).arg(QCoreApplication::applicationPid()))
{
}

bool ListHostBench::startBench(CoreModules cores)
{
    if (!StandinServer::available(&lastError))
        return false;
    if (!installProgramTranslation(&translator)) {
        lastError = QStringLiteral("The program's translation did not load.");
        return false;
    }
    const QString url = server.url(QString());
    const bool loaded =
        cores == CoreModules::All ? host.loadCoreModules(url) : host.loadSession() && host.loadTransport(url);
    if (!loaded)
        lastError = host.error();
    return loaded;
}

bool ListHostBench::loadModules(QStringList files)
{
    files.removeDuplicates();
    for (const QString& file : qAsConst(files)) {
        module::Interface* loaded = host.loadClientModule(file);
        if (!loaded) {
            lastError = host.error();
            return false;
        }
        // Modules loaded before a later file fails stay in the map.
        modules.insert(loaded->name(), loaded);
    }
    return true;
}

void ListHostBench::verifyExportedOnce(const QString& title, const QString& header, int rows) const
{
    const QVariantList calls = host.tableExportObject()->property("calls").toList();
    // Guards first() below, which must not be called on an empty list.
    QCOMPARE(calls.size(), 1);
    const QVariantMap call = calls.first().toMap();
    QCOMPARE(call.value(QStringLiteral("title")).toString(), title);
    QCOMPARE(call.value(QStringLiteral("header")).toString(), header);
    QCOMPARE(call.value(QStringLiteral("rows")).toInt(), rows);
}

} // namespace test
} // namespace talvix
