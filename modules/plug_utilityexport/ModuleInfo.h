/*
 * Declares one module's constant description, its texts only marked for translation and its flags
 * asking for menu, toolbar and home page.
 */
#pragma once

#include "frame/ModuleInfo.h"

#include <QtGlobal>

inline const talvix::ModuleInfo kModuleInfo = {
    QT_TRANSLATE_NOOP("QObject", "Talvix"),
    "1.0.0",
    QT_TRANSLATE_NOOP("QObject", "Unloading to Nerivo"),
    QT_TRANSLATE_NOOP("QObject", "Control"),
    "water",
    16,
    talvix::ModuleFlag::ShowInMenu | talvix::ModuleFlag::ShowOnToolBar | talvix::ModuleFlag::ShowOnHomePage,
    talvix::AccessRule::AnyAccount,
};
