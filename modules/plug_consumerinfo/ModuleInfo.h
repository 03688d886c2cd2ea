#pragma once

#include "frame/ModuleInfo.h"

#include <QtGlobal>

// Opened by the subscriber list only, so it is listed nowhere.
inline const talvix::ModuleInfo kModuleInfo = {
    QT_TRANSLATE_NOOP("QObject", "QVR Software"),
    "1.0.0",
    QT_TRANSLATE_NOOP("QObject", "Информация об абоненте"),
    QT_TRANSLATE_NOOP("QObject", "Control"),
    "document",
    6,
    talvix::ModuleFlags(),
    talvix::AccessRule::AnyAccount,
};
