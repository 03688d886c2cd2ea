#pragma once

#include "iface/BaseSessionInterface.h"
#include "iface/BaseTableexportInterface.h"
#include "iface/BaseTransportInterface.h"
#include "iface/ModuleInterface.h"
#include "iface/PluginFile.h"

#include "widgets/DialogResponder.h"

#include <QJsonObject>
#include <QMap>
#include <QPluginLoader>
#include <QStringList>
#include <QTemporaryDir>
#include <QWidget>

#include <memory>

namespace talvix {
namespace test {

// Loads plug-ins the way the client does, for tests of module plug-ins: the real
// base_session with a profile in a temporary folder, the real base_transport pointed at
// a server address, and a recording stand-in of base_tableexport. The loaded core
// modules form the map the client hands to module plug-ins. Plug-in objects live once
// per process: keep one host for a whole test program.
class PluginHost
{
public:
    PluginHost();
    ~PluginHost();

    // Each false with the reason in error().
    bool loadSession();
    bool loadTransport(const QString& serverUrl);
    bool loadTableExport();
    // The three core modules a module plug-in expects, as the client loads them.
    bool loadCoreModules(const QString& serverUrl);
    // A module plug-in file; null with the reason in error().
    module::Interface* loadModule(const QString& fileName);
    // A module plug-in file, its module initialised as the client does: over window(),
    // with the loaded core modules. Null with the reason in error().
    module::Interface* loadClientModule(const QString& fileName);
    // Opens a Form of the module as the client does for a user of the account type (and,
    // for an organisation's account, of the organisation): init with the core modules
    // (all loaded ones when none are given), setUser, createWidget over window(). Null
    // when the module refuses; the caller owns the Form.
    QWidget* openForm(module::Interface* module, quint16 accountType, qint64 companyId = 0,
                      const QJsonObject& parameters = QJsonObject());
    QWidget* openForm(module::Interface* module, quint16 accountType, qint64 companyId,
                      const QMap<QString, QPluginLoader*>& coreModules, const QJsonObject& parameters = QJsonObject());
    // The same for the given records, as a test that needs the user's login, contacts or
    // password digest sets them; formUser gives the record openForm uses.
    QWidget* openForm(module::Interface* module, const UserInfo& user, const CompanyInfo& company,
                      const QJsonObject& parameters = QJsonObject());
    static UserInfo formUser(quint16 accountType);

    QString error() const { return lastError; }

    // The core modules loaded so far, by name.
    QMap<QString, QPluginLoader*> coreModules() const;
    base_session::Interface* session() const;
    base_transport::Interface* transport() const;
    base_tableexport::Interface* tableExport() const;
    QObject* sessionObject() const;
    // The recording export module: its "calls" and its answers (see RecordingTableExport).
    QObject* tableExportObject() const;

    // The client's main window stand-in: the parent of module forms and their boxes.
    QWidget* window() { return &mainWindow; }

    static QString moduleDir();
    static QString testModuleDir();

private:
    QPluginLoader* load(const QString& name, const QString& path);

    QTemporaryDir dir;
    QWidget mainWindow;
    QMap<QString, QPluginLoader*> loaders;
    QList<QPluginLoader*> moduleLoaders;
    QString lastError;
};

// What the user would have seen, in order: busy texts ("busy: <text>", "hide"), message
// boxes ("<caption>: <text>"), file dialogs ("file: <caption>"), modal dialogs
// ("dialog: <title>") and the ending of the application ("quit"). Boxes are answered
// with the button of the given text, or the standard button of that name ("No"), and
// with the default button when they have neither; file dialogs
// with the given path (cancelled without one); dialogs by the dialog answer function,
// rejected without one.
class UserLog : public QObject
{
    Q_OBJECT

public:
    // session: the session module's object, whose busy signals are recorded (may be null).
    explicit UserLog(QObject* session);

    void answerBoxesWith(const QString& buttonText);
    // The filter is the one the user picks in the dialog; empty keeps the one offered first.
    void answerFilesWith(const QString& path, const QString& filter = QString());
    void setDialogAnswer(vexa::DialogResponder::DialogAnswer answer);
    void clear();

    QStringList events() const { return log; }
    // Events of the given kind prefix ("busy", "hide", a caption such as "Ошибка").
    QStringList eventsOf(const QString& prefix) const;
    const QList<vexa::MessageBoxRequest>& boxes() const { return responder.messageBoxes(); }
    const QList<vexa::FileDialogRequest>& fileDialogs() const { return responder.fileDialogs(); }

private slots:
    void onShowBusy(const QString& text);
    void onHideBusy();

private:
    QStringList log;
    QString buttonText;
    QString filePath;
    QString fileFilter;
    vexa::DialogResponder::DialogAnswer dialogAnswer;
    vexa::DialogResponder responder;
};

// The file of a plug-in built for a test declared with talvix_plugin_test.
#ifdef TALVIX_TEST_PLUGIN_DIR
inline QString pluginPath(const QString& name)
{
    return QStringLiteral(TALVIX_TEST_PLUGIN_DIR "/") + pluginFileName(name);
}
#endif

// The child of root with the object name; null when there is none.
template <typename Widget> Widget* findWidget(const QObject* root, const QString& objectName)
{
    return root->findChild<Widget*>(objectName);
}

} // namespace test
} // namespace talvix
