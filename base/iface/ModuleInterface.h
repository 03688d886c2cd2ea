#pragma once

#include "iface/CommonModuleIface.h"
#include "iface/CompanyInfo.h"
#include "iface/UserInfo.h"

#include <QJsonObject>
#include <QMap>
#include <QStringList>
#include <QtPlugin>

class QPluginLoader;
class QWidget;

namespace module {

// The interface of every module plug-in ("plug_*"), continuing CommonModuleIface.
class Interface : public CommonModuleIface
{
public:
    // Whether the module may be listed for a user of this account type; loggedIn is the
    // host's logged-in flag.
    virtual bool isAllowed(const ushort& accountType, const bool& loggedIn) = 0;
    // Creates the module's main widget with the opening parameters; null after the
    // module has shown why it failed.
    virtual QWidget* createWidget(QWidget* parent, const QJsonObject& parameters) = 0;
    // Called once, right after loading; the loaders stay the host's.
    virtual bool init(QWidget* host, const QMap<QString, QPluginLoader*>& coreModules) = 0;
    virtual bool setUser(const UserInfo& user, const CompanyInfo& company) = 0;
    // Names of all loaded modules, given before every opening.
    virtual void setModuleNames(const QStringList& names) = 0;
    // Opens the module's own settings dialog; true when the user accepted it.
    virtual bool showSettings() = 0;

protected:
    ~Interface() = default;
};

} // namespace module

#define ModuleInterface_iid "ru.talvix.Application.ModuleInterface/1.0"
Q_DECLARE_INTERFACE(module::Interface, ModuleInterface_iid)
