#pragma once

#include "iface/CommonCoreModIface.h"

#include <QJsonObject>
#include <QString>
#include <QVariant>
#include <QVector>
#include <QtPlugin>

class QComboBox;
class QObject;
class QPluginLoader;
class QWidget;

namespace base_session {

// The session profile core module: profile folders, settings, per-user state, the
// registry of loaded module plug-ins and the signals through which modules ask the host
// to act. The operation order is the binary contract with separately built plug-ins:
// never reorder, insert or remove one. None of the operations reports an error: missing
// files give defaults, unknown names and indexes give an empty text, 0 or false.
class Interface : public CommonCoreModIface
{
public:
    // Profile folders and per-user state. Folder texts use native separators and end
    // with one.
    virtual bool init(QObject* host, const QString& appDir, const QString& profileName) = 0;
    virtual bool setUserId(qint64 id) = 0;
    virtual bool isPortable() const = 0;
    virtual QString appDir() const = 0;
    virtual QString profileDir() const = 0;
    virtual QString profilesDir() const = 0;
    virtual QString logDir() const = 0;
    virtual QString tempDir() const = 0;
    virtual QString avatarsDir() const = 0;
    virtual QString sessionsDir() const = 0;
    virtual QString dataDir() const = 0;
    virtual QString settingsFileName() const = 0;
    // Path of the current user's state file.
    virtual QString userSessionDir() const = 0;
    virtual QVariant value(const QString& key, const QVariant& defaultValue) const = 0;
    virtual void setValue(const QString& key, const QVariant& value) = 0;
    virtual void restoreComboBox(QComboBox* box, const QString& key) const = 0;
    virtual void saveComboBox(QComboBox* box, const QString& key) = 0;

    // Settings held in memory; the file changes only through saveSettings().
    virtual QString serverUrl() const = 0;
    virtual bool checkUpdates() const = 0;
    virtual bool saveLogin() const = 0;
    virtual bool oneTab() const = 0;
    virtual int serverTimeout() const = 0;
    virtual bool useProxy() const = 0;
    virtual QString proxyAddress() const = 0;
    virtual quint16 proxyPort() const = 0;
    virtual QString proxyType() const = 0;
    virtual bool proxyAuth() const = 0;
    virtual QString proxyLogin() const = 0;
    virtual QString proxyPassword() const = 0;
    virtual bool recalcElectro() const = 0;
    virtual bool recalcTeplo() const = 0;
    virtual bool recalcGas() const = 0;
    virtual bool recalcVoda() const = 0;
    virtual quint16 unitElectro() const = 0;
    virtual quint16 unitTeplo() const = 0;
    virtual quint16 unitGas() const = 0;
    virtual quint16 unitVoda() const = 0;
    virtual int preciseElectro() const = 0;
    virtual int preciseTeplo() const = 0;
    virtual int preciseGas() const = 0;
    virtual int preciseVoda() const = 0;
    virtual QString skin() const = 0;
    virtual bool setSkin(const QString& skin) = 0;
    virtual bool setServerUrl(const QString& url) = 0;
    virtual bool setCheckUpdates(bool check) = 0;
    virtual bool setSaveLogin(bool save) = 0;
    virtual bool setOneTab(bool oneTab) = 0;
    virtual bool setServerTimeout(int seconds) = 0;
    virtual bool setUseProxy(bool use) = 0;
    virtual bool setProxyAddress(const QString& address) = 0;
    virtual bool setProxyPort(quint16 port) = 0;
    virtual bool setProxyType(const QString& type) = 0;
    virtual bool setProxyAuth(bool auth) = 0;
    virtual bool setProxyLogin(const QString& login) = 0;
    virtual bool setProxyPassword(const QString& password) = 0;
    virtual void setPreciseElectro(int digits) = 0;
    virtual void setPreciseTeplo(int digits) = 0;
    virtual void setPreciseGas(int digits) = 0;
    virtual void setPreciseVoda(int digits) = 0;
    virtual bool setRecalcElectro(bool recalc) = 0;
    virtual bool setRecalcTeplo(bool recalc) = 0;
    virtual bool setRecalcGas(bool recalc) = 0;
    virtual bool setRecalcVoda(bool recalc) = 0;
    virtual bool setUnitElectro(quint16 unit) = 0;
    virtual bool setUnitTeplo(quint16 unit) = 0;
    virtual bool setUnitGas(quint16 unit) = 0;
    virtual bool setUnitVoda(quint16 unit) = 0;

    // Runs the settings dialog; true when accepted. relogin (may be null) tells whether
    // the accepted change needs a new login.
    virtual bool showSettingsDialog(QWidget* parent, bool* relogin) = 0;
    virtual void loadSettings() = 0;
    virtual void saveSettings() = 0;

    // Registry of the module plug-ins the host loaded; the loaders stay the host's.
    virtual void setModuleList(const QVector<QPluginLoader*>& loaders) = 0;
    virtual int moduleCount() const = 0;
    virtual bool moduleExists(const QString& name) const = 0;
    virtual bool isModuleOpen(const QString& name) const = 0;
    virtual QString moduleTitle(const QString& name) const = 0;
    virtual QString moduleVersion(const QString& name) const = 0;
    virtual QString moduleAuthor(const QString& name) const = 0;
    virtual QString moduleDescription(const QString& name) const = 0;
    virtual QString moduleIcon(const QString& name) const = 0;
    virtual int moduleOrder(const QString& name) const = 0;
    virtual bool moduleSingleInstance(const QString& name) const = 0;
    virtual bool moduleHasSettings(const QString& name) const = 0;
    virtual bool moduleShowSettings(const QString& name) = 0;
    virtual QString moduleNameAt(int index) const = 0;
    virtual QString moduleTitleAt(int index) const = 0;
    virtual QString moduleVersionAt(int index) const = 0;
    virtual QString moduleAuthorAt(int index) const = 0;
    virtual QString moduleDescriptionAt(int index) const = 0;
    virtual QString moduleIconAt(int index) const = 0;
    virtual int moduleOrderAt(int index) const = 0;
    virtual bool moduleSingleInstanceAt(int index) const = 0;
    virtual bool moduleHasSettingsAt(int index) const = 0;
    virtual bool moduleShowSettingsAt(int index) = 0;

    // Implemented as Qt signals of the plug-in object, which the host connects to.
    virtual void showBusy(const QString& text) = 0;
    virtual void hideBusy() = 0;
    virtual void callModule(const QString& name, const QJsonObject& params) = 0;
    virtual void logoutNow() = 0;
    virtual void exitNow() = 0;
    virtual void exitWithoutConfirm() = 0;

protected:
    ~Interface() = default;
};

} // namespace base_session

#define BaseSessionInterface_iid "ru.talvix.Application.BaseSessionInterface/1.0"
Q_DECLARE_INTERFACE(base_session::Interface, BaseSessionInterface_iid)
