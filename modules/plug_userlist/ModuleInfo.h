/*
 * Defines the constant that describes the user accounts module and asks for it to appear in the
 * menu.
 */
#pragma once

#include "frame/ModuleInfo.h"

#include <QtGlobal>

inline const talvix::ModuleInfo kModuleInfo = {
    QT_TRANSLATE_NOOP("QObject", "QVR Software"),
    "1.0.0",
    QT_TRANSLATE_NOOP("QObject", "Users"),
    QT_TRANSLATE_NOOP("QObject", "Control"),
    "user-account",
    9,
    talvix::ModuleFlag::ShowInMenu,
    talvix::AccessRule::UpTo129,
};
