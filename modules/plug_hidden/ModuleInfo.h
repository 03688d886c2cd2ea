/*
 * Defines the module's constant description record; the marked strings are only tagged for
 * translation here, not translated.
 */
#pragma once

#include "frame/ModuleInfo.h"

#include <QtGlobal>

inline const talvix::ModuleInfo kModuleInfo = {
    QT_TRANSLATE_NOOP("QObject", "QVR Software"),
    "1.0.0",
    "Zeppa",
    QT_TRANSLATE_NOOP("QObject", "Help"),
    "job",
    255,
    talvix::ModuleFlag::SingleInstance,
    talvix::AccessRule::Everyone,
};
