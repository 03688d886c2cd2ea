/*
 * Describes the user account module by its texts and version, as a single instance that any
 * account may open.
 */
#pragma once

#include "frame/ModuleInfo.h"

#include <QtGlobal>

inline const talvix::ModuleInfo kModuleInfo = {
    QT_TRANSLATE_NOOP("QObject", "QVR Software"),
    "1.0.0",
    QT_TRANSLATE_NOOP("QObject", "User account"),
    QT_TRANSLATE_NOOP("QObject", "Control"),
    "user",
    0,
    talvix::ModuleFlag::SingleInstance,
    talvix::AccessRule::AnyAccount,
};
