#pragma once

#include "testkit/PluginHost.h"
#include "testkit/StandinServer.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QString>
#include <QStringList>
#include <QTranslator>

class QWidget;

namespace talvix {
namespace test {

// The base of a test of a module's editor Form (an address, an object, a LoRa device, a
// batch of meters, subscribers or accounts): the test's scope of the stand-in server, the
// program's translation, the plug-in host with the core modules and the editor plug-in,
// opened for one account type of one organisation. A test class derives from it next to
// QObject:
//
//     class AccountEditTest : public QObject, protected EditorFixture
//
// The checks fail the running test through QTest's macros.
class EditorFixture
{
protected:
    enum class CoreModules { SessionAndTransport, WithTableExport };

    // scope: the test's scope of the stand-in server; the account type and organisation
    // open() gives the editor's user.
    EditorFixture(const QString& scope, quint16 accountType, qint64 companyId);

    // For initTestCase: the translation, the core modules and the editor plug-in file
    // (pluginPath()); false, with the reason in lastError(), when the stand-in server is
    // not running or a module does not load.
    bool startEditor(const QString& pluginFile, CoreModules modules);
    QString lastError() const { return failure; }

    // The editor's Form for the fixture's user, or for a user of the given account type of
    // the fixture's organisation; null when the editor refuses.
    QWidget* open(const QJsonObject& parameters);
    QWidget* open(const QJsonObject& parameters, quint16 accountType);

    // The columns of an access table: "accountType", "loggedIn" and "allowed".
    static void addAccessColumns();
    // The editor answers the current access row, and gives its name and title.
    void verifyAccess(const QString& name, const QString& title);
    // The columns of a table of refused openings: "parameters" and "events".
    static void addRefusedOpeningColumns();
    // Opened with the current row's "parameters", the editor refuses, the user sees the
    // row's "events" and nothing is sent.
    void verifyRefusedOpening();
    // The columns of a table of failed loads: the reply "rule" and the "error" shown.
    static void addFailedLoadColumns();
    // The failed loads every editor shows alike: a row that is no object, and a refusal.
    static void addMalformedAndRefusedLoadRows();
    // With the current row's "rule" answering the load command, the editor opened with the
    // parameters refuses, showing the row's "error" after the busy text.
    void verifyFailedLoad(const QString& command, const QJsonObject& parameters);
    // Cancel closes the open form and sends nothing.
    void verifyCancelCloses(QWidget* form);

    // What the user sees opening the list file through the form's Open button, the file
    // dialog answered with the path.
    QStringList openListFile(QWidget* form, const QString& path);

    // Clicks the form's button of the object name.
    static void click(QWidget* form, const char* button);
    // Clicks the button and delivers the deferred deletes; true when the form is gone.
    static bool clickAndClose(QWidget* form, const char* button);
    // Saves the batch page, confirming the question and declining the report file; the
    // records sent in the request's data part, empty when the form stayed open.
    QJsonArray saveBatch(QWidget* form);

    StandinServer server;
    QTranslator translator;
    PluginHost host;
    module::Interface* editor = nullptr;

private:
    quint16 openAccountType;
    qint64 openCompanyId;
    QString failure;
};

} // namespace test
} // namespace talvix
