/*
 * Describes one module to the frame in a constant: translatable texts, version and access rule,
 * with menu, toolbar and home page display switched on.
 */
#pragma once

#include "frame/ModuleInfo.h"

#include <QtGlobal>

inline const talvix::ModuleInfo kModuleInfo = {
    QT_TRANSLATE_NOOP("QObject", "Talvix"),
    "1.1.0",
    QT_TRANSLATE_NOOP("QObject", "Values of meters"),
    QT_TRANSLATE_NOOP("QObject", "Control"),
    "counter",
    1,
    talvix::ModuleFlag::ShowInMenu | talvix::ModuleFlag::ShowOnToolBar | talvix::ModuleFlag::ShowOnHomePage,
    talvix::AccessRule::AnyAccount,
};
