#pragma once

#include "iface/CommonCoreModIface.h"

#include <QString>
#include <QtPlugin>

class QWidget;

namespace base_session {
class Interface;
}

namespace base_upgrade {

// The updater core module. The operation order is the binary contract with separately
// built plug-ins: never reorder, insert or remove one.
class Interface : public CommonCoreModIface
{
public:
    // Keeps the three; with the profile's update check on, checks by itself a little later.
    virtual bool init(QWidget* parent, base_session::Interface* session, const QString& appVersion) = 0;
    // Starts a check unless one is under way; interactive reports "no updates" and failures too.
    virtual void checkForUpdates(bool interactive) = 0;

protected:
    ~Interface() = default;
};

} // namespace base_upgrade

#define BaseUpgradeInterface_iid "ru.talvix.Application.BaseUpgradeInterface/1.0"
Q_DECLARE_INTERFACE(base_upgrade::Interface, BaseUpgradeInterface_iid)
