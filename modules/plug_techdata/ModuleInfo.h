#pragma once

#include "frame/ModuleInfo.h"

#include <QtGlobal>

// Opened for one device by the readings views: listed in no menu.
inline const talvix::ModuleInfo kModuleInfo = {
    QT_TRANSLATE_NOOP("QObject", "Talvix"),
    "1.0.0",
    QT_TRANSLATE_NOOP("QObject", "Technological data"),
    QT_TRANSLATE_NOOP("QObject", "Administrator"),
    "job",
    8,
    talvix::ModuleFlags(),
    talvix::AccessRule::UpTo129,
};
