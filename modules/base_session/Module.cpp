/*
 * Keeps the profile of the running client: its folders, its settings, a state file for each user
 * id and the list of loaded plugin modules. init() must come first, as it sets the folders that
 * the other paths are built from and loads the settings. Setting getters and setters work on one
 * copy in memory, which saveSettings() writes out, while value() and setValue() go straight to the
 * state file of the current user id. Questions about modules, by name or by index, go through one
 * lookup each and get an empty answer if no module is found.
 */
#include "Module.h"

#include "DialogSettings.h"

#include "iface/ModuleInterface.h"
#include "tasks/ProfileRoot.h"
#include "util/Conversions.h"
#include "util/FileUtils.h"
#include "widgets/Dialogs.h"

#include <QComboBox>
#include <QDir>
#include <QPluginLoader>
#include <QSettings>
#include <QWidget>

namespace base_session {

namespace {

const char kName[] = "base_session";
const char kVersion[] = "1.0.0";
const char kDefaultProfile[] = "default";
const char kParentDir[] = "..";
const char kTempDir[] = "temp/";
const char kLogDir[] = "log/";
const char kSessionsDir[] = "sessions/";
const char kAvatarsDir[] = "avatars/";
const char kDataDir[] = "data/";
const char kSettingsFile[] = "talvix.cfg";
const char kStateGroup[] = "save/";
const char kUnknownStateKey[] = "save/unknown";
const char kModuleProperty[] = "module";
// Sixteen hexadecimal digits of 4 bits each hold the whole of a 64-bit id.
const int kUserIdDigits = 16;

// The folder constants are written with "/"; this turns them into the platform's separator, the
// one init() appends to the profile folder.
QString native(const QString& path)
{
    return QDir::toNativeSeparators(path);
}

// Keys without an inner "/" go into the "save/" group, so callers' bare names never clash
// with the groups of other state.
QString stateKey(const QString& key)
{
    // The search starts at the second character, so a leading "/" does not count as a group:
    // "list/width" stays as it is, "width" becomes "save/width".
    if (key.indexOf(QLatin1Char('/'), 1) > 0)
        return key;
    if (!key.isEmpty())
        return QLatin1String(kStateGroup) + key;
    // An empty key still needs a name, so all empty keys share this one entry.
    return QLatin1String(kUnknownStateKey);
}

// Calls the given getter on the module, or returns a default value without one: an empty string, 0
// or false. The lookups can thus hand over their null result unchecked.
template <typename Result, typename Operation> Result answer(const module::Interface* module, Operation operation)
{
    return module ? (module->*operation)() : Result();
}

} // namespace

Module::Module(QObject* parent)
    : QObject(parent)
{
}

QString Module::name() const
{
    return QLatin1String(kName);
}

QString Module::author() const
{
    return tr("QVR Software");
}

QString Module::description() const
{
    return tr("Talvix core module: Profile and Settings.");
}

QString Module::version() const
{
    return QLatin1String(kVersion);
}

// Refuses both kinds of slash on every platform, and ".." anywhere in the name, so "a..b" is
// refused too. An empty name passes; init() turns it into "default".
bool Module::isSafeProfileName(const QString& name)
{
    return !name.contains(QLatin1Char('/')) && !name.contains(QLatin1Char('\\'))
           && !name.contains(QLatin1String(kParentDir));
}

bool Module::init(QObject* hostObject, const QString& applicationDir, const QString& profileName)
{
    // A profile name comes from the command line: it must not lead out of the profile root.
    if (!isSafeProfileName(profileName))
        return false;
    // Nothing has been stored up to here, so a refused name leaves the object as it was.
    host = hostObject;
    programDir = vexa::withTrailingSeparator(applicationDir);
    // Depends on programDir, so that one is set first, already with its trailing separator.
    rootDir = talvix::profileRootFolder(programDir);
    // The root is expected to end in a separator. An empty name gives the folder "default" under
    // the root.
    profileFolder =
        rootDir + (profileName.isEmpty() ? QLatin1String(kDefaultProfile) : profileName) + QDir::separator();

    // Files left in the temporary folder are dropped at each start, before the loop makes the
    // folder anew. The path needs rootDir, so this cannot move up.
    QDir(tempDir()).removeRecursively();
    // Parents come before their subfolders: the root first, then the profile's folder, then what
    // lies in it.
    for (const QString& folder :
         {profilesDir(), tempDir(), profileDir(), logDir(), sessionsDir(), avatarsDir(), dataDir()})
        vexa::makePath(folder);
    loadSettings();
    // Until a caller sets another id, state is kept in the file of id 0.
    return setUserId(0);
}

// Only changes the path; the next value() or setValue() opens the new file, with nothing to close
// or flush for the old one.
bool Module::setUserId(qint64 id)
{
    userStateFile = sessionsDir() + vexa::intToHex(id, kUserIdDigits);
    return true;
}

bool Module::isPortable() const
{
    return talvix::isPortableInstall(programDir);
}

// Ends in a separator, so callers can append a name directly, as the settings dialog does for its
// skins.
QString Module::appDir() const
{
    return programDir;
}

QString Module::profileDir() const
{
    return profileFolder;
}

QString Module::profilesDir() const
{
    return rootDir;
}

// The constants passed in end in "/", so each of these folders is returned with a trailing
// separator.
QString Module::profileSubDir(const char* subDir) const
{
    return profileFolder + native(QLatin1String(subDir));
}

QString Module::logDir() const
{
    return profileSubDir(kLogDir);
}

// Lies under the root and not in the profile's folder, so it is the same for all profiles.
QString Module::tempDir() const
{
    return rootDir + native(QLatin1String(kTempDir));
}

QString Module::avatarsDir() const
{
    return profileSubDir(kAvatarsDir);
}

QString Module::sessionsDir() const
{
    return profileSubDir(kSessionsDir);
}

QString Module::dataDir() const
{
    return profileSubDir(kDataDir);
}

QString Module::settingsFileName() const
{
    return profileFolder + QLatin1String(kSettingsFile);
}

// Returns the path of the user's state file, not of a folder.
QString Module::userSessionDir() const
{
    return userStateFile;
}

// The file is opened anew on each call, so a changed user id takes effect at once. The codec is
// set before anything is read and must be the same as in setValue(), or texts outside ASCII would
// come back altered.
QVariant Module::value(const QString& key, const QVariant& defaultValue) const
{
    QSettings state(userStateFile, QSettings::IniFormat);
    state.setIniCodec("UTF-8");
    return state.value(stateKey(key), defaultValue);
}

void Module::setValue(const QString& key, const QVariant& value)
{
    QSettings state(userStateFile, QSettings::IniFormat);
    state.setIniCodec("UTF-8");
    state.setValue(stateKey(key), value);
    // Writes the change to the file before returning.
    state.sync();
}

// Looks for the saved text, not an index, so the choice survives a reordered list. If that text is
// no longer offered, or nothing was saved, the box normally keeps its selection.
void Module::restoreComboBox(QComboBox* box, const QString& key) const
{
    // The box's object name is part of the key: "list/" with the box "units" gives "list/units",
    // while an empty prefix gives "units", which stateKey() moves to "save/units". Renaming the
    // control loses its saved choice.
    const QString text = value(key + box->objectName(), QString()).toString();
    const int index = box->findText(text, Qt::MatchExactly | Qt::MatchCaseSensitive);
    if (index >= 0)
        box->setCurrentIndex(index);
}

void Module::saveComboBox(QComboBox* box, const QString& key)
{
    // With nothing selected the value saved earlier stays.
    if (box->count() > 0 && box->currentIndex() >= 0)
        setValue(key + box->objectName(), box->currentText());
}

// This and the getters below return the copy in memory, including changes that are not yet saved.
QString Module::serverUrl() const
{
    return settings.serverUrl;
}
bool Module::checkUpdates() const
{
    return settings.checkUpdates;
}
bool Module::saveLogin() const
{
    return settings.saveLogin;
}
bool Module::oneTab() const
{
    return settings.oneTab;
}
int Module::serverTimeout() const
{
    return settings.serverTimeout;
}
bool Module::useProxy() const
{
    return settings.useProxy;
}
QString Module::proxyAddress() const
{
    return settings.proxyAddress;
}
quint16 Module::proxyPort() const
{
    return settings.proxyPort;
}
QString Module::proxyType() const
{
    return settings.proxyType;
}
bool Module::proxyAuth() const
{
    return settings.proxyAuth;
}
QString Module::proxyLogin() const
{
    return settings.proxyLogin;
}
QString Module::proxyPassword() const
{
    return settings.proxyPassword;
}
bool Module::recalcElectro() const
{
    return settings.recalcElectro;
}
bool Module::recalcTeplo() const
{
    return settings.recalcTeplo;
}
bool Module::recalcGas() const
{
    return settings.recalcGas;
}
bool Module::recalcVoda() const
{
    return settings.recalcVoda;
}
quint16 Module::unitElectro() const
{
    return settings.unitElectro;
}
quint16 Module::unitTeplo() const
{
    return settings.unitTeplo;
}
quint16 Module::unitGas() const
{
    return settings.unitGas;
}
quint16 Module::unitVoda() const
{
    return settings.unitVoda;
}
int Module::preciseElectro() const
{
    return settings.preciseElectro;
}
int Module::preciseTeplo() const
{
    return settings.preciseTeplo;
}
int Module::preciseGas() const
{
    return settings.preciseGas;
}
int Module::preciseVoda() const
{
    return settings.preciseVoda;
}
QString Module::skin() const
{
    return settings.skin;
}

// Like the setters below, this changes only the copy in memory and reports true without checking
// the value; saveSettings() is needed to keep it.
bool Module::setSkin(const QString& skin)
{
    settings.skin = skin;
    return true;
}

// The address is stored in normalised form, so serverUrl() may return a text different from the
// one passed in.
bool Module::setServerUrl(const QString& url)
{
    settings.serverUrl = Settings::normaliseServerUrl(url);
    return true;
}

bool Module::setCheckUpdates(bool check)
{
    settings.checkUpdates = check;
    return true;
}

bool Module::setSaveLogin(bool save)
{
    settings.saveLogin = save;
    return true;
}

bool Module::setOneTab(bool oneTab)
{
    settings.oneTab = oneTab;
    return true;
}

bool Module::setServerTimeout(int seconds)
{
    settings.serverTimeout = seconds;
    return true;
}

bool Module::setUseProxy(bool use)
{
    settings.useProxy = use;
    return true;
}

bool Module::setProxyAddress(const QString& address)
{
    settings.proxyAddress = address;
    return true;
}

bool Module::setProxyPort(quint16 port)
{
    settings.proxyPort = port;
    return true;
}

// Any text is accepted here; the settings dialog passes "http" or "socks5" and shows anything else
// as HTTP.
bool Module::setProxyType(const QString& type)
{
    settings.proxyType = type;
    return true;
}

bool Module::setProxyAuth(bool auth)
{
    settings.proxyAuth = auth;
    return true;
}

bool Module::setProxyLogin(const QString& login)
{
    settings.proxyLogin = login;
    return true;
}

bool Module::setProxyPassword(const QString& password)
{
    settings.proxyPassword = password;
    return true;
}

// The dialog passes -1 when the precision option is off, so readers of these four values must
// expect a negative number.
void Module::setPreciseElectro(int digits)
{
    settings.preciseElectro = digits;
}
void Module::setPreciseTeplo(int digits)
{
    settings.preciseTeplo = digits;
}
void Module::setPreciseGas(int digits)
{
    settings.preciseGas = digits;
}
void Module::setPreciseVoda(int digits)
{
    settings.preciseVoda = digits;
}

bool Module::setRecalcElectro(bool recalc)
{
    settings.recalcElectro = recalc;
    return true;
}

bool Module::setRecalcTeplo(bool recalc)
{
    settings.recalcTeplo = recalc;
    return true;
}

bool Module::setRecalcGas(bool recalc)
{
    settings.recalcGas = recalc;
    return true;
}

bool Module::setRecalcVoda(bool recalc)
{
    settings.recalcVoda = recalc;
    return true;
}

// The unit is a code from the metering dictionary, not a position in the dialog's list.
bool Module::setUnitElectro(quint16 unit)
{
    settings.unitElectro = unit;
    return true;
}

bool Module::setUnitTeplo(quint16 unit)
{
    settings.unitTeplo = unit;
    return true;
}

bool Module::setUnitGas(quint16 unit)
{
    settings.unitGas = unit;
    return true;
}

bool Module::setUnitVoda(quint16 unit)
{
    settings.unitVoda = unit;
    return true;
}

// On cancel nothing is stored and relogin is left untouched, so the caller should look at it only
// when the result is true.
bool Module::showSettingsDialog(QWidget* parent, bool* relogin)
{
    ::DialogSettings dialog(parent, this);
    if (vexa::execDialog(&dialog) != QDialog::Accepted)
        return false;
    // Writing the controls into memory comes first, as saveSettings() saves what is in memory.
    dialog.apply(relogin);
    saveSettings();
    return true;
}

// Takes the same file and folder as saveSettings(); the two calls must stay in step for saved
// settings to be read back.
void Module::loadSettings()
{
    settings.load(settingsFileName(), profilesDir());
}

void Module::saveSettings()
{
    settings.save(settingsFileName(), profilesDir());
}

// Copies the list but not the loaders, which must live as long as this object may be asked about
// modules. The order given here defines the indexes of the ...At() methods.
void Module::setModuleList(const QVector<QPluginLoader*>& loaders)
{
    modules = loaders;
}

int Module::moduleCount() const
{
    return modules.size();
}

// The first module with the name wins. A loader whose plugin fails to load, or does not offer the
// interface, is passed over.
module::Interface* Module::moduleNamed(const QString& name) const
{
    for (QPluginLoader* loader : modules) {
        auto* module = qobject_cast<module::Interface*>(loader->instance());
        if (module && module->name() == name)
            return module;
    }
    return nullptr;
}

// Null means an index out of range or a plugin without the interface. Such a plugin still counts
// in moduleCount(), so the other indexes do not shift.
module::Interface* Module::moduleAt(int index) const
{
    if (index < 0 || index >= modules.size())
        return nullptr;
    return qobject_cast<module::Interface*>(modules.at(index)->instance());
}

bool Module::moduleExists(const QString& name) const
{
    return moduleNamed(name) != nullptr;
}

// A module counts as open while some widget below the host, at any depth and visible or not,
// carries its name in the "module" property.
bool Module::isModuleOpen(const QString& name) const
{
    // There is no host before init().
    if (!host)
        return false;
    const QList<QWidget*> widgets = host->findChildren<QWidget*>();
    for (const QWidget* widget : widgets) {
        const QVariant module = widget->property(kModuleProperty);
        // A widget without the property gives an invalid value that reads as an empty text; the
        // validity test keeps it from matching an empty name.
        if (module.isValid() && module.toString() == name)
            return true;
    }
    return false;
}

QString Module::moduleTitle(const QString& name) const
{
    return answer<QString>(moduleNamed(name), &module::Interface::title);
}

QString Module::moduleVersion(const QString& name) const
{
    return answer<QString>(moduleNamed(name), &module::Interface::version);
}

QString Module::moduleAuthor(const QString& name) const
{
    return answer<QString>(moduleNamed(name), &module::Interface::author);
}

QString Module::moduleDescription(const QString& name) const
{
    return answer<QString>(moduleNamed(name), &module::Interface::description);
}

QString Module::moduleIcon(const QString& name) const
{
    return answer<QString>(moduleNamed(name), &module::Interface::icon);
}

// 0 is also the answer for an unknown name; moduleExists() tells the two cases apart.
int Module::moduleOrder(const QString& name) const
{
    return answer<int>(moduleNamed(name), &module::Interface::order);
}

bool Module::moduleSingleInstance(const QString& name) const
{
    return answer<bool>(moduleNamed(name), &module::Interface::singleInstance);
}

bool Module::moduleHasSettings(const QString& name) const
{
    return answer<bool>(moduleNamed(name), &module::Interface::hasSettings);
}

// False means either that there is no such module or that its showSettings() returned false.
bool Module::moduleShowSettings(const QString& name)
{
    module::Interface* module = moduleNamed(name);
    return module && module->showSettings();
}

// The methods by index mirror those by name and serve the rows of the settings dialog; an index
// out of range gives an empty answer, not a crash.
QString Module::moduleNameAt(int index) const
{
    return answer<QString>(moduleAt(index), &module::Interface::name);
}

QString Module::moduleTitleAt(int index) const
{
    return answer<QString>(moduleAt(index), &module::Interface::title);
}

QString Module::moduleVersionAt(int index) const
{
    return answer<QString>(moduleAt(index), &module::Interface::version);
}

QString Module::moduleAuthorAt(int index) const
{
    return answer<QString>(moduleAt(index), &module::Interface::author);
}

QString Module::moduleDescriptionAt(int index) const
{
    return answer<QString>(moduleAt(index), &module::Interface::description);
}

QString Module::moduleIconAt(int index) const
{
    return answer<QString>(moduleAt(index), &module::Interface::icon);
}

int Module::moduleOrderAt(int index) const
{
    return answer<int>(moduleAt(index), &module::Interface::order);
}

bool Module::moduleSingleInstanceAt(int index) const
{
    return answer<bool>(moduleAt(index), &module::Interface::singleInstance);
}

bool Module::moduleHasSettingsAt(int index) const
{
    return answer<bool>(moduleAt(index), &module::Interface::hasSettings);
}

// The null test comes first, so a row whose plugin lacks the interface simply gives false.
bool Module::moduleShowSettingsAt(int index)
{
    module::Interface* module = moduleAt(index);
    return module && module->showSettings();
}

} // namespace base_session
