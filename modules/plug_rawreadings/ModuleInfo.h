/*
 * Registers the administrator's meter values as one constant: texts, version, icon name, menu flag
 * and access rule.
 */
#pragma once

#include "frame/ModuleInfo.h"

#include <QtGlobal>

inline const talvix::ModuleInfo kModuleInfo = {
    QT_TRANSLATE_NOOP("QObject", "Talvix"),
    "1.0.0",
    QT_TRANSLATE_NOOP("QObject", "Values of meters (Administrator)"),
    QT_TRANSLATE_NOOP("QObject", "Administrator"),
    "counter",
    5,
    talvix::ModuleFlag::ShowInMenu,
    talvix::AccessRule::SystemRoles,
};
