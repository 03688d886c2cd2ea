#pragma once

#include "frame/ModuleInfo.h"

#include <QtGlobal>

// Opened by the meters list only: listed in no menu, allowed like the list.
inline const talvix::ModuleInfo kModuleInfo = {
    QT_TRANSLATE_NOOP("QObject", "Talvix"),
    "1.0.0",
    QT_TRANSLATE_NOOP("QObject", "Device card"),
    QT_TRANSLATE_NOOP("QObject", "Control"),
    "meter",
    7,
    talvix::ModuleFlags(),
    talvix::AccessRule::AnyAccount,
};
