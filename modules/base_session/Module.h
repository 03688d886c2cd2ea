/*
 * Declares the plug-in object through which the program reaches the session profile. Qt's plug-in
 * loader creates it with no arguments but a parent, so the host, the program folder and the
 * profile name arrive later through init. Configured values are held in a Settings member, which
 * moves to and from disk as a whole, while value and setValue take free-form keys from other
 * modules. Plug-ins can be asked about by name or by index, with a private lookup for each way.
 * Requests to the host leave as signals, so this class needs no knowledge of the host's type
 * beyond QObject.
 */
#pragma once

#include "Settings.h"

#include "iface/BaseSessionInterface.h"

#include <QObject>
#include <QPointer>

// A forward declaration is enough because this header handles loaders through pointers alone; code
// that calls a loader must include its header.
class QPluginLoader;

namespace module {
class Interface;
}

namespace base_session {

// The session profile core module: where the profile lives, what the user configured,
// the per-user state, the registry of loaded module plug-ins, and the signals through
// which modules ask the host to act.
class Module : public QObject, public base_session::Interface
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID "ru.talvix.base_session.ModuleInterface")
    Q_INTERFACES(base_session::Interface)

public:
    explicit Module(QObject* parent = nullptr);

    QString name() const override;
    QString author() const override;
    QString description() const override;
    QString version() const override;

    // Separate from the constructor because a plug-in instance is built without these arguments,
    // and because a constructor could not report failure through a bool.
    bool init(QObject* host, const QString& appDir, const QString& profileName) override;
    bool setUserId(qint64 id) override;
    bool isPortable() const override;
    QString appDir() const override;
    QString profileDir() const override;
    QString profilesDir() const override;
    QString logDir() const override;
    QString tempDir() const override;
    QString avatarsDir() const override;
    QString sessionsDir() const override;
    QString dataDir() const override;
    QString settingsFileName() const override;
    QString userSessionDir() const override;
    // The caller names the fallback: the CSV export dialog, for example, passes "lf" for its line
    // end and relies on getting that back while nothing is stored.
    QVariant value(const QString& key, const QVariant& defaultValue) const override;
    void setValue(const QString& key, const QVariant& value) override;
    // The CSV export dialog passes one and the same key for three different boxes, so an
    // implementation must tell boxes apart by more than the key.
    void restoreComboBox(QComboBox* box, const QString& key) const override;
    void saveComboBox(QComboBox* box, const QString& key) override;

    QString serverUrl() const override;
    bool checkUpdates() const override;
    bool saveLogin() const override;
    bool oneTab() const override;
    int serverTimeout() const override;
    bool useProxy() const override;
    QString proxyAddress() const override;
    quint16 proxyPort() const override;
    QString proxyType() const override;
    bool proxyAuth() const override;
    QString proxyLogin() const override;
    QString proxyPassword() const override;
    bool recalcElectro() const override;
    bool recalcTeplo() const override;
    bool recalcGas() const override;
    bool recalcVoda() const override;
    quint16 unitElectro() const override;
    quint16 unitTeplo() const override;
    quint16 unitGas() const override;
    quint16 unitVoda() const override;
    // Signed, unlike the units above, because Settings uses -1 when the file has no precision for
    // a resource.
    int preciseElectro() const override;
    int preciseTeplo() const override;
    int preciseGas() const override;
    int preciseVoda() const override;
    QString skin() const override;
    bool setSkin(const QString& skin) override;
    bool setServerUrl(const QString& url) override;
    bool setCheckUpdates(bool check) override;
    bool setSaveLogin(bool save) override;
    bool setOneTab(bool oneTab) override;
    bool setServerTimeout(int seconds) override;
    bool setUseProxy(bool use) override;
    bool setProxyAddress(const QString& address) override;
    bool setProxyPort(quint16 port) override;
    bool setProxyType(const QString& type) override;
    bool setProxyAuth(bool auth) override;
    bool setProxyLogin(const QString& login) override;
    bool setProxyPassword(const QString& password) override;
    void setPreciseElectro(int digits) override;
    void setPreciseTeplo(int digits) override;
    void setPreciseGas(int digits) override;
    void setPreciseVoda(int digits) override;
    bool setRecalcElectro(bool recalc) override;
    bool setRecalcTeplo(bool recalc) override;
    bool setRecalcGas(bool recalc) override;
    bool setRecalcVoda(bool recalc) override;
    bool setUnitElectro(quint16 unit) override;
    bool setUnitTeplo(quint16 unit) override;
    bool setUnitGas(quint16 unit) override;
    bool setUnitVoda(quint16 unit) override;

    bool showSettingsDialog(QWidget* parent, bool* relogin) override;
    void loadSettings() override;
    void saveSettings() override;

    void setModuleList(const QVector<QPluginLoader*>& loaders) override;
    int moduleCount() const override;
    bool moduleExists(const QString& name) const override;
    bool isModuleOpen(const QString& name) const override;
    QString moduleTitle(const QString& name) const override;
    QString moduleVersion(const QString& name) const override;
    QString moduleAuthor(const QString& name) const override;
    QString moduleDescription(const QString& name) const override;
    QString moduleIcon(const QString& name) const override;
    int moduleOrder(const QString& name) const override;
    bool moduleSingleInstance(const QString& name) const override;
    bool moduleHasSettings(const QString& name) const override;
    bool moduleShowSettings(const QString& name) override;
    QString moduleNameAt(int index) const override;
    QString moduleTitleAt(int index) const override;
    QString moduleVersionAt(int index) const override;
    QString moduleAuthorAt(int index) const override;
    QString moduleDescriptionAt(int index) const override;
    QString moduleIconAt(int index) const override;
    int moduleOrderAt(int index) const override;
    bool moduleSingleInstanceAt(int index) const override;
    bool moduleHasSettingsAt(int index) const override;
    bool moduleShowSettingsAt(int index) override;

signals:
    // These override virtuals of the interface and are signals at once: moc generates their
    // bodies, so calling one through an Interface pointer emits it.
    void cancel() override;
    void showBusy(const QString& text) override;
    void hideBusy() override;
    void callModule(const QString& name, const QJsonObject& params) override;
    void logoutNow() override;
    void exitNow() override;
    void exitWithoutConfirm() override;

private:
    // Static, so a name can be checked before any member has been set.
    static bool isSafeProfileName(const QString& name);
    QString profileSubDir(const char* subDir) const;
    // Const, yet it returns a pointer to a non-const interface, so the const queries and the
    // non-const moduleShowSettings can both use it.
    module::Interface* moduleNamed(const QString& name) const;
    module::Interface* moduleAt(int index) const;

    // Turns null by itself when the host is destroyed, so it must be tested before use.
    QPointer<QObject> host;
    QString programDir;
    QString rootDir;
    QString userStateFile;
    QString profileFolder;
    // Plain pointers: destroying the vector deletes no loader, and a loader deleted elsewhere
    // would leave a dangling entry here.
    QVector<QPluginLoader*> modules;
    // Starts with the initialisers of Settings, such as proxy port 3128; the server address and
    // skin are empty until they are loaded or set.
    Settings settings;
};

} // namespace base_session
