#pragma once

#include "frame/ModuleInfo.h"

#include <QtGlobal>

// Opened only by the LoRa meters list, never from a menu.
inline const talvix::ModuleInfo kModuleInfo = {
    QT_TRANSLATE_NOOP("QObject", "QVR Software"),
    "1.0.0",
    QT_TRANSLATE_NOOP("QObject", "Редактор устройств LoRa"),
    QT_TRANSLATE_NOOP("QObject", "Control"),
    "edit-file",
    1,
    talvix::ModuleFlags(),
    talvix::AccessRule::UpTo130,
};
