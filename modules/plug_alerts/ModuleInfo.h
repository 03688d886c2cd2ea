#pragma once

#include "frame/ModuleInfo.h"

#include <QtGlobal>

// Listed nowhere: the module is opened from its notification only.
inline const talvix::ModuleInfo kModuleInfo = {
    QT_TRANSLATE_NOOP("QObject", "Talvix"),
    "1.0.0",
    QT_TRANSLATE_NOOP("QObject", "Error notifications"),
    QT_TRANSLATE_NOOP("QObject", "Administrator"),
    "alert",
    8,
    talvix::ModuleFlag::SingleInstance,
    talvix::AccessRule::AnyAccount,
};
