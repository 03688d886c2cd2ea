/*
 * Keeps the core plug-in loaders in a map by name and hands a copy of that map to each module it
 * initialises. The session has to come first, since the transport and the table export are both
 * initialised with it. A step that fails returns false or null and leaves its reason in lastError.
 * UserLog stands apart from the host: it listens to the session's busy signals and to the dialog
 * responder and appends what they report to one list, in order of arrival. The answers it gives
 * are read when a box or dialog opens, so a test sets them before the action that opens it.
 */
#include "testkit/PluginHost.h"

#include "iface/PluginFile.h"

#include <QDialog>
#include <QDir>
#include <QFile>
#include <QMessageBox>
#include <QMetaEnum>

namespace talvix {
namespace test {

namespace {

const char kSessionName[] = "base_session";
const char kTransportName[] = "base_transport";
const char kTableExportName[] = "base_tableexport";
// The user of Forms opened by openForm.
const qint64 kFormUserId = 17;

// Null both for a null loader, which loaders.value() gives for a name not loaded, and for a
// plug-in whose root object does not implement the interface.
template <typename Interface> Interface* instanceOf(QPluginLoader* loader)
{
    return loader ? qobject_cast<Interface*>(loader->instance()) : nullptr;
}

} // namespace

PluginHost::PluginHost()
{
    QDir().mkpath(dir.filePath(QStringLiteral("app/bin")));
    QDir().mkpath(dir.filePath(QStringLiteral("home")));
    // Set before a plug-in is loaded, so that on Unix code asking Qt for the home or data folder
    // lands in the temporary folder and not in the real user's profile.
    qputenv("HOME", QFile::encodeName(dir.filePath(QStringLiteral("home"))));
    qputenv("XDG_DATA_HOME", QFile::encodeName(dir.filePath(QStringLiteral("xdg"))));
}

PluginHost::~PluginHost()
{
    // Deleting a QPluginLoader does not unload its library: without an explicit unload() the
    // plug-in stays in memory until the process ends.
    qDeleteAll(moduleLoaders);
    qDeleteAll(loaders);
}

QString PluginHost::moduleDir()
{
    return QStringLiteral(TALVIX_KIT_BINARY_DIR "/bin/modules/");
}

QString PluginHost::testModuleDir()
{
    return QStringLiteral(TALVIX_KIT_BINARY_DIR "/tests/modules/");
}

QPluginLoader* PluginHost::load(const QString& name, const QString& path)
{
    auto* loader = new QPluginLoader(path);
    // instance() loads the library and creates the root object, so a bad file shows up here. The
    // error text is copied before the loader that holds it is deleted, and only a working loader
    // enters the map.
    if (!loader->instance()) {
        lastError = loader->errorString();
        delete loader;
        return nullptr;
    }
    loaders.insert(name, loader);
    return loader;
}

bool PluginHost::loadSession()
{
    QPluginLoader* loader =
        load(QLatin1String(kSessionName), moduleDir() + pluginFileName(QLatin1String(kSessionName)));
    if (!loader)
        return false;
    auto* session = instanceOf<base_session::Interface>(loader);
    if (!session || !session->init(&mainWindow, dir.filePath(QStringLiteral("app/bin/")), QString())) {
        lastError = QStringLiteral("base_session did not initialise");
        return false;
    }
    return true;
}

bool PluginHost::loadTransport(const QString& serverUrl)
{
    if (!session()) {
        lastError = QStringLiteral("load base_session before base_transport");
        return false;
    }
    // The transport is given no address of its own, just the session, so the address goes into the
    // session before init.
    session()->setServerUrl(serverUrl);
    QPluginLoader* loader =
        load(QLatin1String(kTransportName), moduleDir() + pluginFileName(QLatin1String(kTransportName)));
    if (!loader)
        return false;
    auto* transport = instanceOf<base_transport::Interface>(loader);
    if (!transport || !transport->init(session())) {
        lastError = QStringLiteral("base_transport did not initialise");
        return false;
    }
    return true;
}

bool PluginHost::loadCoreModules(const QString& serverUrl)
{
    // Stops at the first step that fails, so lastError still holds that step's reason.
    return loadSession() && loadTransport(serverUrl) && loadTableExport();
}

bool PluginHost::loadTableExport()
{
    // The key is the real module's name but the file is the recording one from the test folder, so
    // a lookup of base_tableexport in the map finds the recorder.
    QPluginLoader* loader =
        load(QLatin1String(kTableExportName), testModuleDir() + pluginFileName(QStringLiteral("test_tableexport")));
    if (!loader)
        return false;
    auto* exporter = instanceOf<base_tableexport::Interface>(loader);
    if (!exporter || !exporter->init(&mainWindow, session())) {
        lastError = QStringLiteral("the recording table export did not initialise");
        return false;
    }
    return true;
}

module::Interface* PluginHost::loadModule(const QString& fileName)
{
    auto* loader = new QPluginLoader(fileName);
    auto* module = qobject_cast<module::Interface*>(loader->instance());
    if (!module) {
        // A non-null instance here means that the file loaded but its object is of another kind, a
        // case the loader does not count as an error. The text is made before the loader is
        // deleted.
        lastError = loader->instance() ? QStringLiteral("not a module plug-in: ") + fileName : loader->errorString();
        delete loader;
        return nullptr;
    }
    // Kept out of the loaders map, so coreModules() does not offer one module to another.
    moduleLoaders << loader;
    return module;
}

module::Interface* PluginHost::loadClientModule(const QString& fileName)
{
    module::Interface* module = loadModule(fileName);
    if (module)
        module->init(window(), coreModules());
    return module;
}

QWidget* PluginHost::openForm(module::Interface* module, quint16 accountType, qint64 companyId,
                              const QJsonObject& parameters)
{
    return openForm(module, accountType, companyId, coreModules(), parameters);
}

QWidget* PluginHost::openForm(module::Interface* module, quint16 accountType, qint64 companyId,
                              const QMap<QString, QPluginLoader*>& modules, const QJsonObject& parameters)
{
    // init runs again on each call, even for a module that came from loadClientModule, so the map
    // given here replaces the one passed before as the latest.
    module->init(&mainWindow, modules);
    CompanyInfo company;
    company.companyId = companyId;
    module->setUser(formUser(accountType), company);
    return module->createWidget(&mainWindow, parameters);
}

QWidget* PluginHost::openForm(module::Interface* module, const UserInfo& user, const CompanyInfo& company,
                              const QJsonObject& parameters)
{
    module->init(&mainWindow, coreModules());
    module->setUser(user, company);
    return module->createWidget(&mainWindow, parameters);
}

// Only these three fields are set; the others keep what UserInfo starts with.
UserInfo PluginHost::formUser(quint16 accountType)
{
    UserInfo user;
    user.userType = accountType;
    user.id = kFormUserId;
    user.status = 1;
    return user;
}

// Returned by value: a core plug-in loaded after this call is not in the map a module has already
// been given.
QMap<QString, QPluginLoader*> PluginHost::coreModules() const
{
    return loaders;
}

base_session::Interface* PluginHost::session() const
{
    return instanceOf<base_session::Interface>(loaders.value(QLatin1String(kSessionName)));
}

base_transport::Interface* PluginHost::transport() const
{
    return instanceOf<base_transport::Interface>(loaders.value(QLatin1String(kTransportName)));
}

base_tableexport::Interface* PluginHost::tableExport() const
{
    return instanceOf<base_tableexport::Interface>(loaders.value(QLatin1String(kTableExportName)));
}

// UserLog needs the QObject itself and not the interface, because it connects by signal signature.
QObject* PluginHost::sessionObject() const
{
    QPluginLoader* loader = loaders.value(QLatin1String(kSessionName));
    return loader ? loader->instance() : nullptr;
}

QObject* PluginHost::tableExportObject() const
{
    QPluginLoader* loader = loaders.value(QLatin1String(kTableExportName));
    return loader ? loader->instance() : nullptr;
}

UserLog::UserLog(QObject* session)
{
    if (session) {
        // The signatures are matched at run time, so the session's class need not be known here.
        // If a signal is renamed, the code still compiles, Qt prints a warning and the busy events
        // are no longer logged.
        connect(session, SIGNAL(showBusy(QString)), this, SLOT(onShowBusy(QString)));
        connect(session, SIGNAL(hideBusy()), this, SLOT(onHideBusy()));
    }
    // The answer functions capture this. responder is the last member declared and so is destroyed
    // first, before the log and the strings these functions use.
    responder.setMessageBoxAnswer([this](const vexa::MessageBoxRequest& box) {
        log << box.caption + QLatin1String(": ") + box.text;
        // -1 means no button found yet; the shown text is tried before the standard name.
        int chosen = buttonText.isEmpty() ? -1 : box.indexOf(buttonText);
        // A standard button by its name ("Yes", "No").
        bool standard = false;
        const QMetaObject& boxClass = QMessageBox::staticMetaObject;
        // With "No" and a box whose button reads "Нет", the search by text finds nothing,
        // keyToValue turns "No" into QMessageBox::No, and the second indexOf looks for that
        // button. An unknown name leaves standard false.
        const int button = boxClass.enumerator(boxClass.indexOfEnumerator("StandardButtons"))
                               .keyToValue(qPrintable(buttonText), &standard);
        if (chosen < 0 && standard)
            chosen = box.indexOf(QMessageBox::StandardButton(button));
        if (chosen >= 0)
            return chosen;
        // The result is a position among the box's buttons, so 0 picks the first one when the box
        // has no default either.
        return box.defaultButton >= 0 ? box.defaultButton : 0;
    });
    responder.setFileDialogAnswer([this](vexa::FileDialogRequest& request) {
        log << QLatin1String("file: ") + request.caption;
        if (!fileFilter.isEmpty())
            request.selectedFilter = fileFilter;
        return filePath;
    });
    responder.setDialogAnswer([this](QDialog* dialog) {
        log << QLatin1String("dialog: ") + dialog->windowTitle();
        // Looked up when a dialog opens, so a function set after construction takes effect from
        // the next dialog on.
        return dialogAnswer ? dialogAnswer(dialog) : int(QDialog::Rejected);
    });
    responder.setQuitObserver([this] { log << QStringLiteral("quit"); });
}

void UserLog::answerBoxesWith(const QString& text)
{
    buttonText = text;
}

void UserLog::answerFilesWith(const QString& path, const QString& filter)
{
    filePath = path;
    fileFilter = filter;
}

void UserLog::setDialogAnswer(vexa::DialogResponder::DialogAnswer answer)
{
    dialogAnswer = std::move(answer);
}

// The button text, file path, filter and dialog function held here are kept, so a test can clear
// between steps without setting them again.
void UserLog::clear()
{
    log.clear();
    responder.clear();
}

// The match is case-sensitive and at the start only: "busy" finds "busy: <text>" but not "hide",
// and an empty prefix returns the whole log.
QStringList UserLog::eventsOf(const QString& prefix) const
{
    QStringList found;
    for (const QString& event : log) {
        if (event.startsWith(prefix))
            found << event;
    }
    return found;
}

void UserLog::onShowBusy(const QString& text)
{
    log << QLatin1String("busy: ") + text;
}

void UserLog::onHideBusy()
{
    log << QStringLiteral("hide");
}

} // namespace test
} // namespace talvix
