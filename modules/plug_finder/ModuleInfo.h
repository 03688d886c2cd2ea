/*
 * Describes the search module: its texts, its place after the other modules, where it is shown and
 * who may open it.
 */
#pragma once

#include "frame/ModuleInfo.h"

#include <QtGlobal>

inline const talvix::ModuleInfo kModuleInfo = {
    QT_TRANSLATE_NOOP("QObject", "QVR Software"),
    "1.0.0",
    QT_TRANSLATE_NOOP("QObject", "Поиск"),
    QT_TRANSLATE_NOOP("QObject", "Control"),
    "search",
    // After every other module.
    4095,
    talvix::ModuleFlag::ShowInMenu | talvix::ModuleFlag::ShowOnToolBar | talvix::ModuleFlag::ShowOnHomePage,
    talvix::AccessRule::AnyAccount,
};
