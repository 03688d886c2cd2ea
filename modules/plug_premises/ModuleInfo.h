/*
 * Describes the objects module by its texts and version, with no flags set and access for any
 * account.
 */
#pragma once

#include "frame/ModuleInfo.h"

#include <QtGlobal>

inline const talvix::ModuleInfo kModuleInfo = {
    QT_TRANSLATE_NOOP("QObject", "QVR Software"),
    "1.0.0",
    QT_TRANSLATE_NOOP("QObject", "Objects"),
    QT_TRANSLATE_NOOP("QObject", "Control"),
    "department",
    1,
    talvix::ModuleFlags(),
    talvix::AccessRule::AnyAccount,
};
