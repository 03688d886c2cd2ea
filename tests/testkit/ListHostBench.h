#pragma once

#include "testkit/ModuleUnderTest.h"
#include "testkit/PluginHost.h"
#include "testkit/StandinServer.h"

#include <QMap>
#include <QString>
#include <QStringList>
#include <QTranslator>

namespace talvix {
namespace test {

// What a test program of list and catalogue modules keeps from its first test to its
// last: a scope of the stand-in server of its own, the program's translation and the
// plug-in host. The test class derives from it beside QObject, so that its tests go on
// saying server and host:
//
//     class StagingTest : public QObject, private ListHostBench
//     ...
//     void StagingTest::initTestCase()
//     {
//         QVERIFY2(startBench(), qPrintable(benchError()));
//         staging = host.loadModule(pluginPath(QStringLiteral("plug_staging")));
//         ...
class ListHostBench
{
protected:
    // The scope is named after the test program and its process.
    ListHostBench();

    // The stand-in server running, the program's translation installed and the core
    // modules loaded with the transport pointed at this scope. False, with the reason in
    // benchError().
    bool startBench(CoreModules cores = CoreModules::All);
    QString benchError() const { return lastError; }

    // Loads each module plug-in file once and initialises its module as the client does,
    // into modules by the module's name. False, with the reason in benchError().
    bool loadModules(QStringList files);

    // Since the recorded exports were last cleared the table went to the export once, with
    // the title, the header and the number of rows. Fails the running test through QTest's
    // macros.
    void verifyExportedOnce(const QString& title, const QString& header, int rows) const;

    StandinServer server;
    PluginHost host;
    QMap<QString, module::Interface*> modules;

private:
    QTranslator translator;
    QString lastError;
};

} // namespace test
} // namespace talvix
