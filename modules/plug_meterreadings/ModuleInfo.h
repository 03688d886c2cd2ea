#pragma once

#include "frame/ModuleInfo.h"

#include <QtGlobal>

// Opened for one device by the lists: listed in no menu.
inline const talvix::ModuleInfo kModuleInfo = {
    QT_TRANSLATE_NOOP("QObject", "Talvix"),
    "1.0.0",
    QT_TRANSLATE_NOOP("QObject", "Values of meter"),
    QT_TRANSLATE_NOOP("QObject", "Control"),
    "stocks",
    2,
    talvix::ModuleFlags(),
    talvix::AccessRule::AnyAccount,
};
