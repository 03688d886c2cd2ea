#pragma once

#include "iface/CommonCoreModIface.h"

// What the host asks of a module plug-in to list and open it. Continues the operation
// order of CommonCoreModIface; module::Interface continues it further.
class CommonModuleIface : public CommonCoreModIface
{
public:
    // 0 information box only, 1 tab of the main window, 2 separate window.
    virtual int type() const = 0;
    // Base name of the icons ":/png/32/<icon>.png" and ":/png/96/<icon>.png".
    virtual QString icon() const = 0;
    virtual QString title() const = 0;
    virtual bool showInMenu() const = 0;
    // Title of the menu the module is listed in.
    virtual QString group() const = 0;
    virtual bool showOnToolBar() const = 0;
    virtual bool showOnHomePage() const = 0;
    virtual bool isModal() const = 0;
    virtual bool singleInstance() const = 0;
    virtual bool hasSettings() const = 0;
    // Sort key of the loaded modules, ascending.
    virtual int order() const = 0;
    // Called before logout and exit: the module ends its background work.
    virtual void stop() = 0;

protected:
    ~CommonModuleIface() = default;
};
