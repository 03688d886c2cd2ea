/*
 * Constant description of the log files module: shown in the menu, with access under the system
 * roles rule.
 */
#pragma once

#include "frame/ModuleInfo.h"

#include <QtGlobal>

inline const talvix::ModuleInfo kModuleInfo = {
    QT_TRANSLATE_NOOP("QObject", "QVR Software"),
    "1.0.0",
    QT_TRANSLATE_NOOP("QObject", "Log files"),
    QT_TRANSLATE_NOOP("QObject", "Administrator"),
    "log",
    3,
    talvix::ModuleFlag::ShowInMenu,
    talvix::AccessRule::SystemRoles,
};
